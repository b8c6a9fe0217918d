/*
 * Feeds reports to goal tasks through a shared values entity and compares what they then tell the
 * panels, the sound player and the level. The fixture puts recorders for those parties in the
 * Context before a task is created, and the recorders write to one log, so a test can check the
 * order of entries across objects. A test adds a task, clears the creation entries when they don't
 * matter, reports progress and reads the log again. Progress travels as a key called on the values
 * entity, with the item either in the value or in the key itself.
 */
#include "game/level/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Context.h"
#include "game/Package.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/Headless.h"
#include "support/framework/Recorder.h"
#include "support/framework/TonePlayer.h"

namespace orv::game {
namespace {

using orv::test::Recorder;

/// The level's side of a task: a level that logs "taskAdded" and "taskComplete", its values
/// entity, the two kinds of panels, the sound player and a localisation table.
class TaskTest : public test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    game::registerPackage();
    // Not strict, because the tests report under keys that nobody declares here, such as
    // "buildWall".
    values = Entity::create(rt::record({{"strict", false}}));
    level = Recorder::make("level", &log);
    level->call(ORV_SYM("level"), Value(values));
    // Drops whatever the call above logged, so the first entry a test sees comes from its own
    // task.
    log.clear();
    Context::define(ORV_SYM("level"), Value(level));
    auto indicators = Entity::create(rt::record({{"strict", false}}));
    // One panel for each `order` the tests use: a task of order 1 shows on indicator1.
    for (const char* name : {"indicator0", "indicator1"})
      indicators->call(Sym(name), Value(Recorder::make(name, &log)));
    Context::define(ORV_SYM("taskIndicators"), Value(indicators));
    Context::define(ORV_SYM("bonusTaskIndicator"), Value(Recorder::make("bonus", &log)));
    Context::define(ORV_SYM("gameSounds"), Value(orv::test::silentPlayer("sounds", &log)));
    Context::define(ORV_SYM("loc"), rt::record({{"taskBuildBridges", "Build two bridges"}}));
  }
  // The tasks go first because they react to the values entity, and all references are released
  // before the base class takes the framework down.
  void TearDown() override {
    tasks.clear();
    level = nullptr;
    values = nullptr;
    FrameworkTest::TearDown();
  }

  // Keeps a reference, so a task that drops itself on completion can still be asked for
  // isDropped().
  Ref<Task> add(const Value& entry) {
    tasks.push_back(Entity::create<Task>(entry));
    return tasks.back();
  }
  void report(const char* key, const Value& value) { values->call(Sym(key), value); }
  /// The log entries that start with `prefix`, in order.
  std::vector<std::string> logOf(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 tries a match at the start alone, which makes it a "starts with" test.
    for (const auto& line : log)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  Ref<Entity> values;
  Ref<Recorder> level;
  std::vector<Ref<Task>> tasks;
  std::vector<std::string> log;
};

// Takes one task from 0 to its target of 2, using both forms of a report, and checks the full log
// at each step.
TEST_F(TaskTest, BuildBridgeCountsItsOwnReportsAndCompletesAtTwo) {
  add(rt::record({{"task", "build"}, {"item", "bridge"}, {"count", 2}, {"message", "taskBuildBridges"}}));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "level.taskAdded=false",
                     "indicator0.show={icon: bridge, taskItem: bridge, targetCount: 2, actualCount: 0, message: Build "
                     "two bridges}",
                 }));
  log.clear();
  // Here the key names the kind of task and the value names the item, so "wall" must not count for
  // a bridge task.
  report("build", Value("wall"));
  EXPECT_TRUE(log.empty()) << "another item's report is not counted";
  // The item is part of the key in this form, so the value 17 plays no role: the count rises by
  // one, not by 17.
  report("buildBridge", Value(17));
  EXPECT_EQ(log, (std::vector<std::string>{"indicator0.state=fulfilled", "indicator0.actualCount=1"}));
  log.clear();
  // The level's values hear "buildBridgeComplete" (null) once, at completion.
  int completes = 0;
  values->on(ORV_SYM("buildBridgeComplete"), Value(rt::fn([&completes](Value v) {
               EXPECT_TRUE(v.isNull());
               ++completes;
             })));
  // The second counted report brings 1 to 2, the target. The panel gets its new count before the
  // sound, the done mark and the level's notice, whose false says this was not the bonus task.
  report("build", Value("bridge"));
  EXPECT_EQ(log, (std::vector<std::string>{"indicator0.state=fulfilled", "indicator0.actualCount=2",
                                           "sounds.playSound=taskComplete", "indicator0.done=true",
                                           "level.taskComplete=false"}));
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(tasks[0]->isDropped());
  log.clear();
  report("build", Value("bridge"));
  // Both forms are tried again, since either could still reach a task that had kept listening.
  report("buildBridge", Value());
  EXPECT_TRUE(log.empty()) << "a completed task counts nothing more";
  EXPECT_EQ(completes, 1);
}

