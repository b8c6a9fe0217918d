#include "Levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "JsonWriter.h"
#include "Texts.h"
#include "WaterShape.h"
#include "framework/Dynamo.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"
#include "game/player/GameplayModes.h"
#include "game/shell/Main.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

namespace orv::tools::content {

namespace {

using rt::Sym;
using rt::Value;

constexpr double kNever = std::numeric_limits<double>::infinity();
/// Every hero walks at this speed (px/s).
constexpr double kWalkSpeed = 250;
/// Walks are counted this much longer than the road: corners, the arrival point, frame steps.
constexpr double kWalkFactor = 1.15;
/// Seconds between the moment a click can work and the click itself.
constexpr double kClickMargin = 0.5;
/// Seconds of hand-overs in every job: taking it, arriving, turning back.
constexpr double kJobOverhead = 0.4;
/// A counter never holds more than this; a plan whose counters would pass it is refused.
constexpr int kResourceCap = 30;
/// Map size.
constexpr double kMapWidth = 1024;
/// The hero who may pray, kiss and gather the golden wool.
constexpr const char* kSeer = "Zevuz";
/// The bonus: the wool the bonus panel asks for, and the golden sheep that carry it. The altar of
/// the goddess of love shows half the sheep, rounded up, at each blessing.
constexpr int kWool = 3;
constexpr int kSheep = 3;
constexpr int kShownPerBlessing = (kSheep + 1) / 2;
/// The bonus farm stands working at this level, so one boost pays for two blessings.
constexpr int kFarmLevel = 2;

using Resources = std::map<std::string, int>;

Value field(const Value& v, const char* key) { return Dynamo::get(v, Sym(key)); }

const Value& kindTable() {
  static const Value table = game::mapItems::GRules::get();
  return table;
}

Value kindRecord(const std::string& kind) {
  Value k = field(kindTable(), kind.c_str());
  if (!k.isTree()) throw rt::Error("levels: the rules table has no kind \"" + kind + "\"");
  return k;
}

std::string classOf(const std::string& kind) {
  const Value c = field(kindRecord(kind), "instantiate");
  return c.isString() ? c.str() : "";
}

Resources resourcesOf(const Value& record) {
  Resources out;
  if (!record.isTree()) return out;
  for (const auto& e : record.dict()->entries()) out[e.key.str()] += static_cast<int>(std::lround(e.value.floatValue()));
  return out;
}

/// One job an item offers, in the order its clicks start them.
struct Job {
  std::string name;
  double duration = 0;
  Resources demands;
  Resources emits;
  std::vector<std::string> availableTo;

  [[nodiscard]] bool bySeer() const { return std::count(availableTo.begin(), availableTo.end(), kSeer) > 0; }
};

Job jobFrom(const std::string& name, const Value& record) {
  Job j;
  j.name = name;
  const Value d = field(record, "duration");
  j.duration = d.isNumber() ? d.floatValue() : 0;
  j.demands = resourcesOf(field(record, "demands"));
  j.emits = resourcesOf(field(record, "emits"));
  // A merged kind's list may be a linked list rather than an array.
  const Value to = field(record, "availableTo");
  if (!to.isNull()) rt::forEachItem(to, [&](const Value& w) { j.availableTo.push_back(w.str()); });
  return j;
}

/// The jobs a kind's clicks start one after another: a building's or an altar's repair, a staged
/// item's stages, or the single job of anything else with workers to do it.
std::vector<Job> jobsOf(const std::string& kind) {
  const Value k = kindRecord(kind);
  const std::string cls = classOf(kind);
  std::vector<Job> out;
  if (cls == "Building" || cls == "Altar") {
    out.push_back(jobFrom("repair", field(k, "repair")));
  } else if (cls == "BigItem") {
    const Value stages = field(k, "stages");
    if (stages.isArray()) {
      for (size_t i = 0; i < stages.array()->size(); ++i)
        out.push_back(jobFrom("stage " + std::to_string(i + 1), stages.array()->get(i)));
    }
  } else if (!field(k, "availableTo").isNull()) {
    out.push_back(jobFrom(cls == "GoldenSheep" ? "gather" : "work", k));
  }
  return out;
}

/// The boost of a working building or a standing altar: it yields the production times the boost
/// multiplier and the upgrade level at once.
Job boostOf(const std::string& kind, int upgradeLevel) {
  const Value k = kindRecord(kind);
  Job j = jobFrom("boost", field(k, "boost"));
  const int multiplier = field(k, "boostMultiplier").isNumber() ? field(k, "boostMultiplier").intValue() : 1;
  for (const auto& [r, n] : resourcesOf(field(k, "production"))) j.emits[r] += n * multiplier * upgradeLevel;
  return j;
}

/// A producer's jobs: a building is repaired and then boosted once for its yield.
std::vector<Job> producerJobs(const std::string& kind) {
  std::vector<Job> jobs = jobsOf(kind);
  if (classOf(kind) == "Building") jobs.push_back(boostOf(kind, 1));
  return jobs;
}

/// Whether a kind's picture is as big as a building's.
bool bigPicture(const std::string& kind) {
  const std::string cls = classOf(kind);
  if (cls == "Building" || cls == "Altar") return true;
  return cls == "BigItem" && kind != "pine" && kind != "herbs" && kind != "datePalm" && kind != "goldenPalm" && kind != "prophecyStone";
}

/// What finishing a goal tells the level's tasks: {task, item}.
std::pair<std::string, std::string> reportOf(const std::string& kind) {
  const std::string cls = classOf(kind);
  if (cls == "Guard") return {"driveAway", kind};
  if (cls == "Altar") return {"repair", "altar"};
  const Value g = field(kindRecord(kind), "taskGroup");
  return {"repair", g.isString() ? g.str() : kind};
}

/// The task of each goal: the picture its panel shows and the words beside it. A goal whose target
/// has no picture of its own has no place in a level.
struct Target {
  const char* task;
  const char* item;
  const char* icon;
  const char* message;
};

constexpr Target kTargets[] = {
    {"repair", "altar", "altar", "Restore the altar"},
    {"repair", "goldenPalm", "goldenPalm", "Grow the golden palm"},
    {"repair", "datePalm", "datePalm", "Grow the date palm"},
    {"repair", "prophecyStone", "prophecyStone", "Wake the prophecy stone"},
    {"repair", "dionysus", "dionysus", "Raise the wine god's temple"},
    {"repair", "hyperRushmore", "rushmore", "Carve the faces in the rock"},
    {"repair", "palace", "palace", "Build the palace"},
    {"repair", "granary", "foodDepots", "Fill the granary"},
    {"repair", "dateDepot", "foodDepots", "Fill the date store"},
    {"repair", "oilDepot", "foodDepots", "Fill the oil store"},
    {"repair", "hyperMeatDepot", "foodDepots", "Fill the meat store"},
    {"repair", "hyperFishDepot", "foodDepots", "Fill the fish store"},
    {"repair", "zeus", "zeus", "Raise the sky god's statue"},
    {"repair", "poseidon", "poseidon", "Raise the sea god's statue"},
    {"repair", "thor", "thor", "Raise the thunder god's statue"},
    {"repair", "mechHands", "mechHands", "Build the bronze hands"},
    {"driveAway", "cyclops", "cyclops", "Charm the cyclops"},
    {"driveAway", "elephant", "elephant", "Calm the elephant"},
    {"driveAway", "hydra", "hydra", "Defeat the hydra"},
    {"driveAway", "persianWarrior", "persianWarrior", "Win over the Persian"},
    {"driveAway", "greekWarrior", "greekWarrior", "Win over the hoplite"},
    {"driveAway", "lion", "lion", "Defeat the lion"},
    {"driveAway", "centaur", "centaur", "Charm the centaur"},
    {"driveAway", "octopus", "octopus", "Charm the octopus"},
};

const Target& targetOf(const std::string& task, const std::string& item) {
  for (const Target& t : kTargets)
    if (task == t.task && item == t.item) {
      const std::vector<std::string>& known = game::Main::taskIcons();
      if (std::find(known.begin(), known.end(), t.icon) == known.end())
        throw rt::Error(std::string("levels: the task picture \"") + t.icon + "\" is not one of the game's");
      return t;
    }
  throw rt::Error("levels: no task picture shows \"" + task + " " + item + "\"");
}

/// The key of a task's text: the task followed by its item with a capital.
std::string taskKey(const std::string& task, const std::string& item) { return task + Dynamo::capitalizeFirst(item); }

struct Point {
  double x, y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// An extra key of an item entry: a text, a flag or a number.
struct Key {
  std::string key;
  std::string text;
  enum class Type { Text, Flag, Number, Pair } type = Type::Text;
  double number = 0;
  double second = 0;

