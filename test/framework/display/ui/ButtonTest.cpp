/*
 * Follows a button's state through pointer input, direct calls on its host element, hit tests and
 * tile indexing. box() puts an element with a button trait into the game layer, and the button is
 * indexed there by tiles that are computed late, so the pointer cases call settle() before their
 * first move. State, clicks and tile writes are observed on the element, which shares these keys
 * with its button. The hovered button is held by Layer as a whole, so the looped hit tests move
 * the pointer away between rounds.
 */
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/InputFixture.h"

namespace orv::display::test {
namespace {

using Lines = std::vector<std::string>;
using rt::Point;
using ui::Button;
using ui::Layer;

class ButtonTest : public InputTest {};

TEST_F(ButtonTest, StartsUpAndEnabledWithoutTiles) {
  auto b = Entity::create<Button>();
  EXPECT_EQ(toString(b->lookup(Sym("state"))), "up");
  EXPECT_EQ(toString(b->lookup(Sym("selected"))), toString(Value(false)));
  EXPECT_EQ(toString(b->lookup(Sym("enabled"))), toString(Value(true)));
  EXPECT_EQ(toString(b->lookup(Sym("pixelWise"))), toString(Value(false)));
  EXPECT_EQ(toString(b->lookup(Sym("trapRadius"))), toString(Value(0.0)));
  EXPECT_TRUE(b->tiles().isNull());
  // The package registers the input classes, so descriptions create them by path.
  for (const char* path : {"display.ui.Button", "display.ui.Draggable", "display.ui.Layer"}) {
    auto made = rt::Registry::instance().create(path, std::vector<Value>{rt::record({{"name", "n"}})});
    EXPECT_NE(dynamic_cast<Entity*>(made.get()), nullptr) << path;
  }
}

TEST_F(ButtonTest, APressAndReleaseGoUpOverDownOverUpWithOneClick) {
  auto e = box(game(), "ok", {100, 100}, {80, 40});
  watch(*e, "ok", {"mouseOver", "mouseDown", "mouseUp", "click", "mouseOut"});
  Lines states;
  // The listener is added after creation, so the initial "up" is not in the list and the four
  // entries are the changes alone.
  e->on(Sym("state"), Value(rt::fn([&](Value v) { states.push_back(toString(v)); })));
  settle();
  moveTo(120, 120);
  press(120, 120);
  release(120, 120);
  moveTo(400, 400);
  EXPECT_EQ(states, (Lines{"over", "down", "over", "up"}));
  EXPECT_EQ(take(), (Lines{"ok:mouseOver", "ok:mouseDown", "ok:mouseUp", "ok:click", "ok:mouseOut"}));
}

TEST_F(ButtonTest, TheStateTableIgnoresEventsThatDoNotApply) {
  auto e = box(game(), "b", {0, 0}, {10, 10});
  // The event is called on the element itself, without the pointer or the layer, so only the state
  // table decides. With no hover first, neither a press nor a release has a transition from "up".
  e->call(Sym("mouseDown"), Value());
  EXPECT_EQ(stateOf(e), "up") << "a press in state up changes nothing";
  e->call(Sym("mouseUp"), Value());
  EXPECT_EQ(stateOf(e), "up");
}

TEST_F(ButtonTest, ADisabledButtonIsNeverHitNorClicked) {
  auto e = box(game(), "off", {0, 0}, {100, 100});
  int clicks = 0;
  e->on(Sym("click"), Value(rt::fn([&](Value) { ++clicks; })));
  settle();
  moveTo(50, 50);
  ASSERT_EQ(stateOf(e), "over");
  // The pointer has not moved since the hover, so the button's hover flag is still set while it is
  // disabled. That flag is what makes enabling it return to "over" instead of "up".
  e->call(Sym("enabled"), Value(false));
  EXPECT_EQ(stateOf(e), "disabled");
  // Re-enabled while the pointer still counts as over it: back to over.
  e->call(Sym("enabled"), Value(true));
  EXPECT_EQ(stateOf(e), "over");

  e->call(Sym("enabled"), Value(false));
  // One pixel of movement is enough to start a new hover search, which passes over the disabled
  // button and clears its flag. Enabling it afterwards therefore gives "up", although (51, 50) is
  // still inside the box.
  moveTo(51, 50);
  EXPECT_EQ(Layer::mouseOverButton(), nullptr) << "the layer sent it mouseOut";
  EXPECT_FALSE(buttonOf(e)->mouseOverFlag());
  press(51, 50);
  release(51, 50);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(stateOf(e), "disabled");
  e->call(Sym("enabled"), Value(true));
  EXPECT_EQ(stateOf(e), "up");
}

TEST_F(ButtonTest, HitTests) {
  struct Case {
    const char* what;
    Value params;
    Point pos;
    Point size;
    // Null leaves the element's pivot as it is.
    Value pivot;
    Point pointer;
    bool hit;
  } cases[] = {
      {"inside the bounds", Value(), {100, 100}, {50, 50}, Value(), {149, 149}, true},
      {"the right edge is outside", Value(), {100, 100}, {50, 50}, Value(), {150, 120}, false},
      // A pivot at the bottom centre: the trap circle is around it, reaching below the element.
      {"in the trap circle", rt::record({{"trapRadius", 50}}), {160, 120}, {20, 60},
       Alignment::B(Horizontal::HCenter(), Vertical::Bottom()), {160, 165}, true},
      {"outside the trap circle", rt::record({{"trapRadius", 50}}), {160, 120}, {20, 60},
       Alignment::B(Horizontal::HCenter(), Vertical::Bottom()), {160, 175}, false},
      {"pixel-wise on a drawn pixel", rt::record({{"pixelWise", true}}), {0, 0}, {100, 100}, Value(), {5, 5}, true},
      {"pixel-wise on a clear pixel", rt::record({{"pixelWise", true}}), {0, 0}, {100, 100}, Value(), {90, 90}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = box(game(), "target", c.pos, c.size, rt::array({Value(Entity::create<Button>(c.params))}));
    // The position names the place of the pivot, so the trap circle is centred on (160, 120). With
    // radius 50, a pointer at y 165 is 45 away and hits, while one at y 175 is 55 away and misses.
    if (!c.pivot.isNull()) e->call(Sym("pivot"), c.pivot);
    if (rt::toBool(Dynamo::get(c.params, Sym("pixelWise")))) {
      auto& g = static_cast<platform::Sprite*>(e->display())->graphics();
      // box() has filled the whole 100 x 100 area, so the drawing is replaced by a 10 x 10 corner.
      // (90, 90) is then within the dimensions but on a clear pixel, which only the pixel-wise
      // test tells apart.
      g.clear();
      g.beginFill(0xff0000);
      g.drawRect(0, 0, 10, 10);
      g.endFill();
    }
    settle();
    moveTo(c.pointer.x, c.pointer.y);
    EXPECT_EQ(Layer::mouseOverButton() == buttonOf(e), c.hit);
    // The same answer is expected from the layer's hover search and from asking the button
    // directly.
    EXPECT_EQ(buttonOf(e)->touched(c.pointer) != nullptr, c.hit);
    // The cases share one layer and overlap in places, so the element is dropped and the pointer
    // sent to empty ground before the next round.
    e->drop();
    moveTo(1000, 700);
  }
}

TEST_F(ButtonTest, AnInvisibleElementIsNeverHit) {
  auto e = box(game(), "hidden", {0, 0}, {100, 100});
  settle();
  // Hiding the layer tests an ancestor's visibility. It is shown again before the element hides
  // itself, so that the second check depends on the element alone.
  game()->display()->setVisible(false);
  EXPECT_EQ(buttonOf(e)->touched({50, 50}), nullptr);
  game()->display()->setVisible(true);
  e->call(Sym("visible"), Value(false));
  EXPECT_EQ(buttonOf(e)->touched({50, 50}), nullptr);
}

TEST_F(ButtonTest, TileUpdatesWaitFiftyMillisecondsAndAtMostTenRequests) {
  auto e = box(game(), "b", {0, 0}, {10, 10});
  Button* b = buttonOf(e);
  EXPECT_TRUE(b->tiles().isNull()) << "postponed";
  program->advance(0.06);
  EXPECT_EQ(toString(b->tiles()), "[0]");

  int writes = 0;
  e->on(Sym("tiles"), Value(rt::fn([&](Value) { ++writes; })));
  // The move makes the first request and the loop nine more, which is why the explicit call after
  // the loop is the eleventh.
  e->call(Sym("pos"), Value(Point{70, 0}));
  for (int i = 0; i < 9; ++i) b->updateTiles();
  EXPECT_EQ(toString(b->tiles()), "[0]") << "ten requests are postponed";
  b->updateTiles();
  EXPECT_EQ(toString(b->tiles()), "[1]") << "the eleventh runs at once";
  EXPECT_EQ(writes, 1);
  program->advance(0.06);
  EXPECT_EQ(writes, 1) << "the pending update finds nothing new to write";

  // The same set in another order is not written again.
  b->call(Sym("tiles"), rt::array({Value(1)}));
  writes = 0;
  // From x 70 the element now reaches 140 across and 70 down, so it touches two columns, 1 and 2,
  // and two rows, the second numbered 100 higher.
  e->call(Sym("dimensions"), Value(Point{70, 70}));
  program->advance(0.06);
  EXPECT_EQ(toString(b->tiles()), "[1,101,2,102]");
  b->call(Sym("tiles"), rt::array({Value(102), Value(2), Value(101), Value(1)}));
  // The count is cleared after the write by hand, so that only a write made by the update itself
  // would show.
  writes = 0;
  b->updateTiles();
  program->advance(0.06);
  EXPECT_EQ(writes, 0);
}

TEST_F(ButtonTest, AHostMovingEveryFrameKeepsOneWaitingUpdateThatADropCancels) {
  auto e = box(game(), "b", {0, 0}, {10, 10});
  // Holds the button beyond the drop of its element, since its tiles are read afterwards.
  Ref<Button> b(buttonOf(e));
  program->advance(0.06);
  ASSERT_EQ(toString(b->tiles()), "[0]");
  // Taken once the first update has run, so any timer above this number belongs to the updates
  // requested below.
  const size_t timers = platform::Timer::runningCount();
  // A slide over three frames: each step asks again and the one update keeps waiting.
  for (int step = 1; step <= 3; ++step) {
    e->call(Sym("pos"), Value(Point{step * 25.0, 0}));
    program->frames(1);
    EXPECT_TRUE(b->tileUpdatePending());
    EXPECT_EQ(platform::Timer::runningCount(), timers + 1) << "step " << step;
  }
  EXPECT_EQ(toString(b->tiles()), "[0]") << "still waiting";
  program->advance(0.06);
  EXPECT_EQ(toString(b->tiles()), "[1]") << "indexed where the slide stopped";
  EXPECT_FALSE(b->tileUpdatePending());
  EXPECT_EQ(platform::Timer::runningCount(), timers);

  // Dropped while an update waits: it never runs.
  e->call(Sym("pos"), Value(Point{0, 0}));
  ASSERT_TRUE(b->tileUpdatePending());
  e->drop();
  EXPECT_FALSE(b->tileUpdatePending());
  EXPECT_EQ(platform::Timer::runningCount(), timers);
  program->advance(0.06);
  // The element was moved back to x 0, where an update would have written [0]. Keeping [1] shows
  // that the waiting update was cancelled.
  EXPECT_EQ(toString(b->tiles()), "[1]");
}

TEST_F(ButtonTest, AnElementDroppedByItsOwnStateListenerDuringAPressIsLetGo) {
  auto other = box(game(), "other", {200, 0}, {100, 100});
  Weak<Element> gone;
  {
    auto e = box(game(), "gone", {0, 0}, {100, 100});
    // A weak reference and a bare pointer in the listener keep the test from holding the element
    // alive, so the press runs with no owner in the test itself. Afterwards the element may be
    // destroyed or merely dropped, and both are accepted.
    gone = Weak<Element>(e.get());
    Element* raw = e.get();
    e->on(Sym("state"), Value(rt::fn([raw](Value v) {
      if (toString(v) == "down") raw->drop();
    })));
  }
  settle();
  moveTo(50, 50);
  press(50, 50);
  release(50, 50);
  EXPECT_TRUE(!gone.get() || gone.get()->isDropped());
  EXPECT_EQ(Layer::mouseOverButton(), nullptr);
  EXPECT_EQ(game()->tileCount(), 1);
  // A later move must still find the other button, so the drop in the middle of a press has not
  // left the layer stuck.
  moveTo(250, 50);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(other));
}

TEST_F(ButtonTest, SelectedIsPlainDataWrittenAfterTheMachineExists) {
  auto b = Entity::create<Button>(rt::record({{"selected", true}, {"enabled", false}}));
  EXPECT_EQ(toString(b->lookup(Sym("selected"))), toString(Value(true)));
  // The state follows from the description's enabled value, without a host or any later call.
  EXPECT_EQ(toString(b->lookup(Sym("state"))), "disabled");
}

}  // namespace
}  // namespace orv::display::test
