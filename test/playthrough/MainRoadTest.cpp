// The minimal level played through the whole game: pile1 (which blocks the way to everything
// else) cleared, then pile2, and the logger repaired with the four materials they yield.

#include <gtest/gtest.h>

#include <string>

#include "playthrough/PlayFixture.h"
#include "playthrough/Solution.h"
#include "framework/Context.h"
#include "game/interfaces/overlay/Hover.h"

namespace orv::game::playthrough::test {
namespace {

using rt::Value;

constexpr int kSecond = 60;  // frames

std::string stateOf(const std::string& uid) { return toString(Playthrough::item(uid).lookup(ORV_SYM("state"))); }
double materials() { return rt::numericValue(Playthrough::value("level.level.materials")); }

/// Plays the main road after `idle` seconds of doing nothing, up to the result (or 400 s of waiting
/// for it).
void playMainRoad(Playthrough& game, double idle = 0) {
  game.seconds(idle);
  ASSERT_TRUE(game.click("pile1"));
  ASSERT_TRUE(game.waitUntil([] { return stateOf("pile1") == "disabled"; }, 30 * kSecond)) << stateOf("pile1");
  ASSERT_TRUE(game.click("pile2"));
  ASSERT_TRUE(game.waitUntil([] { return materials() >= 4; }, 30 * kSecond)) << materials();
  ASSERT_TRUE(game.click("logger1"));
  game.waitUntil([&game] { return game.result().has_value(); }, 400 * kSecond);
}

TEST(MainRoad, EndsWithTheResultOfTheModeAndKeepsItInTheStore) {
  const struct {
    const char* mode;
    int result;
  } cases[] = {{"normalMode", 3}, {"expertMode", 4}, {"noTimeLimitMode", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Playthrough game(playing("minimal.json"));
    game.enterLevel(kSlot, c.mode);
    playMainRoad(game);
    ASSERT_EQ(game.result(), c.result);
    EXPECT_TRUE(game.expect("level.level.logger1.isWorking", Value(true)));
    // The result comes 0.75 s after the last main task.
    const int done = firstFrame(game.log(), "level", "taskComplete");
    ASSERT_GE(done, 0);
    EXPECT_NEAR(firstFrame(game.log(), "profile", "applyLevelResults") - done, 45, 1);
    // The save follows within a second, without the program closing.
    game.seconds(1);
    const auto stored = storedProgress(game, "Tester", c.mode);
    ASSERT_TRUE(stored.has_value());
    ASSERT_GT(stored->size(), static_cast<size_t>(kSlotIndex));
    EXPECT_EQ(stored->at(kSlotIndex), c.result);
  }
}

TEST(MainRoad, StartedTooLateEndsWithNothing) {
  Playthrough game(playing("minimal.json"));
  game.enterLevel(kSlot, "expertMode");
  // 240 + 60 s in expert mode: the logger is not repaired in time after 290 s of idling.
  playMainRoad(game, 290);
  EXPECT_EQ(game.result(), 0);
  EXPECT_GE(firstFrame(game.log(), "level", "timeExpired"), 0);
  EXPECT_EQ(firstFrame(game.log(), "level", "taskComplete"), -1);
}

TEST(MainRoad, TwoRunsFromOneSeedWriteTheSameLog) {
  std::string logs[2];
  for (std::string& log : logs) {
    Playthrough game(playing("minimal.json", 7));
    game.enterLevel(kSlot, "normalMode");
    playMainRoad(game);
    ASSERT_EQ(game.result(), 3);
    log = game.log().text();
  }
  EXPECT_EQ(logs[0], logs[1]);
  // The log holds the road: each item's states, the heroes' work and the result.
  for (const char* line : {R"("source":"pile1","event":"state","value":"queued")",
                           R"("source":"pile1","event":"state","value":"disabled")",
                           R"("source":"pile2","event":"state","value":"disabled")",
                           R"("source":"logger1","event":"repairComplete")",
                           R"("source":"values","event":"materials","value":4)",
                           R"("source":"profile","event":"applyLevelResults","value":3)"})
    EXPECT_NE(logs[0].find(line), std::string::npos) << line;
}

// The pointer reaches the real overlay: the hover panel takes the item under it and shows, and the
// clicked item, once worked, is followed by the panel's progress listener.
TEST(MainRoad, HoveringAndClickingDriveTheMapOverlay) {
  Playthrough game(playing("minimal.json"));
  game.enterLevel(kSlot, "normalMode");
  auto* hover = Context::lookup(ORV_SYM("hover")).as<interfaces::Hover>();
  ASSERT_NE(hover, nullptr);
  ASSERT_TRUE(game.hover("pile1"));
  game.frames(30);
  EXPECT_EQ(hover->item().as<Entity>(), &Playthrough::item("pile1"));
  EXPECT_GT(hover->alpha(), 0.5);
  EXPECT_EQ(hover->progressHook().get(), nullptr) << "a ready item has no progress to follow";
  ASSERT_TRUE(game.click("pile1"));
  ASSERT_TRUE(game.waitUntil([] { return stateOf("pile1") == "busy"; }, 30 * kSecond)) << stateOf("pile1");
  game.frames(2);
  EXPECT_NE(hover->progressHook().get(), nullptr) << "the busy item under the pointer shows its progress";
  ASSERT_TRUE(game.waitUntil([] { return stateOf("pile1") == "disabled"; }, 30 * kSecond));
}

TEST(MainRoad, ASolutionFilePlaysItInEveryMode) {
  const Solution solution = Solution::read(data("minimal.solution.json"));
  for (const char* mode : {"normalMode", "expertMode", "noTimeLimitMode"}) {
    SCOPED_TRACE(mode);
    Playthrough game(playing("minimal.json"));
    const SolutionRun run = play(game, solution, mode);
    EXPECT_TRUE(run.failedClicks.empty());
    EXPECT_EQ(run.result, solution.results.at(mode));
    EXPECT_LE(run.frames, static_cast<int>((solution.finish + 0.75) * 60) + 1);
  }
}

TEST(GeneratedLevels, TheFirstIsPlayedByItsSolution) {
  const Solution solution = Solution::ofLevel("levelO0");
  for (const char* mode : {"normalMode", "expertMode"}) {
    SCOPED_TRACE(mode);
    Playthrough game;
    const SolutionRun run = play(game, solution, mode);
    EXPECT_TRUE(run.failedClicks.empty());
    EXPECT_EQ(run.result, solution.results.at(mode));
  }
}

}  // namespace
}  // namespace orv::game::playthrough::test
