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

#include "Footprints.h"
#include "JsonWriter.h"
#include "Texts.h"
#include "WaterShape.h"
#include "framework/Dynamo.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"
#include "game/player/GameplayModes.h"
#include "game/shell/Main.h"
#include "runtime/Angles.h"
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
constexpr double kMapHeight = 768;
/// The least room between two pictures, and between a picture and the interface or the map's edge.
constexpr double kGap = 3;
/// How far apart the feet of two items a click orders stand at least: a map item's button also
/// takes the clicks within 50 px of its foot, so a nearer neighbour drawn over it would take the
/// clicks meant for it.
constexpr double kButtonsApart = 56;
/// Half the width of a road on the ground, with its rim.
constexpr double kRoadHalf = 17;
/// How far a pickup's picture stands aside from its node, clear of the roads that meet there.
constexpr double kRoadClearance = 24;
/// What a small picture covers around its feet, for counting the room a road leaves.
constexpr Box kSmallPicture{-20, -40, 20, 4};
/// The hero who may pray, kiss and gather the golden wool.
constexpr const char* kSeer = "Zevuz";
/// The bonus: the wool the bonus panel asks for. The altar of the goddess of love shows half the
/// level's golden sheep, rounded up, at each blessing.
constexpr int kWool = 3;
/// The bonus farm stands working at this level, so one boost pays for two blessings.
constexpr int kFarmLevel = 2;

using Resources = std::map<std::string, int>;

int shownPerBlessing(const LevelPlan& plan) { return (plan.sheep + 1) / 2; }

/// The blessings that show enough golden sheep for the wool.
int blessingsFor(const LevelPlan& plan) { return (kWool + shownPerBlessing(plan) - 1) / shownPerBlessing(plan); }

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

/// Whether the road from a to b passes over a picture covering `box`.
bool nearRoad(const Box& box, Point a, Point b) {
  const Box wide = box.grown(kRoadHalf);
  if (std::max(a.x, b.x) <= wide.left || std::min(a.x, b.x) >= wide.right || std::max(a.y, b.y) <= wide.top ||
      std::min(a.y, b.y) >= wide.bottom)
    return false;
  // Walked in steps shorter than the road is wide: a step inside the widened box is on the picture.
  const double len = distance(a, b);
  for (double d = 0; d <= len; d += 4) {
    const double t = len > 0 ? d / len : 0;
    const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
    if (x > wide.left && x < wide.right && y > wide.top && y < wide.bottom) return true;
  }
  return false;
}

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

/// The box an item's pictures cover around its position, by its kind and keys.
Box footprintOf(const std::string& kind, const std::vector<Key>& keys) {
  std::string image, orientation;
  for (const Key& k : keys) {
    if (k.key == "image") image = k.text;
    if (k.key == "orientation") orientation = k.text;
  }
  return footprint(kind, image, orientation);
}

