/*
 * Drags a small knob through injected pointer input and checks where it goes, which events it and
 * the buttons below it hear, and how a drag ends. A press on the knob's button starts a drag by
 * default; cases that pass null switchers start it by writing "dragging" instead, so presses can
 * be tested separately. While it lasts, Layer holds the single dragged item, and the tests compare
 * that item with the draggable's own flag. A drag can end by release, by a write or by dropping
 * the element, and afterwards the layer must serve other buttons normally.
 */
#include "framework/display/ui/InputFixture.h"

namespace orv::display::test {
namespace {

using Lines = std::vector<std::string>;
using rt::Point;
using ui::Button;
using ui::Draggable;
using ui::Layer;

class DraggableTest : public InputTest {
 protected:
  /// A 20 x 20 knob with a button and a draggable made from `params`.
  Ref<Element> knob(Value params = Value()) {
    // Explicit traits replace the default button of box(), so the button is listed here too;
    // without it there would be nothing for a press to hit.
    auto traits = rt::array({Value(Entity::create<Button>()), Value(Entity::create<Draggable>(params))});
    return box(game(), "knob", {100, 100}, {20, 20}, traits);
  }
  static Draggable* draggableOf(const Ref<Element>& e) {
    return e->traits()->lookup(Sym("display.ui.Draggable")).as<Draggable>();
  }
};

TEST_F(DraggableTest, PressMoveReleaseMovesTheElementAndReportsTheDropTarget) {
  auto target = box(game(), "target", {300, 300}, {100, 100});
  auto e = knob();
  Lines moves;
  e->on(Sym("dragMove"), Value(rt::fn([&](Value v) { moves.push_back(toString(v)); })));
  Value droppedOn, itemDropped;
  e->on(Sym("droppedOn"), Value(rt::fn([&](Value v) { droppedOn = v; })));
  target->on(Sym("itemDropped"), Value(rt::fn([&](Value v) { itemDropped = v; })));
  settle();

  moveTo(105, 105);
  press(105, 105);
  EXPECT_TRUE(draggableOf(e)->dragging());
  EXPECT_EQ(Layer::draggedItem(), draggableOf(e));
  // The knob was taken 5 pixels inside its corner and keeps that offset: the pointer moves by (10,
  // 5), so the position goes from (100, 100) to (110, 105).
  moveTo(115, 110);
  EXPECT_EQ(e->pos(), (Point{110, 105}));
  EXPECT_EQ(moves, (Lines{"(x=10, y=5)"}));

  // The knob's own button is never found under the pointer; the target is.
  moveTo(350, 350);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(target));
  // The release tells both sides: the knob gets the button it was dropped on, and the target gets
  // the draggable.
  release(350, 350);
  EXPECT_FALSE(draggableOf(e)->dragging());
  EXPECT_EQ(Layer::draggedItem(), nullptr);
  EXPECT_EQ(droppedOn.as<Button>(), buttonOf(target));
  EXPECT_EQ(itemDropped.as<Draggable>(), draggableOf(e));
}

TEST_F(DraggableTest, ADragRectClampsThePositionButNotTheMovement) {
  // A height of 0 pins y to 100, leaving a horizontal track from x 0 to 150.
  auto e = knob(rt::record({{"dragRect", rt::record({{"x", 0}, {"y", 100}, {"width", 150}, {"height", 0}})}}));
  Lines moves;
  e->on(Sym("dragMove"), Value(rt::fn([&](Value v) { moves.push_back(toString(v)); })));
  settle();
  moveTo(105, 105);
  press(105, 105);
  // The movement of (100, 80) would lead to (200, 180), which is clamped to (150, 100), while
  // dragMove still reports the raw difference.
  moveTo(205, 185);
  EXPECT_EQ(e->pos(), (Point{150, 100}));
  EXPECT_EQ(moves, (Lines{"(x=100, y=80)"}));
  moveTo(5, 5);
  EXPECT_EQ(e->pos(), (Point{0, 100}));
  release(5, 5);
}

TEST_F(DraggableTest, ASlavedDraggableReportsPositionsWithoutMoving) {
  auto e = knob(rt::record({{"slaved", true}}));
  Lines positions;
  e->on(Sym("dragPos"), Value(rt::fn([&](Value v) { positions.push_back(toString(v)); })));
  settle();
  moveTo(105, 105);
  press(105, 105);
  moveTo(125, 105);
  EXPECT_EQ(positions, (Lines{"(x=120, y=100)"}));
  // dragPos gave (120, 100), the place the knob would have taken, and it is left to the listener
  // to use it.
  EXPECT_EQ(e->pos(), (Point{100, 100}));
  release(125, 105);
}

TEST_F(DraggableTest, WithoutSwitchersOnlyAWriteStartsADrag) {
  auto e = knob(rt::record({{"switchers", Value()}}));
  settle();
  moveTo(105, 105);
  press(105, 105);
  EXPECT_FALSE(draggableOf(e)->dragging());
  release(105, 105);
  e->call(Sym("dragging"), Value(true));
  EXPECT_EQ(Layer::draggedItem(), draggableOf(e));
  // A drag started by a write also measures from where the pointer stood, so 20 pixels to the
  // right give x 120.
  moveTo(125, 105);
  EXPECT_EQ(e->pos(), (Point{120, 100}));
  e->call(Sym("dragging"), Value(false));
  EXPECT_EQ(Layer::draggedItem(), nullptr);
}

TEST_F(DraggableTest, WhileDraggingPressesGoToTheItemAndHoveredButtonsHearDragOver) {
  auto other = box(game(), "other", {300, 300}, {100, 100});
  watch(*other, "other", {"dragOver", "dragOut", "mouseDown"});
  auto e = knob(rt::record({{"switchers", Value()}}));
  settle();
  e->call(Sym("dragging"), Value(true));
  Lines toItem;
  for (const char* k : {"draggedOver", "draggedOut", "mouseDown"})
    e->on(Sym(k), Value(rt::fn([&toItem, k](Value) { toItem.push_back(k); })));
  // Going from no button to "other" sends the item draggedOut and then draggedOver, and leaving
  // for empty ground sends the same pair again. The press between them reaches only the item, so
  // "other" logs no mouseDown.
  moveTo(350, 350);
  press(350, 350);
  release(350, 350);
  moveTo(600, 600);
  EXPECT_EQ(take(), (Lines{"other:dragOver", "other:dragOut"}));
  // The item hears every change of the hovered button, also from and to none.
  EXPECT_EQ(toItem, (Lines{"draggedOut", "draggedOver", "mouseDown", "draggedOut", "draggedOver"}));

  // Only the dragged item itself, or anybody with null, ends a drag.
  Layer::dropItem(Value(Entity::create<Draggable>()));
  EXPECT_EQ(Layer::draggedItem(), draggableOf(e));
}

TEST_F(DraggableTest, DroppingTheDraggedElementEndsTheDrag) {
  auto e = knob(rt::record({{"switchers", Value()}}));
  e->call(Sym("dragging"), Value(true));
  ASSERT_NE(Layer::draggedItem(), nullptr);
  // No pointer event follows, so the drop alone must clear the layer's dragged item.
  e->drop();
  EXPECT_EQ(Layer::draggedItem(), nullptr);
}

TEST_F(DraggableTest, AnElementThatDropsItselfFromItsOwnDragPosListenerEndsTheDrag) {
  auto other = box(game(), "other", {300, 300}, {50, 50});
  Weak<Element> gone;
  int moves = 0;
  {
    auto e = knob();
    gone = Weak<Element>(e.get());
    Element* raw = e.get();
    // The drop happens inside the handling of a move, between the report of the position and that
    // of the movement. The draggable has to notice it there, or dragMove would still be counted.
    e->on(Sym("dragPos"), Value(rt::fn([raw](Value) { raw->drop(); })));
    e->on(Sym("dragMove"), Value(rt::fn([&moves](Value) { ++moves; })));
  }
  settle();
  moveTo(105, 105);
  press(105, 105);
  ASSERT_NE(Layer::draggedItem(), nullptr);
  moveTo(115, 110);
  EXPECT_TRUE(!gone.get() || gone.get()->isDropped());
  EXPECT_EQ(Layer::draggedItem(), nullptr);
  EXPECT_EQ(moves, 0) << "a dropped draggable reports no movement";
  // The release arrives with no dragged item left, and the next move must find the other button as
  // usual.
  release(115, 110);
  moveTo(320, 320);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(other));
}

TEST_F(DraggableTest, ADescriptionsOwnDroppedHandlerDoesNotKeepTheDragAlive) {
  auto other = box(game(), "other", {300, 300}, {50, 50});
  int ownHandler = 0;
  auto e = knob(rt::record({{"switchers", Value()},
                            {"on", rt::record({{"dropped", Value(rt::fn([&](Value) { ++ownHandler; }))}})}}));
  settle();
  e->call(Sym("dragging"), Value(true));
  ASSERT_NE(Layer::draggedItem(), nullptr);
  e->drop();
  // The description's handler and the ending of the drag both hang on the same drop, and neither
  // may replace the other.
  EXPECT_EQ(ownHandler, 1);
  EXPECT_EQ(Layer::draggedItem(), nullptr);

  // Presses reach the hovered button again instead of a dropped item.
  watch(*other, "other", {"mouseDown"});
  moveTo(320, 320);
  press(320, 320);
  EXPECT_EQ(take(), (Lines{"other:mouseDown"}));
}

}  // namespace
}  // namespace orv::display::test
