#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "runtime/Object.h"
#include "runtime/Point.h"

namespace orv::display {

using rt::Point;

/// The container that root coordinates are measured in: the input layers' root, or none, when root
/// coordinates are stage pixels. It sits in the display package so that elements convert to root
/// coordinates without knowing the layers that set it.
class Root {
 public:
  /// The root container, or null before one is set.
  static inline rt::Ref<platform::DisplayObjectContainer> container;

  /// Stage pixels to root coordinates.
  [[nodiscard]] static Point toRoot(Point stagePoint) {
    return container ? container->globalToLocal(stagePoint) : stagePoint;
  }
  /// Root coordinates to stage pixels.
  [[nodiscard]] static Point toGlobal(Point rootPoint) {
    return container ? container->localToGlobal(rootPoint) : rootPoint;
  }
};

}  // namespace orv::display
