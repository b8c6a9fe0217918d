/*
 * Drives a player's profile through Context calls and checks what follows: its fields, the shared
 * score table, the values that depend on the game mode, the number of saves asked for and the text
 * in the store. The fixture makes "abc" current beside the DEBUG profile and counts syncProfiles
 * events, so a test can tell a change that asks for a save from one that is ignored. Results go in
 * as a level start followed by a result. Store writes lag behind the request, so tests advance the
 * program before they look at the store.
 */
#include "game/player/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/player/Config.h"
#include "game/player/ProfileFixture.h"
#include "game/shell/ScreenFit.h"
#include "platform/io/Files.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/SameData.h"
#include "support/TraceCapture.h"

namespace orv::game::test {
namespace {

using orv::test::sameData;

std::vector<int> ints(const Value& list) {
  std::vector<int> out;
  rt::forEachItem(list, [&](const Value& v) { out.push_back(v.intValue()); });
  return out;
}

/// A first start with one player "abc" current, normal mode, and every save asked for counted.
class PlayerTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    start();
    addPlayer("abc");
    program->advance(1);  // the creation's save
    // Attached after the frame above, so the save for creating "abc" is not counted and each test
    // starts from zero.
    Context::on(ORV_SYM("syncProfiles"), Value(rt::fn([this](Value) { ++saves; })));
  }
  // The result call carries no level number, so levelStart has to come first to name the level
  // that gets the result.
  void play(int level, int result) {
    Context::call(ORV_SYM("levelStart"), Value(level));
    Context::call(ORV_SYM("currentProfile.applyLevelResults"), Value(result));
  }
  [[nodiscard]] static int score(const char* name) { return Dynamo::get(ctx("scores"), rt::Sym(name)).intValue(); }
  int saves = 0;
};

TEST_F(PlayerTest, NewAndProvisionalProfiles) {
  Profile& abc = *current();
  EXPECT_EQ(abc.nextLevel.intValue(), 0);
  EXPECT_EQ(ints(abc.progress), std::vector<int>(40, 0));
  EXPECT_TRUE(abc.soundVolume.isInt());
  EXPECT_EQ(abc.musicVolume.intValue(), 1);
  EXPECT_EQ(toString(abc.gameplayMode), "normalMode");
  EXPECT_TRUE(abc.fullScreen.boolValue());  // the display's state when it was made

  // DEBUG sits at index 0, ahead of added players. Its nextLevel of 40 is one past the last level
  // index, 39.
  Profile& debug = *profiles()[0];
  EXPECT_EQ(toString(debug.name), "DEBUG");
  EXPECT_EQ(toString(debug.gameplayMode), "expertMode");
  EXPECT_EQ(debug.nextLevel.intValue(), 40);
  EXPECT_EQ(ints(debug.noTimeLimitModeProgress), std::vector<int>(40, 1));

  for (const Value& state : {Value(false), Value(true), Value()}) {
    Context::call(ORV_SYM("currentFullScreenState"), state);
    Value stored = Profile::newProfile(Value("x")).dict()->get(ORV_SYM("fullScreen"));
    // A state not known (yet) is no choice of the player's, and the store holds a Bool here.
    EXPECT_TRUE(stored.isBool()) << toString(state);
    EXPECT_EQ(stored.boolValue(), toBool(state)) << toString(state);
  }
}

TEST_F(PlayerTest, BecomingCurrentCopiesTheStoredValuesIntoTheContext) {
  Profile& debug = *profiles()[0];
  Context::call(ORV_SYM("currentProfile"), Value(&debug));
  Value fields = debug.fields();
  // The count keeps the comparison honest: an empty field record would pass the loop without
  // checking anything.
  int n = 0;
  Dynamo::iterate(fields, [&](rt::Sym key, const Value& v) {
    ++n;
    EXPECT_TRUE(sameData(Context::lookup(key), v)) << key.str();
  });
  EXPECT_EQ(n, 8);
  EXPECT_EQ(toString(ctx("gameplayMode")), "expertMode");
  EXPECT_EQ(ctx("emitCycle").intValue(), 15);
}

TEST_F(PlayerTest, LevelResultsKeepTheBestAndSaveOnlyImprovements) {
  orv::test::TraceCapture trace;
  const struct {
    int level, result;
    bool saved;
    int nextLevel;
  } steps[] = {
      {0, 3, true, 1},    // the first unplayed level
      {0, 4, true, 1},    // 4 over 3
      {0, 3, false, 1},   // 3 over 4: nothing
      {0, 0, false, 1},   // 0 never changes anything
      {2, 2, true, 1},    // won after a gap: not counted yet
      {1, 1, true, 3},    // closing the gap counts both
      {40, 2, false, 3},  // no such level
      {-1, 2, false, 3},
  };
  // Counts one step of the file write, the rename, so that a store write adds one however many
  // steps the hook reports.
  int writes = 0;
  platform::Files::setWriteHook([&](platform::Files::WriteStep step, const std::string&) {
    if (step == platform::Files::WriteStep::Renamed) ++writes;
  });
  int expectedWrites = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.result) + " on level " + std::to_string(s.level));
    const std::vector<int> before = ints(current()->progress);
    // The counter runs on across steps, so it is cleared to measure this one alone.
    saves = 0;
    play(s.level, s.result);
    EXPECT_EQ(saves, s.saved ? 1 : 0);
    EXPECT_EQ(current()->nextLevel.intValue(), s.nextLevel);
    if (!s.saved) {
      EXPECT_EQ(ints(current()->progress), before);
    }
    // The save is delayed: 0.4 after the result nothing new may be written, and at 0.4 + 0.2 = 0.6
    // the write must have happened.
    program->advance(0.4);
    EXPECT_EQ(writes, expectedWrites);
    program->advance(0.2);
    if (s.saved) ++expectedWrites;
    EXPECT_EQ(writes, expectedWrites);
  }
  // The hook holds references to this test's locals and must be gone before they are.
  platform::Files::setWriteHook(nullptr);
  const std::vector<int> progress = ints(current()->normalModeProgress);
  ASSERT_EQ(progress.size(), 40U);
  // Best results per level: 4 over 3 on level 0, then 1 and 2, which gives the score 4 + 1 + 2 =
  // 7.
  EXPECT_EQ((std::vector<int>(progress.begin(), progress.begin() + 3)), (std::vector<int>{4, 1, 2}));
  EXPECT_EQ(score("abc"), 7);
  EXPECT_NE(readStore().find("normalModeProgressli4i1i2"), std::string::npos);
  EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(), "PROGRESS >> " + toString(current()->progress)),
            trace.lines.end());
}

