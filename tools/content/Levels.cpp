#include "Levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "JsonWriter.h"
#include "framework/Dynamo.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/shell/Main.h"
#include "game/mapItems/GRules.h"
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
/// A counter never holds more than this; a plan whose producers could overflow it is refused.
constexpr int kResourceCap = 30;
/// Map size and the water tiles' cell size.
constexpr double kMapWidth = 1024;
constexpr double kCell = 128;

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
    out.push_back(jobFrom("work", k));
  }
  return out;
}

/// The report group a finished goal counts for.
std::string taskGroupOf(const std::string& kind) {
  if (classOf(kind) == "Altar") return "altar";
  const Value g = field(kindRecord(kind), "taskGroup");
  return g.isString() ? g.str() : kind;
}

/// The task picture a group of goals shows on its task panel: the nearest of the game's task
/// pictures, so the panel shows what to build.
std::string taskIconOf(const std::string& group) {
  static const std::map<std::string, std::string> icons = {
      {"altar", "altar"},           {"aphrodite", "nereid"},       {"hermes", "zeus"},
      {"dionysus", "dionysus"},     {"entrance", "dragonGate"},    {"goldenPalm", "goldenPalm"},
      {"dateGarden", "datePalm"},   {"grainFarm", "foodDepots"},   {"sheepFarm", "village"},
      {"oliveGarden", "goldenPalm"}, {"greekHouse", "city"},       {"persianHouse", "city"},
      {"hyperHouse", "thor"},       {"hyperRushmore", "rushmore"}, {"logger", "raft"},
      {"quarry", "acropolis"},      {"palace", "palace"},          {"prophecyStone", "prophecyStone"}};
  const auto icon = icons.find(group);
  const std::vector<std::string>& known = game::Main::taskIcons();
  if (icon == icons.end() || std::find(known.begin(), known.end(), icon->second) == known.end())
    throw rt::Error("levels: the task group \"" + group + "\" has no task picture");
  return icon->second;
}

struct Point {
  double x, y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// One water tile set: its cells and its shift.
struct WaterSet {
  std::set<std::pair<int, int>> cells;
  Point shift{0, 0};
};

std::vector<WaterSet> waterOf(const std::string& level) {
  static const Value table = game::AnimationLayouts::water();
  std::vector<WaterSet> out;
  const Value sets = field(table, level.c_str());
  if (!sets.isArray()) return out;
  for (const Value& s : sets.array()->items()) {
    WaterSet w;
    const Value shift = field(s, "shift");
    if (shift.isPoint()) w.shift = {shift.pointValue().x, shift.pointValue().y};
    const Value list = field(s, "list");
    if (list.isArray()) {
      for (const Value& c : list.array()->items())
        w.cells.emplace(c.array()->get(0).intValue(), c.array()->get(1).intValue());
    }
    out.push_back(std::move(w));
  }
  return out;
}

bool inWater(const std::vector<WaterSet>& water, Point p) {
  for (const WaterSet& w : water) {
    const int c = static_cast<int>(std::floor((p.x - w.shift.x) / kCell));
    const int r = static_cast<int>(std::floor((p.y - w.shift.y) / kCell));
    if (w.cells.count({c, r})) return true;
  }
  return false;
}

/// An extra key of an item entry: a string, or a flag when `flag` is set.
struct Key {
  std::string key;
  std::string text;
  bool isFlag = false;
  bool flag = false;
};

enum class Role { Camp, Gate, Producer, Goal, Extra, Decor };

struct Placed {
  std::string kind;
  Point pos;
  int node = -1;
  bool owns = false;
  std::string uid;
  Role role;
  std::vector<Key> keys;
};

struct Click {
  std::string uid;
  double at;
  std::string job;
  double done;
};

/// A laid-out level with its solution.
struct Built {
  std::string name;
  std::vector<Point> nodes;
  std::vector<std::pair<int, int>> edges;
  std::vector<Placed> items;
  std::vector<std::pair<std::string, std::pair<int, std::string>>> tasks;  // group, (count, icon)
  std::vector<std::string> heroes;
  std::vector<Click> clicks;
  double finish = 0;
  int basicTime = 0;
  int bonusTime = 0;
  /// The level's own wires: target path -> source path on the values entity.
  std::vector<std::pair<std::string, std::string>> wirings;
};

/// The road: a trunk across the map from the camp, with chains of spots above and below each of
/// its nodes. Every spot is a node of its own, so the graph is a tree and each item has one path.
class Layout {
 public:
  Layout(int trunkCount, double y0, bool mirror, std::vector<WaterSet> water)
      : water_(std::move(water)), mirror_(mirror) {
    for (int i = 0; i < trunkCount; ++i) {
      const double x = 90 + i * (850.0 / std::max(1, trunkCount - 1));
      const double y = y0 + (i == 0 ? 0 : (i % 2 ? 25 : -25));
      trunk_.push_back(node({mirror ? kMapWidth - x : x, y}, i == 0 ? -1 : trunk_.back()));
      chains_.emplace_back();
    }
  }