  static Key flag(std::string k, bool v) { return {std::move(k), "", Type::Flag, v ? 1.0 : 0.0}; }
  static Key numeric(std::string k, double v) { return {std::move(k), "", Type::Number, v}; }
  /// Two numbers, [a, b]: a point of the stage.
  static Key pair(std::string k, double a, double b) { return {std::move(k), "", Type::Pair, a, b}; }
};

enum class Role { Camp, Gate, Producer, Goal, Extra, Decor, BonusAltar, BonusFarm, Sheep };

struct Placed {
  std::string kind;
  Point pos;
  int node = -1;
  bool owns = false;
  std::string uid;
  Role role;
  std::vector<Key> keys;
  /// What its clicks start, in order (the golden sheep's are planned with the blessing).
  std::vector<Job> jobs;
};

struct Click {
  std::string uid;
  double at;
  std::string job;
  double done;
  /// A golden sheep: whichever of these stands shown and ready when the click comes.
  std::vector<std::string> anyOf;
};

/// The clicks that win a level and when its work ends.
struct Plan {
  std::vector<Click> clicks;
  /// When the last main task is done.
  double finish = 0;
  /// When the last golden wool is in; 0 when the plan leaves the wool.
  double woolDone = 0;
};

/// A laid-out level with its solutions.
struct Built {
  std::string name;
  std::vector<Point> nodes;
  std::vector<std::pair<int, int>> edges;
  std::vector<Placed> items;
  /// task, item, count, in the order of the goals.
  std::vector<std::tuple<std::string, std::string, int>> tasks;
  std::vector<std::string> heroes;
  /// The plan the solution plays, and the one that also gathers the wool (the same for a level
  /// that plays its bonus).
  Plan played;
  Plan full;
  bool playsBonus = false;
  int basicTime = 0;
  int bonusTime = 0;
  /// The level's own wires: target path -> source path on the values entity.
  std::vector<std::pair<std::string, std::string>> wirings;
  /// Seconds of play before the last of the hints that follow the start has come: no click before.
  double readFrom = 0;
};

/// Where the road crosses water on a bridge: the trunk node that stands on the water.
struct Crossing {
  int index = -1;
  Point at{0, 0};
};

/// The road: a trunk across the map from the camp, with chains of spots above and below each of
/// its nodes. Every spot is a node of its own, so the graph is a tree and each item has one path.
/// A level with a bridge runs its trunk straight across the water on the bridge's node.
class Layout {
 public:
  /// A trunk of `trunkCount` nodes from the camp at the left edge (the right one when mirrored)
  /// reaching `span` pixels across, around the row y0.
  Layout(int trunkCount, double y0, bool mirror, const WaterShape* water, Crossing crossing = {}, double span = 850)
      : water_(water), mirror_(mirror), crossing_(crossing) {
    // Distances along the trunk, in the unmirrored frame: evenly spaced, or in two even runs that
    // meet on the crossing.
    std::vector<double> u(static_cast<size_t>(trunkCount));
    const double from = 90, to = from + span;
    if (crossing.index > 0) {
      // The banks of the crossing lie a bridge's length from its middle; the nodes on either side
      // share out the rest of the way.
      constexpr double kBank = 110;
      const double uc = mirror ? kMapWidth - crossing.at.x : crossing.at.x;
      const int b = crossing.index;
      for (int i = 0; i < b; ++i) u[static_cast<size_t>(i)] = from + (uc - kBank - from) * i / std::max(1, b - 1);
      u[static_cast<size_t>(b)] = uc;
      const int beyond = trunkCount - 1 - b;
      for (int i = 1; i <= beyond; ++i)
        u[static_cast<size_t>(b + i)] = uc + kBank + (beyond > 1 ? (to - uc - kBank) * (i - 1) / (beyond - 1) : 0);
    } else {
      // Evenly spaced over the dry land of the road's row: where the row runs through water the
      // road crosses it between two nodes, on a deck.
      std::vector<double> dryAt;
      for (double at = from; at <= to; at += 2) {
        const double x = mirror ? kMapWidth - at : at;
        if (!water || (water->dryAround(x, y0 - 25, 18) && water->dryAround(x, y0 + 25, 18))) dryAt.push_back(at);
      }
      if (dryAt.empty()) dryAt.push_back(from);
      for (int i = 0; i < trunkCount; ++i) {
        const size_t k = static_cast<size_t>(std::lround(static_cast<double>(i) * (dryAt.size() - 1) / std::max(1, trunkCount - 1)));
        u[static_cast<size_t>(i)] = dryAt[k];
      }
    }
    for (int i = 0; i < trunkCount; ++i) {
      const double x = u[static_cast<size_t>(i)];
      double y = y0 + zig(i);
      // The road runs straight over a bridge: its node lies level with both of its neighbours.
      if (i == crossing.index) y = y0 + zig(i - 1);
      trunk_.push_back(node({mirror ? kMapWidth - x : x, y}, i == 0 ? -1 : trunk_.back()));
      chains_.emplace_back();
    }
  }

  static double zig(int i) { return i == 0 ? 0 : (i % 2 ? 25 : -25); }

  [[nodiscard]] int trunk(int i) const { return trunk_[static_cast<size_t>(i)]; }
  [[nodiscard]] int trunkCount() const { return static_cast<int>(trunk_.size()); }
  [[nodiscard]] const std::vector<Point>& nodes() const { return nodes_; }
  [[nodiscard]] const std::vector<std::pair<int, int>>& edges() const { return edges_; }
  [[nodiscard]] Point pos(int n) const { return nodes_[static_cast<size_t>(n)]; }
  [[nodiscard]] const Crossing& crossing() const { return crossing_; }
  /// The trunk node whose spot was taken last.
  [[nodiscard]] int lastTrunk() const { return lastTrunk_; }

  /// How many main task panels the level shows down the right edge.
  void setPanels(int panels) { panels_ = panels; }

  /// Whether an item standing at `p` would reach under the panels that cover the top corners:
  /// the task panels under the menu button (one a row, 60 px apart) and the bonus panel. There it
  /// could not be clicked.
  [[nodiscard]] bool underPanels(Point p) const {
    return (p.y < std::max(280, 160 + 60 * panels_) && p.x > kMapWidth - 150) || (p.y < 170 && p.x < 150);
  }

  /// Whether the ground around a point is dry.
  [[nodiscard]] bool dry(Point p, double radius) const { return !water_ || water_->dryAround(p.x, p.y, radius); }
  /// Whether an item standing at `at` keeps its picture's foot and trodden patch out of the water.
  [[nodiscard]] bool itemDry(Point at) const { return dry(at, 24); }

  /// Spots on each trunk node: above and below, up to four steps out.
  static constexpr int kSpots = 8;

  /// The position of spot k (0..kSpots - 1) of trunk node i: above and below alternately, one to
  /// four steps out, each step a little aside so that the pictures do not stand in one column.
  [[nodiscard]] Point spotPos(int i, int k) const {
    const Point t = pos(trunk(i));
    const int side = k % 2 == 0 ? -1 : 1;
    const int depth = k / 2 + 1;
    const double jitter = (depth % 2 ? 28 : -28) * side * (mirror_ ? -1 : 1);
    return {t.x + jitter, t.y + side * 90.0 * depth};
  }

