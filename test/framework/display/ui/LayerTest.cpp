#include <cmath>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/InputFixture.h"
#include "platform/events/KeyCodes.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"

namespace orv::display::test {
namespace {

using Lines = std::vector<std::string>;
using rt::Point;
using ui::Layer;

TEST(LayerTiles, KeysAndTheOrderOfCoveredTiles) {
  struct Case {
    Point p;
    int key;
  } cases[] = {
      {{63.9, 0}, 0}, {{64, 0}, 1}, {{0, 64}, 100}, {{-1, -1}, -101}, {{6400, 0}, 100}, {{130, 200}, 302},
      // Far away the columns and rows stop growing, so keys stay within an Int.
      {{0, 1.4e9}, Layer::MAX_TILE_AXIS * Layer::TILE_HASH_M},
      {{-1e300, -INFINITY}, -Layer::MAX_TILE_AXIS * (1 + Layer::TILE_HASH_M)},
      {{NAN, NAN}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Layer::tile(c.p), c.key) << c.p.x << "," << c.p.y;
  EXPECT_EQ(Layer::tileAxis(1e12), Layer::MAX_TILE_AXIS);
  EXPECT_EQ(Layer::tileAxis(-1e12), -Layer::MAX_TILE_AXIS);
  // Column by column, each top to bottom; an edge on a border covers the tile beyond it.
  EXPECT_EQ(Layer::tiles({0, 0, 64, 64}), (std::vector<int>{0, 100, 1, 101}));
  EXPECT_EQ(Layer::tiles({10, 10, 20, 20}), (std::vector<int>{0}));
  EXPECT_EQ(Layer::tiles({-10, 70, 20, 0}), (std::vector<int>{99, 100}));

  // A huge rectangle keeps only the tiles of the window around the origin, at most MAX_TILES.
  const int half = Layer::TILE_WINDOW / 2;
  struct Huge {
    platform::Rectangle r;
    size_t count;
  } huge[] = {
      {{0, 0, 1e8, 1e8}, size_t(half) * size_t(half)},
      {{-1e8, -1e8, 2e8, 2e8}, size_t(Layer::MAX_TILES)},
      {{0, 1.4e9, 1e8, 1e8}, 0},  // wholly outside the window
      {{0, 0, INFINITY, 10}, 0},
  };
  for (const auto& h : huge) {
    std::vector<int> keys = Layer::tiles(h.r);
    EXPECT_EQ(keys.size(), h.count) << h.r.width;
    EXPECT_LE(keys.size(), size_t(Layer::MAX_TILES));
  }
  // Within the bound the enumeration is whole, however far from the origin.
  EXPECT_EQ(Layer::tiles({64 * 1000, 64 * 1000, 64, 0}), (std::vector<int>{101000, 101001}));
}

class LayerTest : public InputTest {};

TEST_F(LayerTest, TheShellsLayersStackTopmostFirstAndTakeTheStageSize) {
  ASSERT_EQ(root->numChildren(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(root->getChildAt(i), layers[size_t(3 - i)]->display()) << i;
  for (const auto& l : layers) EXPECT_EQ(l->dimensions(), (Point{1024, 768})) << toString(l->name());
  EXPECT_EQ(Layer::named(Value("interfaceLayer")).get(), interface());
  EXPECT_EQ(orv::test::errorOf([] { (void)Layer::named(Value("nowhere")); }), "There isn't layer named nowhere");
  EXPECT_EQ(orv::test::errorOf([this] { Layer::init(Value(root), Value(rt::array()), Value()); }),
            "Layers already initialized!");
  EXPECT_EQ(root->numChildren(), 5) << "the first set-up stays in force";

  int resized = 0;
  for (const auto& l : layers) l->on(Sym("resize"), Value(rt::fn([&](Value) { ++resized; })));
  Layer::onResize();
  EXPECT_EQ(resized, 4);

  // The context reaches a layer's child by name, so game code follows "gameLayer.<child>.click".
  auto e = box(game(), "map", {0, 0}, {50, 50});
  int clicks = 0;
  Context::on(Sym("gameLayer.map.click"), Value(rt::fn([&](Value) { ++clicks; })));
  settle();
  moveTo(10, 10);
  press(10, 10);
  release(10, 10);
  EXPECT_EQ(clicks, 1);
}

TEST_F(LayerTest, OfTwoOverlappingButtonsTheTopmostIsHovered) {
  auto holder = element(rt::record({{"name", "holder"}}));
  game()->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(holder)})));
  auto back = box(nullptr, "back", {100, 100}, {100, 100});
  auto front = box(nullptr, "front", {150, 150}, {100, 100});
  holder->call(Sym("children"), rt::array({Value(back), Value(front)}));
  watch(*back, "back", {"rollOver", "mouseOver"});
  watch(*front, "front", {"rollOver", "mouseOver"});
  settle();
  moveTo(175, 175);
  EXPECT_EQ(take(), (Lines{"back:rollOver", "front:rollOver", "front:mouseOver"}));
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(front));
  EXPECT_EQ(game()->mouseOverButtons().size(), 2u);

