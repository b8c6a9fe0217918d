// The play-through harness on its own: the way to a level, the result and the store, the
// recording, bad solution files.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "playthrough/PlayFixture.h"
#include "playthrough/Solution.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::game::playthrough::test {
namespace {

using rt::Value;

// A level whose only task can never be done: it ends when its time is out (4 + 2 s in expert mode).
TEST(Harness, ALevelLeftAloneEndsWhenItsTimeIsOut) {
  Playthrough game(playing("campOnly.json"));
  game.enterLevel(kSlot, "expertMode");
  // `playing` puts campOnly.json in the place of kSlot in the level table, so the level entered
  // here is that file's.
  EXPECT_TRUE(game.expect("interfaceController.state", Value("gameplay")));
  EXPECT_TRUE(game.expect("currentProfile.name", Value("Tester")));
  EXPECT_TRUE(game.expect("gameplayMode", Value("expertMode")));
  EXPECT_TRUE(game.expect("paused", Value(false)));
  EXPECT_TRUE(game.expect("level.level.started", Value(true)));

  // Ten seconds of frames leave room past the 6 s timer, and the wait stops at the first frame
  // with a result.
  ASSERT_TRUE(game.waitUntil([&game] { return game.result().has_value(); }, 10 * 60));
  // The result is optional: a level still running holds none, which does not equal 0, so only a
  // level that ended without a star passes.
  EXPECT_EQ(game.result(), 0);
  // The timer runs 6 s from the start button.
  EXPECT_NEAR(firstFrame(game.log(), "level", "timeExpired"), 6 * 60, 2);
  // The result is applied in the very frame the timer runs out. Both lookups would give -1 if
  // neither line were logged, but then the check above has already failed.
  EXPECT_EQ(firstFrame(game.log(), "profile", "applyLevelResults"), firstFrame(game.log(), "level", "timeExpired"));
  EXPECT_TRUE(game.expect("interfaceController.state", Value("levelStatistics")));
}

// One game serves both calls: `enterLevel` looks the level up before it touches a menu, so the
// first error leaves the game where it was. The unknown mode fails only after the difficulty
// dialog, when the profile turns out to play another mode.
TEST(Harness, AnUnknownLevelOrModeIsNamed) {
  Playthrough game(playing("campOnly.json"));
  EXPECT_EQ(orv::test::errorOf([&] { game.enterLevel("nowhere", "normalMode"); }), "No level nowhere in the level table");
  EXPECT_EQ(orv::test::errorOf([&] { game.enterLevel(kSlot, "easyMode"); }),
            "No gameplay mode easyMode: the player plays normalMode");
}

// The uid is resolved before the pointer moves, so the error comes from `item` through `hover`,
// not from a click that missed.
TEST(Harness, AMissingItemIsNamed) {
  Playthrough game(playing("campOnly.json"));
  game.enterLevel(kSlot, "normalMode");
  EXPECT_EQ(orv::test::errorOf([&] { (void)game.click("pile9"); }), "No map item pile9 in the level");
}

// An entity is written by its uid, or by its class name when it has none. Quotes and line breaks
// are escaped, and a point becomes a pair.
TEST(Harness, EventLinesAreJsonThatNamesObjectsByWhatTheGameCallsThem) {
  Playthrough game(playing("campOnly.json"));
  const struct {
    Value value;
    const char* json;
  } cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(3), "3"},
      {Value(0.25), "0.25"},
      {Value(rt::Point{1.5, -2}), "[1.5,-2]"},
      {Value("a \"b\"\n"), "\"a \\\"b\\\"\\n\""},
      {rt::array({1, "x"}), "[1,\"x\"]"},
      {rt::record({{"materials", 2}, {"gold", rt::array({})}}), "{\"materials\":2,\"gold\":[]}"},
      {Value(Entity::create(rt::record({{"strict", false}, {"uid", "pile1"}}))), "\"pile1\""},
      {Value(Entity::create()), "\"Entity\""},
  };
  for (const auto& c : cases) EXPECT_EQ(EventLog::json(c.value), c.json) << toString(c.value);

  game.log().add("level", "doEmit", rt::record({{"food", 1}}));
  EXPECT_EQ(game.log().text(), "{\"frame\":0,\"source\":\"level\",\"event\":\"doEmit\",\"value\":{\"food\":1}}\n");
}

