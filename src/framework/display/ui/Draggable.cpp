/*
 * Turns writes of "dragging" into a drag of the element. A true value records how far the element
 * lies from the pointer and hands this item to the layers; they then call "mouseMove" on it, which
 * writes "dragPos" and "dragMove", and "dragPos" in turn places the element unless `slaved_`. A
 * false value, the "dropped" event and drop() all end in Layer::dropItem, which ignores an item
 * that is not the current one.
 */
#include "framework/display/ui/Draggable.h"

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Wire.h"
#include "framework/display/Spatial.h"
#include "framework/display/ui/Layer.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::display::ui {

ORV_DEFINE_CLASS(Draggable, "display.ui.Draggable") {
  c.field("dragRect", &Draggable::dragRect_).field("slaved", &Draggable::slaved_).field("dragging", &Draggable::dragging_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Draggable>(rt::arg(a, 0))); });
}

void Draggable::construct(const Value& params) {
  Ref<Draggable> self(this);
  slaved_ = false;
  dragging_ = false;
  grabOffset_ = Point{};
  lastPointer_ = Point{};
  Weak<Draggable> weak(this);
  Value dropHandler = rt::fn([weak](Value) {
    if (Draggable* d = weak.get()) Layer::dropItem(Value(d));
  });
  Value description = rt::record({{"on", rt::record({{"dragging", rt::whileAlive(this, &Draggable::onDragging)},
                                                      {"mouseMove", rt::whileAlive(this, &Draggable::onMouseMove)},
                                                      {"dragPos", rt::whileAlive(this, &Draggable::onDragPos)},
                                                      {"dropped", dropHandler}})}});
  static const Value switchersKey = rt::array({"switchers"});
  Entity::construct(Dynamo::m(description, Dynamo::exclude(params, switchersKey)));

  // A missing `switchers` and a null one differ, hence hasField: missing takes the default pair,
  // null leaves the draggable without wires.
  Value switchers = Dynamo::hasField(params, Sym("switchers"))
                        ? Dynamo::get(params, Sym("switchers"))
                        : rt::record({{"on", "mouseDown"}, {"off", "mouseUp"}});
  if (switchers.isNull()) return;
  wire(Sym("dragging"), Value(Wire::value(Dynamo::get(switchers, Sym("on")), Value(true))));
  wire(Sym("dragging"), Value(Wire::value(Dynamo::get(switchers, Sym("off")), Value(false))));
}

void Draggable::drop() {
  if (isDropped()) return;
  Ref<Draggable> self(this);
  Entity::drop();
  // A description may replace the "dropped" handler; a dropped item must not stay the dragged one.
  Layer::dropItem(Value(this));
}

void Draggable::onDragging(const Value& v) {
  if (!toBool(v)) {
    Layer::dropItem(Value(this));
    return;
  }
  Point g = Spatial::toPoint(lookup(Sym("globalPos"))).value_or(Point{});
  Point pointer = Layer::toRoot(Layer::mouse());
  // Keeps the grabbed spot under the pointer: an element at (100, 50) grabbed at (110, 55) gives
  // (-10, -5), so a pointer at (130, 60) later puts it at (120, 55).
  grabOffset_ = g - pointer;
  lastPointer_ = pointer;
  Layer::drag(Value(this));
}

void Draggable::onMouseMove(const Value& stagePoint) {
  if (!dragging_) return;
  Point pointer = Layer::toRoot(Spatial::toPoint(stagePoint).value_or(Point{}));
  Point target = pointer + grabOffset_;
  if (!dragRect_.isNull()) target = Maths::boxed(target, Spatial::toRect(dragRect_).value_or(platform::Rectangle{}));
  call(Sym("dragPos"), Value(target));
  // Listeners of the placement may have dropped the element and this draggable with it.
  if (isDropped()) return;
  // The pointer's own movement, so it goes on even while `dragRect_` holds the element at an edge.
  call(Sym("dragMove"), Value(pointer - lastPointer_));
  lastPointer_ = pointer;
}

void Draggable::onDragPos(const Value& p) {
  if (!slaved_) call(Sym("forceGlobalPos"), p);
}

}  // namespace orv::display::ui