  // Raised above the other, the back box wins at the next search.
  back->call(Sym("zIndex"), Value(5));
  Layer::autoUpdateMousePos();
  program->frames(1);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(back));
}

TEST_F(LayerTest, OfButtonsAtDifferentDepthsTheOneDrawnOnTopIsHovered) {
  // Each case: the holder's children in drawing order, with "deep" inside a group; and a box
  // inside a box, drawn above its parent.
  struct Case {
    bool groupFirst;
    const char* hovered;
  } cases[] = {{true, "shallow"}, {false, "deep"}};
  for (const Case& c : cases) {
    auto holder = element(rt::record({{"name", "holder"}}));
    game()->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(holder)})));
    auto group = element(rt::record({{"name", "group"}}));
    auto deep = box(nullptr, "deep", {100, 100}, {100, 100});
    group->call(Sym("children"), rt::array({Value(deep)}));
    auto shallow = box(nullptr, "shallow", {150, 150}, {100, 100});
    holder->call(Sym("children"), c.groupFirst ? rt::array({Value(group), Value(shallow)})
                                               : rt::array({Value(shallow), Value(group)}));
    settle();
    moveTo(175, 175);
    ASSERT_NE(Layer::mouseOverButton(), nullptr);
    EXPECT_EQ(Layer::mouseOverButton(), buttonOf(std::string(c.hovered) == "deep" ? deep : shallow))
        << "group first: " << c.groupFirst;
    moveTo(500, 500);
    holder->drop();
  }
  auto outer = box(game(), "outer", {100, 100}, {100, 100});
  auto inner = box(nullptr, "inner", {10, 10}, {50, 50});
  outer->call(Sym("children"), rt::array({Value(inner)}));
  settle();
  moveTo(120, 120);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(inner));
}

// Two map items side by side, their feet 60 px apart, each a picture above a clear strip with a
// reach of 50 px around its foot; the right one is drawn above the left. Where the right one's
// reach lies over the left one's picture, the picture's button takes the pointer and the press;
// where no picture shows, the reach still takes it: where two reaches meet, the nearer foot's, and
// the topmost of two as near.
TEST_F(LayerTest, APictureTakesThePointerFromTheReachOfAButtonDrawnAboveIt) {
  auto holder = element(rt::record({{"name", "holder"}}));
  game()->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(holder)})));
  auto item = [this](const char* name, Point foot) {
    auto e = box(nullptr, name, foot, {40, 60},
                 rt::array({Value(Entity::create<ui::Button>(rt::record({{"pixelWise", true}, {"trapRadius", 50}})))}));
    e->call(Sym("pivot"), Alignment::B(Horizontal::HCenter(), Vertical::Bottom()));
    auto& g = static_cast<platform::Sprite*>(e->display())->graphics();
    g.clear();
    g.beginFill(0x808080);
    g.drawRect(0, 0, 40, 50);
    g.endFill();
    return e;
  };
  // Pictures: left 180..220 x 240..290, right 240..280 x 240..290.
  auto left = item("left", {200, 300});
  auto right = item("right", {260, 300});
  holder->call(Sym("children"), rt::array({Value(left), Value(right)}));
  watch(*left, "left", {"mouseDown"});
  watch(*right, "right", {"mouseDown"});
  settle();
  struct Case {
    const char* what;
    Point pointer;
    const char* hovered;
  } cases[] = {
      {"the left picture within the right reach", {218, 280}, "left"},
      {"the right picture within the left reach", {242, 285}, "right"},
      {"between the pictures, as far from both feet", {230, 290}, "right"},
      {"the left foot's clear strip, nearer the left foot", {218, 295}, "left"},
      {"the left foot", {200, 300}, "left"},
      {"below the left foot, within its reach alone", {185, 330}, "left"},
      {"the right picture", {270, 250}, "right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moveTo(c.pointer.x, c.pointer.y);
    const ui::Button* want = buttonOf(std::string(c.hovered) == "left" ? left : right);
    EXPECT_EQ(Layer::mouseOverButton(), want);
    take();
    press(c.pointer.x, c.pointer.y);
    release(c.pointer.x, c.pointer.y);
    EXPECT_EQ(take(), (Lines{std::string(c.hovered) + ":mouseDown"}));
  }
  // Both buttons answered at the contested point: both rolled over.
  moveTo(218, 280);
  EXPECT_EQ(game()->mouseOverButtons().size(), 2u);
}