class SolutionFiles : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of its statement, so the text is written out before the
  // path is returned. A second call replaces the first text, since the file name stays the same.
  std::string write(const std::string& text) {
    const std::string path = folder / "solution.json";
    std::ofstream(path) << text;
    return path;
  }
  platform::test::TempFolder folder;
};

TEST_F(SolutionFiles, AreReadWithTheirClicksInOrder) {
  const Solution s = Solution::read(write(
      R"({"level":"levelO0","finish":16.5,"results":{"normalMode":3,"expertMode":4,"noTimeLimitMode":1},
          "clicks":[{"uid":"pile1","at":0.5,"wait":0.5,"job":"work","done":7},
                    {"uid":"logger1","at":7.5,"wait":7,"job":"repair","done":16.5}]})"));
  EXPECT_EQ(s.level, "levelO0");
  EXPECT_EQ(s.finish, 16.5);
  EXPECT_EQ(s.results.at("expertMode"), 4);
  ASSERT_EQ(s.clicks.size(), 2U);
  EXPECT_EQ(s.clicks[1].uid, "logger1");
  EXPECT_EQ(s.clicks[1].at, 7.5);
  EXPECT_EQ(s.clicks[1].job, "repair");
}

TEST_F(SolutionFiles, ThatAreDamagedAreNamedWithWhatIsWrong) {
  // A valid results block for the cases about other fields, so that each of them fails for its own
  // defect alone.
  const std::string results = R"("results":{"normalMode":3,"expertMode":4,"noTimeLimitMode":1})";
  const struct {
    std::string text;
    const char* problem;
  } cases[] = {
      {"[]", "a solution is a JSON object"},
      {R"({"level":"a","finish":1,)" + results + "}", "the solution has no \"clicks\" array"},
      {R"({"finish":1,"clicks":[],)" + results + "}", "the solution has no text \"level\""},
      {R"({"level":"a","finish":-1,"clicks":[],)" + results + "}", "the solution has no time \"finish\""},
      {R"({"level":"a","finish":1,"clicks":[],"results":{"normalMode":3,"expertMode":5,"noTimeLimitMode":1}})",
       "results.expertMode is not a result 0 to 4"},
      {R"({"level":"a","finish":1,"clicks":[{"at":1,"job":"w","done":2}],)" + results + "}",
       "click 0 has no text \"uid\""},
      {R"({"level":"a","finish":1,"clicks":[{"uid":"p","at":2,"job":"w","done":2},{"uid":"q","at":1,"job":"w","done":2}],)" +
           results + "}",
       "click 1 comes before the click ahead of it"},
  };
  // `rfind` from position 0 matches only at the very start, so the error must open with the path
  // and the problem but may say more after them.
  for (const auto& c : cases) {
    const std::string path = write(c.text);
    const std::string error = orv::test::errorOf([&] { (void)Solution::read(path); });
    EXPECT_EQ(error.rfind(path + ": " + c.problem, 0), 0U) << error;
  }
  // JSON cut off midway fails with a wording this test leaves open: only the path in front is
  // checked.
  const std::string broken = write("{\"level\":");
  const std::string error = orv::test::errorOf([&] { (void)Solution::read(broken); });
  EXPECT_EQ(error.rfind(broken + ": ", 0), 0U) << error;
  EXPECT_EQ(orv::test::errorOf([&] { (void)Solution::read(folder / "none.json"); }),
            folder / "none.json" + ": the solution file is missing");
}

}  // namespace
}  // namespace orv::game::playthrough::test
