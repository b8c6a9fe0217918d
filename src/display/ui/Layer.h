#pragma once

#include "Entity.h"
#include "platform/DisplayObjectContainer.h"
#include "runtime/Point.h"

namespace orv::display::ui {

using rt::Point;

/// The input layers under one root container. So far only the conversions between stage
/// coordinates and the root container's coordinates, which every element's `globalPos` uses; the
/// layers themselves, their set-up and hit testing are built on this class.
class Layer : public Entity {
  ORV_CLASS(Layer, Entity)

 public:
  /// A stage point in the root container's coordinates; the point itself while no root is set.
  [[nodiscard]] static Point toRoot(Point stagePoint);
  /// A point of the root container's coordinates on the stage; the point itself while no root is set.
  [[nodiscard]] static Point toGlobal(Point rootPoint);

  /// The root display container, or null before one is set.
  [[nodiscard]] static platform::DisplayObjectContainer* rootContainer() { return root_.get(); }
  /// Sets the root container (what the layers' set-up does); null clears it again.
  static void setRootContainer(rt::Ref<platform::DisplayObjectContainer> root) { root_ = std::move(root); }

 private:
  static inline rt::Ref<platform::DisplayObjectContainer> root_;
};

}  // namespace orv::display::ui
