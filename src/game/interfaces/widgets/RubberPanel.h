#pragma once

#include "framework/display/Clip.h"
#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// A horizontal plaque of three pictures: a left end, a middle strip and a right end
/// ("interface/leftBrink", "interface/center", "interface/rightBrink", each followed by the
/// capitalised creation parameter `size`, "small" by default).
///
/// `width` is the requested width in pixels (30 at creation); `dimensions` follows it unclamped,
/// with the middle picture's height. The drawing never goes below 30 pixels: only the first
/// max(width, 30) pixels of the middle strip are shown, centred, and the ends sit centred on the
/// panel's left and right edges, never stretched, so the middle picture's width caps the panel.
/// Writing `show` {width, animation} grows the panel to fit content of that width plus 10 (at least
/// 30), from 30 at 600 pixels per second, or at once when `animation` is false.
///
/// Layout waits for the middle picture: it is skipped until the strip has a size and runs again
/// when it arrives. Each layout only moves a clipping rectangle and a pivot; nothing is redrawn.
class RubberPanel : public display::Element {
  ORV_CLASS(RubberPanel, display::Element)

 public:
  /// The narrowest drawing, and the width a growth starts from.
  static constexpr double kMinWidth = 30;
  /// How fast `show` grows the panel, in pixels per second.
  static constexpr double kGrowthRate = 600;
  /// Added to the content width by `show`.
  static constexpr double kContentMargin = 10;

  void construct(const Value& params) override;

  [[nodiscard]] double width() const { return width_; }

 private:
  void showContent(const Value& request);
  void layout();

  double width_ = kMinWidth;
  // The middle strip, laid out on every width step; a child, so owned by the panel anyway.
  Ref<display::Clip> center_;
  // The strip's pivot for the last few widths, each made once: a panel goes back and forth between
  // the widths of the few texts it shows, and an alignment is a value nobody changes.
  struct Pivot {
    double width = -1;
    Value alignment;
  };
  static constexpr size_t kKeptPivots = 8;
  Pivot pivots_[kKeptPivots];
  size_t nextPivot_ = 0;  // the one made next replaces this one
};

}  // namespace orv::game::interfaces
