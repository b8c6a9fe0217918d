/*
 * Drives a CheckBox and a RadioBox with pointer clicks and `check` calls, then compares the log of
 * heard events and the state of the mark. `box` shows the widget and attaches the listeners; the
 * cases clear the log between their steps. A click that marks a box plays the mark's animation,
 * while `check` shows the mark still.
 */
#include "game/interfaces/widgets/CheckBox.h"

#include "support/game/InterfaceTiers.h"
#include "framework/display/Clip.h"
#include "game/interfaces/widgets/RadioBox.h"

namespace orv::game::interfaces::test {
namespace {

using Tier = orv::game::test::WithPointer<orv::game::test::ContentTest>;

class CheckBoxTest : public Tier {
 protected:
  template <class T>
  Ref<T> box(Lines& log) {
    auto b = shown(Entity::create<T>(rt::record({{"pos", Value(Point{200, 200})}})));
    for (const char* key : {"checked", "picked"}) {
      std::string k = key;
      // The log is captured by reference, so it must outlive the box's events; `k` is copied,
      // since it ends with the loop's turn.
      b->on(Sym(key), Value(rt::fn([&log, k](Value v) { log.push_back(k + ":" + toString(v)); })));
    }
    return b;
  }
  static display::Clip& mark(display::Element& b) { return at<display::Clip>(b, "mark"); }
  /// Whether the mark shows, and how: "hidden", "playing" or "still".
  static std::string markState(display::Element& b) {
    if (!mark(b).visible()) return "hidden";
    return mark(b).playing() ? "playing" : "still";
  }
};

TEST_F(CheckBoxTest, AClickTogglesAndIsHeardWhileCheckSetsTheStateSilently) {
  Lines log;
  auto b = box<CheckBox>(log);
  EXPECT_EQ(markState(*b), "hidden");
  click(*b);
  EXPECT_EQ(markState(*b), "playing");
  click(*b);
  EXPECT_EQ(markState(*b), "hidden");
  EXPECT_EQ(log, (Lines{"checked:true", "checked:false"}));

  log.clear();
  b->call(ORV_SYM("check"), Value(true));
  EXPECT_TRUE(b->checked);
  EXPECT_EQ(markState(*b), "still");
  // A still mark might also be standing at its first frame, which a key above 0 rules out.
  EXPECT_GT(mark(*b).frameKey(), 0) << "at its last frame";
  EXPECT_TRUE(log.empty());
  click(*b);
  EXPECT_FALSE(b->checked);
  EXPECT_EQ(log, (Lines{"checked:false"}));
}

TEST_F(CheckBoxTest, ARadioBoxIsCheckedByEveryClickAndReportsEveryMarking) {
  Lines log;
  auto b = box<RadioBox>(log);
  click(*b);
  click(*b);
  EXPECT_TRUE(b->checked);
  EXPECT_EQ(markState(*b), "playing");
  // The box's own reaction, which reports the marking, runs before later listeners of `checked`.
  EXPECT_EQ(log, (Lines{"picked:null", "checked:true", "picked:null", "checked:true"}));

  // `check` shows a state and reports a marking, but leaves the field alone.
  log.clear();
  // A plain member write, which the listeners do not hear. Starting from false, a field that is
  // still false after `check(true)` shows that `check` did not write it.
  b->checked = false;
  b->call(ORV_SYM("check"), Value(true));
  EXPECT_FALSE(b->checked);
  EXPECT_EQ(markState(*b), "still");
  b->call(ORV_SYM("check"), Value(false));
  EXPECT_EQ(markState(*b), "hidden");
  EXPECT_EQ(log, (Lines{"picked:null"}));
}

}  // namespace
}  // namespace orv::game::interfaces::test
