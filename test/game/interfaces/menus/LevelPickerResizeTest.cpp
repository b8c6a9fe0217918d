// The level map resized while something covers it: the loading screen in the layer above, or the
// start overlay over it in its own layer. It must come out at the new size with its buttons
// answering at their new places.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/interfaces/ScreenFixture.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "game/interfaces/menus/LevelScreen.h"
#include "game/interfaces/menus/LoadingScreen.h"
#include "runtime/Point.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;
using rt::Point;

// Holds a level map with two things that can cover it: the level screen, and the loading screen in
// a layer of its own. Both covers start hidden, and each test raises one, resizes the layers and
// clicks through the fixture's pointer helpers. `bookClicks` counts the clicks that reach the
// map's book button.
class LevelPickerResize : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // These context entries are defined before the picker is made, so a lookup during its creation
    // finds them.
    Context::define(Sym("currentProfile"),
                    Value(Entity::create(rt::record({{"strict", false}, {"nextLevel", 0}, {"progress", Value()}}))));
    Context::define(Sym("menuSounds"), Value(Entity::create(rt::record({{"strict", false}}))));
    picker = show(Entity::create<LevelPicker>());
    Context::define(Sym("levelPicker"), Value(picker));
    // The path starts at the `levelPicker` entry defined just above, so the listener is added
    // after it.
    Context::on(Sym("levelPicker.bookBtn.click"), Value(rt::fn([this](Value) { ++bookClicks; })));
    levelScreen = show(Entity::create<LevelScreen>());
    loadingScreen = show(Entity::create<LoadingScreen>(), &loadingLayer());
    loadingScreen->call(Sym("visible"), Value(false));
    levelScreen->call(Sym("state"), Value("hidden"));
    program->advance(0.5);
  }
  void TearDown() override {
    // The references are dropped before the base teardown; as members they would otherwise live on
    // until the fixture is destroyed, after the stage they were shown on has been torn down.
    picker = nullptr;
    levelScreen = nullptr;
    loadingScreen = nullptr;
    ScreenTest::TearDown();
  }

  // The result is dereferenced unchecked, so the name must be that of an existing child of the
  // picker.
  [[nodiscard]] Element& child(const char* name) const { return *picker->children()->lookup(Sym(name)).as<Element>(); }
  // Worked out from the current bounds on each call, so the same call gives the old place before a
  // resize and the new one after it.
  [[nodiscard]] Point bookMiddle() const {
    const platform::Rectangle r = child("bookBtn").globalBounds();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  /// What a resized window does to the layers: each takes the new size.
  void resizeLayers(Point size) {
    for (const auto& layer : layers) layer->call(Sym("dimensions"), Value(size));
    settle();
  }

  Ref<LevelPicker> picker;
  Ref<LevelScreen> levelScreen;
  Ref<LoadingScreen> loadingScreen;
  int bookClicks = 0;
};

TEST_F(LevelPickerResize, ACoveredMapTakesTheNewSizeAndItsButtonsAnswerThereOnceUncovered) {
  struct Case {
    const char* what;
    // Borrowed from the fixture's references, which outlast the loop.
    Entity* cover;
    const char* coverKey;
    Value coverValue;
    const char* uncoverKey;
    Value uncoverValue;
  } cases[] = {
      {"under the loading screen", loadingScreen.get(), "visible", Value(true), "visible", Value(false)},
      {"under the start overlay", levelScreen.get(), "state", Value("light"), "hide", Value()},
  };
  // Narrower, then back: the book button's two places do not overlap.
  const Point sizes[] = {{900, 700}, {1024, 768}};
  for (const Case& c : cases) {
    for (const Point size : sizes) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << size.x << " x " << size.y);
      // Read before the resize, because the old place is clicked again at the end of the round.
      const Point before = bookMiddle();
      // The cover goes up before the layers change size, so the map is already hidden from the
      // pointer when it is laid out again.
      c.cover->call(Sym(c.coverKey), c.coverValue);
      program->advance(0.5);
      resizeLayers(size);

      EXPECT_EQ(picker->dimensions(), size);
      EXPECT_DOUBLE_EQ(child("menuBtn").pos().x, 40);
      // The button keeps 40 pixels from the right edge: width 900 puts it at 860 and width 1024 at
      // 984. That is a move of 124 pixels, which must be more than the button's own width for the
      // clicks below to tell the places apart.
      EXPECT_DOUBLE_EQ(child("bookBtn").pos().x, size.x - 40);
      EXPECT_EQ(loadingScreen->dimensions(), size) << "the cover grows with the map";
      EXPECT_EQ(levelScreen->children()->lookup(Sym("body")).as<Element>()->dimensions(), size);
      const Point after = bookMiddle();
      ASSERT_GT(std::abs(after.x - before.x), child("bookBtn").dimensions().x) << "the places must not overlap";
      click(after.x, after.y);
      EXPECT_EQ(bookClicks, 0) << "the cover takes the click";

      c.cover->call(Sym(c.uncoverKey), c.uncoverValue);
      // Gives the cover time to go away; a click sent earlier could still land on it.
      program->advance(0.5);
      click(before.x, before.y);
      EXPECT_EQ(bookClicks, 0) << "nothing is left at the old place";
      click(after.x, after.y);
      EXPECT_EQ(bookClicks, 1) << "the button answers at its new place";
      // Each round expects to start from 0, since the checks compare the total and not a
      // difference.
      bookClicks = 0;
    }
  }
}

}  // namespace
}  // namespace orv::game::interfaces::test