  /// Whether an item can stand at spot k of trunk node i: free, on the map, on dry land and on a
  /// chain whose road stays dry (a bridge's node grows none).
  [[nodiscard]] bool usable(int i, int k) const {
    if (i == crossing_.index) return false;
    const Point p = spotPos(i, k);
    if (p.x < 40 || p.x > kMapWidth - 40 || p.y < 60 || p.y > 740) return false;
    if (underPanels(p)) return false;
    // The node, and the item that stands 20 px above it with its trodden patch.
    if (taken_.count({i, k}) || !dry(p, 20) || !itemDry({p.x, p.y - 20})) return false;
    // The chain from the trunk node out to the spot: no step of it may stand in the water.
    for (int depth = 0; depth < k / 2; ++depth)
      if (!dry(spotPos(i, depth * 2 + k % 2), 20)) return false;
    return true;
  }

  /// Takes the first free spot on the trunk nodes from..to (either direction) and answers its
  /// node, or -1 when all are taken.
  /// A `big` picture (a building, a statue) is not put on the first spot below the road: it would
  /// stand over the road and over what stands on it.
  int take(int from, int to, bool big = false) {
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
      for (int k = 0; k < kSpots; ++k) {
        if (big && (k == 1 || std::fabs(spotPos(i, k).x - kMapWidth / 2) > kMapWidth / 2 - 80)) continue;
        if (usable(i, k)) return claim(i, k);
      }
      if (i == to) break;
    }
    return -1;
  }

  /// A free, dry position for a picture that stands on no node.
  Point freePosition() {
    for (int i = trunkCount() - 1; i >= 0; --i) {
      for (int k = kSpots - 1; k >= 0; --k) {
        if (usable(i, k)) {
          taken_.insert({i, k});
          return spotPos(i, k);
        }
      }
    }
    return {512, 700};
  }

  /// How many spots could hold an item, or -1 when the trunk itself does not fit the water: the
  /// camp and every obstacle's node on dry land, a crossing on the water with dry land on both
  /// sides and short enough for a bridge's deck.
  [[nodiscard]] int dryCount(int firstGate, int gates) const {
    if (!dry(pos(trunk(0)), 60)) return -1;
    for (int i = 1; i < trunkCount(); ++i) {
      const Point a = pos(trunk(i - 1)), b = pos(trunk(i));
      if (std::fabs(b.x - a.x) < 70) return -1;
      // The road may cross water on a deck, but its nodes stand on land, obstacles well clear.
      if (i == crossing_.index) continue;
      const bool gate = i >= firstGate && i < firstGate + gates;
      if (!dry(b, 16) || (gate && !itemDry({b.x, b.y - 20}))) return -1;
    }
    if (crossing_.index > 0) {
      const Point before = pos(trunk(crossing_.index - 1)), after = pos(trunk(crossing_.index + 1));
      if (!water_ || !water_->wet(crossing_.at.x, crossing_.at.y) || !dry(before, 30) || !dry(after, 30)) return -1;
      if (wetLength(before, after) > kBridgeSpan) return -1;
    }
    int n = 0, last = 0;
    for (int i = 0; i < trunkCount(); ++i) {
      for (int k = 0; k < kSpots; ++k) {
        n += usable(i, k) ? 1 : 0;
        last += usable(i, k) && i == trunkCount() - 1 ? 1 : 0;
      }
    }
    // The road's far end leads somewhere: the goals stand on it.
    if (last == 0) return -1;
    return n;
  }

  /// How much of the trunk runs on decks over water, the bridge's crossing left out.
  [[nodiscard]] double wetRoad() const {
    double wet = 0;
    for (int i = 1; i < trunkCount(); ++i)
      if (i != crossing_.index && i != crossing_.index + 1) wet += wetLength(pos(trunk(i - 1)), pos(trunk(i)));
    return wet;
  }

  /// How much of the straight road from a to b lies on the water.
  [[nodiscard]] double wetLength(Point a, Point b) const {
    if (!water_) return 0;
    const double len = distance(a, b);
    double wet = 0;
    for (double d = 0.5; d < len; d += 1)
      wet += water_->wet(a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len) ? 1 : 0;
    return wet;
  }

  /// The longest stretch of water a bridge's deck spans, shore to shore.
  static constexpr double kBridgeSpan = 150;

 private:
  int node(Point p, int parent) {
    nodes_.push_back(p);
    const int n = static_cast<int>(nodes_.size()) - 1;
    if (parent >= 0) edges_.emplace_back(parent, n);
    return n;
  }

  int claim(int i, int k) {
    taken_.insert({i, k});
    lastTrunk_ = i;
    // The chain on that side grows node by node up to the spot's depth.
    auto& chain = chains_[static_cast<size_t>(i)][static_cast<size_t>(k % 2)];
    for (int depth = static_cast<int>(chain.size()); depth <= k / 2; ++depth) {
      const int parent = depth == 0 ? trunk(i) : chain.back();
      chain.push_back(node(spotPos(i, depth * 2 + k % 2), parent));
    }
    return chain[static_cast<size_t>(k / 2)];
  }

