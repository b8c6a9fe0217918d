/*
 * Follows the colossus scene from two leg strikes to its collapse, on an ordinary chip and on a
 * low-end one. The fixture creates the scene by class path inside an empty item, sends strikes to
 * that item, and notes when parts of the scene change, counted from the latest strike. One test
 * compares those times, the sounds and the final message to the level with a timetable that
 * depends on the chip. The other pauses the sequence and then drops it while a delay is pending.
 */
#include "game/mapItems/Colossus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/mapItems/SceneFixture.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

namespace orv::game::test {
namespace {

using mapItems::Colossus;

// The class answers by name once the program has registered the game's packages.
class ColossusPaths : public SceneTest {};

TEST_F(ColossusPaths, PrefixedGivesAPathForANameAndAMapForAList) {
  const rt::ClassInfo* info = rt::Registry::instance().findClass("tests.orvathil.mapItems.Colossus");
  ASSERT_NE(info, nullptr);
  // The function is fetched by name as a field of the class and called as a value, so this also
  // checks that it is reachable without the C++ type.
  const Value prefixed = rt::getField(info->value(), "prefixed");
  ASSERT_TRUE(prefixed.isFunction());
  EXPECT_EQ(toString(prefixed("ram")), "animations/custom/colossus/ram");
  const Value map = prefixed(rt::array({"withArm", "withoutArm"}));
  EXPECT_EQ(toString(Dynamo::get(map, ORV_SYM("withArm"))), "animations/custom/colossus/withArm");
  EXPECT_EQ(toString(Dynamo::get(map, ORV_SYM("withoutArm"))), "animations/custom/colossus/withoutArm");
}

/// The variant no level makes, created by class path inside an empty scene item, on an ordinary
/// chip and on a low-end one ("g31_33"). Its collapse animation has 10 frames.
class ColossusTest : public SceneTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    lowEnd = GetParam();
    // The chip flag is in the context before the scene is created, and the tests branch on the
    // same parameter.
    Context::define(ORV_SYM("g31_33"), Value(lowEnd));
    lengths[toString(Colossus::prefixed(Value("destruction")))] = 10;
    values->on(ORV_SYM("completionDelay"), Value(rt::fn([this](Value v) { delays.push_back(v.floatValue()); })));
    level->on(ORV_SYM("colossusIsDone"), Value(rt::fn([this](Value) { done.push_back(now()); })));
    item = place(rt::record({{"image", "none"}}), false);
    const Value config = rt::record({{"name", "colossus"}});
    const Ref<rt::Object> made = rt::Registry::instance().create("tests.orvathil.mapItems.Colossus", rt::Args(&config, 1));
    // The registry hands back a plain object. The cast gives null if it is not a display element,
    // and the assertion then fails the setup, so the test body does not run.
    colossus = Ref<display::Element>(dynamic_cast<display::Element*>(made.get()));
    ASSERT_NE(colossus, nullptr);
    item->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(colossus)})));
    for (const char* part : {"statue", "crackLeft", "crackRight", "tower0", "tower1", "tower2", "ram", "fallingArm",
                             "destruction"}) {
      std::string name = part;
      // Keyed by part and direction, as in "ram hidden". A repeated change overwrites the earlier
      // time, so the latest one is kept.
      colossus->on(Sym(name + ".visible"), Value(rt::fn([this, name](Value v) {
                     changed[name + (toBool(v) ? " shown" : " hidden")] = now() - struck;
                   })));
    }
    // Only string values are noted, such as "withoutArm"; writes of other kinds to the same field
    // are passed over.
    colossus->on(ORV_SYM("statue.frame"), Value(rt::fn([this](Value v) {
                   if (v.isString()) changed["statue " + v.str()] = now() - struck;
                 })));
  }
  // A test may already have dropped the item, hence the check. The chip flag is cleared so that it
  // does not carry over into later tests of the same process.
  void TearDown() override {
    if (item) item->drop();
    item = nullptr;
    colossus = nullptr;
    Context::define(ORV_SYM("g31_33"), Value());
    SceneTest::TearDown();
  }
  // The strike goes to the enclosing item, not to the scene itself. The time is stored first
  // because listeners that run during the call already subtract it.
  void hit(const char* leg) {
    struck = now();
    item->call(Sym(leg), Value());
  }

  bool lowEnd = false;
  Ref<display::Element> item;
  Ref<display::Element> colossus;
  std::vector<double> delays;
  std::vector<double> done;
  std::map<std::string, double> changed;
  double struck = 0;
};