TEST_F(LayerTest, AModalLayerHidesTheLayersBelowUnlessItIsDisabled) {
  auto below = box(game(), "below", {0, 0}, {100, 100});
  watch(*game(), "game", {"mouseMove", "mouseDown"});
  watch(*interface(), "interface", {"mouseMove", "mouseDown"});
  settle();
  moveTo(50, 50);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(below));
  take();

  Context::call(Sym("interfaceLayer.modal"), Value(true));
  moveTo(51, 50);
  EXPECT_EQ(Layer::mouseOverButton(), nullptr);
  EXPECT_EQ(stateOf(below), "up");
  EXPECT_EQ(game()->mouseOverButtons().size(), 1u) << "the roll-over set below a modal layer is kept";
  press(51, 50);
  EXPECT_EQ(take(), (Lines{"interface:mouseMove", "interface:mouseDown"}));
  release(51, 50);

  // A disabled modal layer neither stops the search nor hides the layers below it from it, but
  // events dispatched to layers still stop there.
  interface()->call(Sym("enabled"), Value(false));
  moveTo(52, 50);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(below));
  take();
  press(52, 50);
  EXPECT_EQ(take(), (Lines{"interface:mouseDown"}));
  EXPECT_EQ(stateOf(below), "down");
}

TEST_F(LayerTest, ThePointerRefreshNoticesAnElementMovingAwayFromAStillPointer) {
  auto e = box(game(), "mover", {0, 0}, {100, 100});
  watch(*e, "mover", {"rollOut", "mouseOut"});
  settle();
  moveTo(50, 50);
  ASSERT_EQ(stateOf(e), "over");
  e->call(Sym("pos"), Value(Point{400, 400}));
  program->advance(0.6);
  EXPECT_EQ(take(), (Lines{"mover:rollOut", "mover:mouseOut"}));
  EXPECT_EQ(stateOf(e), "up");
  EXPECT_EQ(Layer::mouseOverButton(), nullptr);
}

// The pending pointer move is a static reachable by name: written, the hover search runs at the next
// frame as for a move of the pointer; written null, the move waiting for the frame is forgotten.
TEST_F(LayerTest, APendingMoveWrittenByNameIsHandledAtTheNextFrame) {
  const Value statics = Layer::staticClass().value();
  const Sym pending("_mouseMoveEvent");
  auto e = box(game(), "mover", {0, 0}, {100, 100});
  watch(*e, "mover", {"rollOut"});
  settle();
  moveTo(50, 50);
  ASSERT_EQ(stateOf(e), "over");
  EXPECT_TRUE(rt::getField(statics, pending).isNull()) << "handled at the frame";
  e->call(Sym("pos"), Value(Point{400, 400}));

  Layer::autoUpdateMousePos();
  const Value read = rt::getField(statics, pending);
  EXPECT_EQ(toString(Dynamo::get(read, Sym("type"))), "mouseMove");
  rt::setField(statics, pending, Value());
  EXPECT_FALSE(Layer::movePending());
  program->frames(1);
  EXPECT_EQ(take(), Lines{}) << "the move forgotten, nothing noticed the element leave";

  rt::setField(statics, pending, read);
  EXPECT_TRUE(Layer::movePending());
  program->frames(1);
  EXPECT_EQ(take(), Lines{"mover:rollOut"});
  EXPECT_FALSE(Layer::movePending());
}

TEST_F(LayerTest, LeavingTheWindowSendsMouseOutAndForgetsTheHoveredButton) {
  auto e = box(game(), "b", {0, 0}, {100, 100});
  settle();
  moveTo(50, 50);
  program->backend->injectPointerLeave();
  EXPECT_EQ(Layer::mouseOverButton(), nullptr);
  EXPECT_EQ(stateOf(e), "up");
}