  [[nodiscard]] int trunk(int i) const { return trunk_[static_cast<size_t>(i)]; }
  [[nodiscard]] int trunkCount() const { return static_cast<int>(trunk_.size()); }
  [[nodiscard]] const std::vector<Point>& nodes() const { return nodes_; }
  [[nodiscard]] const std::vector<std::pair<int, int>>& edges() const { return edges_; }
  [[nodiscard]] Point pos(int n) const { return nodes_[static_cast<size_t>(n)]; }
  [[nodiscard]] bool wet(Point p) const { return inWater(water_, p); }

  /// The position of spot k (0..5) of trunk node i: above and below alternately, one to three
  /// steps out, each step a little aside so that the pictures do not stand in one column.
  [[nodiscard]] Point spotPos(int i, int k) const {
    const Point t = pos(trunk(i));
    const int side = k % 2 == 0 ? -1 : 1;
    const int depth = k / 2 + 1;
    const double jitter = (depth % 2 ? 28 : -28) * side * (mirror_ ? -1 : 1);
    return {t.x + jitter, t.y + side * 90.0 * depth};
  }

  /// Whether an item can stand at spot k of trunk node i: free, on the map and out of the water.
  [[nodiscard]] bool usable(int i, int k) const {
    const Point p = spotPos(i, k);
    if (p.x < 40 || p.x > kMapWidth - 40 || p.y < 60 || p.y > 740) return false;
    // The task panel under the menu button and the bonus panel cover the top corners: an item
    // there could not be clicked.
    if (p.y < 280 && p.x > kMapWidth - 150) return false;
    if (p.y < 170 && p.x < 150) return false;
    return !wet({p.x, p.y - 20}) && !taken_.count({i, k});
  }

  /// Takes the first free spot on the trunk nodes from..to (either direction) and answers its
  /// node, or -1 when all are taken.
  int take(int from, int to) {
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
      for (int k = 0; k < 6; ++k) {
        if (usable(i, k)) return claim(i, k);
      }
      if (i == to) break;
    }
    return -1;
  }

  /// A free, dry position for a picture that stands on no node.
  Point freePosition() {
    for (int i = trunkCount() - 1; i >= 0; --i) {
      for (int k = 5; k >= 0; --k) {
        if (usable(i, k)) {
          taken_.insert({i, k});
          return spotPos(i, k);
        }
      }
    }
    return {512, 700};
  }

  /// How many spots could hold an item: the measure for choosing a layout on a wet map, where
  /// the camp must stand on dry land.
  [[nodiscard]] int dryCount() const {
    if (wet(pos(trunk(0)))) return -1;
    int n = 0;
    for (int i = 0; i < trunkCount(); ++i) {
      for (int k = 0; k < 6; ++k) n += usable(i, k) ? 1 : 0;
    }
    return n;
  }

 private:
  int node(Point p, int parent) {
    nodes_.push_back(p);
    const int n = static_cast<int>(nodes_.size()) - 1;
    if (parent >= 0) edges_.emplace_back(parent, n);
    return n;
  }

