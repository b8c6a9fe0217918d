#include "game/mapItems/Water.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/display/Clip.h"
#include "game/effects/EffectsFixture.h"

namespace orv::game::mapItems {
namespace {

// Every water picture is 100 × 80 pixels, eight frames long.
class WaterTest : public game::test::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The lookup calls back before it returns, so a tile has its picture size without any loading
    // time. It writes to the fixture's `asked`, so it must not be called once the fixture is gone.
    Context::define(ORV_SYM("frames"), rt::record({{"lookup", Value(rt::fn([this](Value name, Value callback) {
                                                       asked.push_back(toString(name));
                                                       auto list = rt::Array::make();
                                                       for (int i = 0; i < 8; ++i)
                                                         list->push(Value(resources::Frame::noCrop(
                                                             rt::make<platform::BitmapData>(100, 80))));
                                                       callback(Value(resources::FrameSequence::make(list)));
                                                       return Value();
                                                     }))}}));
  }
  static std::vector<rt::Point> places(Water& w) {
    std::vector<rt::Point> out;
    for (const auto& t : childrenOf(w)) out.push_back(t->lookup(ORV_SYM("pos")).pointValue());
    return out;
  }
};

// A tile's place is cell × (size − 2 × overlap) − overlap + shift. With the default overlap of 10,
// cell (1, 1) lies at 100 − 20 − 10 = 70 and 80 − 20 − 10 = 50. With overlap 5 and shift (3, 4),
// cell (2, 1) lies at 2 × 90 − 5 + 3 = 178 and 70 − 5 + 4 = 69.
TEST_F(WaterTest, TilesOverlapTheirNeighbours) {
  const struct {
    const char* what;
    Value sets;
    std::vector<rt::Point> expected;
  } cases[] = {
      {"default overlap", rt::array({rt::record({{"list", rt::array({rt::array({0, 0}), rt::array({1, 0}), rt::array({1, 1})})}})}),
       {{-10, -10}, {70, -10}, {70, 50}}},
      {"own overlap and shift",
       rt::array({rt::record({{"list", rt::array({rt::array({2, 1})})}, {"overlap", 5}, {"shift", Value(rt::Point{3, 4})}})}),
       {{200 - 25 + 3, 80 - 15 + 4}}},
      {"two sets on one cell stack in set order",
       rt::array({rt::record({{"list", rt::array({rt::array({0, 0})})}}),
                  rt::record({{"list", rt::array({rt::array({0, 0})})}, {"type", "freshWater"}})}),
       {{-10, -10}, {-10, -10}}},
      {"no tiles", rt::array({}), {}},
      {"a set without cells", rt::array({rt::record({{"type", "freshWater"}})}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    auto water = Water::create(rt::record({{"tiles", c.sets}}));
    program->frames(1);
    EXPECT_EQ(places(*water), c.expected);
    water->drop();
  }
  // Null parameters are accepted and give water without tiles.
  EXPECT_TRUE(childrenOf(*Water::create(Value())).empty());
}

TEST_F(WaterTest, TilesPlayTheirSetsPicturesAndStopWhilePaused) {
  // The wire ties the water's `paused` to the context's, so the test switches the context and
  // never the water itself.
  auto water = Water::create(
      rt::record({{"tiles", rt::array({rt::record({{"list", rt::array({rt::array({0, 0})})}}),
                                       rt::record({{"list", rt::array({rt::array({1, 0})})}, {"type", "freshWater"},
                                                   {"mirror", true}, {"reverse", true}})})},
                  {"wires", rt::record({{"paused", "context.paused"}})}}));
  items->call(ORV_SYM("children"), rt::array({Value(water)}));
  program->frames(1);
  // Each set's `type` ends the picture path, and a set without one gets seaWater.
  EXPECT_EQ(asked, (std::vector<std::string>{"animations/custom/water/seaWater", "animations/custom/water/freshWater"}));
  auto tiles = childrenOf(*water);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_FALSE(toBool(tiles[0]->lookup(ORV_SYM("mirror"))));
  EXPECT_TRUE(toBool(tiles[1]->lookup(ORV_SYM("mirror"))));

  Context::call(ORV_SYM("paused"), Value(true));
  EXPECT_TRUE(water->paused);
  // Noted after the pause has begun, so any later difference would mean that the tile went on
  // playing.
  const Value frame = tiles[0]->lookup(ORV_SYM("frameKey"));
  seconds(1);
  EXPECT_TRUE(toBool(tiles[0]->lookup(ORV_SYM("paused"))));
  EXPECT_EQ(toString(tiles[0]->lookup(ORV_SYM("frameKey"))), toString(frame));
  Context::call(ORV_SYM("paused"), Value(false));
  // Read on the other tile, so the two checks together show that the pause reaches both sets.
  EXPECT_FALSE(toBool(tiles[1]->lookup(ORV_SYM("paused"))));
}

}  // namespace
}  // namespace orv::game::mapItems