/// The box what an item shows when its level starts covers around its position.
Box firstLookOf(const std::string& kind, const std::vector<Key>& keys) {
  std::string state, image, orientation;
  for (const Key& k : keys) {
    if (k.key == "state") state = k.text;
    if (k.key == "image") image = k.text;
    if (k.key == "orientation") orientation = k.text;
  }
  return firstLook(kind, state, image, orientation);
}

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
      : Layout(trunkCount, y0, mirror, water, crossing, span,
               crossing.index > 0 ? std::vector<double>{} : dryStretch(water, y0, mirror, span)) {}

  /// The same with the dry stretches of the row (`dryStretch`) already measured.
  Layout(int trunkCount, double y0, bool mirror, const WaterShape* water, Crossing crossing, double span,
         const std::vector<double>& dryAt)
      : water_(water), mirror_(mirror), crossing_(crossing) {
    // Distances along the trunk, in the unmirrored frame: evenly spaced, or in two even runs that
    // meet on the crossing.
    std::vector<double> u(static_cast<size_t>(trunkCount));
    const double from = 90, to = from + span;
    if (crossing.index > 0) {
      // The banks of the crossing lie past the ends of the bridge's deck, so that what stands on
      // them keeps clear of it; the nodes on either side share out the rest of the way.
      constexpr double kBank = 150;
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
    trunkCount_ = trunkCount;
  }

  /// The distances along a row, from its start at x 90 (from the right edge when mirrored), at
  /// which the road's zigzag stays on dry land: where its nodes may stand.
  static std::vector<double> dryStretch(const WaterShape* water, double y0, bool mirror, double span) {
    std::vector<double> out;
    for (double at = 90; at <= 90 + span; at += 2) {
      const double x = mirror ? kMapWidth - at : at;
      if (!water || (water->dryAround(x, y0 - 25, 18) && water->dryAround(x, y0 + 25, 18))) out.push_back(at);
    }
    if (out.empty()) out.push_back(90);
    return out;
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
  [[nodiscard]] int panels() const { return panels_; }

  /// Whether the ground around a point is dry.
  [[nodiscard]] bool dry(Point p, double radius) const { return !water_ || water_->dryAround(p.x, p.y, radius); }
  /// Whether an item standing at `at` keeps its picture's foot and trodden patch out of the water.
  [[nodiscard]] bool itemDry(Point at) const { return dry(at, 24); }

  /// Spots on each trunk node: above and below, up to six steps out, a step apart.
  static constexpr int kSpots = 12;
  static constexpr double kStep = 65;

  /// How far spot k's node stands aside from its trunk node: each step out the other way, so that
  /// the pictures do not stand in one column and the chain's road zigzags.
  [[nodiscard]] double jitter(int k) const {
    const int side = k % 2 == 0 ? -1 : 1;
    const int depth = k / 2 + 1;
    return (depth % 2 ? 28 : -28) * side * (mirror_ ? -1 : 1);
  }

  /// The position of spot k (0..kSpots - 1) of trunk node i: above and below alternately, one to
  /// six steps out.
  [[nodiscard]] Point spotPos(int i, int k) const {
    const Point t = pos(trunk(i));
    const int side = k % 2 == 0 ? -1 : 1;
    return {t.x + jitter(k), t.y + side * kStep * (k / 2 + 1)};
  }

  /// Where an item whose pictures cover `footprint` may stand at spot k of trunk node i.
  [[nodiscard]] std::vector<Point> standings(int i, int k, const Box& footprint, bool pickup) const {
    return standings(spotPos(i, k), jitter(k) > 0 ? 1 : -1, footprint, pickup);
  }

  /// Where an item whose pictures cover `footprint` may stand by the node at `n`, the best first:
  /// just above the node, else beside it; a pickup beside the node on its `outer` side first (the
  /// side the roads that meet there turn away from). A hero walks to the node and from there up to
  /// the item.
  [[nodiscard]] static std::vector<Point> standings(Point n, double outer, const Box& footprint, bool pickup) {
    // Beside the node on one side: the picture's near edge clear of the roads that meet there.
    auto beside = [&](double side, double dy) {
      return side > 0 ? Point{n.x + kRoadClearance - footprint.left, n.y + dy}
                      : Point{n.x - kRoadClearance - footprint.right, n.y + dy};
    };
    // Further out on a side: past a picture as wide as this one standing beside the node.
    auto further = [&](double side, double dy) {
      const Point p = beside(side, dy);
      return Point{p.x + side * (footprint.width() + kGap + 1), p.y};
    };
    if (pickup) return {beside(outer, -10), further(outer, -10), {n.x, n.y - 20}, beside(-outer, -10), {n.x, n.y + 30}};
    return {{n.x, n.y - 20}, beside(outer, -20), beside(-outer, -20), further(outer, -20)};
  }

  /// Whether a picture covering `box` stands on the map in the open: inside the map, clear of the
  /// interface over it and of every picture placed so far.
  [[nodiscard]] bool open(const Box& box) const { return onOpenMap(box, panels_) && !meetsPlaced(box); }

  /// Whether `box` comes closer than a small gap to a picture placed so far.
  [[nodiscard]] bool meetsPlaced(const Box& box) const {
    const Box near = box.grown(kGap);
    return std::any_of(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.meets(near); });
  }

  /// Whether a picture covering `box` (on the map) stands in the open, everywhere on the map.
  static bool onOpenMap(const Box& box, int panels) {
    if (box.empty()) return true;
    const Box near = box.grown(kGap);
    if (near.left < 0 || near.top < 0 || near.right > kMapWidth || near.bottom > kMapHeight) return false;
    for (const Box& zone : interfaceOver(panels))
      if (near.meets(zone)) return false;
    return true;
  }

  /// What lies over the map during a level: the top bar; the lower bar, centred at the bottom and
  /// as wide as it grows with all three altar effects running; the bonus panel on the left edge,
  /// sliding 20 px out while it counts; and the main task panels down the right edge, one every 60
  /// px from y 50, reaching 80 px in and 20 more while hovered.
  static std::vector<Box> interfaceOver(int panels) {
    return {{0, 0, kMapWidth, 46},
            {220, 722, 804, kMapHeight},
            {0, 0, 90, 112},
            {kMapWidth - 100, 0, kMapWidth, 50.0 + 60 * panels}};
  }

  /// Whether an item standing at `at` keeps its foot far enough from every button placed so far.
  [[nodiscard]] bool clearOfButtons(Point at) const {
    return std::none_of(buttons_.begin(), buttons_.end(),
                        [&](const Point& b) { return std::hypot(b.x - at.x, b.y - at.y) < kButtonsApart; });
  }

  /// Records the foot of an item that a click orders.
  void button(Point at) { buttons_.push_back(at); }

  /// Records a picture placed on the map; a pickup's is kept off the roads from then on.
  void place(const Box& box, bool pickup = false) {
    boxes_.push_back(box);
    if (pickup) pickups_.push_back(box);
  }

  /// Whether a pickup covering `box` at node `node` keeps clear of every road but the one that
  /// leads to its node, with the road that a claim of spot (i, k) would add.
  [[nodiscard]] bool offRoads(const Box& box, int i, int k) const {
    const std::vector<std::pair<Point, Point>> added = roadTo(i, k);
    std::vector<std::pair<Point, Point>> roads;
    const int node = existingNode(i, k);
    for (const auto& [a, b] : edges_)
      if (!(node >= 0 && b == node)) roads.emplace_back(pos(a), pos(b));
    // The last step added is the road to the pickup's own node.
    for (size_t r = 0; r + 1 < added.size(); ++r) roads.push_back(added[r]);
    return std::none_of(roads.begin(), roads.end(), [&](const auto& r) { return nearRoad(box, r.first, r.second); });
  }

  /// Whether a pickup covering `box` keeps clear of every road but the one that leads to `node`
  /// (-1: of every road).
  [[nodiscard]] bool offRoadsBy(const Box& box, int node) const {
    return std::none_of(edges_.begin(), edges_.end(), [&](const auto& e) {
      return !(node >= 0 && e.second == node) && nearRoad(box, pos(e.first), pos(e.second));
    });
  }

  /// Whether the road a claim of spot (i, k) would add keeps off every pickup placed so far and
  /// crosses no road hung from another node.
  [[nodiscard]] bool chainRoadClear(int i, int k) const {
    const auto& chain = chains_[static_cast<size_t>(i)][static_cast<size_t>(k % 2)];
    const int from = chain.empty() ? trunk(i) : chain.back();
    for (const auto& [a, b] : roadTo(i, k)) {
      for (const Box& p : pickups_)
        if (nearRoad(p, a, b)) return false;
      for (const auto& [e0, e1] : edges_)
        if (e0 != from && e1 != from && crosses(a, b, pos(e0), pos(e1))) return false;
    }
    return true;
  }

  /// Whether an item whose pictures cover `footprint` can stand at `at` by spot k of trunk node i:
  /// the spot free, the picture in the open, the node and the item on dry land, the chain's road
  /// dry (a bridge's node grows none); a pickup off the roads, and no new road over a pickup.
  [[nodiscard]] bool usableAt(int i, int k, Point at, const Box& footprint, bool pickup) const {
    if (i == crossing_.index || taken_.count({i, k})) return false;
    const Point p = spotPos(i, k);
    if (p.x < 40 || p.x > kMapWidth - 40 || p.y < 40 || p.y > kMapHeight - 30) return false;
    if (!open(footprint.moved(at.x, at.y)) || !clearOfButtons(at)) return false;
    // The node, and the item that stands by it with its trodden patch.
    if (!dry(p, 20) || !itemDry(at)) return false;
    // The chain from the trunk node out to the spot: no step of it may stand in the water.
    for (int depth = 0; depth < k / 2; ++depth)
      if (!dry(spotPos(i, depth * 2 + k % 2), 20)) return false;
    if (!chainRoadClear(i, k)) return false;
    return !pickup || offRoads(footprint.moved(at.x, at.y), i, k);
  }

  /// Whether such an item can stand somewhere by spot k of trunk node i.
  [[nodiscard]] bool usable(int i, int k, const Box& footprint, bool pickup = false) const {
    for (const Point& at : standings(i, k, footprint, pickup))
      if (usableAt(i, k, at, footprint, pickup)) return true;
    return false;
  }

  /// A spot taken for an item: its node and where the item stands.
  struct Spot {
    int node = -1;
    Point at{0, 0};
  };

  /// Takes the first free spot on the trunk nodes from..to (either direction) for an item whose
  /// pictures cover `footprint`, and records them there; answers no node when none is left.
  /// A `big` picture (a building, a statue) is not put on the first spot below the road: it would
  /// stand over the road and over what stands on it.
  Spot take(int from, int to, const Box& footprint, bool big = false, bool pickup = false) {
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
      for (int k = 0; k < kSpots; ++k) {
        if (big && (k == 1 || std::fabs(spotPos(i, k).x - kMapWidth / 2) > kMapWidth / 2 - 80)) continue;
        for (const Point& at : standings(i, k, footprint, pickup)) {
          if (!usableAt(i, k, at, footprint, pickup)) continue;
          place(footprint.moved(at.x, at.y), pickup);
          button(at);
          return {claim(i, k), at};
        }
      }
      if (i == to) break;
    }
    return {};
  }

  /// A free, dry position in the open for a picture that stands on no node, recorded there.
  Point freePosition(const Box& footprint) {
    for (int i = trunkCount() - 1; i >= 0; --i) {
      for (int k = kSpots - 1; k >= 0; --k) {
        for (const Point& at : standings(i, k, footprint, false)) {
          if (!usableAt(i, k, at, footprint, false)) continue;
          taken_.insert({i, k});
          place(footprint.moved(at.x, at.y));
          return at;
        }
      }
    }
    throw rt::Error("no room left in the open");
  }

  /// Hangs a new node off the road for an item that no spot has room for: a short road from a node
  /// of the trunk nodes from..to (or of their chains) out to a free, dry place, crossing no road
  /// and passing over no picture, the item by its end. Answers no node when there is none.
  Spot branch(int from, int to, const Box& footprint, bool pickup) {
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
      for (size_t n = 0; n < nodes_.size(); ++n) {
        if (rootOf_[n] != i || static_cast<int>(n) == (crossing_.index > 0 ? trunk(crossing_.index) : -1)) continue;
        const Point a = nodes_[n];
        for (double r : {75.0, 105.0, 135.0}) {
          for (int d = 0; d < 16; ++d) {
            const double angle = d * rt::kTau / 16;
            const Point q{a.x + r * std::cos(angle), a.y + r * std::sin(angle)};
            if (!newRoad(static_cast<int>(n), q)) continue;
            for (const Point& at : standings(q, q.x >= a.x ? 1 : -1, footprint, pickup)) {
              const Box box = footprint.moved(at.x, at.y);
              if (!open(box) || !clearOfButtons(at) || !itemDry(at) || (pickup && !offRoadsBy(box, -1))) continue;
              place(box, pickup);
              button(at);
              lastTrunk_ = i;
              return {node(q, static_cast<int>(n)), at};
            }
          }
        }
      }
      if (i == to) break;
    }
    return {};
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
        const bool room = usable(i, k, kSmallPicture);
        n += room ? 1 : 0;
        last += room && i == trunkCount() - 1 ? 1 : 0;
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
  /// A new node of the road, led to from `parent` (none for the camp's); a trunk node is its own
  /// root, any other hangs from the root of its parent.
  int node(Point p, int parent) {
    nodes_.push_back(p);
    const int n = static_cast<int>(nodes_.size()) - 1;
    rootOf_.push_back(parent >= 0 && static_cast<int>(trunk_.size()) == trunkCount_
                          ? rootOf_[static_cast<size_t>(parent)]
                          : static_cast<int>(trunk_.size()));
    if (parent >= 0) edges_.emplace_back(parent, n);
    return n;
  }

  /// Whether a road from node `from` to a new node at `q` may be laid: on the map, on dry land all
  /// the way, clear of the other nodes, crossing no road and passing over no picture.
  [[nodiscard]] bool newRoad(int from, Point q) const {
    if (q.x < 40 || q.x > kMapWidth - 40 || q.y < 40 || q.y > kMapHeight - 30) return false;
    for (const Point& other : nodes_)
      if (distance(other, q) < 45) return false;
    const Point a = pos(from);
    for (const auto& [e0, e1] : edges_)
      if (e0 != from && e1 != from && crosses(a, q, pos(e0), pos(e1))) return false;
    if (std::any_of(boxes_.begin(), boxes_.end(), [&](const Box& b) { return nearRoad(b, a, q); })) return false;
    const double len = distance(a, q);
    for (double d = 0; d <= len; d += 6)
      if (!dry({a.x + (q.x - a.x) * d / len, a.y + (q.y - a.y) * d / len}, 14)) return false;
    return dry(q, 20);
  }

  /// Whether the segments a-b and c-d cross.
  static bool crosses(Point a, Point b, Point c, Point d) {
    auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
  }

  /// The node of spot (i, k), or -1 while its chain does not reach it.
  [[nodiscard]] int existingNode(int i, int k) const {
    const auto& chain = chains_[static_cast<size_t>(i)][static_cast<size_t>(k % 2)];
    return static_cast<size_t>(k / 2) < chain.size() ? chain[static_cast<size_t>(k / 2)] : -1;
  }

  /// The roads a claim of spot (i, k) would add: its chain's steps from the last node it has.
  [[nodiscard]] std::vector<std::pair<Point, Point>> roadTo(int i, int k) const {
    const auto& chain = chains_[static_cast<size_t>(i)][static_cast<size_t>(k % 2)];
    std::vector<std::pair<Point, Point>> out;
    Point from = chain.empty() ? pos(trunk(i)) : pos(chain.back());
    for (int depth = static_cast<int>(chain.size()); depth <= k / 2; ++depth) {
      const Point to = spotPos(i, depth * 2 + k % 2);
      out.emplace_back(from, to);
      from = to;
    }
    return out;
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
  /// The trunk nodes the constructor makes, and the trunk node each node hangs from.
  int trunkCount_ = 0;
  std::vector<int> rootOf_;
  std::vector<std::array<std::vector<int>, 2>> chains_;
  std::set<std::pair<int, int>> taken_;
  int lastTrunk_ = -1;
  /// The pictures placed so far, and those of the pickups among them.
  std::vector<Box> boxes_;
  std::vector<Box> pickups_;
  std::vector<Point> buttons_;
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
  // The blessings of the goddess, each taking its food and gold.
  const Job blessing = boostOf("altarAphrodite", 1);
  for (int i = 0; i < blessingsFor(plan); ++i)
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
  // The scene draws its figures at places of its own; its entry only needs a spot.
  Placed scene{"custom", layout.freePosition(Box{}), -1, false, "", Role::Decor, {{"image", plan.scene}}, {}};
  if (plan.scene == "burningShips") {
    scene.keys.push_back({"emitter", items[1].uid});  // the first obstacle of the road
  } else if (plan.scene == "column") {
    const Layout::Spot base = layout.take(1, layout.trunkCount() - 1, footprintOf("mechHands", {}));
    if (base.node < 0) throw rt::Error(plan.name + ": no room for the column's base");
    items.push_back({"mechHands", base.at, base.node, false, "columnBase", Role::Extra, {}, {}});
    items.push_back(
        {"emerging", layout.freePosition(footprintOf("emerging", {})), -1, false, "columnExit", Role::Decor, {}, {}});
    scene.keys.push_back({"emitter", "columnBase"});
    scene.keys.push_back({"exit", "columnExit"});
  } else if (plan.scene == "lift") {
    items.push_back(
        {"emerging", layout.freePosition(footprintOf("emerging", {})), -1, false, "liftCargo", Role::Decor, {}, {}});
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
    for (int k = 0; k < shownPerBlessing(plan) && woolLeft > 0; ++k, --woolLeft) {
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
  // A scene's own figures stand where the game puts them: nothing else may stand on them.
  for (const Box& figure : sceneFigures(plan.scene)) layout.place(figure);
  const int campNode = layout.trunk(0);
  items.push_back({"camp", layout.pos(campNode), campNode, false, "", Role::Camp, {}, {}});
  auto stands = [&](const Placed& it) {
    const Box box = footprintOf(it.kind, it.keys).moved(it.pos.x, it.pos.y);
    if (!layout.open(box)) throw rt::Error(plan.name + ": no open place for " + it.kind + " on this road");
    layout.place(box);
  };
  stands(items.back());
  std::map<std::string, int> counts;
  auto uidOf = [&](const std::string& kind) { return kind + std::to_string(++counts[kind]); };
  auto keysOf = [&](const std::string& kind) {
    std::vector<Key> keys;
    // Its own key names a resource: the hover panel shows the line of the entry's hint instead.
    if (!Texts::entryHint(kind).empty()) keys.push_back({"hint", Texts::entryHint(kind)});
    if (classOf(kind) == "Bridge") keys.push_back({"orientation", "Left"});
    const std::string image = imageFor(kind, plan.episode);
    if (!image.empty()) keys.push_back({"image", image});
    // A picture of its own that the kind's line does not fit has a line of its own.
    if (!image.empty() && !Texts::imageHint(image).empty()) keys.push_back({"hint", Texts::imageHint(image)});
    return keys;
  };
  for (size_t g = 0; g < plan.gates.size(); ++g) {
    const std::string& kind = plan.gates[g];
    const int node = layout.trunk(static_cast<int>(g) + free);
    Point p = layout.pos(node);
    // A bridge's deck lies on its node, across the water; everything else stands just above it.
    if (classOf(kind) != "Bridge") p.y -= 20;
    items.push_back({kind, p, node, true, uidOf(kind), Role::Gate, keysOf(kind), jobsOf(kind)});
    stands(items.back());
    layout.button(p);
  }
  const int last = layout.trunkCount() - 1;
  // Small pickups stand two to a spot, side by side by one node.
  static const std::set<std::string> small = {"gold", "fish", "meat", "mana", "goldenSheep"};
  struct Open {
    int node = -1;
    int trunk = -1;
    double side = 1;  // the side of its node the first stands on
    Box box;
    Point at{0, 0};  // the first's foot
  } open;
  auto place = [&](const std::string& kind, Role role, int from, int to) {
    const bool pickup = small.count(kind) > 0;
    const std::vector<Key> keys = keysOf(kind);
    const Box footprint = footprintOf(kind, keys);
    if (pickup && open.node >= 0 && open.trunk >= std::min(from, to) && open.trunk <= std::max(from, to)) {
      // Beside the first, further from the road, and far enough that each takes its own clicks.
      const bool right = open.side > 0;
      const double besideX =
          right ? open.box.right + kGap + 1 - footprint.left : open.box.left - kGap - 1 - footprint.right;
      const double apartX = right ? open.at.x + kButtonsApart : open.at.x - kButtonsApart;
      const Point p{right ? std::max(besideX, apartX) : std::min(besideX, apartX),
                    (open.box.top + open.box.bottom) / 2 - (footprint.top + footprint.bottom) / 2};
      const Box box = footprint.moved(p.x, p.y);
      if (layout.itemDry(p) && layout.open(box) && layout.clearOfButtons(p) && layout.offRoadsBy(box, open.node)) {
        layout.place(box, true);
        layout.button(p);
        items.push_back({kind, p, open.node, false, uidOf(kind), role, keys, {}});
        open = {};
        return &items.back();
      }
    }
    Layout::Spot spot = layout.take(from, to, footprint, bigPicture(kind), pickup);
    if (spot.node < 0) spot = layout.branch(from, to, footprint, pickup);
    if (spot.node < 0) throw rt::Error(plan.name + ": no room left for " + kind);
    items.push_back({kind, spot.at, spot.node, false, uidOf(kind), role, keys, {}});
    const Point n = layout.pos(spot.node);
    open = pickup ? Open{spot.node, layout.lastTrunk(), spot.at.x >= n.x ? 1.0 : -1.0,
                         footprint.moved(spot.at.x, spot.at.y), spot.at}
                  : Open{};
    return &items.back();
  };
  // The bonus by the camp, so that the sheep are gathered quickly while the blessing lasts.
  const int beforeGates = std::max(0, free - 1);
  Placed* altar = place("altarAphrodite", Role::BonusAltar, 0, beforeGates);
  altar->keys.push_back({"state", "idle"});
  for (int i = 0; i < blessingsFor(plan); ++i) altar->jobs.push_back(boostOf("altarAphrodite", 1));
  // Where one blessing shows all the wool, the seer fetches every sheep while it lasts: they stand
  // nearest the camp, before the farm.
  const bool sheepFirst = shownPerBlessing(plan) >= kWool;
  for (int i = 0; sheepFirst && i < plan.sheep; ++i) place("goldenSheep", Role::Sheep, 0, beforeGates);
  Placed* farm = place("grainFarm", Role::BonusFarm, 0, beforeGates);
  farm->keys.push_back({"state", "working"});
  farm->keys.push_back(Key::numeric("upgradeLevel", kFarmLevel));
  // No upgrade arrow over the farm: a click on it is always its boost.
  farm->keys.push_back(Key::numeric("maxUpgradeLevel", kFarmLevel));
  for (int i = 0; i < supply.farmBoosts; ++i) farm->jobs.push_back(boostOf("grainFarm", kFarmLevel));
  for (int i = 0; !sheepFirst && i < plan.sheep; ++i) place("goldenSheep", Role::Sheep, 0, beforeGates);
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
      std::vector<Key> keys;
      if (kind == "bird") keys.push_back({"image", "seagull"});
      items.push_back({kind, layout.freePosition(footprintOf(kind, keys)), -1, false, "", Role::Decor, keys, {}});
    } else {
      // An extra stands at the end of a road of its own: the road leads to something to work.
      const std::vector<Key> keys = keysOf(kind);
      const Box footprint = footprintOf(kind, keys);
      Layout::Spot spot = layout.take(1, last, footprint, bigPicture(kind));
      if (spot.node < 0) spot = layout.branch(1, last, footprint, false);
      if (spot.node < 0) {
        const Point at = layout.freePosition(footprint);
        layout.button(at);
        items.push_back({kind, at, -1, false, uidOf(kind), Role::Extra, keys, {}});
      } else {
        items.push_back({kind, spot.at, spot.node, false, uidOf(kind), Role::Extra, keys, {}});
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
/// What a panel the first level's hints show covers of the stage at rest, as the game places it:
/// its picture centred 80 px down and held `heldX` px from its left end at `atX` (the rest of a
/// task panel slides out only while it is hovered).
Box panelBox(const std::string& picture, double atX, double heldX) {
  Box out;
  for (const FrameBox& f : frameBoxes(picture)) out = out.joined(f.solid.moved(atX - heldX, 80 - f.height / 2));
  return {std::max(out.left, 0.0), out.top, std::min(out.right, kStageWidth), out.bottom};
}
/// The bonus panel at the stage's left edge, and the first task panel at its right edge.
Box bonusPanel() { return panelBox("interface/bonusTaskPanel", 0, 20); }
Box taskPanel() { return panelBox("interface/taskPanel", kStageWidth, 80); }
/// The first hint comes this long after the start, each next one this long after the one before
/// is clicked away; the blessing's hint this long after the blessing begins, once the sheep stand.
constexpr double kFirstHintDelay = 0.6, kNextHintDelay = 0.3, kBlessingHintDelay = 1;

/// The arrow a bubble on each side points with.
const char* arrowOf(const std::string& side) {
  if (side == "top") return "interface/arrowDown";
  if (side == "bottom") return "interface/arrowUp";
  if (side == "left") return "interface/arrowRight";
  return "interface/arrowLeft";
}

/// How far from the point a hint shows its arrow's tip stands, towards the bubble, at the farthest
/// the arrow bobs: the bubble stands `kHintMargin` px off the point, and the arrow's other end
/// lies 25 px inside the bubble.
double arrowTipOffset(const std::string& side) {
  constexpr double kInside = 25;
  double out = 0;
  for (const FrameBox& f : frameBoxes(arrowOf(side))) {
    if (f.solid.empty()) continue;
    const double reach = side == "top"      ? f.solid.bottom - kInside
                         : side == "bottom" ? f.height - kInside - f.solid.top
                         : side == "left"   ? f.solid.right - kInside
                                            : f.width - kInside - f.solid.left;
    out = std::max(out, kHintMargin - reach);
  }
  return out;
}

/// The side of `at` a bubble fits on: under it, else above it, else beside it.
std::string hintSide(Point at) {
  if (at.x - kBubbleWidth / 2 < kStageEdge) return "right";
  if (at.x + kBubbleWidth / 2 > kStageWidth - kStageEdge) return "left";
  if (at.y + kHintMargin + kBubbleTallest <= kStageHeight - kStageEdge) return "bottom";
  return "top";
}

/// Where a hint shows an item whose first look covers `box` on the map: the point its bubble
/// stands off, the side it stands on, and how far the light's centre lies from that point. The
/// arrow's tip reaches a quarter of the way into the picture from the bubble's side, the light
/// shines on the picture's middle.
struct Aim {
  Point target;
  std::string side;
  Point shift;
};

Aim aimAt(const Box& box) {
  const Point middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  auto aim = [&](const std::string& side) {
    const double d = arrowTipOffset(side);
    Aim out{middle, side, {0, 0}};
    // The tip stands `d` px from the point towards the bubble.
    if (side == "top") {
      out.target = {middle.x, box.top + (box.bottom - box.top) / 4 + d};
    } else if (side == "bottom") {
      out.target = {middle.x, box.bottom - (box.bottom - box.top) / 4 - d};
    } else {
      // A bubble beside the point stands centred on it: as far from the stage's top and bottom as
      // the picture allows.
      const double reach = kStageEdge + kBubbleTallest / 2;
      const double y = std::clamp(std::clamp(middle.y, reach, kStageHeight - reach), box.top + 2, box.bottom - 2);
      out.target = {side == "left" ? box.left + (box.right - box.left) / 4 + d : box.right - (box.right - box.left) / 4 - d, y};
    }
    out.target = {std::round(out.target.x), std::round(out.target.y)};
    out.shift = {std::round(middle.x - out.target.x), std::round(middle.y - out.target.y)};
    return out;
  };
  // The side the bubble fits on from where it would stand.
  return aim(hintSide(aim(hintSide(middle)).target));
}

/// A tutorial hint: the text under `text` shown beside `at`, with a hole of `size` over it, moved
/// by `shift` from `at`.
Placed hintAt(const std::string& uid, const std::string& text, Point at, const std::string& side, const std::string& size,
              Point shift = {0, 0}) {
  Placed h{"hint", at, -1, false, uid, Role::Decor, {}, {}};
  h.keys.push_back({"text", text});
  h.keys.push_back({"align", side});
  h.keys.push_back(Key::pair("target", at.x, at.y));
  if (shift.x != 0 || shift.y != 0) h.keys.push_back(Key::pair("hShift", shift.x, shift.y));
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
    if (first && role == Role::BonusAltar) {
      const Aim panel = aimAt(bonusPanel());
      hints.push_back(hintAt(uid(), "teachBonus", panel.target, panel.side, "small", panel.shift));
    }
    for (const Placed& it : b.items) {
      if (it.role != role) continue;
      if (role == Role::BonusAltar) blessingAltar = it.uid;
      if (!Texts::teaches(it.kind) || taught.count(it.kind)) continue;
      taught.insert(it.kind);
      // On what the item shows as the level starts, by its picture rather than its feet.
      const Box look = firstLookOf(it.kind, it.keys);
      if (look.empty()) throw rt::Error(b.name + ": " + it.uid + " shows nothing for a hint to point at");
      const Aim aim = aimAt(look.moved(it.pos.x, it.pos.y));
      const Value mark = field(kindRecord(it.kind), "groundMark");
      hints.push_back(hintAt(uid(), Texts::teachingKey(it.kind), aim.target, aim.side, mark.isString() ? mark.str() : "small", aim.shift));
    }
    if (first && role == Role::Goal) {
      const Aim panel = aimAt(taskPanel());
      hints.push_back(hintAt(uid(), "teachTask", panel.target, panel.side, "small", panel.shift));
    }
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
    // The sheep stand shown wherever the blessing chose them: the hint shows the wool they bring.
    const Aim panel = aimAt(bonusPanel());
    Placed sheep = hintAt(uid(), "teachSheep", panel.target, panel.side, "small", panel.shift);
    sheep.keys.push_back(Key::numeric("delay", kBlessingHintDelay));
    b.wirings.emplace_back(sheep.uid + ".show", blessingAltar + ".boostStarted");
    hints.push_back(sheep);
  }
  b.items.insert(b.items.end(), hints.begin(), hints.end());
}

Built build(const LevelPlan& plan, size_t index, std::set<std::string>& taught) {
  // Each level is laid out twice (once to see which kinds the plans use); its water is made once.
  static std::map<std::string, WaterShape> waters;
  auto known = waters.find(plan.name);
  if (known == waters.end()) known = waters.emplace(plan.name, WaterShape::ofLevel(plan.name, plan.scene)).first;
  const WaterShape& water = known->second;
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
  // The rows' dry stretches, measured once for every length of the trunk.
  std::map<std::tuple<double, bool, double>, std::vector<double>> stretches;
  auto stretch = [&](double y, bool mirror, double span) -> const std::vector<double>& {
    auto known = stretches.find({y, mirror, span});
    if (known == stretches.end())
      known = stretches.emplace(std::make_tuple(y, mirror, span), Layout::dryStretch(wet, y, mirror, span)).first;
    return known->second;
  };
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
      candidates.emplace_back(trunkCount, kRows[index % 3], plan.mirror, wet, Crossing{}, 850.0,
                              stretch(kRows[index % 3], plan.mirror, 850));
      // On a wet map the road may also stop short of the far edge, where the water begins.
      if (wet) {
        for (double span : {850.0, 720.0, 600.0, 500.0})
          for (int m = 0; m < 2; ++m)
            for (double y : {384.0, 330.0, 440.0, 270.0, 500.0, 560.0, 210.0, 620.0})
              candidates.emplace_back(trunkCount, y, m ? !plan.mirror : plan.mirror, wet, Crossing{}, span,
                                      stretch(y, m ? !plan.mirror : plan.mirror, span));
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
  // Water levels show life on their water; every level gets a few trees of its land. Each stands
  // in the open, clear of the pictures already placed.
  std::vector<Box> boxes;
  for (const Placed& it : items) boxes.push_back(footprintOf(it.kind, it.keys).moved(it.pos.x, it.pos.y));
  auto inTheOpen = [&](const Box& box) {
    return Layout::onOpenMap(box, spare.panels()) &&
           std::none_of(boxes.begin(), boxes.end(), [&](const Box& o) { return o.meets(box.grown(kGap)); });
  };
  int lively = 0;
  for (const WaterShape::Square& t : water.tiles()) {
    const char* kind = lively == 0 ? "waterShine" : lively == 1 ? "jumpingFish" : nullptr;
    if (!kind) break;
    // The tile's middle, else a place around it, on the water and in the open.
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0},
                                 {-0.25, 0.0},
                                 {0.25, 0.0},
                                 {0.0, -0.25},
                                 {0.0, 0.25},
                                 {-0.25, -0.25},
                                 {0.25, -0.25},
                                 {-0.25, 0.25},
                                 {0.25, 0.25}}) {
      const Point at{t.x + t.size * (0.5 + dx), t.y + t.size * (0.5 + dy)};
      const Box box = footprintOf(kind, {}).moved(at.x, at.y);
      if (!water.wet(at.x, at.y) || !inTheOpen(box)) continue;
      items.push_back({kind, at, -1, false, "", Role::Decor, {}, {}});
      boxes.push_back(box);
      ++lively;
      break;
    }
  }
  // Trees stand where nothing else does: the spots the layout left free, on dry land.
  const std::string treeImage = imageFor("sceneryTree", plan.episode);
  std::vector<Key> treeKeys;
  if (!treeImage.empty()) treeKeys.push_back({"image", treeImage});
  const Box tree = footprintOf("sceneryTree", treeKeys);
  int trees = 0;
  for (int i = spare.trunkCount() - 1; i >= 0 && trees < 2; --i) {
    for (int k = Layout::kSpots - 1; k >= 0 && trees < 2; --k) {
      const Point p = spare.spotPos(i, k);
      if (!spare.usable(i, k, tree) || !inTheOpen(tree.moved(p.x, p.y))) continue;
      bool near = false;
      for (const Placed& it : items) near |= distance(it.pos, p) < 70;
      for (const auto& [e0, e1] : b.edges) {
        const Point a = b.nodes[static_cast<size_t>(e0)], c = b.nodes[static_cast<size_t>(e1)];
        const double len2 = std::pow(c.x - a.x, 2) + std::pow(c.y - a.y, 2);
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * (c.x - a.x) + (p.y - a.y) * (c.y - a.y)) / len2, 0.0, 1.0) : 0;
        near |= distance(p, {a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t}) < 40;
      }
      if (near) continue;
      items.push_back({"sceneryTree", p, -1, false, "", Role::Decor, treeKeys, {}});
      boxes.push_back(tree.moved(p.x, p.y));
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