TEST_F(PlayerTest, AModeChangeSwapsProgressNextLevelScoreAndModeValues) {
  play(0, 4);
  play(1, 2);
  EXPECT_EQ(current()->nextLevel.intValue(), 2);
  EXPECT_EQ(score("abc"), 6);
  EXPECT_EQ(ctx("emitCycle").intValue(), 12);

  Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("expertMode"));
  EXPECT_EQ(ints(current()->progress), std::vector<int>(40, 0));
  EXPECT_EQ(current()->nextLevel.intValue(), 0);
  EXPECT_EQ(score("abc"), 0);
  EXPECT_EQ(ctx("emitCycle").intValue(), 15);
  EXPECT_EQ(ctx("speedBoostDuration").intValue(), 16);
  play(0, 1);
  EXPECT_EQ(ints(current()->expertModeProgress)[0], 1);
  EXPECT_EQ(ints(current()->normalModeProgress)[0], 4);  // the other mode's results stay

  Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("normalMode"));
  // Both values return with the mode: results 4 and 2 give two levels played and a score of 6,
  // untouched by the 1 earned in expert mode.
  EXPECT_EQ(current()->nextLevel.intValue(), 2);
  EXPECT_EQ(score("abc"), 6);
  EXPECT_EQ(ctx("timerFrozenDuration").intValue(), 24);
}

TEST_F(PlayerTest, ScoresMergeDefaultsStoredEntriesAndTheCurrentTotal) {
  // The default of 50 for "abc" is set higher than the total of 3, so taking the larger number
  // would fail here.
  Context::call(ORV_SYM("loc"), rt::record({{"scoreTable", rt::record({{"Ann", 10}, {"abc", 50}})}}));
  play(0, 3);
  EXPECT_EQ(score("Ann"), 10);
  EXPECT_EQ(score("abc"), 3);  // the player's own total wins over a default of the same name
  EXPECT_EQ(score("DEBUG"), 0);

  // A deleted player keeps its line.
  addPlayer("bob");
  // The new player is current by now, so this result counts for "bob" and not for "abc".
  play(0, 2);
  EXPECT_EQ(score("bob"), 2);
  // Index 2 is "bob", after DEBUG and "abc". Removing the current player makes "abc" current
  // again.
  Context::call(ORV_SYM("removeProfile"), Value(profiles()[2]));
  ASSERT_EQ(toString(current()->name), "abc");
  play(0, 4);
  EXPECT_EQ(score("bob"), 2);
  EXPECT_EQ(score("abc"), 4);
}

// Writing 0.5 over 0.5 must raise no second event, so listeners hear of real changes alone.
TEST_F(PlayerTest, AVolumeWrittenAgainIsRefused) {
  int events = 0;
  current()->on(ORV_SYM("soundVolume"), Value(rt::fn([&events](Value) { ++events; })));
  Context::call(ORV_SYM("currentProfile.soundVolume"), Value(0.5));
  Context::call(ORV_SYM("currentProfile.soundVolume"), Value(0.5));
  EXPECT_EQ(events, 1);
}

TEST_F(PlayerTest, TheCurrentPlayerRecordsTheDisplayStateWhileTheUserMayToggleIt) {
  Profile& debug = *profiles()[0];
  Profile& abc = *current();
  ASSERT_TRUE(abc.fullScreen.boolValue());

  Context::call(ORV_SYM("currentFullScreenState"), Value(false));  // not yet allowed
  EXPECT_TRUE(abc.fullScreen.boolValue());
  EXPECT_EQ(saves, 0);

  Context::call(ORV_SYM("userCanToggleFullScreen"), Value(true));
  // The same false as before; what differs is the permission set in between.
  Context::call(ORV_SYM("currentFullScreenState"), Value(false));
  EXPECT_FALSE(abc.fullScreen.boolValue());
  EXPECT_TRUE(debug.fullScreen.boolValue());  // another player's choice is its own
  EXPECT_EQ(saves, 1);
  // Long enough to pass the delay before a save reaches the store.
  program->advance(0.6);
  EXPECT_NE(readStore().find("fullScreenf"), std::string::npos);

  // The program's own switch tells where the window is now, for players made later; it is no
  // choice of this player's.
  program->stage().noteDisplayState(platform::StageDisplayState::FullScreenInteractive);
  ScreenFit::publishState(program->stage(), true);
  // The stage goes back to Normal after publishing, yet the Context still reads true below: noting
  // a state on the stage does not publish it.
  program->stage().noteDisplayState(platform::StageDisplayState::Normal);
  EXPECT_TRUE(ctx("currentFullScreenState").boolValue());
  EXPECT_FALSE(abc.fullScreen.boolValue());
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(Profile::newProfile(Value("x")).dict()->get(ORV_SYM("fullScreen")).boolValue());
}

}  // namespace
}  // namespace orv::game::test
