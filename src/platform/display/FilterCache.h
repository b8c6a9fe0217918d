#pragma once

#include <cstdint>

#include "platform/display/BitmapData.h"
#include "platform/display/BitmapFilter.h"

namespace orv::platform {

/// What a filtered display object looked like last time it was drawn: the filtered picture and where
/// it lies relative to the object's translation. It is redrawn when the signature of the subtree
/// (revisions, content versions, the transform apart from whole-pixel moves) changes, so a glowing
/// object that only moves costs one quad per frame.
struct FilterCache {
  uint64_t signature = 0;
  FilterImage work;
  rt::Ref<BitmapData> image;
  double offsetX = 0;
  double offsetY = 0;
};

}  // namespace orv::platform