TEST_F(TaskTest, TwoTasksOfOneKindCountOnlyTheirOwnItem) {
  add(rt::record({{"task", "build"}, {"item", "bridge"}, {"order", 0}}));
  add(rt::record({{"task", "build"}, {"item", "wall"}, {"order", 1}, {"count", 3}}));
  log.clear();
  // The report matches the second task alone, so nothing is logged for indicator0; 1 of 3 does not
  // complete it.
  report("buildWall", Value());
  EXPECT_EQ(log, (std::vector<std::string>{"indicator1.state=fulfilled", "indicator1.actualCount=1"}));
}

TEST_F(TaskTest, TheBonusTaskUsesTheBonusPanelAndMarksTheBonusComplete) {
  // The entry has order 1, yet the bonus panel is used and not indicator1: the golden wool
  // decides, not the order.
  add(rt::record({{"task", "collect"}, {"item", "goldenWool"}, {"order", 1}, {"icon", "wool"}}));
  EXPECT_EQ(logOf("level."), std::vector<std::string>{"level.taskAdded=true"});
  EXPECT_EQ(logOf("bonus.show").size(), 1u);
  EXPECT_NE(logOf("bonus.show")[0].find("icon: wool"), std::string::npos) << logOf("bonus.show")[0];
  EXPECT_NE(logOf("bonus.show")[0].find("message: null"), std::string::npos) << "a missing text reads null";
  // Sets the state before the report. The log below then has no "bonus.state=fulfilled", while
  // counting and completion go on as usual.
  Context::lookup(ORV_SYM("bonusTaskIndicator")).as<Entity>()->call(ORV_SYM("state"), Value("cancelled"));
  log.clear();
  report("collect", Value("goldenWool"));
  EXPECT_EQ(log, (std::vector<std::string>{"bonus.actualCount=1", "sounds.playSound=taskComplete", "bonus.done=true",
                                           "level.taskComplete=true"}))
      << "a cancelled panel keeps its state";
  EXPECT_TRUE(toBool(values->lookup(ORV_SYM("bonusTaskComplete"))));
}

TEST_F(TaskTest, ATaskWithoutAnItemCountsEveryReportWithoutForwarding) {
  // Without an item there is nothing to compare, so the "guard" report and the null one both
  // count: 1, then 2 of 2.
  add(rt::record({{"task", "driveAway"}, {"count", 2}}));
  log.clear();
  report("driveAway", Value("guard"));
  EXPECT_EQ(logOf("indicator0.actualCount"), std::vector<std::string>{"indicator0.actualCount=1"});
  report("driveAway", Value());
  EXPECT_EQ(logOf("level.taskComplete"), std::vector<std::string>{"level.taskComplete=false"});
}

TEST_F(TaskTest, ATaskDropsItselfWhenItsLevelGoes) {
  auto task = add(rt::record({{"task", "build"}, {"item", "bridge"}}));
  // Losing the level is signalled by null and nothing else; a plain falsy check in the task would
  // drop it here already.
  task->call(ORV_SYM("level"), Value(false));
  EXPECT_FALSE(task->isDropped()) << "false is not null";
  task->call(ORV_SYM("level"), Value());
  EXPECT_TRUE(task->isDropped());
  log.clear();
  report("build", Value("bridge"));
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace orv::game