TEST_F(LayerTest, ADroppedHoveredElementLeavesTheLayerAndIsSentNothingMore) {
  auto e = box(game(), "gone", {0, 0}, {100, 100});
  auto other = box(game(), "other", {200, 0}, {100, 100});
  settle();
  moveTo(50, 50);
  ui::Button* b = buttonOf(e);
  ASSERT_EQ(Layer::mouseOverButton(), b);
  ASSERT_EQ(game()->tileCount(), 2);
  int after = 0;
  b->on(Sym("mouseDown"), Value(rt::fn([&](Value) { ++after; })));
  e->drop();
  EXPECT_EQ(Layer::mouseOverButton(), nullptr);
  EXPECT_TRUE(game()->mouseOverButtons().empty());
  EXPECT_EQ(game()->tileCount(), 1);
  EXPECT_EQ(game()->buttons()->size(), 1u);
  press(50, 50);
  release(50, 50);
  program->advance(0.6);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(game()->tileCount(), 1);
}

TEST_F(LayerTest, AButtonDroppedByTheOldButtonsMouseOutIsNotHovered) {
  auto left = box(game(), "left", {0, 0}, {100, 100});
  auto right = box(game(), "right", {100, 0}, {100, 100});
  Element* doomed = right.get();
  left->on(Sym("mouseOut"), Value(rt::fn([doomed](Value) { doomed->drop(); })));
  watch(*right, "right", {"mouseOver", "mouseDown", "click"});
  settle();
  moveTo(50, 50);
  ASSERT_EQ(Layer::mouseOverButton(), buttonOf(left));
  // The search finds the right button, whose drop the left one's "mouseOut" then causes.
  moveTo(150, 50);
  EXPECT_TRUE(right->isDropped());
  EXPECT_EQ(Layer::mouseOverButton(), nullptr);
  press(150, 50);
  release(150, 50);
  EXPECT_EQ(take(), Lines{});
}

TEST_F(LayerTest, HugeAndFarButtonsRegisterBoundedTiles) {
  auto far = box(game(), "far", {0, 1.4e9}, {100, 100});
  auto huge = box(game(), "huge", {-5e7, -5e7}, {1e8, 1e8});
  settle();
  // Far rows share the last one.
  const int lastRow = Layer::MAX_TILE_AXIS * Layer::TILE_HASH_M;
  EXPECT_EQ(toString(buttonOf(far)->tiles()), "[" + std::to_string(lastRow) + "," + std::to_string(lastRow + 1) + "]");
  EXPECT_EQ(buttonOf(huge)->tiles().array()->size(), size_t(Layer::MAX_TILES));
  moveTo(500, 300);
  EXPECT_EQ(Layer::mouseOverButton(), buttonOf(huge));
}

TEST_F(LayerTest, AnElementMovedToAnotherLayerIsHitThere) {
  auto e = box(game(), "wanderer", {0, 0}, {100, 100});
  settle();
  ui::Button* b = buttonOf(e);
  game()->call(Sym("children"), containers::CUpdate::Remove(rt::array({Value(e)})));
  side()->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(e)})));
  settle();
  EXPECT_EQ(b->layer(), side());
  EXPECT_EQ(game()->tileCount(), 0);
  EXPECT_EQ(side()->tileCount(), 1);
  EXPECT_EQ(game()->buttons()->size(), 0u);
  EXPECT_EQ(side()->buttons()->size(), 1u);
  moveTo(50, 50);
  EXPECT_EQ(Layer::mouseOverButton(), b);
}

TEST_F(LayerTest, AButtonIsFollowedOnceHoweverOftenItRejoinsItsLayer) {
  auto holder = element(rt::record({{"name", "holder"}}));
  game()->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(holder)})));
  auto e = box(nullptr, "inner", {0, 0}, {40, 40});
  holder->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(e)})));
  settle();
  ui::Button* b = buttonOf(e);
  int followers = b->events()->emit(Sym("tiles"), b->tiles());
  for (int i = 0; i < 3; ++i) e->call(Sym("parentChain"), Value());
  EXPECT_EQ(b->events()->emit(Sym("tiles"), b->tiles()), followers);
  EXPECT_EQ(game()->buttons()->size(), 1u);
}

