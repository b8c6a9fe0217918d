// The forty levels, episode by episode: what each one asks the player to restore and what stands
// in the way. Later episodes ask for more, with dearer obstacles and tighter bonus times.

#include <string>
#include <vector>

#include "Levels.h"

namespace orv::tools::content {

namespace {

using Kinds = std::vector<std::string>;

struct Row {
  const char* name;
  Kinds goals;
  Kinds gates;
  const char* scene = "";
};

/// The heroes of each episode: the first teaches with the default three, later ones swap in Vadez
/// or field all four.
std::vector<std::string> heroesOf(int episode, size_t index) {
  switch (episode) {
    case 1:
      return {"Dirivo", "Deradi", "Zevuz"};
    case 2:
      return index % 2 == 0 ? std::vector<std::string>{"Dirivo", "Vadez", "Zevuz"}
                            : std::vector<std::string>{"Dirivo", "Deradi", "Zevuz"};
    case 3:
      return {"Dirivo", "Deradi", "Vadez", "Zevuz"};
    case 4:
      return {"Dirivo", "Deradi", "Zevuz"};
    default:
      return {"Vadez", "Deradi", "Zevuz"};
  }
}

/// How much longer than the solution the bonus time runs, by episode.
constexpr double kSlack[] = {2.0, 1.8, 1.6, 1.45, 1.3};

}  // namespace

std::vector<LevelPlan> levelPlans() {
  const std::vector<std::vector<Row>> episodes = {
      {
          {"levelO0", {"logger"}, {"pile"}},
          {"levelO1", {"logger"}, {"pile", "holeWood"}},
          {"levelO2", {"grainFarm"}, {"pile", "holeWood"}},
          {"levelO3", {"altarZeus"}, {"holeWood", "fire"}, "burningShips"},
          {"levelO4", {"oliveGarden"}, {"pile", "bridgeWood"}},
          {"levelO5", {"logger", "altarHermes"}, {"holeStone", "fire"}},
          {"levelO6", {"sheepFarm", "quarry"}, {"bridgeWood", "cyclops"}},
          {"levelO7", {"altarAphrodite", "grainFarm"}, {"bigStone", "holeStone"}},
      },
      {
          {"levelS0", {"logger", "dateGarden"}, {"pile", "dog"}},
          {"levelS2", {"quarry", "greekHouse"}, {"wolf", "holeWood"}},
          {"levelS1", {"persianHouse"}, {"bridgeStone", "crabe"}},
          {"levelS3", {"sheepFarm", "altar"}, {"bear", "holeStone"}},
          {"levelS4", {"hyperHouse", "logger"}, {"elk", "fire"}},
          {"levelS5", {"aphrodite"}, {"greekWarrior", "pile"}, "lift"},
          {"levelS6", {"goldenPalm", "grainFarm"}, {"octopus", "holeWood"}},
          {"levelS7", {"hermes"}, {"persianWarrior", "bridgeWood"}},
      },
      {
          {"level1", {"persianArc1", "oliveGarden"}, {"troll", "pile"}, "tracer"},
          {"level4", {"dateGarden", "persianHouse"}, {"caveGuard", "holeStone"}},
          {"level5", {"persianOrnamentedBuilding"}, {"centaur", "fire"}},
          {"level7", {"prophecyStone", "quarry"}, {"soul", "bridgeStone"}},
          {"level10", {"hyperRushmore", "logger"}, {"hydra", "holeWood"}},
          {"level8", {"persianPinkPalace", "altarHermes"}, {"minotaur", "pile"}},
          {"level6", {"oliveGarden", "altarZeus"}, {"lion", "holeStone"}},
          {"level9", {"dionysus"}, {"persianWarrior", "bigStone"}},
      },
      {
          {"levelH0", {"entrance"}, {"wolf", "bridgeWood"}},
          {"levelH1", {"hyperHouse", "sheepFarm"}, {"bear", "holeWood"}},
          {"levelH2", {"hermes", "logger"}, {"octopus", "fire"}, "column"},
          {"levelH3", {"goldenPalm", "altarHermes"}, {"centaur", "holeStone"}},
          {"levelH4", {"hyperRushmore"}, {"elk", "bridgeStone"}},
          {"levelH5", {"aphrodite", "quarry"}, {"dog", "pile"}},
          {"levelH6", {"persianArc1", "grainFarm"}, {"cyclops", "bigStone"}},
          {"levelH7", {"entrance", "logger"}, {"hydra", "holeStone"}},
      },
      {
          {"levelA0", {"dionysus", "altarAphrodite"}, {"crabe", "bridgeWood"}},
          {"levelA1", {"persianPinkPalace"}, {"troll", "fire"}},
          {"levelA2", {"hermes", "sheepFarm"}, {"lion", "holeStone"}},
          {"levelA3", {"persianOrnamentedBuilding", "altarZeus"}, {"minotaur", "bridgeStone"}},
          {"levelA4", {"entrance", "prophecyStone"}, {"soul", "holeWood"}, "colossus"},
          {"levelA5", {"aphrodite", "hyperHouse"}, {"greekWarrior", "fire"}},
          {"levelA6", {"dionysus", "quarry"}, {"centaur", "bigStone"}},
          {"levelA7", {"hermes", "altarZeus"}, {"hydra", "bridgeWood", "fire"}},
      },
  };
  std::vector<LevelPlan> out;
  for (size_t e = 0; e < episodes.size(); ++e) {
    const int episode = static_cast<int>(e) + 1;
    for (size_t i = 0; i < episodes[e].size(); ++i) {
      const Row& row = episodes[e][i];
      LevelPlan p;
      p.name = row.name;
      p.episode = episode;
      p.heroes = heroesOf(episode, i);
      p.goals = row.goals;
      p.gates = row.gates;
      p.scene = row.scene;
      p.slack = kSlack[e];
      p.mirror = (e + i) % 2 == 1;
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace orv::tools::content
