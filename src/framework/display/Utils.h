#pragma once

#include <functional>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"
#include "runtime/ClassInfo.h"
#include "runtime/Value.h"

namespace orv::display {

using platform::DisplayObject;
using rt::Point;
using rt::Value;

/// Display list helpers: vector drawings painted into new bitmaps, a pixel probe, a call once an
/// object is on the stage, and an ordering of display objects by depth. Each is also registered by
/// name as a static of the class "display.Utils" (`staticClass`).
class Utils {
 public:
  Utils() = delete;

  /// A transparent bitmap of the truncated size holding a rectangle of `color` (0xRRGGBB) at `alpha`.
  /// Sizes must truncate to 1 … 16384.
  [[nodiscard]] static rt::Ref<platform::BitmapData> rectBitmap(uint32_t color, double width = 1, double height = 1,
                                                                double alpha = 1);
  /// A transparent bitmap holding what `draw` paints, cropped to its bounds (strokes included).
  [[nodiscard]] static rt::Ref<platform::BitmapData> aBitmap(const std::function<void(platform::Graphics&)>& draw);
  /// The 32-bit ARGB colour the object's drawing (children included) gives a point of its own
  /// coordinates; 0 where nothing is drawn.
  [[nodiscard]] static uint32_t getPixel32(const DisplayObject& object, Point local);
  /// Calls `handler` with the stage now when the object is on it, otherwise once, on its first
  /// "addedToStage". The wait cannot be cancelled.
  static void hookStage(DisplayObject& object, const Value& handler);
  /// The objects from the topmost on the stage (drawn last) to the bottommost. Objects of different
  /// display trees are grouped by tree, in an order that is fixed for the life of the trees.
  [[nodiscard]] static std::vector<DisplayObject*> globalDepthSort(const std::vector<DisplayObject*>& items);

  static const rt::ClassInfo& staticClass();
};

}  // namespace orv::display
