// The forty levels, episode by episode: what each one asks the player to raise, restore or drive
// away and what stands in the way. Later episodes ask for more, with dearer obstacles and tighter
// bonus times. One level of each episode is won with the golden wool as well.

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
  /// Its solution gathers the golden wool too.
  bool showcase = false;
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
  // Goals are what the task panels show: buildings and statues to raise, altars to restore and
  // creatures to drive away, each one a thing with a task picture of its own.
  const std::vector<std::vector<Row>> episodes = {
      {
          {"levelO0", {"altarHermes"}, {"pile"}},
          {"levelO1", {"goldenPalm"}, {"pile", "holeWood"}},
          {"levelO2", {"altarZeus"}, {"pile", "holeWood"}, "", true},
          {"levelO3", {"greekWarrior"}, {"holeWood", "fire"}, "burningShips"},
          {"levelO4", {"cyclops"}, {"pile", "holeStone"}},
          {"levelO5", {"goldenPalm", "altarZeus"}, {"holeStone", "bridge"}},
          {"levelO6", {"octopus", "altarHermes"}, {"cyclops", "bridgeStone"}},
          {"levelO7", {"prophecyStone", "altarZeus"}, {"bigStone", "holeStone"}},
      },
      {
          {"levelS0", {"datePalm", "greekWarrior"}, {"pile", "dog"}},
          {"levelS2", {"hyperRushmore"}, {"wolf", "holeWood"}, "", true},
          {"levelS1", {"persianWarrior", "altarZeus"}, {"holeStone", "crabe"}},
          {"levelS3", {"goldenPalm", "octopus"}, {"bear", "holeStone"}},
          {"levelS4", {"lion", "altarHermes"}, {"pile", "fire"}},
          {"levelS5", {"prophecyStone", "greekWarrior"}, {"pile", "holeWood"}, "lift"},
          {"levelS6", {"datePalm", "cyclops"}, {"octopus", "holeWood"}},
          {"levelS7", {"persianOrnamentedBuilding"}, {"persianWarrior", "holeWood"}},
      },
      {
          {"level1", {"persianPinkPalace", "datePalm"}, {"troll", "pile"}, "tracer"},
          {"level4", {"hyperRushmore", "persianWarrior"}, {"pile", "caveGuard"}},
          {"level5", {"dionysus"}, {"centaur", "fire"}, "", true},
          {"level7", {"prophecyStone", "persianWarrior"}, {"pile", "soul"}},
          {"level10", {"hyperRushmore", "lion"}, {"hydra", "holeWood"}},
          {"level8", {"persianOrnamentedBuilding", "altarHermes"}, {"minotaur", "pile"}},
          {"level6", {"goldenPalm", "centaur"}, {"lion", "holeStone"}},
          {"level9", {"dionysus", "greekWarrior"}, {"persianWarrior", "bigStone"}},
      },
      {
          {"levelH0", {"hyperFishDepot"}, {"wolf", "bridgeWood"}, "", true},
          {"levelH1", {"altarZeus", "cyclops"}, {"bear", "holeWood"}},
          {"levelH2", {"datePalm", "hydra"}, {"octopus", "fire"}, "column"},
          {"levelH3", {"goldenPalm", "altarHermes", "elephant"}, {"centaur", "holeStone"}},
          {"levelH4", {"hyperRushmore", "persianWarrior"}, {"elk", "holeStone"}},
          {"levelH5", {"dionysus", "lion"}, {"dog", "pile"}},
          {"levelH6", {"persianPinkPalace", "prophecyStone"}, {"cyclops", "bridgeStone"}},
          {"levelH7", {"hyperMeatDepot", "centaur"}, {"hydra", "holeStone"}},
      },
      {
          {"levelA0", {"dionysus", "octopus"}, {"crabe", "holeWood"}},
          {"levelA1", {"persianPinkPalace", "greekWarrior"}, {"troll", "fire"}},
          {"levelA2", {"goldenPalm", "lion", "altarZeus"}, {"minotaur", "holeStone"}},
          {"levelA3", {"persianOrnamentedBuilding", "altarZeus", "cyclops"}, {"minotaur", "holeStone"}},
          {"levelA4", {"prophecyStone", "hyperRushmore"}, {"soul", "holeWood"}, "colossus"},
          {"levelA5", {"datePalm", "hydra", "altarHermes"}, {"greekWarrior", "fire"}},
          {"levelA6", {"dionysus", "elephant"}, {"centaur", "bigStone"}},
          {"levelA7", {"hyperFishDepot", "persianWarrior", "altarHermes", "lion"}, {"hydra", "holeStone", "fire"}, "", true},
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
      p.playsBonus = row.showcase;
      p.slack = kSlack[e];
      p.mirror = (e + i) % 2 == 1;
      // The first level's single blessing shows all the wool its bonus asks for: a new player who
      // prays once and gathers what shows is not left one wool short.
      if (e == 0 && i == 0) p.sheep = 5;
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace orv::tools::content