  const WaterShape* water_;
  bool mirror_;
  Crossing crossing_;
  int panels_ = 1;
  std::vector<Point> nodes_;
  std::vector<std::pair<int, int>> edges_;
  std::vector<int> trunk_;
  std::vector<std::array<std::vector<int>, 2>> chains_;
  std::set<std::pair<int, int>> taken_;
  int lastTrunk_ = -1;
};

/// What a level needs beyond its goals and obstacles: the producers that pay for the work and the
/// bonus, and how often the bonus farm is boosted.
struct Supply {
  std::vector<std::string> producers;
  /// For each producer, the first obstacle (its place on the road) that asks what it yields: the
  /// producer stands before it. -1 for one that may stand anywhere.
  std::vector<int> before;
  int farmBoosts = 0;
};

/// The producers that pay for what the goals, the obstacles and the golden wool ask beyond what
/// they yield themselves, those asking mana first in the list's order of resources, then the mana
/// for all of them. What the blessings and the sheep yield is left out: a plan without the wool
/// must not need it.
Supply supplyFor(const LevelPlan& plan) {
  Resources balance;
  auto account = [&](const std::vector<Job>& jobs) {
    for (const Job& j : jobs) {
      for (const auto& [r, n] : j.demands) balance[r] -= n;
      for (const auto& [r, n] : j.emits) balance[r] += n;
    }
  };
  for (const std::string& k : plan.gates) account(jobsOf(k));
  for (const std::string& k : plan.goals) account(jobsOf(k));
  // Two blessings of the goddess, each taking its food and gold.
  const Job blessing = boostOf("altarAphrodite", 1);
  for (int i = 0; i < (kWool + kShownPerBlessing - 1) / kShownPerBlessing; ++i)
    for (const auto& [r, n] : blessing.demands) balance[r] -= n;
  // What the obstacles ask beyond what the obstacles before them leave must come from producers:
  // the goals behind them yield too late.
  Resources forGates, produced;
  {
    Resources held;
    for (const std::string& k : plan.gates)
      for (const Job& j : jobsOf(k)) {
        for (const auto& [r, n] : j.demands) {
          held[r] -= n;
          forGates[r] = std::max(forGates[r], -held[r]);
        }
        for (const auto& [r, n] : j.emits) held[r] += n;
      }
  }
  Supply out;
  auto shortOf = [&](const char* r) { return std::max({0, -balance[r], forGates[r] - produced[r]}); };
  // Food comes only from the farm's boosts.
  const Job farmBoost = boostOf("grainFarm", kFarmLevel);
  while (shortOf("food") > 0) {
    account({farmBoost});
    ++out.farmBoosts;
  }
  auto add = [&](const std::string& kind, int times) {
    for (int i = 0; i < times; ++i) {
      out.producers.push_back(kind);
      const std::vector<Job> jobs = producerJobs(kind);
      account(jobs);
      for (const Job& j : jobs) {
        for (const auto& [r, n] : j.emits) produced[r] += n;
        for (const auto& [r, n] : j.demands) produced[r] -= n;
      }
    }
  };
  // Each producer by what it yields, in the rules table's amounts.
  auto yield = [&](const char* kind, const char* r) { return producerJobs(kind).back().emits.at(r); };
  auto times = [&](const char* kind, const char* r) { return (shortOf(r) + yield(kind, r) - 1) / yield(kind, r); };
  add("dateGarden", times("dateGarden", "dates"));
  // Large wood needs are met by pines, which cost mana, the rest by piles.
  if (shortOf("materials") > 12) add("pine", (shortOf("materials") - 12 + yield("pine", "materials") - 1) / yield("pine", "materials"));
  add("pile", times("pile", "materials"));
  add("goldmine", times("goldmine", "marble"));
  add("gold", shortOf("gold"));
  add("fish", times("fish", "fish"));
  add("meat", times("meat", "meat"));
  add("herbs", times("herbs", "herbs"));
  for (int i = 0, n = shortOf("orichalcum"); i < n; ++i) add(i % 2 ? "magicCrystal" : "oremine", 1);
  add("soul", shortOf("magicCrystal"));
  add("mana", times("mana", "mana"));
  for (const auto& [r, n] : balance) {
    if (n < 0) throw rt::Error(plan.name + ": nothing on the map yields the " + std::to_string(-n) + " " + r + " the plan needs");
  }
  // Mana first, as the dearer producers wait for it, then what the obstacles ask: producers placed
  // later may have to stand behind an obstacle.
  std::set<std::string> early{"mana"};
  for (const std::string& k : plan.gates) {
    for (const Job& j : jobsOf(k)) {
      for (const auto& [r, n] : j.demands) early.insert(r);
    }
  }
  auto rank = [&](const std::string& kind) {
    if (kind == "mana") return 0;
    const std::vector<Job> jobs = producerJobs(kind);
    for (const auto& [r, n] : jobs.back().emits) {
      if (early.count(r)) return 1;
    }
    return 2;
  };
  std::stable_sort(out.producers.begin(), out.producers.end(),
                   [&](const std::string& a, const std::string& c) { return rank(a) < rank(c); });
  for (const std::string& kind : out.producers) {
    int first = -1;
    const std::vector<Job> yields = producerJobs(kind);
    for (size_t g = 0; g < plan.gates.size() && first < 0; ++g)
      for (const Job& j : jobsOf(plan.gates[g]))
        for (const auto& [r, n] : j.demands)
          if (yields.back().emits.count(r)) first = static_cast<int>(g);
    out.before.push_back(first);
  }
  return out;
}

/// The custom scene's entries: its partners first (the scene finds them by uid when it is made),
/// then the scene itself, and the wires that drive it.
void placeScene(const LevelPlan& plan, Layout& layout, std::vector<Placed>& items,
                std::vector<std::pair<std::string, std::string>>& wirings) {
  if (plan.scene.empty()) return;
  Placed scene{"custom", layout.freePosition(), -1, false, "", Role::Decor, {{"image", plan.scene}}, {}};
  if (plan.scene == "burningShips") {
    scene.keys.push_back({"emitter", items[1].uid});  // the first obstacle of the road
  } else if (plan.scene == "column") {
    const int base = layout.take(1, layout.trunkCount() - 1);
    if (base < 0) throw rt::Error(plan.name + ": no room for the column's base");
    items.push_back({"mechHands", layout.pos(base), base, false, "columnBase", Role::Extra, {}, {}});
    items.back().pos.y -= 20;
    items.push_back({"emerging", layout.freePosition(), -1, false, "columnExit", Role::Decor, {}, {}});
    scene.keys.push_back({"emitter", "columnBase"});
    scene.keys.push_back({"exit", "columnExit"});
  } else if (plan.scene == "lift") {
    items.push_back({"emerging", layout.freePosition(), -1, false, "liftCargo", Role::Decor, {}, {}});
    scene.keys.push_back({"cargo", "liftCargo"});
  } else if (plan.scene == "colossus") {
    // Nothing in the game strikes the colossus: the level's data does, each obstacle cleared on the
    // road hitting a leg, so that it falls (and its completion delay is set) well before the end.
    std::vector<std::string> gates;
    for (const Placed& it : items) {
      if (it.owns) gates.push_back(it.uid);
    }
    if (gates.size() < 2) throw rt::Error(plan.name + ": the colossus needs two obstacles to strike its legs");
    wirings.emplace_back("colossus.hitLeftLeg", gates[0] + ".disabled");
    wirings.emplace_back("colossus.hitRightLeg", gates[1] + ".disabled");
  }
  scene.uid = plan.scene;
  items.push_back(scene);
}

/// Tree paths: the distance of every node from the camp and its parent towards it.
struct Paths {
  std::vector<double> dist;
  std::vector<int> parent;
};

Paths pathsFrom(int camp, const std::vector<Point>& nodes, const std::vector<std::pair<int, int>>& edges) {
  Paths p{std::vector<double>(nodes.size(), kNever), std::vector<int>(nodes.size(), -1)};
  std::vector<std::vector<int>> next(nodes.size());
  for (const auto& [a, b] : edges) {
    next[static_cast<size_t>(a)].push_back(b);
    next[static_cast<size_t>(b)].push_back(a);
  }
  std::vector<int> queue{camp};
  p.dist[static_cast<size_t>(camp)] = 0;
  for (size_t q = 0; q < queue.size(); ++q) {
    const int n = queue[q];
    for (int m : next[static_cast<size_t>(n)]) {
      if (p.dist[static_cast<size_t>(m)] != kNever) continue;
      p.dist[static_cast<size_t>(m)] = p.dist[static_cast<size_t>(n)] + distance(nodes[static_cast<size_t>(n)], nodes[static_cast<size_t>(m)]);
      p.parent[static_cast<size_t>(m)] = n;
      queue.push_back(m);
    }
  }
  return p;
}

/// Plays the level forward in time and answers the clicks that win it: every click as soon as its
/// item can be reached, its previous stage is done and its demands are covered by what finished
/// jobs yielded, each job taken by the hero of its list that is free first.
///
/// With the wool, each blessing of the goddess is followed at once by the clicks on the sheep it
/// shows, all gathered before the blessing ends; no other job of the hero who gathers them is
/// clicked in between (the level hands out jobs in the order of the clicks), and the last main
/// task is not clicked before the last wool is in, since the level ends with it.
Plan solve(const LevelPlan& plan, const Built& b, bool withWool) {
  const Paths paths = pathsFrom(b.items[0].node, b.nodes, b.edges);
  struct State {
    std::vector<Job> jobs;
    size_t next = 0;
    double readyAt = 0;
  };
  std::vector<State> state(b.items.size());
  std::map<int, size_t> ownerOf;  // node -> gate item
  std::vector<std::string> sheep;
  double sheepWalk = 0;
  auto walk = [&](const Placed& it) {
    return (paths.dist[static_cast<size_t>(it.node)] + distance(b.nodes[static_cast<size_t>(it.node)], it.pos)) * kWalkFactor / kWalkSpeed;
  };
  int goalJobs = 0;
  for (size_t i = 0; i < b.items.size(); ++i) {
    const Placed& it = b.items[i];
    if (it.role == Role::BonusAltar) {
      if (withWool) state[i].jobs = it.jobs;
    } else if (it.role == Role::Sheep) {
      sheep.push_back(it.uid);
      sheepWalk = std::max(sheepWalk, walk(it));
    } else {
      state[i].jobs = it.jobs;
    }
    if (it.role == Role::Goal) goalJobs += static_cast<int>(it.jobs.size());
    if (it.owns) ownerOf[it.node] = i;
  }
  const Job gather = jobsOf("goldenSheep").front();
  const double shown = game::GameplayModes::effectDuration(Value("expertMode"));
  std::vector<double> gateDone(b.items.size(), kNever);
  std::map<std::string, double> heroFree;
  for (const std::string& h : b.heroes) heroFree[h] = 0;
  std::vector<std::pair<double, Resources>> yields;
  std::vector<std::pair<double, Resources>> payments;
  Resources paid;
  auto covered = [&](const Resources& demands) {
    if (demands.empty()) return 0.0;
    std::vector<std::pair<double, Resources>> sorted = yields;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    Resources have;
    for (const auto& [r, n] : paid) have[r] -= n;
    auto enough = [&] {
      for (const auto& [r, n] : demands) {
        if (have[r] < n) return false;
      }
      return true;
    };
    if (enough()) return 0.0;
    for (const auto& [t, r] : sorted) {
      for (const auto& [k, n] : r) have[k] += n;
      if (enough()) return t;
    }
    return kNever;
  };
  auto heroFor = [&](const Job& job, const std::string& uid) {
    std::string hero;
    for (const std::string& h : job.availableTo) {
      if (heroFree.count(h) && (hero.empty() || heroFree[h] < heroFree[hero])) hero = h;
    }
    if (hero.empty()) throw rt::Error(plan.name + ": no hero of the level can work on " + uid);
    return hero;
  };
  Plan out;
  // A new player reads the start's hints before the first click.
  double last = b.readFrom;
  double seerClicksFrom = 0;  // no job of the seer's is clicked before this while sheep wait
  int woolLeft = withWool ? kWool : 0;
  for (;;) {
    size_t best = b.items.size();
    double bestAt = kNever;
    bool pending = false;
    for (size_t i = 0; i < b.items.size(); ++i) {
      const State& s = state[i];
      if (s.next >= s.jobs.size()) continue;
      pending = true;
      const Job& job = s.jobs[s.next];
      double t = std::max(last, s.readyAt);
      // Every obstacle owning a node between the camp and the item must be gone.
      for (int n = paths.parent[static_cast<size_t>(b.items[i].node)]; n >= 0; n = paths.parent[static_cast<size_t>(n)]) {
        auto o = ownerOf.find(n);
        if (o != ownerOf.end()) t = std::max(t, gateDone[o->second]);
      }
      t = std::max(t, covered(job.demands));
      if (job.bySeer()) t = std::max(t, seerClicksFrom);
      // A blessing is asked only of an idle seer: it begins as soon as it is clicked, and so the
      // time its sheep stay shown is counted from the click.
      if (b.items[i].role == Role::BonusAltar) t = std::max(t, heroFree[kSeer] - kClickMargin);
      // The level ends with its last main task: the wool must be in before that job can end.
      if (b.items[i].role == Role::Goal && goalJobs == 1 && withWool) {
        if (woolLeft > 0) continue;
        t = std::max(t, out.woolDone - job.duration + 1.5);
      }
      if (t < bestAt) {
        bestAt = t;
        best = i;
      }
    }
    if (!pending) break;
    if (best == b.items.size()) {
      std::string stuck;
      for (size_t i = 0; i < b.items.size(); ++i) {
        if (state[i].next < state[i].jobs.size()) stuck += " " + b.items[i].uid;
      }
      Resources have;
      for (const auto& [t, r] : yields)
        for (const auto& [k, n] : r) have[k] += n;
      for (const auto& [k, n] : paid) have[k] -= n;
      stuck += " (all yields less all payments:";
      for (const auto& [k, n] : have) stuck += " " + k + " " + std::to_string(n);
      stuck += ")";
      throw rt::Error(plan.name + ": the plan cannot be won: no click can pay for or reach" + stuck);
    }
    State& s = state[best];
    const Placed& it = b.items[best];
    const Job& job = s.jobs[s.next];
    const double at = std::ceil((bestAt + kClickMargin) * 10) / 10;
    for (const auto& [r, n] : job.demands) paid[r] += n;
    payments.emplace_back(at, job.demands);
    const std::string hero = heroFor(job, it.uid);
    const double start = std::max(at, heroFree[hero]);
    const double done = start + walk(it) + kJobOverhead + job.duration;
    heroFree[hero] = done + walk(it) + kJobOverhead;
    yields.emplace_back(done, job.emits);
    out.clicks.push_back({it.uid, at, job.name, done, {}});
    if (it.role == Role::Goal) {
      out.finish = std::max(out.finish, done);
      --goalJobs;
    }
    s.readyAt = done;
    if (it.role == Role::Gate) gateDone[best] = done;
    ++s.next;
    last = at;
    if (it.role != Role::BonusAltar || woolLeft == 0) continue;
    // The blessing shows sheep from the moment its job starts: each is clicked once the blessing
    // is surely under way and the one before is gathered, and must be gathered before it ends.
    double ready = done;
    for (int k = 0; k < kShownPerBlessing && woolLeft > 0; ++k, --woolLeft) {
      const double sheepAt = std::ceil((ready + kClickMargin) * 10) / 10;
      const double sheepStart = std::max(sheepAt, heroFree[kSeer]);
      const double sheepDone = sheepStart + sheepWalk + kJobOverhead + gather.duration;
      if (sheepDone > at + shown - 1)
        throw rt::Error(plan.name + ": a golden sheep cannot be gathered before the blessing of " + std::to_string(at) + " s ends");
      heroFree[kSeer] = sheepDone + sheepWalk + kJobOverhead;
      yields.emplace_back(sheepDone, gather.emits);
      out.clicks.push_back({sheep.front(), sheepAt, gather.name, sheepDone, sheep});
      out.woolDone = sheepDone;
      seerClicksFrom = sheepAt + 0.1;
      ready = sheepDone;
    }
  }
  if (woolLeft > 0) throw rt::Error(plan.name + ": the plan leaves " + std::to_string(woolLeft) + " golden wool ungathered");
  // Counters stop at the cap: what the clicks hold at any moment must stay under it.
  std::vector<std::pair<double, std::pair<int, Resources>>> events;
  for (const auto& [t, r] : payments) events.push_back({t, {0, r}});
  for (const auto& [t, r] : yields) events.push_back({t, {1, r}});
  std::stable_sort(events.begin(), events.end(), [](const auto& x, const auto& y) {
    return x.first < y.first || (x.first == y.first && x.second.first < y.second.first);
  });
  Resources held;
  for (const auto& [t, e] : events) {
    for (const auto& [k, n] : e.second) {
      held[k] += e.first == 0 ? -n : n;
      if (held[k] > kResourceCap)
        throw rt::Error(plan.name + ": the clicks would hold " + std::to_string(held[k]) + " " + k + ", over the counters' cap");
    }
  }
  std::stable_sort(out.clicks.begin(), out.clicks.end(), [](const Click& x, const Click& y) { return x.at < y.at; });
  return out;
}

/// The image of a kind that suits the episode's land, or empty for the kind's own.
std::string imageFor(const std::string& kind, int episode) {
  if (kind == "sceneryTree") {
    static const char* const trees[] = {"", "forestPine", "desertPalm", "snowPine", "ashTree"};
    return trees[std::clamp(episode, 1, 5) - 1];
  }
  if (kind == "pine") {
    static const char* const pines[] = {"", "", "cedar", "pineSnow", "pineAsh"};
    return pines[std::clamp(episode, 1, 5) - 1];
  }
  return {};
}

/// Lays a plan out on a road whose trunk runs across the map at y0, mirrored or not; throws when
/// the plan does not fit.
Built layOut(const LevelPlan& plan, const Layout& road, const Supply& supply, int free) {
  Layout layout = road;
  Built b;
  b.name = plan.name;
  b.heroes = plan.heroes;
  b.playsBonus = plan.playsBonus;
  std::vector<Placed>& items = b.items;
  const int campNode = layout.trunk(0);
  items.push_back({"camp", layout.pos(campNode), campNode, false, "", Role::Camp, {}, {}});
  std::map<std::string, int> counts;
  auto uidOf = [&](const std::string& kind) { return kind + std::to_string(++counts[kind]); };
  auto keysOf = [&](const std::string& kind) {
    std::vector<Key> keys;
    // Its own key names a resource: the hover panel shows the line of the entry's hint instead.
    if (!Texts::entryHint(kind).empty()) keys.push_back({"hint", Texts::entryHint(kind)});
    if (classOf(kind) == "Bridge") keys.push_back({"orientation", "Left"});
    const std::string image = imageFor(kind, plan.episode);
    if (!image.empty()) keys.push_back({"image", image});
    return keys;
  };
  auto bound = [&](const std::string& kind, int node, Role role) {
    Point p = layout.pos(node);
    // A bridge's deck lies on its node, across the water; everything else stands just above it.
    if (classOf(kind) != "Bridge") p.y -= 20;
    items.push_back({kind, p, node, false, uidOf(kind), role, keysOf(kind), {}});
  };
  for (size_t g = 0; g < plan.gates.size(); ++g) {
    bound(plan.gates[g], layout.trunk(static_cast<int>(g) + free), Role::Gate);
    items.back().owns = true;
    items.back().jobs = jobsOf(plan.gates[g]);
  }
  const int last = layout.trunkCount() - 1;
  // Small pickups stand two to a spot, side by side on one node.
  static const std::set<std::string> small = {"gold", "fish", "meat", "mana", "goldenSheep"};
  struct Open {
    int node = -1;
    int trunk = -1;
    Point pos{0, 0};
  } open;
  auto place = [&](const std::string& kind, Role role, int from, int to) {
    const bool pairs = small.count(kind) > 0;
    if (pairs && open.node >= 0 && open.trunk >= std::min(from, to) && open.trunk <= std::max(from, to)) {
      const double side = plan.mirror ? -1 : 1;
      const Point p{open.pos.x + side * 46, open.pos.y + 6};
      if (p.x > 40 && p.x < kMapWidth - 40 && layout.itemDry(p) && !layout.underPanels(p)) {
        items.push_back({kind, p, open.node, false, uidOf(kind), role, keysOf(kind), {}});
        open = {};
        return &items.back();
      }
    }
    const int node = layout.take(from, to, bigPicture(kind));
    if (node < 0) throw rt::Error(plan.name + ": no room left for " + kind);
    bound(kind, node, role);
    open = pairs ? Open{node, layout.lastTrunk(), items.back().pos} : Open{};
    return &items.back();
  };
  // The bonus by the camp, so that the sheep are gathered quickly while the blessing lasts.
  const int beforeGates = std::max(0, free - 1);
  Placed* altar = place("altarAphrodite", Role::BonusAltar, 0, beforeGates);
  altar->keys.push_back({"state", "idle"});
  const int blessings = (kWool + kShownPerBlessing - 1) / kShownPerBlessing;
  for (int i = 0; i < blessings; ++i) altar->jobs.push_back(boostOf("altarAphrodite", 1));
  Placed* farm = place("grainFarm", Role::BonusFarm, 0, beforeGates);
  farm->keys.push_back({"state", "working"});
  farm->keys.push_back(Key::numeric("upgradeLevel", kFarmLevel));
  // No upgrade arrow over the farm: a click on it is always its boost.
  farm->keys.push_back(Key::numeric("maxUpgradeLevel", kFarmLevel));
  for (int i = 0; i < supply.farmBoosts; ++i) farm->jobs.push_back(boostOf("grainFarm", kFarmLevel));
  for (int i = 0; i < kSheep; ++i) place("goldenSheep", Role::Sheep, 0, beforeGates);
  for (size_t i = 0; i < supply.producers.size(); ++i) {
    const std::string& kind = supply.producers[i];
    const int before = supply.before[i];
    place(kind, Role::Producer, 0, before < 0 ? last : beforeGates + before)->jobs = producerJobs(kind);
  }
  // Goals stand behind the obstacles, as far along the road as there is room.
  for (const std::string& kind : plan.goals) place(kind, Role::Goal, last, free)->jobs = jobsOf(kind);
  for (const std::string& kind : plan.extras) {
    const std::string cls = classOf(kind);
    if (cls == "Scenery") {
      items.push_back({kind, layout.freePosition(), -1, false, "", Role::Decor, {}, {}});
      if (kind == "bird") items.back().keys.push_back({"image", "seagull"});
    } else {
      // An extra stands at the end of a road of its own: the road leads to something to work.
      const int node = layout.take(1, last, bigPicture(kind));
      if (node < 0) {
        items.push_back({kind, layout.freePosition(), -1, false, uidOf(kind), Role::Extra, keysOf(kind), {}});
      } else {
        bound(kind, node, Role::Extra);
      }
    }
  }
  placeScene(plan, layout, items, b.wirings);
  b.nodes = layout.nodes();
  b.edges = layout.edges();
  return b;
}

/// The tutorial's bubbles. A hint stands `kHintMargin` px from the point it shows, on the side its
/// `align` names, 260 px wide and as tall as its text and 60 more; its texts are kept to at most
/// `kBubbleTallest` px. Nothing of it may leave the stage.
constexpr double kHintMargin = 60, kBubbleWidth = 260, kBubbleTallest = 170, kStageEdge = 8;
constexpr double kStageWidth = 1024, kStageHeight = 768;
/// Where the panels the first level's hints show stand on the stage: the first task panel's icon
/// at the right edge and the bonus panel's icon at the left edge, both 80 px down.
constexpr Point kTaskPanel{990, 80};
constexpr Point kBonusPanel{35, 80};
/// The first hint comes this long after the start, each next one this long after the one before
/// is clicked away; the blessing's hint this long after the blessing begins, once the sheep stand.
constexpr double kFirstHintDelay = 0.6, kNextHintDelay = 0.3, kBlessingHintDelay = 1;

/// The side of `at` a bubble fits on: under it, else above it, else beside it.
std::string hintSide(Point at) {
  if (at.x - kBubbleWidth / 2 < kStageEdge) return "right";
  if (at.x + kBubbleWidth / 2 > kStageWidth - kStageEdge) return "left";
  if (at.y + kHintMargin + kBubbleTallest <= kStageHeight - kStageEdge) return "bottom";
  return "top";
}

/// A tutorial hint: the text under `text` shown beside `at`, with a hole of `size` over it.
Placed hintAt(const std::string& uid, const std::string& text, Point at, const std::string& side, const std::string& size) {
  Placed h{"hint", at, -1, false, uid, Role::Decor, {}, {}};
  h.keys.push_back({"text", text});
  h.keys.push_back({"align", side});
  h.keys.push_back(Key::pair("target", at.x, at.y));
  h.keys.push_back({"size", size});
  return h;
}

/// The hints a level shows a new player: one for each kind that no earlier level brought (added to
/// `taught`), each pointing at the first item of its kind, in the order the road asks for them
/// (obstacles, producers, goals, the bonus, the rest). The first level also shows its task panel
/// after its goal and the bonus panel before the bonus. They follow one another from the start,
/// each after the one before is clicked away; the golden sheep's comes when the goddess's
/// blessing first shows them.
void teach(Built& b, bool first, std::set<std::string>& taught) {
  static const Role kOrder[] = {Role::Gate, Role::Producer, Role::Goal, Role::BonusAltar, Role::BonusFarm, Role::Extra};
  std::vector<Placed> hints;
  auto uid = [&] { return "hint" + std::to_string(hints.size() + 1); };
  std::string blessingAltar;
  for (const Role role : kOrder) {
    if (first && role == Role::BonusAltar) hints.push_back(hintAt(uid(), "teachBonus", kBonusPanel, "right", "small"));
    for (const Placed& it : b.items) {
      if (it.role != role) continue;
      if (role == Role::BonusAltar) blessingAltar = it.uid;
      if (!Texts::teaches(it.kind) || taught.count(it.kind)) continue;
      taught.insert(it.kind);
      // The picture's middle stands above the item's feet.
      const Point at{it.pos.x, it.pos.y - (bigPicture(it.kind) ? 60 : 25)};
      const Value mark = field(kindRecord(it.kind), "groundMark");
      hints.push_back(hintAt(uid(), Texts::teachingKey(it.kind), at, hintSide(at), mark.isString() ? mark.str() : "small"));
    }
    if (first && role == Role::Goal) hints.push_back(hintAt(uid(), "teachTask", kTaskPanel, "left", "small"));
  }
  for (size_t i = 0; i < hints.size(); ++i) {
    const double delay = i == 0 ? kFirstHintDelay : kNextHintDelay;
    hints[i].keys.push_back(Key::numeric("delay", delay));
    b.wirings.emplace_back(hints[i].uid + ".show", i == 0 ? "started" : hints[i - 1].uid + ".hide");
    // The game stands still while a hint shows: only the delays count.
    b.readFrom += delay;
  }
  if (!taught.count("goldenSheep") && !blessingAltar.empty()) {
    taught.insert("goldenSheep");
    Placed sheep = hintAt(uid(), "teachSheep", kBonusPanel, "right", "small");
    sheep.keys.push_back(Key::numeric("delay", kBlessingHintDelay));
    b.wirings.emplace_back(sheep.uid + ".show", blessingAltar + ".boostStarted");
    hints.push_back(sheep);
  }
  b.items.insert(b.items.end(), hints.begin(), hints.end());
}

Built build(const LevelPlan& plan, size_t index, std::set<std::string>& taught) {
  const WaterShape water = WaterShape::ofLevel(plan.name);
  const Supply supply = supplyFor(plan);
  const WaterShape* wet = water.empty() ? nullptr : &water;
  int bridgeGate = -1;
  for (size_t g = 0; g < plan.gates.size(); ++g)
    if (classOf(plan.gates[g]) == "Bridge") bridgeGate = static_cast<int>(g);
  if (bridgeGate >= 0 && !wet) throw rt::Error(plan.name + ": a bridge, but no water for it to cross");
  // Spots wanted before the first obstacle (the bonus and what the obstacle asks) and after the
  // last one (the rest, the goals and the extras); the trunk grows until they fit.
  const int early = 4 + static_cast<int>(std::count(supply.before.begin(), supply.before.end(), 0));
  const int late = static_cast<int>(supply.producers.size() + plan.goals.size() + plan.extras.size()) - early + 4;
  // A bridge near the map's edge leaves room for one node beyond it.
  const int freeMin = std::max(2, (early + 3) / 4), afterMin = bridgeGate >= 0 ? 1 : std::min(2, std::max(1, (late + 4) / 5));
  // The roads this many free trunk nodes allow, the best first: a bridge stands where the road
  // crosses water, so there the trunk runs straight across one of the water's tiles; elsewhere, on
  // a wet map, the road takes the course that keeps the most spots dry.
  std::set<std::pair<std::string, std::string>> tasks;
  for (const std::string& goal : plan.goals) tasks.insert(reportOf(goal));
  auto roads = [&](int free, int after) {
    const int trunkCount = static_cast<int>(plan.gates.size()) + free + after;
    std::vector<Layout> candidates;
    static constexpr double kRows[] = {384, 330, 440};
    if (bridgeGate >= 0) {
      const int bridge = free + bridgeGate;
      for (const WaterShape::Square& t : water.tiles()) {
        const Point at{t.x + t.size / 2, t.y + t.size / 2};
        for (int m = 0; m < 2; ++m)
          candidates.emplace_back(trunkCount, at.y - Layout::zig(bridge - 1), m ? !plan.mirror : plan.mirror, wet, Crossing{bridge, at});
      }
    } else {
      candidates.emplace_back(trunkCount, kRows[index % 3], plan.mirror, wet);
      // On a wet map the road may also stop short of the far edge, where the water begins.
      if (wet) {
        for (double span : {850.0, 720.0, 600.0, 500.0})
          for (int m = 0; m < 2; ++m)
            for (double y : {384.0, 330.0, 440.0, 270.0, 500.0, 560.0, 210.0, 620.0})
              candidates.emplace_back(trunkCount, y, m ? !plan.mirror : plan.mirror, wet, Crossing{}, span);
      }
    }
    // The most room on dry land, and the fewest decks along the way.
    std::vector<std::pair<int, Layout>> fitting;
    for (Layout& l : candidates) {
      l.setPanels(static_cast<int>(tasks.size()));
      const int n = l.dryCount(free, static_cast<int>(plan.gates.size()));
      if (n >= 0) fitting.emplace_back(n - static_cast<int>(l.wetRoad() / 25), l);
    }
    std::stable_sort(fitting.begin(), fitting.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    return fitting;
  };
  // The free trunk nodes before the first obstacle hold the producers and the bonus, about five a
  // node; one after the last obstacle holds the goals. A wet map may need more of them.
  std::optional<Built> laid;
  std::optional<Layout> road;
  std::string problem = plan.name + ": no course of the road fits its water";
  // The shortest trunks first: `more` nodes beyond the least, shared out before and after.
  for (int more = 0; more <= 8 && !laid; ++more) {
    for (int free = freeMin; free <= freeMin + more && !laid; ++free) {
      const int after = afterMin + more - (free - freeMin);
      for (const auto& candidate : roads(free, after)) {
        try {
          laid = layOut(plan, candidate.second, supply, free);
          road = candidate.second;
          break;
        } catch (const rt::Error& e) {
          problem = e.text();
        }
      }
    }
  }
  if (!laid) throw rt::Error(problem);
  Built b = std::move(*laid);
  std::vector<Placed>& items = b.items;
  const Layout& spare = *road;
  // Water levels show life on their water; every level gets a few trees of its land.
  int lively = 0;
  for (const WaterShape::Square& t : water.tiles()) {
    const Point centre{t.x + t.size / 2, t.y + t.size / 2};
    if (!water.wet(centre.x, centre.y) || centre.x < 20 || centre.y < 20 || centre.x > kMapWidth - 20 || centre.y > 748) continue;
    const char* kind = lively == 0 ? "waterShine" : lively == 1 ? "jumpingFish" : nullptr;
    if (!kind) break;
    items.push_back({kind, centre, -1, false, "", Role::Decor, {}, {}});
    ++lively;
  }
  // Trees stand where nothing else does: the spots the layout left free, on dry land.
  std::set<std::pair<int, int>> used;
  for (const Placed& it : items) used.insert({static_cast<int>(std::lround(it.pos.x)), static_cast<int>(std::lround(it.pos.y))});
  int trees = 0;
  for (int i = spare.trunkCount() - 1; i >= 0 && trees < 2; --i) {
    for (int k = Layout::kSpots - 1; k >= 0 && trees < 2; --k) {
      const Point p = spare.spotPos(i, k);
      if (!spare.usable(i, k)) continue;
      bool near = false;
      for (const Placed& it : items) near |= distance(it.pos, p) < 70;
      for (const auto& [e0, e1] : b.edges) {
        const Point a = b.nodes[static_cast<size_t>(e0)], c = b.nodes[static_cast<size_t>(e1)];
        const double len2 = std::pow(c.x - a.x, 2) + std::pow(c.y - a.y, 2);
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * (c.x - a.x) + (p.y - a.y) * (c.y - a.y)) / len2, 0.0, 1.0) : 0;
        near |= distance(p, {a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t}) < 40;
      }
      if (near) continue;
      items.push_back({"sceneryTree", p, -1, false, "", Role::Decor, {}, {}});
      const std::string image = imageFor("sceneryTree", plan.episode);
      if (!image.empty()) items.back().keys.push_back({"image", image});
      ++trees;
    }
  }

