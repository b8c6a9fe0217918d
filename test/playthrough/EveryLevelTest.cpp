// Every generated level of the table played by its own solution in each gameplay mode, on one
// started game per episode: a level is left back to the main menu before the next is entered, as a
// player goes on. Each episode is a test of its own so that the episodes run side by side; each
// level prints its row of the table of results.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Element.h"
#include "game/level/LevelTable.h"
#include "playthrough/PlayFixture.h"
#include "playthrough/Playthrough.h"
#include "playthrough/Solution.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

namespace orv::game::playthrough::test {
namespace {

constexpr const char* kModes[] = {"normalMode", "expertMode", "noTimeLimitMode"};

/// The rows of the levels played in this program, printed again as one table at its end.
std::vector<std::string>& table() {
  static std::vector<std::string> rows;
  return rows;
}

std::string header() {
  char line[128];
  std::snprintf(line, sizeof line, "%-10s %-18s %-18s %-18s", "level", kModes[0], kModes[1], kModes[2]);
  return line;
}

class PrintTable : public ::testing::Environment {
 public:
  void TearDown() override {
    if (table().size() < 2) return;
    std::printf("%s\n", header().c_str());
    for (const std::string& row : table()) std::printf("%s\n", row.c_str());
  }
};

[[maybe_unused]] ::testing::Environment* const kPrint = ::testing::AddGlobalTestEnvironment(new PrintTable);

/// One cell: the result got, and what the solution wanted when that differs.
std::string cell(const SolutionRun& run, int wanted) {
  std::string out = run.result ? std::to_string(*run.result) : "none";
  if (!run.result || *run.result != wanted) out += " (wants " + std::to_string(wanted) + ")";
  if (!run.failedClicks.empty()) out += " " + std::to_string(run.failedClicks.size()) + " refused";
  return out;
}

/// The scene inside the scene item published under `uid`, or null when the level has none.
display::Element* sceneOf(const std::string& uid) {
  auto* item = Playthrough::value("level.level." + uid).as<display::Element>();
  display::Element* scene = nullptr;
  if (item)
    rt::forEachItem(item->lookup(ORV_SYM("children")), [&scene](const Value& c) {
      if (!scene) scene = c.as<display::Element>();
    });
  return scene;
}

/// What is left of a scene on the level just played that has not run to its end; empty when the
/// level has none or it ended. Called once the level's result is in.
std::string unfinishedScene(Playthrough& game) {
  std::string out;
  // The ships burn out once the road's first obstacle is cleared, long before the result.
  if (display::Element* ships = sceneOf("burningShips")) {
    for (const char* ship : {"ship0", "ship1", "ship2"}) {
      const double alpha = rt::numericValue(ships->lookup(rt::Sym(std::string(ship) + ".ship.alpha")));
      if (alpha > 0) out += std::string(" ") + ship + " still afloat (alpha " + std::to_string(alpha) + ")";
    }
  }
  // The colossus falls and tells the level before the level ends.
  if (sceneOf("colossus")) {
    const int done = firstFrame(game.log(), "level", "colossusIsDone");
    const int result = firstFrame(game.log(), "profile", "applyLevelResults");
    if (done < 0 || done > result) out += " the colossus did not fall before the result";
  }
  return out;
}

/// Plays one level in each mode on `game`; answers false when a mode gave no result, which leaves
/// the game on that level (no statistics to leave).
bool playLevel(Playthrough& game, const std::string& level) {
  SCOPED_TRACE(level);
  const Solution solution = Solution::ofLevel(level);
  std::map<std::string, std::string> cells;
  bool left = true;
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    const SolutionRun run = play(game, solution, mode);
    cells[mode] = cell(run, solution.results.at(mode));
    EXPECT_TRUE(run.failedClicks.empty()) << "refused clicks on " << ::testing::PrintToString(run.failedClicks);
    EXPECT_EQ(run.result, solution.results.at(mode)) << "after " << run.frames << " frames";
    if (!run.result) {
      left = false;
      break;
    }
    const std::string scene = unfinishedScene(game);
    EXPECT_TRUE(scene.empty()) << scene;
    if (!scene.empty()) cells[mode] += " scene";
    game.leaveLevel();
  }
  char row[160];
  std::snprintf(row, sizeof row, "%-10s %-18s %-18s %-18s", level.c_str(), cells[kModes[0]].c_str(),
                cells[kModes[1]].c_str(), cells[kModes[2]].c_str());
  table().push_back(row);
  std::printf("%s\n%s\n", header().c_str(), row);
  return left;
}

/// The level names of each episode, in table order.
std::vector<std::vector<std::string>> episodes() {
  std::vector<std::vector<std::string>> out;
  for (const auto& level : LevelTable::levels()) {
    if (out.size() < static_cast<size_t>(level.episode)) out.resize(static_cast<size_t>(level.episode));
    out[static_cast<size_t>(level.episode - 1)].emplace_back(level.name);
  }
  return out;
}

class EveryLevel : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(EveryLevel, ItsSolutionGetsItsResultInEachMode) {
  ASSERT_FALSE(GetParam().empty());
  std::unique_ptr<Playthrough> game = std::make_unique<Playthrough>();
  for (const std::string& level : GetParam()) {
    // A level stuck without a result, or a step that does not get through, takes the game with it;
    // the next level starts a new one.
    bool left = false;
    try {
      left = playLevel(*game, level);
    } catch (const rt::Error& e) {
      ADD_FAILURE() << level << ": " << e.what();
    }
    if (!left) {
      game.reset();
      game = std::make_unique<Playthrough>();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, EveryLevel, ::testing::ValuesIn(episodes()),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& episode) {
                           return "episode" + std::to_string(episode.index + 1);
                         });

}  // namespace
}  // namespace orv::game::playthrough::test
