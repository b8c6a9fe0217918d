/*
 * Puts a column of task panels and a separate bonus panel through the calls a task makes on them,
 * then reads the result from their named child elements. Each test begins with `show`, which sets
 * icon, count and target, and goes on with `state`, `actualCount` or `done`. Time moves only when
 * a test advances it or lets the scene settle, so each expectation belongs to a known point of an
 * animation. Pointer moves and clicks use stage coordinates, taken from the back picture's bounds.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/indicators/IndicatorFixture.h"
#include "framework/display/Clip.h"
#include "game/interfaces/indicators/BonusTaskIndicator.h"
#include "game/interfaces/indicators/SingleTaskIndicator.h"
#include "game/interfaces/indicators/TaskIndicators.h"
#include "game/interfaces/indicators/TaskPanelKit.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;
using rt::Point;

class TaskIndicatorsTest : public IndicatorTest {
 protected:
  void SetUp() override {
    IndicatorTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    column = show(Entity::create<TaskIndicators>(rt::record({{"x", 700}, {"y", 100}})));
    bonus = show(Entity::create<BonusTaskIndicator>(rt::record({{"x", 100}, {"y", 300}})));
    // A borrowed pointer: the column owns the panel, so it is good only while `column` is held.
    // Names count from 0, so this is the second panel, resting at y = 90.
    panel = &static_cast<Element&>(child(*column, "indicator1"));
  }
  /// What a task sends at the start of a level.
  void showTask(Element& e, const char* icon, const char* item, int target) {
    e.call(Sym("show"), rt::record({{"icon", icon}, {"taskItem", item}, {"targetCount", target}, {"actualCount", 0}, {"message", "Rebuild"}}));
  }
  /// A step of progress, as the task makes it.
  void progress(Element& e, int count) {
    // The state goes in before the count, and a cancelled panel keeps its state. Without this
    // guard the expired bonus would turn fulfilled on the next step; its count is still written.
    if (rt::toString(e.lookup(Sym("state"))) != "cancelled") e.call(Sym("state"), Value("fulfilled"));
    e.call(Sym("actualCount"), Value(count));
  }
  static std::string state(Element& e) { return rt::toString(e.lookup(Sym("state"))); }
  static std::string count(Element& e) {
    // Anything but a list of exactly one line gives "?", which matches no expected count, so a
    // wrong shape fails the comparison and is not read out of range.
    const Value lines = child(e, "body.mark").lookup(Sym("lines"));
    return lines.isArray() && lines.array()->size() == 1 ? rt::toString(lines.array()->get(0)) : "?";
  }
  static Point bodyPos(Element& e) { return child(e, "body").pos(); }
  /// The stage point in the middle of a panel's back picture.
  Point backCentre(Element& e) {
    // The bounds are those of the moment of the call, and the body slides, so the point is right
    // only for the position the panel had then.
    const auto bounds = child(e, "body.back").globalBounds();
    return Point{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  }

  Ref<TaskIndicators> column;
  Ref<BonusTaskIndicator> bonus;
  Element* panel = nullptr;
};

TEST_F(TaskIndicatorsTest, AColumnOfFiveHiddenPanels) {
  for (int i = 0; i < TaskIndicators::kPanels; ++i) {
    Element& p = child(*column, "indicator" + std::to_string(i));
    EXPECT_FALSE(p.visible()) << i;
    // Panels stand 60 pixels apart from y = 30, so panel 2 is at 150. The positions are relative
    // to the column, which itself stands at (700, 100).
    EXPECT_EQ(p.pos(), (Point{0, 30.0 + 60 * i}));
  }
  EXPECT_TRUE(bonus->visible()) << "the bonus panel shows from the start";
  EXPECT_EQ(count(*bonus), "0/3");
}

TEST_F(TaskIndicatorsTest, ShowMakesThePanelVisibleWithItsCountAtSevenTenths) {
  showTask(*panel, "city", "house", 3);
  EXPECT_TRUE(panel->visible());
  EXPECT_EQ(state(*panel), "up");
  EXPECT_EQ(count(*panel), "0/3");
  EXPECT_DOUBLE_EQ(child(*panel, "body.mark").alpha(), 0.7);
  EXPECT_EQ(rt::toString(child(*panel, "body.message").lookup(Sym("text"))), "Rebuild");
  EXPECT_EQ(rt::toString(static_cast<display::Clip&>(child(*panel, "body.icon")).frameSet()), "city");
}

TEST_F(TaskIndicatorsTest, CountTextsReadTheSameWhetherSharedOrMadeAndTheSharedOnesAreMadeOnce) {
  // Null on either side reads as 0, a whole Float prints without a fraction (2.0 gives "2/3"), and
  // a count past its target is not clamped (4 of 3 gives "4/3").
  struct Case {
    Value actual, target;
    const char* text;
  } cases[] = {
      {Value(0), Value(3), "0/3"},      {Value(3), Value(3), "3/3"},        {Value(2.0), Value(3), "2/3"},
      {Value(), Value(5), "0/5"},       {Value(1), Value(), "1/0"},         {Value(4), Value(3), "4/3"},
      {Value(150), Value(200), "150/200"}, {Value(1.5), Value(3), "1.5/3"}, {Value(-1), Value(3), "-1/3"},
  };
  for (const Case& c : cases) {
    const Value lines = task_panel::countLine(c.actual, c.target);
    ASSERT_TRUE(lines.isArray());
    ASSERT_EQ(lines.array()->size(), 1u);
    EXPECT_EQ(rt::toString(lines.array()->get(0)), c.text);
  }
  // A task's counts share their lists: counting up makes none.
  EXPECT_TRUE(task_panel::countLine(Value(2), Value(12)).same(task_panel::countLine(Value(2.0), Value(12))));
  // The last step, where the count reaches the target, is shared too. A list belongs to one pair
  // of count and target, so the same count with target 13 must give another one.
  EXPECT_TRUE(task_panel::countLine(Value(12), Value(12)).same(task_panel::countLine(Value(12), Value(12))));
  EXPECT_FALSE(task_panel::countLine(Value(2), Value(12)).same(task_panel::countLine(Value(2), Value(13))));
}

TEST_F(TaskIndicatorsTest, HoverSlidesThePanelAndNamesItsTaskItems) {
  showTask(*panel, "city", "house", 3);
  settle();
  // Measured once the panel has settled and before the pointer arrives, since hovering moves the
  // body.
  const Point centre = backCentre(*panel);
  moveTo(centre.x, centre.y);
  settle();
  EXPECT_EQ(state(*panel), "over");
  // The body now rests 20 pixels to the left, which is why the click below aims at centre.x - 20:
  // that is still the middle of the back picture.
  EXPECT_EQ(bodyPos(*panel), (Point{-20, 0}));
  EXPECT_EQ(rt::toString(Context::lookup(Sym("showTaskItems"))), "house");
  EXPECT_EQ(sounds, std::vector<std::string>{"buttonOver"});
  EXPECT_DOUBLE_EQ(child(*panel, "body.mark").alpha(), 1);

  // A click starts the slide of 220 pixels; leaving returns the panel and clears the marks.
  click(centre.x - 20, centre.y);
  EXPECT_EQ(state(*panel), "focus");
  program->advance(0.1);
  // A tenth of a second in, the slide is still under way, so the test asks only that the body is
  // well past its hover position of -20.
  EXPECT_LT(bodyPos(*panel).x, -60);
  // Stage point (5, 5) is far to the left of the column at x = 700, so this move takes the pointer
  // off the panel.
  moveTo(5, 5);
  program->advance(0.3);
  EXPECT_EQ(state(*panel), "up");
  EXPECT_EQ(bodyPos(*panel), (Point{0, 0}));
  EXPECT_TRUE(Context::lookup(Sym("showTaskItems")).isNull());
}

TEST_F(TaskIndicatorsTest, ProgressFlashesAndReenablesThePanelAfterItsAnimation) {
  showTask(*panel, "city", "house", 3);
  progress(*panel, 1);
  EXPECT_EQ(count(*panel), "1/3");
  EXPECT_FALSE(toBool(panel->lookup(Sym("enabled"))));
  // The advances add up: at 0.35 s the body is fully out, at 0.55 s it is bright, at 1.45 s its
  // colour is plain but the panel is still disabled, and at 1.65 s it is enabled. Re-enabling must
  // therefore fall between the last two.
  program->advance(0.35);
  EXPECT_EQ(bodyPos(*panel), (Point{-220, 0}));
  program->advance(0.2);
  auto& body = child(*panel, "body");
  EXPECT_GT(body.display()->colorTransform().redOffset, 100) << "brightened through the colour transform";
  program->advance(0.9);  // 1.45 s
  EXPECT_FALSE(toBool(panel->lookup(Sym("enabled"))));
  EXPECT_EQ(body.display()->colorTransform().redOffset, 0);
  program->advance(0.2);  // 1.65 s
  EXPECT_TRUE(toBool(panel->lookup(Sym("enabled"))));
  EXPECT_EQ(state(*panel), "up");
  EXPECT_EQ(bodyPos(*panel), (Point{0, 0}));
}

TEST_F(TaskIndicatorsTest, TheTickShowsOnDoneUntilTheNextShow) {
  showTask(*panel, "city", "house", 1);
  panel->call(Sym("done"), Value(false));
  auto& tick = static_cast<display::Clip&>(child(*panel, "body.doneMark"));
  EXPECT_FALSE(tick.visible());
  EXPECT_FALSE(tick.playing()) << "hidden, it runs no loop";
  panel->call(Sym("done"), Value(true));
  EXPECT_TRUE(tick.visible());
  EXPECT_TRUE(tick.playing());
  // The panel is used again for another task, so `show` has to clear the tick that the previous
  // task left.
  showTask(*panel, "zeus", "altar", 2);
  EXPECT_FALSE(tick.visible());

  column->call(Sym("hideAll"), Value());
  for (int i = 0; i < TaskIndicators::kPanels; ++i) EXPECT_FALSE(child(*column, "indicator" + std::to_string(i)).visible());
  EXPECT_TRUE(bonus->visible()) << "the bonus panel is not one of the column";
}

TEST_F(TaskIndicatorsTest, AnExpiredBonusShowsTheCrossAndStaysCancelled) {
  bonus->call(Sym("show"), rt::record({{"icon", "goldenWool"}, {"targetCount", 3}, {"actualCount", 0}}));
  for (const char* mark : {"body.doneMark", "body.cancelledMark"})
    EXPECT_FALSE(static_cast<display::Clip&>(child(*bonus, mark)).playing()) << mark << " runs no loop while hidden";
  setLevelValue("bonusTimeExpired", Value(false));
  EXPECT_EQ(state(*bonus), "up") << "the flag's reset at a level start is no expiry";
  setLevelValue("bonusTimeExpired", Value(true));
  EXPECT_EQ(state(*bonus), "cancelled");
  auto& cross = static_cast<display::Clip&>(child(*bonus, "body.cancelledMark"));
  EXPECT_TRUE(cross.visible());
  EXPECT_TRUE(cross.playing());
  EXPECT_FALSE(child(*bonus, "body.mark").visible());
  program->advance(0.25);
  // The bonus panel slides to the right, by +20, where the panels of the column go to -20.
  EXPECT_EQ(bodyPos(*bonus), (Point{20, 0}));

  // The helper finds the panel cancelled and writes only the count. The hidden text therefore
  // moves on to "1/3" while the cross stays in its place.
  progress(*bonus, 1);
  program->advance(1.5);
  EXPECT_EQ(state(*bonus), "cancelled");
  EXPECT_EQ(count(*bonus), "1/3");
  EXPECT_FALSE(child(*bonus, "body.mark").visible());
  EXPECT_EQ(bodyPos(*bonus), (Point{0, 0}));

  // A new `show` ends the cancelled state, so the next step of progress can set the panel
  // fulfilled and disable it again.
  bonus->call(Sym("show"), rt::record({{"icon", "goldenWool"}, {"targetCount", 3}, {"actualCount", 0}}));
  EXPECT_FALSE(cross.visible());
  EXPECT_TRUE(child(*bonus, "body.mark").visible());
  progress(*bonus, 1);
  EXPECT_FALSE(toBool(bonus->lookup(Sym("enabled"))));
  program->advance(1.2);
  EXPECT_TRUE(toBool(bonus->lookup(Sym("enabled")))) << "about 1.05 s for the bonus panel";
}

}  // namespace
}  // namespace orv::game::interfaces::test