TEST_P(ColossusTest, TheArmBreaksASecondAfterTheSecondStrikeAndTheStatueFallsLater) {
  EXPECT_EQ(colossus->lookup(ORV_SYM("hitCount")).intValue(), 2);
  EXPECT_EQ(colossus->lookup(ORV_SYM("destructionDust.visible")).isNull(), lowEnd) << "no dust on a low-end chip";
  hit("hitLeftLeg");
  EXPECT_TRUE(toBool(colossus->lookup(ORV_SYM("crackLeft.visible"))));
  seconds(0.5);
  hit("hitRightLeg");
  EXPECT_EQ(colossus->lookup(ORV_SYM("hitCount")).intValue(), 0);
  // Only a low-end chip holds the level's end back.
  EXPECT_EQ(delays, (lowEnd ? std::vector<double>{8, 8} : std::vector<double>{}));
  EXPECT_EQ(toString(colossus->lookup(ORV_SYM("ram.frameSet"))), "anim0") << "the guards fall still at once";
  // Forgets what the strikes changed at once, such as the cracks appearing, so that the map below
  // holds only what follows the second strike.
  changed.clear();

  seconds(10);
  // Seconds from the second strike. The arm breaks after 1 s on either chip, so the statue stands
  // another 2.5 s on an ordinary one and 4 s on a low-end one.
  const double fall = lowEnd ? 5.0 : 3.5;
  const std::map<std::string, double> expected = {
      {"statue withoutArm", 1.0}, {"tower1 hidden", 1.0},  {"fallingArm shown", 1.0}, {"statue hidden", fall},
      {"ram hidden", fall},       {"tower0 hidden", fall}, {"tower2 hidden", fall},    {"crackLeft hidden", fall},
      {"crackRight hidden", fall}, {"destruction shown", fall}};
  // The presence check comes first because indexing the map would insert a missing entry with time
  // 0. Changes that are not in the table are not reported.
  for (const auto& [what, at] : expected) {
    ASSERT_EQ(changed.count(what), 1u) << what;
    EXPECT_NEAR(changed[what], at, 1.5 / 60) << what;
  }
  ASSERT_EQ(playedAt("colossusHandBroken").size(), 1u);
  EXPECT_NEAR(playedAt("colossusHandBroken")[0] - struck, 1.0, 1.5 / 60);
  ASSERT_EQ(playedAt("colossusBroken").size(), 1u);
  EXPECT_NEAR(playedAt("colossusBroken")[0] - struck, fall, 1.5 / 60);
  if (!lowEnd) EXPECT_EQ(colossus->lookup(ORV_SYM("destructionDust.alpha")).floatValue(), 1);
  // The collapse plays its 10 frames at the chip's slowdown, then the level hears of it a second later.
  ASSERT_EQ(done.size(), 1u);
  // Ten frames make nine steps. An ordinary chip gives 3.5 + 9 * 3 / 60 + 1 = 4.95 s and a low-end
  // one 5 + 9 * 6 / 60 + 1 = 6.9 s, both within the ten seconds run above.
  EXPECT_NEAR(done[0] - struck, fall + 9.0 * (lowEnd ? 6 : 3) / 60 + 1.0, 2.5 / 60);
}

TEST_P(ColossusTest, APauseHoldsThePendingDelayAndLeavingDropsIt) {
  hit("hitLeftLeg");
  hit("hitRightLeg");
  // The pause starts with the whole 1 s delay ahead and lasts three times as long, so a delay that
  // ignored it would have broken the arm.
  pause(true);
  seconds(3);
  EXPECT_EQ(changed.count("statue withoutArm"), 0u);
  pause(false);
  seconds(1.1);
  EXPECT_EQ(changed.count("statue withoutArm"), 1u);
  EXPECT_NE(colossus->lookup(ORV_SYM("_hook")).as<FrameRoutine>(), nullptr) << "the collapse delay is pending";

  // Counted while the collapse delay is pending, so the number must fall once the scene is dropped
  // and both references are cleared.
  const int64_t before = FrameRoutine::registered();
  item->drop();
  item = nullptr;
  colossus = nullptr;
  program->frames(2);
  EXPECT_LT(FrameRoutine::registered(), before);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.mapItems.Colossus"), 0);
  // The latest fall would come 5 s after the strike, so eight more seconds would expose a delay
  // that had survived.
  seconds(8);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(playedAt("colossusBroken").empty()) << "the dropped scene never falls";
}

INSTANTIATE_TEST_SUITE_P(Chips, ColossusTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& chip) { return chip.param ? "LowEnd" : "Ordinary"; });

}  // namespace
}  // namespace orv::game::test
