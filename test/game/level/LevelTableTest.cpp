/*
 * Exercises the level table and its handlers through the context: the tests write keys such as
 * `levelStart` and `currentProfile`, then look at what comes back. The fixture puts a plain entity
 * under `level` and a function under `showLoadingScreen`, and each call to them is stored with the
 * program time at which it came. As starts and restarts reach the level after a delay, a test has
 * to advance the program before it compares `requests`.
 */
#include "game/level/LevelTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

/// The table and its handlers in the context, with a stand-in level entity that records what it is
/// asked to do and when (program seconds).
class LevelTableTest : public test::TimedTest {
 protected:
  struct Request {
    std::string what;
    std::string name;
    // Time on the program clock inside the handler, so it shows when the delayed call was due and
    // not where the surrounding `advance` ended.
    double at;
    bool operator==(const Request&) const = default;
  };

  void SetUp() override {
    TimedTest::SetUp();
    LevelTable::define();
    LevelTable::listen();
    auto level = Entity::create<Entity>(rt::record({{"strict", false}}));
    for (const char* what : {"reset", "restart"}) {
      level->on(rt::Sym(what), Value(rt::fn([this, what](Value name) {
                  // A null name is stored as an empty string, which is how a request without a
                  // level name shows up in the comparisons.
                  requests.push_back({what, name.isNull() ? "" : toString(name), program->clock.now()});
                })));
    }
    Context::define(ORV_SYM("level"), Value(level));
    Context::on(ORV_SYM("showLoadingScreen"), Value(rt::fn([this] { shown.push_back(program->clock.now()); })));
  }

  std::vector<Request> requests;
  std::vector<double> shown;
};

