#pragma once

#include "framework/display/Element.h"
#include "runtime/Point.h"

namespace orv::game::interfaces {

using rt::Value;

/// The line under the hover panel: one localised line of "infoFont" text on a small stretchable
/// panel ("back") that grows to fit it, with an optional progress bar ("progressBar").
///
/// Writing `show` {text, progressBar}: `text` is a localisation key (or a list of keys); the panel
/// starts again at 30 pixels and grows to the text's width plus 2 × `padding`.x (plus the panel's
/// own 10), or to 105 + 10 whatever the text when `progressBar` is true, which also shows the bar.
/// The text fades in over 0.1 s after 0.15 s. Null hides the line at once. The bar keeps its last
/// `progress` while hidden.
class StatusBar : public display::Element {
  ORV_CLASS(StatusBar, display::Element)

 public:
  /// The panel's content width while the bar shows.
  static constexpr double kBarWidth = 105;

  void construct(const Value& params) override;

  /// A list of one line, the localised text of `key` (null and a missing text give "").
  static Value textLine(const Value& key);
  /// The tween that fades the text in after the panel has started to grow.
  static Value fadeIn();

  [[nodiscard]] rt::Point padding() const { return padding_; }

 private:
  void showLine(const Value& v);

  rt::Point padding_{5, 3};
};

}  // namespace orv::game::interfaces
