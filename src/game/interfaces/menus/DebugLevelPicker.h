#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// A testing screen that picks a level by name ("tests.orvathil.interfaces.DebugLevelPicker"): an
/// 800 x 600 grid of up to 48 grey text buttons (8 a row, 6 rows) over a dark backdrop the size of
/// the stage, one button per entry of the parameter `levels` in iteration order; further entries are
/// not shown. A click hides the screen and writes the button's text to "context.levelPicked" 0.1 s
/// later; "show" with a delay in seconds (none: at once) makes it visible again. Nothing in the game
/// creates it; it is made by its class path.
class DebugLevelPicker : public display::Element {
  ORV_CLASS(DebugLevelPicker, display::Element)

 public:
  static constexpr int COLUMNS = 8;
  static constexpr int ROWS = 6;

  void construct(const Value& params) override;

 private:
  [[nodiscard]] Value cell(int row, int column, const std::string& text);
};

}  // namespace orv::game::interfaces
