#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The class path the menus, dialogs and screens create their buttons by.
inline constexpr const char* kMenuButtonClass = "tests.orvathil.interfaces.MenuButton";

/// The interface's text button: one line of bitmap text (`label`, already localised) centred on a
/// stretchable panel ("back", a `RubberPanel`) that widens while the pointer is over it.
///
/// Creation parameters read once: `back`, the panel's picture size ("medium" by default), and
/// `labelFont`, the name of the context's font record that draws the label ("comicsFont" by
/// default). The button's `dimensions`, and so its hit area, are the label's plus (20, 10). The
/// panel is max(label width, `minWidth`) + `extraWidth` wide; the button's state sets `extraWidth`
/// to 20 in "over" and 0 in "up". Until the pointer first makes it wider the panel follows at once;
/// from then on every change is animated at 200 pixels per second.
///
/// Sounds: "buttonOver" is written to "context.singleMenuSound" on every entry of the pointer and
/// "buttonClick" on every click. The button's events are its `Button` trait's ("mouseOver",
/// "mouseOut", "mouseDown", "mouseUp", "click").
class MenuButton : public display::Element {
  ORV_CLASS(MenuButton, display::Element)

 public:
  /// The label's margin inside the button's bounds, in pixels (width, height).
  static constexpr double kMarginX = 20;
  static constexpr double kMarginY = 10;
  /// The panel's growth while the pointer is over the button.
  static constexpr double kHoverWidth = 20;
  /// How fast the panel follows its target once animated, in pixels per second.
  static constexpr double kWidthRate = 200;

  void construct(const Value& params) override;

  [[nodiscard]] const Value& label() const { return label_; }
  [[nodiscard]] double minWidth() const { return minWidth_; }
  [[nodiscard]] double extraWidth() const { return extraWidth_; }
  /// True until the first hover; while set, the panel takes its width without animation.
  [[nodiscard]] bool instantWidth() const { return instantWidth_; }

 private:
  /// The tween that brings the panel to the width for a label of `labelSize` and `extra`.
  Value panelWidth(const Value& labelSize, double extra);

  Value label_;
  double minWidth_ = 0;
  double extraWidth_ = 0;
  bool instantWidth_ = true;
};

}  // namespace orv::game::interfaces