TEST_F(LayerTest, DrawTilesPaintsTheOccupiedTiles) {
  auto e = box(game(), "b", {10, 10}, {100, 20});
  settle();
  EXPECT_EQ(toString(buttonOf(e)->tiles()), "[0,1]");
  game()->drawTiles();
  auto* sprite = static_cast<platform::Sprite*>(game()->display());
  EXPECT_EQ(sprite->getRect(sprite), (platform::Rectangle{0, 0, 128, 64}));
}

TEST_F(LayerTest, KeysArePublishedInPressedAndAsContextEvents) {
  Lines keys;
  Context::on(Sym("keyDown"), Value(rt::fn([&](Value v) { keys.push_back("down:" + toString(v)); })));
  Context::on(Sym("keyUp"), Value(rt::fn([&](Value v) { keys.push_back("up:" + toString(v)); })));
  auto pressed = [](const char* k) { return toString(Context::lookup(Sym(std::string("pressed.") + k))); };
  EXPECT_EQ(pressed("shiftKey"), "false");

  program->backend->injectKeyDown(platform::key::A);
  program->frames(1);
  EXPECT_EQ(pressed("keyCode65"), "true");
  EXPECT_EQ(pressed("keyCode"), "65");
  EXPECT_EQ(pressed("charCode"), "null") << "a key types nothing on its own";

  program->backend->injectKeyUp(platform::key::A);
  program->frames(1);
  EXPECT_EQ(pressed("keyCode65"), "false");
  EXPECT_EQ(pressed("keyCode"), "65") << "the last key pressed";
  EXPECT_EQ(keys, (Lines{"down:65", "up:65"}));

  // The A key typing "a": one press with both codes, the character held until the key comes up.
  Lines chars;
  Context::on(Sym("pressed.charCode97"), Value(rt::fn([&](Value v) { chars.push_back(toString(v)); })));
  keys.clear();
  program->backend->injectKeyDown(platform::key::A, {}, "a");
  program->frames(1);
  EXPECT_EQ(keys, (Lines{"down:65"}));
  EXPECT_EQ(pressed("keyCode"), "65");
  EXPECT_EQ(pressed("keyCode65"), "true");
  EXPECT_EQ(pressed("charCode"), "97");
  EXPECT_EQ(pressed("charCode97"), "true");
  EXPECT_EQ(pressed("char_a"), "true");
  program->backend->injectKeyUp(platform::key::A);
  program->frames(1);
  EXPECT_EQ(pressed("keyCode65"), "false");
  EXPECT_EQ(pressed("charCode97"), "false");
  EXPECT_EQ(pressed("char_a"), "false");
  EXPECT_EQ(keys, (Lines{"down:65", "up:65"}));
  EXPECT_EQ(chars, (Lines{"true", "false"}));

  // Text with no key (an input method's) is pressed and released at once, with key code 0.
  chars.clear();
  program->backend->injectTextInput("a");
  program->frames(1);
  EXPECT_EQ(pressed("charCode"), "97");
  EXPECT_EQ(pressed("char_a"), "false");
  EXPECT_EQ(chars, (Lines{"true", "false"}));

  program->backend->injectKeyDown(platform::key::Shift, {.shift = true});
  program->frames(1);
  EXPECT_EQ(pressed("shiftKey"), "true");
}

TEST_F(LayerTest, PressedCharactersAreKeyedInLowerCase) {
  struct Case {
    int charCode;
    const char* key;
  } cases[] = {
      {'A', "char_a"},
      {0xC4, "char_\xC3\xA4"},      // Latin capital A with diaeresis
      {0x410, "char_\xD0\xB0"},     // Cyrillic capital A
      {0x3A9, "char_\xCF\x89"},     // Greek capital omega
      {0x130, "char_i"},             // Latin capital I with dot above
      {0x44F, "char_\xD1\x8F"},     // already lower case
  };
  for (const auto& c : cases) {
    for (platform::EventType type : {platform::events::keyDown, platform::events::keyUp}) {
      platform::KeyboardEvent e(type);
      e.keyCode = 1;
      e.charCode = c.charCode;
      Layer::handleKeyboardEvent(e);
      bool down = type == platform::events::keyDown;
      EXPECT_EQ(toString(Context::lookup(Sym(std::string("pressed.") + c.key))), down ? "true" : "false")
          << c.charCode;
    }
  }
}

}  // namespace
}  // namespace orv::display::test