  // One task per goal group, in the plan's order, then the bonus.
  for (const std::string& kind : plan.goals) {
    const std::pair<std::string, std::string> report = reportOf(kind);
    (void)targetOf(report.first, report.second);
    auto t = std::find_if(b.tasks.begin(), b.tasks.end(),
                          [&](const auto& x) { return std::get<0>(x) == report.first && std::get<1>(x) == report.second; });
    if (t == b.tasks.end()) {
      b.tasks.emplace_back(report.first, report.second, 1);
    } else {
      ++std::get<2>(*t);
    }
  }
  teach(b, index == 0, taught);
  b.full = solve(plan, b, true);
  b.played = plan.playsBonus ? b.full : solve(plan, b, false);
  const double finish = std::max(b.full.finish, b.full.woolDone);
  b.bonusTime = static_cast<int>(std::ceil(finish * plan.slack)) + 5;
  b.basicTime = static_cast<int>(std::ceil(std::max(60.0, finish * 2) / 10) * 10);
  return b;
}

std::string quotedList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + JsonWriter::quote(n);
  return out;
}

std::string renderLevel(const Built& b) {
  JsonWriter w(true);
  w.beginObject();
  w.key("graph").beginObject();
  w.key("nodes").beginArray();
  for (size_t i = 0; i < b.nodes.size(); ++i) {
    w.beginObject().key("index").value(static_cast<int>(i));
    w.key("pos").beginArray().value(static_cast<int>(std::lround(b.nodes[i].x))).value(static_cast<int>(std::lround(b.nodes[i].y))).endArray();
    w.endObject();
  }
  w.endArray();
  w.key("edges").beginArray();
  for (const auto& [a, c] : b.edges) w.beginArray().value(a).value(c).endArray();
  w.endArray();
  w.endObject();

  w.key("items").beginArray();
  for (const Placed& it : b.items) {
    w.beginObject().key("item").value(it.kind);
    w.key("fPos").beginArray().value(static_cast<int>(std::lround(it.pos.x))).value(static_cast<int>(std::lround(it.pos.y))).endArray();
    if (it.node >= 0) w.key("binding").value(it.node);
    if (it.owns) w.key("owned").value(it.node);
    if (!it.uid.empty()) w.key("uid").value(it.uid);
    for (const Key& k : it.keys) {
      w.key(k.key);
      switch (k.type) {
        case Key::Type::Flag: w.value(k.number != 0); break;
        case Key::Type::Number:
          if (k.number == std::round(k.number)) {
            w.value(static_cast<int>(k.number));
          } else {
            w.value(k.number);
          }
          break;
        case Key::Type::Text: w.value(k.text); break;
        case Key::Type::Pair:
          w.beginArray().value(static_cast<int>(std::lround(k.number))).value(static_cast<int>(std::lround(k.second))).endArray();
          break;
      }
    }
    w.endObject();
  }
  w.endArray();

  w.key("tasks").beginArray();
  int order = 0;
  for (const auto& [task, item, count] : b.tasks) {
    w.beginObject().key("task").value(task).key("item").value(item).key("count").value(count);
    w.key("order").value(order++).key("icon").value(targetOf(task, item).icon).endObject();
  }
  // The bonus: the wool of the golden sheep, on the bonus panel with its own picture.
  w.beginObject().key("task").value("collect").key("item").value("goldenWool").key("count").value(kWool).endObject();
  w.endArray();

  w.key("properties").beginObject();
  w.key("workers").value(quotedList(b.heroes));
  if (!b.wirings.empty()) {
    std::string wires;
    for (const auto& [target, source] : b.wirings)
      wires += (wires.empty() ? "" : ", ") + JsonWriter::quote(target) + ": " + JsonWriter::quote(source);
    w.key("wirings").value(wires);
  }
  w.key("loadBack").value(true);
  w.key("basicTime").value(b.basicTime);
  w.key("bonusTime").value(b.bonusTime);
  w.key("completionDelay").value(0);
  w.endObject();
  w.endObject();
  return w.text() + "\n";
}