TEST_F(LevelTableTest, HoldsFortyLevelsInEpisodeOrder) {
  Value map = Context::lookup(ORV_SYM("levelMap"));
  auto* levels = map.as<rt::Array>();
  ASSERT_TRUE(levels);
  ASSERT_EQ(levels->size(), 40u);
  EXPECT_EQ(Context::lookup(ORV_SYM("totalLevels")).intValue(), 40);
  std::set<std::string> names;
  for (size_t i = 0; i < levels->size(); ++i) {
    Value l = levels->get(i);
    // Eight levels make an episode and episodes count from 1: index 7 gives 7 / 8 + 1 = 1, index 8
    // gives 2 and index 39 gives 5.
    EXPECT_EQ(Dynamo::get(l, ORV_SYM("episode")).intValue(), static_cast<int>(i / 8) + 1) << i;
    names.insert(toString(Dynamo::get(l, ORV_SYM("name"))));
  }
  // The set swallows duplicates, so a size of 40 proves that no two levels share a name.
  EXPECT_EQ(names.size(), 40u);
  struct Case {
    int index;
    const char* name;
    const char* ambient;
  };
  // Indices the stored progress depends on, where the order is not the names' order.
  const Case cases[] = {{0, "levelO0", "coast"},   {7, "levelO7", "waterfall"}, {9, "levelS2", "forest"},
                        {10, "levelS1", "coast"},  {20, "level10", "desert"},   {23, "level9", "desert"},
                        {29, "levelH5", "hyper2"}, {38, "levelA6", "hades1"},   {39, "levelA7", "hades2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Value l = levels->get(static_cast<size_t>(c.index));
    EXPECT_EQ(toString(Dynamo::get(l, ORV_SYM("name"))), c.name);
    EXPECT_EQ(toString(Dynamo::get(l, ORV_SYM("ambient"))), c.ambient);
  }
}

TEST_F(LevelTableTest, AllLevelsAreCompleteFollowsTheCurrentProfile) {
  auto profile = [](int next) { return Value(Entity::create<Entity>(rt::record({{"strict", false}, {"nextLevel", next}}))); };
  // Indices run from 0 to 39, so a next level of 40 lies just past the last one and means that no
  // level is left.
  Value done = profile(40);
  Context::call(ORV_SYM("currentProfile"), profile(12));
  EXPECT_FALSE(Context::lookup(ORV_SYM("allLevelsAreComplete")).boolValue());
  Context::call(ORV_SYM("currentProfile"), done);
  EXPECT_TRUE(Context::lookup(ORV_SYM("allLevelsAreComplete")).boolValue());
  Context::call(ORV_SYM("currentProfile"), profile(3));
  EXPECT_FALSE(Context::lookup(ORV_SYM("allLevelsAreComplete")).boolValue());
  // Here the profile stays and just its `nextLevel` changes; the flag has to follow that as well
  // as a change of profile.
  Context::call(ORV_SYM("currentProfile.nextLevel"), Value(40));
  EXPECT_TRUE(Context::lookup(ORV_SYM("allLevelsAreComplete")).boolValue());
}

TEST_F(LevelTableTest, TracesProgressAndNextLevelWrites) {
  Context::call(ORV_SYM("currentProfile"), Value(Entity::create<Entity>(rt::record({{"strict", false}}))));
  // The capture starts once the profile is in place, so the expected lines come from the two
  // writes below alone.
  test::TraceCapture traces;
  Context::call(ORV_SYM("currentProfile.nextLevel"), Value(5));
  Context::call(ORV_SYM("currentProfile.progress"), Value("p"));
  EXPECT_EQ(traces.lines, (std::vector<std::string>{"NEXT LEVEL >> 5", "PROGRESS >> p"}));
}

TEST_F(LevelTableTest, AStartShowsTheLoadingScreenAndResetsTheLevelAfterAFifthOfASecond) {
  Context::call(ORV_SYM("levelStart"), Value(9));
  EXPECT_EQ(shown, std::vector<double>{0});
  program->advance(0.19);
  EXPECT_TRUE(requests.empty());
  program->advance(0.02);
  // The program stands at 0.21 by now, yet the request carries 0.2, the moment it was due. Index 9
  // is `levelS2` in the table.
  EXPECT_EQ(requests, (std::vector<Request>{{"reset", "levelS2", 0.2}}));

  // Every write starts a level, the same index again too, each 0.2 s after its own write.
  requests.clear();
  double t = program->clock.now();
  Context::call(ORV_SYM("levelStart"), Value(10));
  program->advance(0.1);
  Context::call(ORV_SYM("levelStart"), Value(10));
  program->advance(0.3);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].name, "levelS1");
  EXPECT_EQ(requests[1].name, "levelS1");
  EXPECT_NEAR(requests[0].at, t + 0.2, 0.02);
  // The second write came 0.1 s after the first, so its reset is due at t + 0.1 + 0.2. A start
  // that cancelled the one before it would leave a single request.
  EXPECT_NEAR(requests[1].at, t + 0.3, 0.02);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(LevelTableTest, ARestartShowsTheLoadingScreenAndRestartsTheLevel) {
  Context::call(ORV_SYM("levelRestart"), Value("anything"));
  EXPECT_EQ(shown.size(), 1u);
  program->advance(0.25);
  // The written value is not passed on: the level gets null, recorded as an empty name, after the
  // same 0.2 s as a start.
  EXPECT_EQ(requests, (std::vector<Request>{{"restart", "", 0.2}}));
}

TEST_F(LevelTableTest, AnIndexOutsideTheTableIsTracedAndIgnored) {
  test::TraceCapture traces;
  // The first index past the end, a negative one, null, and a string whose digits would be in
  // range: a string is not converted to a number.
  for (Value index : {Value(40), Value(-1), Value(), Value("3")}) {
    SCOPED_TRACE(toString(index));
    traces.lines.clear();
    Context::call(ORV_SYM("levelStart"), index);
    EXPECT_EQ(traces.lines, std::vector<std::string>{"LEVEL START >> no level " + toString(index)});
  }
  // Runs well past the 0.2 s delay, so a reset that was scheduled in spite of the trace would be
  // recorded by now.
  program->advance(0.5);
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace orv::game
