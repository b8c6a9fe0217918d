#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "runtime/Object.h"
#include "runtime/Point.h"
#include "runtime/Run.h"

namespace orv::display {

using rt::Point;

/// The container that root coordinates are measured in: the input layers' root, or none, when root
/// coordinates are stage pixels. It sits in the display package so that elements convert to root
/// coordinates without knowing the layers that set it. One per run (see `rt::Run`).
class Root {
 public:
  /// The root container, or null before one is set.
  [[nodiscard]] static rt::Ref<platform::DisplayObjectContainer>& container() { return *container_; }

  /// Stage pixels to root coordinates.
  [[nodiscard]] static Point toRoot(Point stagePoint) {
    const auto& c = container();
    return c ? c->globalToLocal(stagePoint) : stagePoint;
  }
  /// Root coordinates to stage pixels.
  [[nodiscard]] static Point toGlobal(Point rootPoint) {
    const auto& c = container();
    return c ? c->localToGlobal(rootPoint) : rootPoint;
  }

 private:
  static inline rt::RunLocal<rt::Ref<platform::DisplayObjectContainer>> container_;
};

}  // namespace orv::display
