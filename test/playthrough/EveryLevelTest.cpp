// Every generated level of the table played by its own solution in each gameplay mode, on one
// started game per level (starting the game costs more than a level's play). Each level is a test
// of its own so that the levels run side by side; each prints its row of the table of results.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/display/Element.h"
#include "game/LevelTable.h"
#include "playthrough/PlayFixture.h"
#include "playthrough/Playthrough.h"
#include "playthrough/Solution.h"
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

std::vector<std::string> levelNames() {
  std::vector<std::string> out;
  for (const auto& level : LevelTable::levels()) out.emplace_back(level.name);
  return out;
}

class EveryLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryLevel, ItsSolutionGetsItsResultInEachMode) {
  const Solution solution = Solution::ofLevel(GetParam());
  Playthrough game;
  std::map<std::string, std::string> cells;
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    const SolutionRun run = play(game, solution, mode);
    cells[mode] = cell(run, solution.results.at(mode));
    EXPECT_TRUE(run.failedClicks.empty()) << "refused clicks on " << ::testing::PrintToString(run.failedClicks);
    EXPECT_EQ(run.result, solution.results.at(mode)) << "after " << run.frames << " frames";
    if (!run.result) break;  // no statistics to leave
    const std::string scene = unfinishedScene(game);
    EXPECT_TRUE(scene.empty()) << scene;
    if (!scene.empty()) cells[mode] += " scene";
    game.leaveLevel();
  }
  char row[160];
  std::snprintf(row, sizeof row, "%-10s %-18s %-18s %-18s", GetParam().c_str(), cells[kModes[0]].c_str(),
                cells[kModes[1]].c_str(), cells[kModes[2]].c_str());
  table().push_back(row);
  std::printf("%s\n%s\n", header().c_str(), row);
}

INSTANTIATE_TEST_SUITE_P(Generated, EveryLevel, ::testing::ValuesIn(levelNames()),
                         [](const ::testing::TestParamInfo<std::string>& level) { return level.param; });

}  // namespace
}  // namespace orv::game::playthrough::test
