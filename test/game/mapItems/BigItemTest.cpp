/*
 * Drives a structure that is repaired in stages, first alone against the fixture's fake level and
 * clock, then inside a level loaded from a file. In the isolated tests a config record is merged,
 * the item is created, a job is ordered with `work`, and time is advanced in steps chosen to fall
 * just before or after a stage's end. State is read back through property lookups, the logged
 * stage events, the level's call log and the `repair` entry of `values`. The level tests check
 * that a structure finished at creation does not count towards a repair task.
 */
#include "game/mapItems/BigItem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/ContentSetup.h"
#include "framework/resources/Resources.h"
#include "game/level/Level.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/MapItemFixture.h"
#include "support/game/LevelContext.h"

namespace orv::game::test {
namespace {

using mapItems::BigItem;

// Items made through `bigItem` are held in `made_` and dropped before the base fixture is torn
// down, so a test may create several and leave their release to the fixture.
class BigItemTest : public MapItemTest {
 protected:
  // Keys in `extra` are laid over the fixed path, position and item name. The name "temple" is
  // what the finished item later reports under `repair`.
  Ref<BigItem> bigItem(const Value& extra) {
    auto b = BigItem::create(Dynamo::m(
        rt::record({{"path", "big/temple"}, {"pos", rt::Point{300, 200}}, {"item", "temple"}}), extra));
    made_.push_back(b);
    return b;
  }
  /// Logs the item's stage events as they come.
  void listen(Entity& item) {
    // The handlers hold `this` and append to `events`, so the fixture has to outlive the item's
    // last event. Events raised during creation are not logged, as listening starts afterwards.
    for (const char* e : {"startedStage1", "startedStage2", "startedStage3", "doneStage0", "doneStage1", "doneStage2"})
      item.on(Sym(e), Value(rt::fn([this, name = std::string(e)](Value) { events.push_back(name); })));
  }
  /// Orders the item's next job and lets `h` arrive at once.
  void work(Entity& item, Entity& h) {
    hover(item, true);
    click(item);
    arrive(item, h);
  }
  // The item's first child is the container and its children are the pictures in stage order, the
  // finished one last. A child that is not a Clip would come back as a null Ref. The Refs keep a
  // picture readable after the item has hidden it.
  static std::vector<Ref<display::Clip>> pictures(BigItem& b) {
    std::vector<Ref<display::Clip>> out;
    for (const auto& child : childrenOf(*childrenOf(b).at(0))) out.emplace_back(dynamic_cast<display::Clip*>(child.get()));
    return out;
  }
  static bool visible(Entity& e) { return toBool(e.lookup(ORV_SYM("visible"))); }
  static double alpha(Entity& e) { return e.lookup(ORV_SYM("alpha")).floatValue(); }
  // Items go before the base teardown, while the fixture's surroundings still exist.
  void TearDown() override {
    for (auto& b : made_) b->drop();
    made_.clear();
    MapItemTest::TearDown();
  }

  // Compared as a whole list, so a surplus, missing or misplaced event fails the test.
  std::vector<std::string> events;

