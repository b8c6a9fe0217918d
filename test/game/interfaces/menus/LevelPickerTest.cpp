// The level map driven the way the game drives it: through the current profile's keys, the
// picker's visibility and pointer input on its layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/interfaces/menus/PickerFixture.h"
#include "game/interfaces/menus/LevelMark.h"
#include "runtime/Point.h"

namespace orv::game::interfaces::test {
namespace {

using rt::array;
using rt::Point;

// Each name is joined to "mapItems." to reach that figure. The order matters too, because bigGlows
// lists the figures in this order and the expected strings are compared as whole text.
constexpr const char* kFigures[] = {"greek", "persian", "hyper"};

// Builds a profile's progress list. The first number belongs to mark 1, the second to mark 2, and
// marks past the end of the list are expected to count as 0.
Value progressOf(std::initializer_list<int> leading) {
  auto a = rt::Array::make();
  for (int r : leading) a->push(Value(r));
  return Value(a);
}

class LevelPickerFlow : public PickerTest {
 protected:
  // Folds the visible marks into ranges: with marks 1 to 3 and 5 visible it gives "1..3 5..5". The
  // value 0 in `first` means no range is open, which works because marks are numbered from 1.
  [[nodiscard]] std::string marksShown() const {
    std::string out;
    int first = 0, last = 0;
    // The extra step 41 is there to close a range that runs up to mark 40. The test `i <= 40`
    // comes first, so mark(41) is never asked for.
    for (int i = 1; i <= 41; ++i) {
      const bool on = i <= 40 && toBool(mark(i)->lookup(Sym("visible")));
      if (on && !first) first = i;
      if (on) last = i;
      if (!on && first) {
        out += (out.empty() ? "" : " ") + std::to_string(first) + ".." + std::to_string(last);
        first = 0;
      }
    }
    return out;
  }
  /// "greek persian" for the figures showing their big glow, checked against both glows' visibility.
  [[nodiscard]] std::string bigGlows() const {
    std::string out;
    for (const char* f : kFigures) {
      const std::string figure = std::string("mapItems.") + f;
      const bool big = toBool(at(figure + ".big"));
      // These must stay EXPECT: the fatal ASSERT forms only compile in functions returning void.
      // After a mismatch the string is still built, and the message names the figure.
      EXPECT_EQ(shown(figure + ".thingBig"), big) << f;
      EXPECT_EQ(shown(figure + ".thing"), !big) << f;
      if (big) out += (out.empty() ? "" : " ") + std::string(f);
    }
    return out;
  }
  /// The stars a mark shows, as "0-2" for star0 and star2.
  [[nodiscard]] static std::string stars(display::Element* m) {
    std::string out;
    for (int k = 0; k < 4; ++k)
      if (toBool(m->lookup(Sym("body.body.star" + std::to_string(k) + ".visible")))) out += (out.empty() ? "" : "-") + std::to_string(k);
    return out;
  }
  // Returns the point by value, so a test can keep it and compare it with a later position.
  [[nodiscard]] Point bodyPos(int index) const { return mark(index)->lookup(Sym("body.body.pos")).pointValue(); }
};

TEST_F(LevelPickerFlow, TheNextLevelShowsTheWonMarksAndTheNextOneAndGrowsTheGlows) {
  build();
  EXPECT_EQ(marksShown(), "1..1") << "a new profile sees the first level only";
  EXPECT_EQ(bigGlows(), "");
  struct Case {
    // nextLevel counts from 0 and marks from 1, so marks 1 to nextLevel + 1 show, capped at 40: 15
    // gives "1..16", while 39 and 40 both give "1..40". The rows on either side of 16, 24 and 32
    // pin down where each glow grows. All rows run on one picker, so each is a change from the row
    // before.
    int nextLevel;
    const char* marks;
    const char* glows;
  } cases[] = {
      {15, "1..16", ""},
      {16, "1..17", "greek"},
      {23, "1..24", "greek"},
      {24, "1..25", "greek persian"},
      {31, "1..32", "greek persian"},
      {32, "1..33", "greek persian hyper"},
      {39, "1..40", "greek persian hyper"},
      {40, "1..40", "greek persian hyper"},
      // Back down, as after switching to a profile with less progress.
      {3, "1..4", ""},
      {0, "1..1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nextLevel);
    // No frame runs between this write and the checks, so the marks and glows have to follow the
    // key at once.
    Context::call(Sym("currentProfile.nextLevel"), Value(c.nextLevel));
    EXPECT_EQ(marksShown(), c.marks);
    EXPECT_EQ(bigGlows(), c.glows);
  }
}

TEST_F(LevelPickerFlow, SwitchingProfilesMovesEveryMarkAndFigureToTheNewProfile) {
  build();
  // The whole profile is replaced here, not one key in it, so the picker must move over to the new
  // entity's nextLevel and progress. With 35, marks up to 36 show and all three thresholds (16, 24
  // and 32) are passed.
  Context::call(Sym("currentProfile"), Value(makeProfile(35, progressOf({4, 4, 4}))));
  EXPECT_EQ(marksShown(), "1..36");
  EXPECT_EQ(bigGlows(), "greek persian hyper");
  EXPECT_EQ(stars(mark(2)), "0-1-2-3");
  Context::call(Sym("currentProfile"), Value(makeProfile(3, progressOf({1}))));
  EXPECT_EQ(marksShown(), "1..4");
  EXPECT_EQ(bigGlows(), "");
  EXPECT_EQ(stars(mark(1)), "1");
  EXPECT_EQ(stars(mark(2)), "") << "the old profile's stars are gone";
}

TEST_F(LevelPickerFlow, EachProgressEntryShowsItsStarSet) {
  build();
  Context::call(Sym("currentProfile.nextLevel"), Value(39));
  // A result is not a star index or simply a count of leading stars: 1 shows only the star at
  // index 1, 2 shows the outer pair 0 and 2, 3 shows all three of them, and 4 adds star3.
  struct Case {
    int result;
    const char* stars;
  } table[] = {
      {0, ""}, {1, "1"}, {2, "0-2"}, {3, "0-1-2"}, {4, "0-1-2-3"},
      // A damaged profile: out of range results are clamped into 0..4.
      {9, "0-1-2-3"}, {-3, ""},
  };
  auto progress = rt::Array::make();
  for (const Case& c : table) progress->push(Value(c.result));
  Context::call(Sym("currentProfile.progress"), Value(progress));
  // Row i is the entry for mark i + 1. The table has seven rows, so mark 8, checked after the
  // loop, is the first one without an entry.
  for (size_t i = 0; i < std::size(table); ++i) {
    SCOPED_TRACE(table[i].result);
    EXPECT_EQ(stars(mark(static_cast<int>(i) + 1)), table[i].stars);
  }
  EXPECT_EQ(stars(mark(8)), "") << "an entry missing from a short list counts as 0";
  EXPECT_EQ(stars(mark(40)), "");

  // Another gameplay mode's list replaces every mark's stars.
  Context::call(Sym("currentProfile.progress"), progressOf({0, 0, 0, 0, 0, 0, 0, 2}));
  // Mark 5 had all four stars from the result 4 in the table, so this fails if the new list only
  // adds stars and does not clear the old ones.
  EXPECT_EQ(stars(mark(5)), "");
  EXPECT_EQ(stars(mark(8)), "0-2");
  // Not a list at all: no stars, no crash.
  Context::call(Sym("currentProfile.progress"), Value("damaged"));
  EXPECT_EQ(stars(mark(8)), "");
}

TEST_F(LevelPickerFlow, PressingAMarkPicksItsLevelOnTheMouseDown) {
  // With 38, marks 1 to 39 show, so mark 40 is the only one still hidden.
  Context::call(Sym("currentProfile.nextLevel"), Value(38));
  build();
  std::vector<int> picked;
  // The handler records the value written to levelPicked. That value is the level counted from 0,
  // so mark 40 reports 39 and mark 1 reports 0.
  Context::on(Sym("levelPicked"), Value(rt::fn([&picked](Value v) { picked.push_back(static_cast<int>(numericValue(v))); })));
  auto& backend = *program->backend;
  const Point forty{950, 200}, one{55, 240};
  backend.injectPointerMove(forty.x, forty.y);
  program->frames(2);
  backend.injectPointerDown(forty.x, forty.y);
  backend.injectPointerUp(forty.x, forty.y);
  program->frames(2);
  EXPECT_TRUE(picked.empty()) << "mark 40 is hidden below nextLevel 39";

  Context::call(Sym("currentProfile.nextLevel"), Value(39));
  program->advance(0.1);
  // The pointer already rests on this point, but the move is sent again now that the mark shows,
  // so the press does not depend on hover state from the time it was hidden.
  backend.injectPointerMove(forty.x, forty.y);
  program->frames(2);
  backend.injectPointerDown(forty.x, forty.y);
  // No frame runs between the press and this check, so the pick has to be written while
  // injectPointerDown is still running.
  EXPECT_EQ(picked, std::vector<int>{39}) << "written on the press, before any release";
  backend.injectPointerUp(forty.x, forty.y);
  backend.injectPointerDown(forty.x, forty.y);
  backend.injectPointerUp(forty.x, forty.y);
  EXPECT_EQ(picked, (std::vector<int>{39, 39})) << "each press is written, also when the value is the same";

  backend.injectPointerMove(one.x, one.y);
  program->frames(2);
  backend.injectPointerDown(one.x, one.y);
  EXPECT_EQ(picked.back(), 0);
}

TEST_F(LevelPickerFlow, HoveringAMarkLightsItsFlamesAndHoldsItsBadgeUntilThePointerLeaves) {
  Context::call(Sym("currentProfile.nextLevel"), Value(10));
  build();
  auto& backend = *program->backend;
  const Point five{170, 345};
  const Point before = bodyPos(5);
  program->advance(0.2);
  EXPECT_NE(bodyPos(5), before) << "the badge bobs";

  backend.injectPointerMove(five.x, five.y);
  program->frames(1);
  EXPECT_EQ(toString(mark(5)->lookup(Sym("state"))), "over");
  EXPECT_EQ(played, std::vector<std::string>{"mapButtonOver"});
  // Taken after the frame that brought the mark to "over", because the badge may still move until
  // the hover is noticed.
  const Point held = bodyPos(5);
  program->advance(0.4);
  EXPECT_EQ(bodyPos(5), held) << "the badge stands still under the pointer";
  EXPECT_DOUBLE_EQ(numericValue(mark(5)->lookup(Sym("body.body.flames.alpha"))), 1);
  EXPECT_DOUBLE_EQ(numericValue(mark(6)->lookup(Sym("body.body.flames.alpha"))), 0);

  // A point away from mark 5. The 0.6 seconds that follow leave time for the flames to go back to
  // exactly 0.
  backend.injectPointerMove(600, 450);
  program->advance(0.6);
  EXPECT_EQ(toString(mark(5)->lookup(Sym("state"))), "up");
  EXPECT_DOUBLE_EQ(numericValue(mark(5)->lookup(Sym("body.body.flames.alpha"))), 0);
  EXPECT_NE(bodyPos(5), held) << "the badge bobs on from where it stood";
  // The count is still one, so leaving the mark plays no sound of its own.
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(LevelPickerFlow, BothGlowsPlayTheAnimationTheFigureStarts) {
  build();
  // The figures pick their animations at random, so each row makes every figure start one by
  // force (after its current one has run to its end) and checks on every frame meanwhile that
  // both glows play what the figure plays, whichever of them shows.
  struct Case {
    int nextLevel;  // 0: small glows, 40: big glows
    const char* anim;
  } cases[] = {{0, "anim1"}, {0, "anim2"}, {0, "anim0"}, {40, "anim1"}, {40, "anim2"}, {40, "anim0"}, {0, "anim1"}};
  for (const Case& c : cases) {
    Context::call(Sym("currentProfile.nextLevel"), Value(c.nextLevel));
    for (const char* f : kFigures) {
      const std::string figure = std::string("mapItems.") + f;
      SCOPED_TRACE(figure + " " + c.anim + (c.nextLevel ? " big" : " small"));
      picker->call(Sym(figure + ".atlant.force"), Value(c.anim));
      // The forced animation starts only when the current one ends, so the loop waits for it frame
      // by frame. The limit of 600 keeps the test from hanging: if the animation never comes, the
      // loop runs out and the EXPECT after it reports the failure.
      for (int frame = 0; frame < 600; ++frame) {
        const std::string playing = toString(at(figure + ".atlant.frameSet"));
        ASSERT_EQ(toString(at(figure + ".thing.frameSet")), playing) << "frame " << frame;
        ASSERT_EQ(toString(at(figure + ".thingBig.frameSet")), playing) << "frame " << frame;
        // The break comes after both comparisons, so the very frame on which the animation
        // switches is checked as well.
        if (playing == c.anim) break;
        program->frames(1);
      }
      EXPECT_EQ(toString(at(figure + ".atlant.frameSet")), c.anim);
      EXPECT_EQ(shown(figure + ".thingBig"), c.nextLevel > 31);
      EXPECT_EQ(shown(figure + ".thing"), c.nextLevel <= 31);
    }
  }
}

TEST_F(LevelPickerFlow, AHiddenMapStandsStillButFollowsTheProfile) {
  build();
  picker->call(Sym("visible"), Value(false));
  EXPECT_FALSE(shown("mapItems"));
  // Read after hiding, so movement before that does not count.
  const Point held = bodyPos(1);
  program->advance(0.5);
  EXPECT_EQ(bodyPos(1), held);
  EXPECT_TRUE(toBool(at("mapItems.greek.paused")));

  Context::call(Sym("currentProfile.nextLevel"), Value(20));
  // marksShown reads each mark's own visible key, not whether the map around it shows, so it can
  // be used while the picker is hidden.
  EXPECT_EQ(marksShown(), "1..21");
  EXPECT_EQ(bigGlows(), "greek");

  picker->call(Sym("visible"), Value(true));
  program->advance(0.5);
  EXPECT_NE(bodyPos(1), held);
  EXPECT_FALSE(toBool(at("mapItems.greek.paused")));
}

TEST_F(LevelPickerFlow, AMarkOfALevelNotReachedStandsStillUntilItShows) {
  build();
  // At nextLevel 0 mark 7 is hidden and mark 1 shown. Mark 1 is the control: it proves that time
  // really passed for the badges.
  const Point held = bodyPos(7), first = bodyPos(1);
  program->advance(0.5);
  EXPECT_EQ(bodyPos(7), held) << "hidden below nextLevel 6";
  EXPECT_TRUE(toBool(mark(7)->lookup(Sym("body.body.paused"))));
  EXPECT_TRUE(toBool(mark(7)->lookup(Sym("body.body.star1.paused"))));
  EXPECT_NE(bodyPos(1), first) << "the shown mark bobs";

  Context::call(Sym("currentProfile.nextLevel"), Value(6));
  // Checked before any time passes: the pause is lifted by the write itself, not by a later frame.
  EXPECT_FALSE(toBool(mark(7)->lookup(Sym("body.body.paused"))));
  program->advance(0.5);
  EXPECT_NE(bodyPos(7), held) << "shown, it bobs from where it stood";
  Context::call(Sym("currentProfile.nextLevel"), Value(2));
  EXPECT_TRUE(toBool(mark(7)->lookup(Sym("body.body.paused")))) << "a profile not as far in hides it again";
}

TEST_F(LevelPickerFlow, AWiderScreenCentresTheFrameAndKeepsTheButtonsAtItsEdgesButNotTheMap) {
  build();
  layer->call(Sym("dimensions"), Value(Point{1280, 768}));
  program->frames(1);
  EXPECT_EQ(at("dimensions").pointValue(), (Point{1280, 768}));
  EXPECT_DOUBLE_EQ(at("menuBtn.pos").pointValue().x, 40);
  // 40 pixels in from the right edge of the 1280 wide layer, mirroring menuBtn at 40 from the
  // left.
  EXPECT_DOUBLE_EQ(at("bookBtn.pos").pointValue().x, 1240);
  std::vector<Value> children;
  rt::forEachItem(picker->children()->list(), [&](const Value& v) { children.push_back(v); });
  // A fatal check, because the frame is found by its index among the children and a shorter list
  // would make children[3] invalid.
  ASSERT_EQ(children.size(), 6u);
  EXPECT_EQ(children[3].as<display::Element>()->pos(), (Point{640, 0})) << "the frame hangs from the top centre";
  EXPECT_EQ(mark(40)->pos(), (Point{950, 200})) << "the map stays where it was";
}

}  // namespace
}  // namespace orv::game::interfaces::test