void renderClicks(JsonWriter& w, const Plan& plan) {
  w.key("clicks").beginArray();
  double previous = 0;
  for (const Click& c : plan.clicks) {
    w.beginObject().key("uid").value(c.uid).key("at").value(c.at);
    w.key("wait").value(std::round((c.at - previous) * 10) / 10);
    w.key("job").value(c.job).key("done").value(std::ceil(c.done * 10) / 10);
    if (!c.anyOf.empty()) {
      w.key("anyOf").beginArray();
      for (const std::string& u : c.anyOf) w.value(u);
      w.endArray();
    }
    w.endObject();
    previous = c.at;
  }
  w.endArray();
}

std::string renderSolution(const Built& b) {
  JsonWriter w(true);
  w.beginObject();
  w.key("level").value(b.name);
  w.key("finish").value(std::ceil(b.played.finish * 10) / 10);
  // Done well inside the bonus time: the best result of each mode, or, leaving the wool, two
  // stars where the time counts.
  w.key("results").beginObject();
  w.key("normalMode").value(b.playsBonus ? 3 : 2).key("expertMode").value(b.playsBonus ? 4 : 2).key("noTimeLimitMode").value(1);
  w.endObject();
  renderClicks(w, b.played);
  // The whole bonus on paper, for every level: the wool is in before the last main task ends.
  w.key("withWool").beginObject();
  w.key("finish").value(std::ceil(b.full.finish * 10) / 10);
  w.key("woolDone").value(std::ceil(b.full.woolDone * 10) / 10);
  renderClicks(w, b.full);
  w.endObject();
  w.endObject();
  return w.text() + "\n";
}