 private:
  std::vector<Ref<BigItem>> made_;
};

// The second stage leaves out `demands` and `emits` on purpose: the tests can then see which keys
// fall back to a default and which carry over. The durations, 1 s and 0.5 s, set the waits used
// below.
Value twoStages() {
  return rt::array({rt::record({{"workerMode", "build"}, {"duration", 1}, {"demands", rt::record({{"gold", 2}})},
                                {"emits", rt::record({{"food", 1}})}}),
                    rt::record({{"workerMode", "pray"}, {"duration", 0.5}})});
}

TEST_F(BigItemTest, TwoStagesRunInOrderAndEndRepaired) {
  auto b = bigItem(rt::record({{"stages", twoStages()}}));
  listen(*b);
  auto shown = pictures(*b);
  // Two stages need three pictures: one per broken state plus the finished one. This is an ASSERT
  // because the list is indexed up to 2 afterwards.
  ASSERT_EQ(shown.size(), 3u);
  for (const char* name : {"big/templeBroken0", "big/templeBroken1", "big/temple"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name;
  EXPECT_TRUE(visible(*shown[0]));
  EXPECT_FALSE(visible(*shown[1]));
  EXPECT_FALSE(visible(*shown[2]));
  EXPECT_EQ(toString(b->core->state()), "broken0");

  auto h = hero("Vadez");
  work(*b, *h);
  // A single frame leaves almost the whole 1 s job ahead, so what is checked here belongs to its
  // start.
  program->frames(1);
  EXPECT_EQ(stateOf(*b), "busy");
  EXPECT_EQ(toString(b->core->state()), "repair");
  EXPECT_EQ(events, (std::vector<std::string>{"startedStage1"}));
  EXPECT_TRUE(visible(*shown[1])) << "the next picture shows as the work starts";
  // Halfway through the 1 s job both pictures should be near 0.5. The sum is checked tightly, the
  // single values loosely, so the exact curve is left open.
  seconds(0.5);
  EXPECT_NEAR(alpha(*shown[0]) + alpha(*shown[1]), 1, 1e-9) << "cross-fade";
  EXPECT_GT(alpha(*shown[1]), 0.3);
  EXPECT_LT(alpha(*shown[1]), 0.7);
  // About 1.1 s have now passed, just beyond the job's end. State and yield change here already,
  // while `doneStage0` waits for the new picture to play through once.
  seconds(0.6);
  EXPECT_FALSE(visible(*shown[0])) << "the old picture goes at the end of the work";
  EXPECT_EQ(stateOf(*b), "ready");
  EXPECT_EQ(toString(b->core->state()), "broken1");
  EXPECT_EQ(level->count("addResources food=1 with sound"), 1);
  seconds(0.5);  // the new picture's pass of 8 frames
  EXPECT_EQ(events, (std::vector<std::string>{"startedStage1", "doneStage0"}));

  work(*b, *h);
  // Covers the 0.5 s job and the pass of the last picture after it, which again takes about 0.5 s.
  seconds(1.2);
  EXPECT_EQ(events, (std::vector<std::string>{"startedStage1", "doneStage0", "startedStage2", "doneStage1"}));
  EXPECT_EQ(toString(b->core->state()), "repaired");
  EXPECT_EQ(stateOf(*b), "disabled");
  EXPECT_FALSE(toBool(b->lookup(ORV_SYM("button.enabled"))));
  // The finished item leaves its name under `repair` in the shared values, which is how the repair
  // is reported.
  EXPECT_EQ(toString(values->lookup(ORV_SYM("repair"))), "temple");
  EXPECT_TRUE(visible(*shown[2]));
  EXPECT_FALSE(visible(*shown[1]));
  // A stage that sets no `emits` keeps the one an earlier stage set.
  EXPECT_EQ(level->count("addResources food=1 with sound"), 2);

  click(*b);
  EXPECT_EQ(stateOf(*b), "disabled") << "a finished structure takes no more orders";
}

// Runs a first stage that sets many keys, then reads what the item holds once the second stage is
// next. Anything left over from the first would show up in the comparison.
TEST_F(BigItemTest, EachStageStartsFromTheStageDefaults) {
  // The expected values are texts as `toString` gives them, so "null" stands for a key without a
  // value and "[sparks]" for an array of one.
  struct Case {
    const char* name;
    Value stage;
    const char* workerMode;
    const char* extraEffects;
    const char* sound;
    const char* workerSound;
  };
  // The mode picks the defaults: `build` brings dust and a worker sound, `pray` brings a sound.
  // Effects given by the stage replace the default dust but leave the worker sound of `build` in
  // place.
  const Case cases[] = {
      {"build", rt::record({{"workerMode", "build"}}), "build", "[buildDust]", "null", "repairBuilding"},
      {"build with own effects", rt::record({{"workerMode", "build"}, {"extraEffects", rt::array({"sparks"})}}), "build",
       "[sparks]", "null", "repairBuilding"},
      {"pray", rt::record({{"workerMode", "pray"}}), "pray", "null", "magic", "null"},
      {"no mode", rt::record({}), "null", "null", "null", "null"},
  };
  for (const Case& c : cases) {
    // A first stage that sets everything, so the second shows what the defaults clear.
    Value first = rt::record({{"workerMode", "axe"},
                              {"duration", 0.1},
                              {"demands", rt::record({{"gold", 1}})},
                              {"returnMode", "walk"},
                              {"approachMode", "walk"},
                              {"availableTo", rt::array({"Vadez"})},
                              {"extraEffects", rt::array({"smoke"})},
                              {"sound", "axe"},
                              {"workerSound", "chop"}});
    auto b = bigItem(rt::record({{"stages", rt::array({first, c.stage})}}));
    work(*b, *hero("Vadez"));
    // The first job lasts 0.1 s, so 0.3 s is enough to reach `broken1`. Without that state the
    // lookups below would still read the first stage, hence the ASSERT.
    seconds(0.3);
    ASSERT_EQ(toString(b->core->state()), "broken1") << c.name;
    EXPECT_EQ(toString(b->lookup(ORV_SYM("workerMode"))), c.workerMode) << c.name;
    EXPECT_EQ(toString(b->lookup(ORV_SYM("extraEffects"))), c.extraEffects) << c.name;
    EXPECT_EQ(toString(b->lookup(ORV_SYM("sound"))), c.sound) << c.name;
    EXPECT_EQ(toString(b->lookup(ORV_SYM("workerSound"))), c.workerSound) << c.name;
    for (const char* key : {"demands", "returnMode", "approachMode", "availableTo"})
      EXPECT_TRUE(b->lookup(Sym(key)).isNull()) << c.name << " " << key;
    // Unlike the keys above, the duration is compared as a number and falls back to 0.
    EXPECT_EQ(b->lookup(ORV_SYM("duration")).floatValue(), 0) << c.name;
  }
}

TEST_F(BigItemTest, WithoutAlphaTransitionOrWithALoopThePicturesChangeHard) {
  auto b = bigItem(rt::record({{"stages", rt::array({rt::record({{"duration", 1}})})},
                               {"alphaTransition", false},
                               {"loopAnimation", true}}));
  listen(*b);
  auto shown = pictures(*b);
  work(*b, *hero("Vadez"));
  // At half of the 1 s job a cross-fade would show partial alphas; here both pictures stay fully
  // opaque.
  seconds(0.5);
  EXPECT_EQ(alpha(*shown[0]), 1);
  EXPECT_EQ(alpha(*shown[1]), 1);
  EXPECT_TRUE(visible(*shown[0]));
  // Brings the total to about 1.05 s, just past the job. No time is added for a picture pass, so
  // `doneStage0` must come with the end of the work.
  seconds(0.55);
  EXPECT_FALSE(visible(*shown[0]));
  // Looping, the stage is done as soon as the work is.
  EXPECT_EQ(events, (std::vector<std::string>{"startedStage1", "doneStage0"}));
  EXPECT_EQ(toString(shown[1]->lookup(ORV_SYM("frameSet"))), "default");
}

// With no stages there is only the plain picture, without a "Broken" suffix. State and report are
// checked without running a frame, so both must be settled during creation.
TEST_F(BigItemTest, WithoutStagesItIsFinishedFromTheStart) {
  auto b = bigItem(rt::record({}));
  auto shown = pictures(*b);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "big/temple"), asked.end());
  EXPECT_EQ(toString(b->core->state()), "repaired");
  EXPECT_EQ(stateOf(*b), "disabled");
  EXPECT_FALSE(toBool(b->lookup(ORV_SYM("button.enabled"))));
  EXPECT_EQ(toString(values->lookup(ORV_SYM("repair"))), "temple");
}

// The radius is the larger of 50 and the configured value: 30 is raised to 50, 60 stays 60. A null
// `given` means the key is left out of the config altogether.
TEST_F(BigItemTest, TheButtonTrapsAtLeastFiftyPixels) {
  struct Case {
    Value given;
    double radius;
  } cases[] = {{Value(), 50}, {Value(30), 50}, {Value(60), 60}};
  for (const Case& c : cases) {
    auto b = bigItem(c.given.isNull() ? rt::record({}) : rt::record({{"trapRadius", c.given}}));
    // The first child, the same one that holds the pictures, carries the trap radius.
    EXPECT_EQ(childrenOf(*b).at(0)->lookup(ORV_SYM("trapRadius")).floatValue(), c.radius) << toString(c.given);
  }
}

// ---- On a real level: a finished structure is reported while the level is being built.

namespace fs = std::filesystem;

// Loads a small level from a temporary directory. The process id in its name keeps test processes
// running at the same time from sharing files.
class BigItemLevelTest : public LevelFileTest {
 protected:
  void SetUp() override {
    LevelFileTest::SetUp();
    root = fs::temp_directory_path() / ("bigItemLevel" + std::to_string(::getpid()));
    fs::create_directories(root / "maps");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the level can read it. The `bigItem` entry gives no stages, and the one task asks for
    // a single repair of that item.
    std::ofstream(root / "maps" / "ruins.json") << R"({
      "graph": {"nodes": [{"index": 0, "pos": [100, 400]}, {"index": 1, "pos": [300, 400]}], "edges": [[0, 1]]},
      "items": [{"item": "camp", "fPos": [100, 400], "binding": 0},
                {"item": "bigItem", "fPos": [300, 380], "binding": 1, "uid": "ruin"}],
      "tasks": [{"task": "repair", "item": "bigItem", "count": 1, "order": 0}],
      "properties": {"workers": "\"Dirivo\"", "basicTime": 60, "bonusTime": 0, "completionDelay": 0}})";
    makeLevel(root.string() + "/", mapItems::GRules::classMap());
  }
  // The level is torn down first, and its files are deleted afterwards.
  void TearDown() override {
    LevelFileTest::TearDown();
    fs::remove_all(root);
  }
  bool builtAndPaused() { return framesToPause() > 0; }

  fs::path root;
};

TEST_F(BigItemLevelTest, NoTaskCountsTheReportOfAStructureBuiltFinished) {
  int completed = 0;
  // Subscribed before the level is built, so a completion raised during the build would be counted
  // too.
  level->on(ORV_SYM("taskComplete"), Value(rt::fn([&completed](Value) { ++completed; })));
  level->reset(Value("ruins"));
  ASSERT_TRUE(builtAndPaused());
  auto* values = level->level.get();
  ASSERT_NE(values, nullptr);
  // The item is found in the level under the `uid` given in the file.
  ASSERT_NE(values->lookup(ORV_SYM("ruin")).as<BigItem>(), nullptr);
  EXPECT_EQ(toString(values->lookup(ORV_SYM("repair"))), "bigItem") << "reported while built";

  // The restart builds the structure again while the first build's task is still around.
  Context::define(ORV_SYM("paused"), Value(false));
  level->call(ORV_SYM("restart"), Value());
  ASSERT_TRUE(builtAndPaused());
  // The report did happen, as checked above, yet after two builds no task was completed and one is
  // still to do.
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(level->mainTasksToDo, 1);
}

}  // namespace
}  // namespace orv::game::test
