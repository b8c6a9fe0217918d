/*
 * Shows the resource bar on the fixture's screen and checks how its counters share one row, show
 * their amounts and answer the mouse. Amounts arrive through the context path "level.level" and
 * change a counter's text and active state at once, while positions slide. The tests therefore
 * read text and state straight after a write, and final positions only after advancing the program
 * past the slide.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/interfaces/indicators/IndicatorFixture.h"
#include "framework/Dynamo.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/indicators/IndicatorBar.h"
#include "game/interfaces/indicators/ResourceIndicator.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;

class IndicatorBarTest : public IndicatorTest {
 protected:
  void SetUp() override {
    IndicatorTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the bar would be built on a half-made fixture.
    if (HasFatalFailure()) return;
    bar = show(Entity::create<IndicatorBar>(Value()));
  }
  ResourceIndicator& counter(const char* resource) {
    // The cast is unchecked, so pass only names of resource counters. An unknown name throws in
    // child() before it gets here.
    return static_cast<ResourceIndicator&>(child(*bar, std::string("container.") + resource));
  }
  double x(const char* resource) { return counter(resource).pos().x; }
  std::string text(const char* resource) {
    const Value lines = child(counter(resource), "value").lookup(Sym("lines"));
    // Gives the text only if there is exactly one line; none or several read as "?".
    return lines.isArray() && lines.array()->size() == 1 ? rt::toString(lines.array()->get(0)) : "?";
  }
  void reset() {
    bar->call(Sym("reset"), Value());
    // The slide takes 0.3 seconds, so after 0.35 the counters stand at their exact places.
    program->advance(0.35);
  }

  Ref<IndicatorBar> bar;
};

TEST_F(IndicatorBarTest, OneCounterPerResourceDrawnWithEarlierResourcesOnTop) {
  const Value resources = Context::lookup(Sym("resources"));
  ASSERT_EQ(bar->indicators().size(), resources.array()->size());
  // The children run in reverse of the resource list, so its last resource is drawn first and lies
  // undermost.
  EXPECT_EQ(rt::toString(bar->indicators().front()->lookup(Sym("name"))), rt::toString(resources.array()->items().back()));
  EXPECT_TRUE(childAt(*bar, 2).lookup(Sym("name")).str() == "timeIndicator") << "the timer is drawn over the row";
  EXPECT_EQ(childAt(*bar, 2).pos().x, 200);
  EXPECT_EQ(child(*bar, "container").pos().x, 140);
}

TEST_F(IndicatorBarTest, ResetPlacesTheBasicCountersAndTucksTheOthersUnderThem) {
  reset();
  // An active counter stands 70 past the start of its room and takes up 80, so rooms starting at
  // 0, 80 and 160 give 70, 150 and 230.
  EXPECT_EQ(x("materials"), 70);
  EXPECT_EQ(x("gold"), 150);
  EXPECT_EQ(x("mana"), 230);
  EXPECT_EQ(counter("gold").pos().y, 20);
  // Inactive counters sit 20 left of their room, 10 left of the active counter before them.
  EXPECT_EQ(x("food"), 140);
  EXPECT_EQ(x("marble"), 140);
  EXPECT_EQ(x("orichalcum"), 220);
  EXPECT_FALSE(counter("food").active());
  EXPECT_EQ(text("gold"), "0");
}

TEST_F(IndicatorBarTest, TheFirstUnitSlidesACounterInAndPushesTheLaterActiveOnes) {
  reset();
  setLevelValue("food", Value(1));
  EXPECT_TRUE(counter("food").active());
  EXPECT_EQ(text("food"), "1") << "the text changes at once";
  // Food's room starts at 160, behind gold, and now ends at 240. Mana follows from there and moves
  // to 240 + 70 = 310.
  EXPECT_EQ(counter("food").tailPos(), 240) << "the room passes on at once";
  program->advance(0.15);
  EXPECT_GT(x("mana"), 230) << "later counters start moving in the same frame";
  EXPECT_LT(x("mana"), 310);
  program->advance(0.2);
  EXPECT_EQ(x("food"), 230);
  EXPECT_EQ(x("mana"), 310);
  EXPECT_EQ(x("gold"), 150);

  // Back to 0: the counter stays and shows "0"; only a spare resource leaves the row.
  setLevelValue("food", Value(0));
  program->advance(0.35);
  EXPECT_TRUE(counter("food").active());
  EXPECT_EQ(text("food"), "0");
  Context::define(Sym("rSpareIndicators"), rt::array({"food", "gold"}));
  // The 0 is written again once food is on the spare list, so that the counter meets the value
  // under the new rule. Its room then closes and mana returns from 310 to 230.
  setLevelValue("food", Value(0));
  program->advance(0.35);
  EXPECT_FALSE(counter("food").active());
  EXPECT_EQ(x("mana"), 230);
  // A resource both basic and spare ends a reset active.
  reset();
  EXPECT_TRUE(counter("gold").active());
}

TEST_F(IndicatorBarTest, AHintOnlyForAnActiveCounterAndTestModeClicksGiveThirty) {
  reset();
  Element& gold = child(counter("gold"), "icon");
  Element& fish = child(counter("fish"), "icon");
  fish.call(Sym("mouseOver"), Value());
  EXPECT_TRUE(hints.empty()) << "an inactive counter shows no hint";
  gold.call(Sym("mouseOver"), Value());
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(rt::toString(Dynamo::get(hints[0], Sym("text"))), rt::toString(localisation::loc(Value("gold"))));
  EXPECT_EQ(Dynamo::get(hints[0], Sym("pos")).pointValue(), (gold.globalPos() + rt::Point{0, 30}));
  // Leaving the icon must drop the hook that the hint call returned; the fixture counts those
  // drops.
  gold.call(Sym("mouseOut"), Value());
  EXPECT_EQ(hintDrops, 1);

  std::vector<Value> gifts;
  level->on(Sym("addResources"), Value(rt::fn([&gifts](Value r) { gifts.push_back(r); })));
  gold.call(Sym("click"), Value());
  EXPECT_TRUE(gifts.empty()) << "outside test mode a click does nothing";
  Context::call(Sym("testMode"), Value(true));
  gold.call(Sym("click"), Value());
  ASSERT_EQ(gifts.size(), 1u);
  EXPECT_EQ(rt::toString(gifts[0]), rt::toString(rt::record({{"gold", 30}})));
}

TEST_F(IndicatorBarTest, CountersFollowEachNewLevel) {
  reset();
  setLevelValue("gold", Value(12));
  EXPECT_EQ(text("gold"), "12");
  // The next level brings a fresh values entity; the counters follow it.
  auto next = Entity::create(rt::record({{"strict", false}, {"gold", 3}}));
  level->call(Sym("level"), Value(next));
  // The value is written to the new entity itself and not through the context, so "7" proves that
  // the counter listens to that entity.
  next->call(Sym("gold"), Value(7));
  EXPECT_EQ(text("gold"), "7");
}

}  // namespace
}  // namespace orv::game::interfaces::test