  int claim(int i, int k) {
    taken_.insert({i, k});
    // The chain on that side grows node by node up to the spot's depth.
    auto& chain = chains_[static_cast<size_t>(i)][static_cast<size_t>(k % 2)];
    for (int depth = static_cast<int>(chain.size()); depth <= k / 2; ++depth) {
      const int parent = depth == 0 ? trunk(i) : chain.back();
      chain.push_back(node(spotPos(i, depth * 2 + k % 2), parent));
    }
    return chain[static_cast<size_t>(k / 2)];
  }

  std::vector<WaterSet> water_;
  bool mirror_;
  std::vector<Point> nodes_;
  std::vector<std::pair<int, int>> edges_;
  std::vector<int> trunk_;
  std::vector<std::array<std::vector<int>, 2>> chains_;
  std::set<std::pair<int, int>> taken_;
};

/// The producers that pay for what the goals and obstacles ask beyond what they yield themselves,
/// those asking mana first in the list's order of resources, then the mana for all of them.
std::vector<std::string> producersFor(const LevelPlan& plan) {
  Resources balance;
  auto account = [&](const std::string& kind) {
    for (const Job& j : jobsOf(kind)) {
      for (const auto& [r, n] : j.demands) balance[r] -= n;
      for (const auto& [r, n] : j.emits) balance[r] += n;
    }
  };
  for (const std::string& k : plan.gates) account(k);
  for (const std::string& k : plan.goals) account(k);
  std::vector<std::string> out;
  auto add = [&](const std::string& kind, int times) {
    for (int i = 0; i < times; ++i) {
      out.push_back(kind);
      account(kind);
    }
  };
  auto shortOf = [&](const char* r) { return std::max(0, -balance[r]); };
  // Each producer by what it yields, in the rules table's amounts.
  auto yield = [&](const char* kind, const char* r) { return jobsOf(kind).back().emits.at(r); };
  // Large wood needs are met by pines, which cost mana, the rest by piles.
  if (shortOf("materials") > 12) add("pine", (shortOf("materials") - 12 + yield("pine", "materials") - 1) / yield("pine", "materials"));
  add("pile", (shortOf("materials") + yield("pile", "materials") - 1) / yield("pile", "materials"));
  add("goldmine", (shortOf("marble") + yield("goldmine", "marble") - 1) / yield("goldmine", "marble"));
  add("gold", shortOf("gold"));
  add("fish", (shortOf("fish") + yield("fish", "fish") - 1) / yield("fish", "fish"));
  add("meat", (shortOf("meat") + yield("meat", "meat") - 1) / yield("meat", "meat"));
  add("herbs", (shortOf("herbs") + yield("herbs", "herbs") - 1) / yield("herbs", "herbs"));
  for (int i = 0, n = shortOf("orichalcum"); i < n; ++i) add(i % 2 ? "magicCrystal" : "oremine", 1);
  add("soul", shortOf("magicCrystal"));
  add("mana", (shortOf("mana") + yield("mana", "mana") - 1) / yield("mana", "mana"));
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
    const std::vector<Job> jobs = jobsOf(kind);
    for (const auto& [r, n] : jobs.back().emits) {
      if (early.count(r)) return 1;
    }
    return 2;
  };
  std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& c) { return rank(a) < rank(c); });
  return out;
}

