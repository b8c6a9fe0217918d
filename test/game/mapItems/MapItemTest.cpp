#include "game/mapItems/MapItem.h"

#include <gtest/gtest.h>

#include "game/mapItems/MapItemFixture.h"
#include "runtime/Trace.h"

namespace orv::game::test {

ORV_DEFINE_CLASS(StandInLevel, "test.mapItems.StandInLevel") {
  c.field("level", &StandInLevel::level)
      .field("camp", &StandInLevel::camp)
      .method("itemPick", &StandInLevel::itemPick)
      .method("taskMark", &StandInLevel::taskMark)
      .method("addResources", &StandInLevel::addResources)
      .method("showExtraEffects", &StandInLevel::showExtraEffects)
      .method("connectionsUpdated", &StandInLevel::connectionsUpdated);
}

namespace {

using mapItems::MapItem;

class JobControllerTest : public MapItemTest {
 protected:
  Ref<display::Element> item(const Value& extra = Value()) {
    return itemWith<MapItem>(Dynamo::m(rt::record({{"duration", 2}, {"workerMode", "axe"}, {"item", "pile"}}), extra));
  }
  static bool pickAlive(Entity& item) {
    auto* h = closures::IHook::of(item.lookup(ORV_SYM("pickHook")));
    return h && !h->dropped();
  }
};

TEST_F(JobControllerTest, HoverAsksTheLevelForOnePickAndLeavingDropsIt) {
  auto it = item();
  hover(*it, true);
  hover(*it, true);
  EXPECT_TRUE(pickAlive(*it));
  EXPECT_EQ(level->count("itemPick"), 1) << "a live pick is kept";
  hover(*it, false);
  EXPECT_EQ(level->count("pick dropped"), 1);
  EXPECT_TRUE(it->lookup(ORV_SYM("pickHook")).isNull());
}

TEST_F(JobControllerTest, ClicksMoveTheItemBetweenReadyAndQueued) {
  struct Case {
    const char* name;
    bool hovered;
    bool refuseJob;
    int clicks;
    const char* state;
    int refunds;
    bool pickAlive;
  };
  const Case cases[] = {
      {"refused job: the panel stays", true, true, 1, "ready", 0, true},
      {"granted job: queued, the panel closes", true, false, 1, "queued", 0, false},
      {"second click cancels with a refund; the panel opens again", true, false, 2, "ready", 1, true},
      {"no pick hook: nothing", false, false, 1, "ready", 0, false},
  };
  for (const Case& c : cases) {
    level->log.clear();
    level->refuseJob = c.refuseJob;
    auto it = item();
    std::vector<std::string> traced;
    auto previous = rt::setTraceSink([&](std::string_view, int, std::string_view m) { traced.emplace_back(m); });
    if (c.hovered) hover(*it, true);
    for (int i = 0; i < c.clicks; ++i) {
      // The pointer stays over the item: a second click needs the panel the hover makes.
      if (i > 0) hover(*it, true);
      click(*it);
    }
    rt::setTraceSink(previous);
    EXPECT_EQ(stateOf(*it), c.state) << c.name;
    EXPECT_EQ(level->count("refund"), c.refunds) << c.name;
    EXPECT_EQ(pickAlive(*it), c.pickAlive) << c.name;
    if (!c.hovered) {
      EXPECT_EQ(traced, std::vector<std::string>{"There is no pick hook!"}) << c.name;
    }
    it->drop();
  }
}

}  // namespace
}  // namespace orv::game::test
