/*
 * Checks a merchant, an item that builds its own plate, icon and button: where they sit, which
 * resource the icon shows and what a visit does. A visit follows the same path as for other items,
 * hover, click, arrival and time, and ends in "ready", so it can be repeated. The trade is
 * observed as "tradeStarted" on the button child, and the offer through the level's log.
 */
#include "game/mapItems/Merchant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using mapItems::Merchant;

class MerchantTest : public MapItemTest {
 protected:
  void SetUp() override {
    MapItemTest::SetUp();
    Context::define(ORV_SYM("resources"), rt::array({"gold", "food", "fish"}));
  }
  // A visit takes 2.5 seconds here. Fields in `extra` replace the defaults, even with null, which
  // is how a test removes the offer.
  Ref<Merchant> merchant(const Value& extra = Value()) {
    auto m = Merchant::create(Dynamo::m(rt::record({{"path", "merchants/merchant"},
                                                     {"pos", rt::Point{300, 300}},
                                                     {"item", "merchant"},
                                                     {"duration", 2.5},
                                                     {"workerMode", "stay"},
                                                     {"returnMode", "bag"},
                                                     {"emits", rt::record({{"food", 2}})}}),
                                        extra));
    made_.push_back(m);
    return m;
  }
  /// The children by name: "plate" (the first), "icon", "button".
  static Ref<Entity> child(Entity& m, size_t i) { return childrenOf(m).at(i); }
  static double x(Entity& e) { return e.lookup(ORV_SYM("pos")).pointValue().x; }
  // Merchants are kept apart from the fixture's items, so they are dropped here, while the level
  // and the context still exist.
  void TearDown() override {
    for (auto& m : made_) m->drop();
    made_.clear();
    MapItemTest::TearDown();
  }

 private:
  std::vector<Ref<Merchant>> made_;
};

TEST_F(MerchantTest, ThePlateAndTheIconSitBesideTheFigure) {
  struct Case {
    const char* name;
    Value entry;
    double plate;
    double icon;
  };
  // The icon sits 4 to the right of the plate: 23 gives 27 and 5 gives 9. Mirroring negates only
  // the plate's distance, so -23 gives -19, not -27.
  const Case cases[] = {
      {"right", rt::record({}), 23, 27},
      {"mirrored", rt::record({{"mirrorTable", true}}), -23, -19},
      {"near", rt::record({{"tableDistance", 5}}), 5, 9},
      {"a null distance takes the default", rt::record({{"tableDistance", Value()}}), 23, 27},
  };
  for (const Case& c : cases) {
    auto m = merchant(c.entry);
    // Stops the test on a wrong number of children, before `child` indexes them.
    ASSERT_EQ(childrenOf(*m).size(), 3u) << c.name;
    EXPECT_EQ(x(*child(*m, 0)), c.plate) << c.name;
    EXPECT_EQ(x(*child(*m, 1)), c.icon) << c.name;
    EXPECT_EQ(child(*m, 1)->lookup(ORV_SYM("pos")).pointValue().y, -30) << c.name;
    EXPECT_EQ(toString(child(*m, 1)->lookup(ORV_SYM("name"))), "icon") << c.name;
    EXPECT_EQ(toString(child(*m, 2)->lookup(ORV_SYM("name"))), "button") << c.name;
  }
}

TEST_F(MerchantTest, TheIconShowsTheResourceOnOffer) {
  auto m = merchant(rt::record({{"emits", rt::record({{"gold", 1}, {"fish", 3}})}}));
  EXPECT_EQ(toString(child(*m, 1)->lookup(ORV_SYM("frameSet"))), "fish") << "the last resource of several";

  // Without an offer the icon shows no resource and a visit adds nothing.
  auto none = merchant(rt::record({{"emits", Value()}}));
  for (const char* resource : {"gold", "food", "fish"})
    EXPECT_NE(toString(child(*none, 1)->lookup(ORV_SYM("frameSet"))), resource);
  hover(*none, true);
  click(*none);
  arrive(*none, *hero("Deradi"));
  seconds(2.7);
  EXPECT_EQ(stateOf(*none), "ready");
  // `rfind` with position 0 matches only at the start of the line, so `npos` means that the line
  // is no "addResources" call, whatever its amounts.
  for (const auto& line : level->log) EXPECT_EQ(line.rfind("addResources", 0), std::string::npos) << line;
}

TEST_F(MerchantTest, EveryVisitTradesAndAddsTheOffer) {
  auto m = merchant();
  auto h = hero("Deradi");
  int trades = 0;
  child(*m, 2)->on(ORV_SYM("tradeStarted"), Value(rt::fn([&trades](Value) { ++trades; })));
  for (int visit = 1; visit <= 2; ++visit) {
    hover(*m, true);
    click(*m);
    ASSERT_EQ(stateOf(*m), "queued") << visit;
    arrive(*m, *h);
    // A single frame after the arrival is enough for the item to count as busy.
    program->frames(1);
    EXPECT_EQ(stateOf(*m), "busy") << visit;
    seconds(1);
    EXPECT_EQ(trades, visit);
    // With the frame and the second before, this makes just over 2.6 seconds, past the duration of
    // 2.5.
    seconds(1.6);
    EXPECT_EQ(stateOf(*m), "ready") << visit;
    // The log is not cleared between visits, so the count equals the number of visits only if each
    // adds the offer once.
    EXPECT_EQ(level->count("addResources food=2 with sound"), visit);
    hover(*m, false);
  }
  // With "bag" the hero walks back carrying and is free only when home.
  EXPECT_EQ(orderLog.back(), "Deradi: WalkTo(bag, camp, null, null), Busy(false)");
}

TEST_F(MerchantTest, NoTradeAndNoTableStillWork) {
  auto m = merchant(rt::record({{"noTrade", true}, {"table", false}}));
  // The plate and the icon are hidden, not left out, so the button keeps its index of 2.
  EXPECT_FALSE(toBool(child(*m, 0)->lookup(ORV_SYM("visible"))));
  EXPECT_FALSE(toBool(child(*m, 1)->lookup(ORV_SYM("visible"))));
  hover(*m, true);
  click(*m);
  // Listening starts after the click but before the arrival, early enough to catch a trade begun
  // by the visit.
  int trades = 0;
  child(*m, 2)->on(ORV_SYM("tradeStarted"), Value(rt::fn([&trades](Value) { ++trades; })));
  arrive(*m, *hero("Deradi"));
  seconds(2.6);
  EXPECT_EQ(trades, 0);
  EXPECT_EQ(level->count("addResources food=2 with sound"), 1);
}

TEST_F(MerchantTest, TheSpeedBoostQuickensOnlyABoostAffectedFigure) {
  auto affected = merchant(rt::record({{"boostAffected", true}, {"slowdown", 2}}));
  auto plain = merchant(rt::record({{"slowdown", 2}}));
  // The boost changes after both figures are made, so the affected one has to follow the change: 2
  // / 2 gives 1, and back at boost 1 it is 2 again.
  Context::call(ORV_SYM("speedBoostValue"), Value(2));
  EXPECT_EQ(child(*affected, 2)->lookup(ORV_SYM("slowdown")).floatValue(), 1);
  EXPECT_EQ(child(*plain, 2)->lookup(ORV_SYM("slowdown")).floatValue(), 2);
  Context::call(ORV_SYM("speedBoostValue"), Value(1));
  EXPECT_EQ(child(*affected, 2)->lookup(ORV_SYM("slowdown")).floatValue(), 2);
}

}  // namespace
}  // namespace orv::game::test