/// The custom scene's entries: its partners first (the scene finds them by uid when it is made),
/// then the scene itself, and the wires that drive it.
void placeScene(const LevelPlan& plan, Layout& layout, std::vector<Placed>& items,
                std::vector<std::pair<std::string, std::string>>& wirings) {
  if (plan.scene.empty()) return;
  Placed scene{"custom", layout.freePosition(), -1, false, "", Role::Decor, {{"image", plan.scene}}};
  if (plan.scene == "burningShips") {
    scene.keys.push_back({"emitter", items[1].uid});  // the first obstacle of the road
  } else if (plan.scene == "column") {
    const int base = layout.take(1, layout.trunkCount() - 1);
    items.push_back({"mechHands", layout.pos(base), base, false, "columnBase", Role::Extra, {}});
    items.back().pos.y -= 20;
    items.push_back({"emerging", layout.freePosition(), -1, false, "columnExit", Role::Decor, {}});
    scene.keys.push_back({"emitter", "columnBase"});
    scene.keys.push_back({"exit", "columnExit"});
  } else if (plan.scene == "lift") {
    items.push_back({"emerging", layout.freePosition(), -1, false, "liftCargo", Role::Decor, {}});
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

/// Plays the plan forward in time and answers the clicks that win it: every click as soon as its
/// item can be reached, its previous stage is done and its demands are covered by what finished
/// jobs yielded, each job taken by the hero of its list that is free first.
void solve(const LevelPlan& plan, Built& b) {
  const Paths paths = pathsFrom(b.items[0].node, b.nodes, b.edges);
  struct State {
    std::vector<Job> jobs;
    size_t next = 0;
    double readyAt = 0;
  };
  std::vector<State> state(b.items.size());
  std::map<int, size_t> ownerOf;  // node -> gate item
  for (size_t i = 0; i < b.items.size(); ++i) {
    const Placed& it = b.items[i];
    if (it.role == Role::Gate || it.role == Role::Producer || it.role == Role::Goal) state[i].jobs = jobsOf(it.kind);
    if (it.owns) ownerOf[it.node] = i;
  }
  std::vector<double> gateDone(b.items.size(), kNever);
  std::map<std::string, double> heroFree;
  for (const std::string& h : b.heroes) heroFree[h] = 0;
  std::vector<std::pair<double, Resources>> yields;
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
  auto walk = [&](const Placed& it) {
    return (paths.dist[static_cast<size_t>(it.node)] + distance(b.nodes[static_cast<size_t>(it.node)], it.pos)) * kWalkFactor / kWalkSpeed;
  };
  double last = 0;
  Resources peak;
  for (;;) {
    size_t best = b.items.size();
    double bestAt = kNever;
    bool pending = false;
    for (size_t i = 0; i < b.items.size(); ++i) {
      const State& s = state[i];
      if (s.next >= s.jobs.size()) continue;
      pending = true;
      double t = std::max(last, s.readyAt);
      // Every obstacle owning a node between the camp and the item must be gone.
      for (int n = paths.parent[static_cast<size_t>(b.items[i].node)]; n >= 0; n = paths.parent[static_cast<size_t>(n)]) {
        auto o = ownerOf.find(n);
        if (o != ownerOf.end()) t = std::max(t, gateDone[o->second]);
      }
      t = std::max(t, covered(s.jobs[s.next].demands));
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
      throw rt::Error(plan.name + ": the plan cannot be won: no click can pay for or reach" + stuck);
    }
    State& s = state[best];
    const Placed& it = b.items[best];
    const Job& job = s.jobs[s.next];
    const double at = std::ceil((bestAt + kClickMargin) * 10) / 10;
    for (const auto& [r, n] : job.demands) paid[r] += n;
    std::string hero;
    for (const std::string& h : job.availableTo) {
      if (heroFree.count(h) && (hero.empty() || heroFree[h] < heroFree[hero])) hero = h;
    }
    if (hero.empty()) throw rt::Error(plan.name + ": no hero of the level can work on " + it.uid);
    const double start = std::max(at, heroFree[hero]);
    const double done = start + walk(it) + kJobOverhead + job.duration;
    heroFree[hero] = done + walk(it) + kJobOverhead;
    yields.emplace_back(done, job.emits);
    b.clicks.push_back({it.uid, at, job.name, done});
    if (it.role == Role::Goal) b.finish = std::max(b.finish, done);
    s.readyAt = done;
    if (it.role == Role::Gate) gateDone[best] = done;
    ++s.next;
    last = at;
  }
  // Counters stop at the cap: what the producers yield must fit under it whatever the order.
  Resources total;
  for (const auto& [t, r] : yields) {
    for (const auto& [k, n] : r) total[k] += n;
  }
  for (const auto& [k, n] : total) {
    if (n > kResourceCap) throw rt::Error(plan.name + ": the producers yield " + std::to_string(n) + " " + k + ", over the counters' cap");
  }
  b.bonusTime = static_cast<int>(std::ceil(b.finish * plan.slack)) + 5;
  b.basicTime = static_cast<int>(std::ceil(std::max(60.0, b.finish * 2) / 10) * 10);
}

Built build(const LevelPlan& plan, size_t index) {
  Built b;
  b.name = plan.name;
  b.heroes = plan.heroes;
  const std::vector<WaterSet> water = waterOf(plan.name);
  // The free trunk nodes before the first obstacle hold the producers (about five a node, as some
  // spots may be wet), one after the last obstacle holds the goals.
  const std::vector<std::string> producers = producersFor(plan);
  const int free = std::max(3, static_cast<int>(producers.size() + 4) / 5);
  const int trunkCount = static_cast<int>(plan.gates.size()) + free + 1;
  // On a wet map the road takes the course that keeps the most spots dry.
  static constexpr double kRows[] = {384, 330, 440};
  Layout layout(trunkCount, kRows[index % 3], plan.mirror, water);
  if (!water.empty()) {
    for (int m = 0; m < 2; ++m) {
      for (double y : kRows) {
        Layout other(trunkCount, y, m ? !plan.mirror : plan.mirror, water);
        if (other.dryCount() > layout.dryCount()) layout = other;
      }
    }
  }
  std::vector<Placed>& items = b.items;
  const int campNode = layout.trunk(0);
  items.push_back({"camp", layout.pos(campNode), campNode, false, "", Role::Camp, {}});
  std::map<std::string, int> counts;
  auto uidOf = [&](const std::string& kind) { return kind + std::to_string(++counts[kind]); };
  auto keysOf = [](const std::string& kind) {
    std::vector<Key> keys;
    if (classOf(kind) == "Bridge") keys.push_back({"orientation", "Left"});
    return keys;
  };
  auto bound = [&](const std::string& kind, int node, Role role) {
    Point p = layout.pos(node);
    p.y -= 20;
    items.push_back({kind, p, node, false, uidOf(kind), role, keysOf(kind)});
  };
  for (size_t g = 0; g < plan.gates.size(); ++g) {
    bound(plan.gates[g], layout.trunk(static_cast<int>(g) + free), Role::Gate);
    items.back().owns = true;
  }
  const int last = trunkCount - 1;
  for (const std::string& kind : producers) {
    const int node = layout.take(0, last);
    if (node < 0) throw rt::Error(plan.name + ": no room left for a " + kind);
    bound(kind, node, Role::Producer);
  }
  for (const std::string& kind : plan.goals) {
    const int node = layout.take(last, last - 1);
    if (node < 0) throw rt::Error(plan.name + ": no room left for the goal " + kind);
    bound(kind, node, Role::Goal);
  }
  for (const std::string& kind : plan.extras) {
    const std::string cls = classOf(kind);
    if (cls == "Scenery") {
      items.push_back({kind, layout.freePosition(), -1, false, "", Role::Decor, {}});
      if (kind == "bird") items.back().keys.push_back({"image", "seagull"});
    } else if (cls == "Hint") {
      items.push_back({kind, {512, 384}, -1, false, "hint1", Role::Decor, {}});
      items.back().keys.push_back({"target", items[1].uid});
      items.back().keys.push_back({"freeze", "", true, false});
    } else {
      const int node = layout.take(1, last);
      if (node < 0) {
        items.push_back({kind, layout.freePosition(), -1, false, uidOf(kind), Role::Extra, keysOf(kind)});
      } else {
        bound(kind, node, Role::Extra);
      }
    }
  }
  placeScene(plan, layout, items, b.wirings);
  // Water levels show life on their water; every level gets a few trees.
  for (const WaterSet& w : water) {
    const auto& cell = *w.cells.begin();
    items.push_back({"waterShine", {cell.first * kCell + 64 + w.shift.x, cell.second * kCell + 64 + w.shift.y}, -1, false, "", Role::Decor, {}});
    if (w.cells.size() > 2) {
      const auto& far = *w.cells.rbegin();
      items.push_back({"jumpingFish", {far.first * kCell + 64 + w.shift.x, far.second * kCell + 64 + w.shift.y}, -1, false, "", Role::Decor, {}});
    }
  }
  for (int i = 0; i < 2; ++i) items.push_back({"sceneryTree", layout.freePosition(), -1, false, "", Role::Decor, {}});
  b.nodes = layout.nodes();
  b.edges = layout.edges();

  // One repair task per group of goals, in the plan's order.
  for (const std::string& kind : plan.goals) {
    const std::string group = taskGroupOf(kind);
    auto t = std::find_if(b.tasks.begin(), b.tasks.end(), [&](const auto& x) { return x.first == group; });
    if (t == b.tasks.end()) {
      b.tasks.push_back({group, {1, taskIconOf(group)}});
    } else {
      ++t->second.first;
    }
  }
  solve(plan, b);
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
      if (k.isFlag) {
        w.value(k.flag);
      } else {
        w.value(k.text);
      }
    }
    w.endObject();
  }
  w.endArray();

  w.key("tasks").beginArray();
  int order = 0;
  for (const auto& [group, countIcon] : b.tasks) {
    w.beginObject().key("task").value("repair").key("item").value(group).key("count").value(countIcon.first);
    w.key("order").value(order++).key("icon").value(countIcon.second).endObject();
  }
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

std::string renderSolution(const Built& b) {
  JsonWriter w(true);
  w.beginObject();
  w.key("level").value(b.name);
  w.key("finish").value(std::ceil(b.finish * 10) / 10);
  // Done well inside the bonus time: the best result of each mode.
  w.key("results").beginObject().key("normalMode").value(3).key("expertMode").value(4).key("noTimeLimitMode").value(1).endObject();
  w.key("clicks").beginArray();
  double previous = 0;
  for (const Click& c : b.clicks) {
    w.beginObject().key("uid").value(c.uid).key("at").value(c.at);
    w.key("wait").value(std::round((c.at - previous) * 10) / 10);
    w.key("job").value(c.job).key("done").value(std::ceil(c.done * 10) / 10).endObject();
    previous = c.at;
  }
  w.endArray();
  w.endObject();
  return w.text() + "\n";
}

/// The plans with the kinds no plan uses handed out as extras, one level after another.
std::vector<LevelPlan> finalPlans() {
  std::vector<LevelPlan> plans = levelPlans();
  const auto table = game::LevelTable::levels();
  if (plans.size() != table.size()) throw rt::Error("levels: the plans do not match the level table");
  std::set<std::string> used;
  for (size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].name != table[i].name) throw rt::Error("levels: plan " + plans[i].name + " stands where the level table has " + table[i].name);
    const Built b = build(plans[i], i);
    for (const Placed& it : b.items) used.insert(it.kind);
  }
  size_t next = 0;
  for (const auto& e : kindTable().dict()->entries()) {
    const std::string kind = e.key.str();
    if (used.count(kind) || kind == "custom") continue;
    // The first level stays plain: it teaches.
    plans[1 + next++ % (plans.size() - 1)].extras.push_back(kind);
  }
  return plans;
}

const std::vector<Built>& builtLevels() {
  static const std::vector<Built> levels = [] {
    std::vector<Built> out;
    const std::vector<LevelPlan> plans = finalPlans();
    for (size_t i = 0; i < plans.size(); ++i) out.push_back(build(plans[i], i));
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

void Levels::write(Output& out) {
  for (const Built& b : builtLevels()) {
    const std::string text = renderLevel(b);
    (void)game::LevelDocument::parse(text, b.name);
    out.write("maps/" + b.name + ".json", text);
    out.write("solutions/" + b.name + ".json", renderSolution(b));
  }
}

}  // namespace orv::tools::content