/// The plans with the kinds no plan uses handed out as extras, one level after another.
std::vector<LevelPlan> finalPlans() {
  std::vector<LevelPlan> plans = levelPlans();
  const auto table = game::LevelTable::levels();
  if (plans.size() != table.size()) throw rt::Error("levels: the plans do not match the level table");
  std::set<std::string> used, taught;
  for (size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].name != table[i].name) throw rt::Error("levels: plan " + plans[i].name + " stands where the level table has " + table[i].name);
    const Built b = build(plans[i], i, taught);
    for (const Placed& it : b.items) used.insert(it.kind);
  }
  size_t next = 0;
  for (const auto& e : kindTable().dict()->entries()) {
    const std::string kind = e.key.str();
    if (used.count(kind) || kind == "custom") continue;
    // A bridge belongs on a crossing, where a plan puts it.
    if (classOf(kind) == "Bridge") throw rt::Error("levels: no plan crosses water on a " + kind);
    // The first level stays plain: it teaches.
    plans[1 + next++ % (plans.size() - 1)].extras.push_back(kind);
  }
  return plans;
}

const std::vector<Built>& builtLevels() {
  static const std::vector<Built> levels = [] {
    std::vector<Built> out;
    const std::vector<LevelPlan> plans = finalPlans();
    std::set<std::string> taught;
    for (size_t i = 0; i < plans.size(); ++i) out.push_back(build(plans[i], i, taught));
    return out;
  }();
  return levels;
}

const Built& builtLevel(const std::string& name) {
  for (const Built& b : builtLevels()) {
    if (b.name == name) return b;
  }
  throw rt::Error("no level is called " + name);
}

}  // namespace

std::vector<std::string> Levels::names() {
  std::vector<std::string> out;
  for (const Built& b : builtLevels()) out.push_back(b.name);
  return out;
}

std::string Levels::text(const std::string& name) { return renderLevel(builtLevel(name)); }

std::string Levels::solution(const std::string& name) { return renderSolution(builtLevel(name)); }

std::vector<std::pair<std::string, std::string>> Levels::taskTexts() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Target& t : kTargets) out.emplace_back(taskKey(t.task, t.item), t.message);
  out.emplace_back(taskKey("collect", "goldenWool"), "Gather the golden wool");
  return out;
}

void Levels::write(Output& out) {
  for (const Built& b : builtLevels()) {
    const std::string text = renderLevel(b);
    (void)game::LevelDocument::parse(text, b.name);
    out.write("maps/" + b.name + ".json", text);
    out.write("solutions/" + b.name + ".json", renderSolution(b));
  }
}

}  // namespace orv::tools::content
