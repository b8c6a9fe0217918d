#pragma once

#include "platform/display/BitmapData.h"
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
};

}  // namespace orv::resources
