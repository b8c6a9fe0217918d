#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Tilesheet.h"
#include "runtime/Registry.h"

namespace orv::resources {

using rt::Ref;
using rt::Value;

/// One animation frame: a box of `width` × `height` whose stored pixels, the rectangle
/// (`atlasLeft`, `atlasTop`, `trimWidth`, `trimHeight`) of `bitmapData`, lie at (`trimLeft`,
/// `trimTop`) inside the box; the rest of the box is empty. Values may be fractional. Fixed after
/// construction.
class Frame : public rt::Object {
  ORV_CLASS(Frame, rt::Object)

 public:
  Frame(Ref<platform::BitmapData> bitmapData, double width, double height, double atlasLeft, double atlasTop,
        double trimLeft, double trimTop, double trimWidth, double trimHeight);

  /// A frame covering the whole image, untrimmed; the image must not be null.
  [[nodiscard]] static Ref<Frame> noCrop(const Ref<platform::BitmapData>& image);

  Ref<platform::BitmapData> bitmapData;
  double width;
  double height;
  double atlasLeft;
  double atlasTop;
  double trimLeft;
  double trimTop;
  double trimWidth;
  double trimHeight;

  /// The part of the stored rectangle that lies inside `bitmapData`, the part a frame draws; empty
  /// (zero width or height) when none does or without an image.
  [[nodiscard]] platform::Rectangle shownRect() const;

  /// A sheet of `bitmapData` whose tile 0 is `rect` placed by its top-left corner and tile 1 the
  /// same turning around its centre. The sheet of `shownRect()` is made with the frame, so a frame
  /// shown for the first time in a running game makes none; another rectangle or image replaces it.
  [[nodiscard]] const platform::Tilesheet& tiles(const platform::Rectangle& rect) const;

 private:
  mutable Ref<platform::Tilesheet> tiles_;
};

}  // namespace orv::resources
