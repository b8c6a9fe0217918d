#pragma once

#include "framework/display/Element.h"
#include "runtime/Point.h"

namespace orv::game::interfaces {

using rt::Value;

/// A title plaque: one localised line of "infoFont" text on a small stretchable panel ("back").
///
/// Writing `show` {text, appear}: with `appear` true or absent the panel grows from 30 pixels to
/// the text's width plus 2 × `padding`.x (plus the panel's own 10) while the text fades in over
/// 0.1 s after 0.15 s; with `appear` false the panel takes the padded width at once and the text
/// is opaque. Null hides the plaque at once.
class Headline : public display::Element {
  ORV_CLASS(Headline, display::Element)

 public:
  void construct(const Value& params) override;

  [[nodiscard]] rt::Point padding() const { return padding_; }

 private:
  void showLine(const Value& v);

  rt::Point padding_{5, 3};
};

}  // namespace orv::game::interfaces
