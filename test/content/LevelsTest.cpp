// The generated levels of the level table with their solutions: each level passes the game's
// check, together they show every kind, class, hero and scene, and each solution wins its level on
// paper: its clicks name items that exist, can be reached, are paid from what earlier clicks
// yielded, and complete every main task within the bonus time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/map/Map.h"
#include "game/mapItems/GRules.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"
#include "support/ContentValues.h"
#include "WaterShape.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using platform::Json;
using rt::Value;

using test::get;
using test::text;
using test::items;

std::string join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : "; ") + s;
  return out;
}

std::vector<std::string> heroesOf(const game::LevelDocument& doc) {
  std::vector<std::string> out;
  const Value workers = get(doc.properties, "workers");
  const Value list = Json::parse("[" + text(workers) + "]");
  for (const Value& w : items(list)) out.push_back(w.str());
  if (out.empty()) out = {"Dirivo", "Deradi", "Zevuz"};
  return out;
}

const Value& kinds() {
  static const Value k = game::mapItems::GRules::get();
  return k;
}

std::string entryClass(const Value& entry) { return text(get(get(kinds(), text(get(entry, "item")).c_str()), "instantiate")); }

/// The water of a level as its ground shows it, with the pool its scene's figures may lie on.
tools::content::WaterShape waterOf(const game::LevelDocument& doc, const std::string& level) {
  std::string scene;
  for (const Value& entry : items(doc.items))
    if (entryClass(entry) == "Custom") scene = text(get(entry, "image"));
  return tools::content::WaterShape::ofLevel(level, scene);
}

using Resources = std::map<std::string, double>;

Resources resources(const Value& record) {
  Resources out;
  if (record.isTree()) {
    for (const auto& e : record.dict()->entries()) out[e.key.str()] += e.value.floatValue();
  }
  return out;
}

/// Seconds a blessing of the goddess shows the golden sheep, in the mode that gives it least.
constexpr double kShown = 16;

/// What the n-th click on an entry does, read from the rules table and the entry: the job it
/// starts, what that job yields, and what its end tells the level's tasks.
struct Work {
  Value job;  // null when the entry offers no such job
  std::string name;
  Resources emits;
  std::string task, item;  // the report of the job's end, empty when there is none
  bool standing = false;   // a building or an altar that must stand already
};

Work workOf(const Value& entry, size_t n) {
  const std::string kindName = text(get(entry, "item"));
  const Value kind = get(kinds(), kindName.c_str());
  const std::string cls = text(get(kind, "instantiate"));
  const std::string group = get(kind, "taskGroup").isString() ? text(get(kind, "taskGroup")) : kindName;
  Work w;
  if (cls == "Building" || cls == "Altar") {
    // Standing from the start ("working", "idle") it offers its boost; else its repair first.
    const bool standing = !get(entry, "state").isNull();
    if (!standing && n == 0) {
      w.job = get(kind, "repair");
      w.name = "repair";
      w.task = "repair";
      w.item = cls == "Altar" ? "altar" : group;
    } else {
      w.job = get(kind, "boost");
      w.name = "boost";
      w.standing = !standing;
      const double level = get(entry, "upgradeLevel").isNumber() ? get(entry, "upgradeLevel").floatValue()
                           : get(kind, "upgradeLevel").isNumber() ? get(kind, "upgradeLevel").floatValue()
                                                                   : 1;
      for (const auto& [r, a] : resources(get(kind, "production")))
        w.emits[r] += a * get(kind, "boostMultiplier").floatValue() * level;
    }
    if (!w.job.isNull() && w.emits.empty()) w.emits = resources(get(w.job, "emits"));
    return w;
  }
  if (cls == "BigItem") {
    const std::vector<Value> stages = items(get(kind, "stages"));
    if (n < stages.size()) {
      w.job = stages[n];
      w.name = "stage " + std::to_string(n + 1);
      w.emits = resources(get(w.job, "emits"));
      if (n + 1 == stages.size()) {
        w.task = "repair";
        w.item = group;
      }
    }
    return w;
  }
  if (get(kind, "availableTo").isNull()) return w;
  if (cls == "GoldenSheep") {
    w.job = kind;
    w.name = "gather";
    w.emits = {{"gold", 1}};
    w.task = "collect";
    w.item = "goldenWool";
    return w;
  }
  if (n == 0) {
    w.job = kind;
    w.name = "work";
    w.emits = resources(get(kind, "emits"));
    if (cls == "Guard") {
      w.task = "driveAway";
      w.item = kindName;
    }
  }
  return w;
}

/// Every way a plan of clicks fails to win its level on paper; empty when it wins. `wool` says
/// whether the plan gathers the golden wool too; its results must say the same.
std::vector<std::string> problems(const game::LevelDocument& doc, const Value& plan, bool wool) {
  std::vector<std::string> out;
  auto fault = [&](size_t click, const std::string& what) { out.push_back("click " + std::to_string(click) + ": " + what); };
  const std::vector<Value> entries = items(doc.items);
  std::map<std::string, size_t> byUid;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (get(entries[i], "uid").isString()) byUid[text(get(entries[i], "uid"))] = i;
  }
  const std::vector<std::string> heroes = heroesOf(doc);
  // The road: which nodes an obstacle owns, which nodes meet.
  std::map<int, size_t> ownerOf;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!get(entries[i], "owned").isNull()) ownerOf[get(entries[i], "owned").intValue()] = i;
  }
  std::map<int, std::vector<int>> next;
  for (const Value& e : items(get(doc.graph, "edges"))) {
    const int a = e.array()->get(0).intValue(), b = e.array()->get(1).intValue();
    next[a].push_back(b);
    next[b].push_back(a);
  }
  int sheep = 0;
  for (const Value& e : entries) sheep += entryClass(e) == "GoldenSheep" ? 1 : 0;

  std::map<size_t, size_t> clicksOn;
  std::map<size_t, double> clearedAt;  // obstacle entry -> when its job ends
  std::map<size_t, double> standsAt;   // building or altar entry -> when its repair ends
  struct Blessing {
    double at, done;
    int gathered = 0;
  };
  std::vector<Blessing> blessings;
  std::vector<std::pair<double, Resources>> yields, payments;
  Resources paid;
  std::map<std::pair<std::string, std::string>, int> reports;
  double previous = 0, lastMainClick = 0, lastMainEnd = 0, woolIn = 0;
  const std::vector<Value> clicks = items(get(plan, "clicks"));
  for (size_t c = 0; c < clicks.size(); ++c) {
    const Value& click = clicks[c];
    std::string uid = text(get(click, "uid"));
    const double at = get(click, "at").floatValue(), done = get(click, "done").floatValue();
    if (at < previous) fault(c, "clicked before the click before it");
    if (std::fabs(get(click, "wait").floatValue() - (at - previous)) > 0.051) fault(c, "its wait does not lead to its time");
    previous = at;
    // A click with a choice takes one of its golden sheep, whichever the blessing shows.
    const std::vector<Value> choice = items(get(click, "anyOf"));
    for (const Value& u : choice)
      if (!byUid.count(u.str()) || entryClass(entries[byUid[u.str()]]) != "GoldenSheep")
        fault(c, "its choice holds " + u.str() + ", not a golden sheep");
    auto found = byUid.find(uid);
    if (found == byUid.end()) {
      fault(c, "no item is called " + uid);
      continue;
    }
    const size_t index = found->second;
    const Value& entry = entries[index];
    const size_t n = clicksOn[index]++;
    const Work work = workOf(entry, n);
    if (work.job.isNull()) {
      fault(c, uid + " has no job left to start");
      continue;
    }
    // A hero of the level must be allowed to do it.
    bool someone = false;
    for (const Value& w : items(get(work.job, "availableTo"))) someone |= std::count(heroes.begin(), heroes.end(), w.str()) > 0;
    if (!someone) fault(c, "no hero of the level may work on " + uid);
    // Reachable: a walk from the camp that passes no node of an obstacle still standing.
    std::set<int> targets;
    for (const Value& b : items(get(entry, "binding").isArray() ? get(entry, "binding") : rt::array({get(entry, "binding")})))
      if (b.isNumber()) targets.insert(b.intValue());
    auto standing = [&](int node) {
      auto o = ownerOf.find(node);
      if (o == ownerOf.end() || o->second == index) return false;
      auto cleared = clearedAt.find(o->second);
      return cleared == clearedAt.end() || cleared->second > at;
    };
    bool reached = targets.count(doc.campNode) > 0;
    std::set<int> seen{doc.campNode};
    std::vector<int> queue{doc.campNode};
    for (size_t q = 0; q < queue.size() && !reached; ++q) {
      for (int m : next[queue[q]]) {
        if (seen.count(m)) continue;
        seen.insert(m);
        if (targets.count(m)) reached = true;
        if (!standing(m)) queue.push_back(m);
      }
    }
    if (!reached) fault(c, uid + " cannot be reached at " + std::to_string(at) + " s");
    if (work.standing && (!standsAt.count(index) || standsAt[index] > at)) fault(c, uid + " is boosted before it stands");
    // A golden sheep is gathered while a blessing shows it: clicked once the blessing has begun
    // (its job is done), gathered before it ends, no more of them than a blessing shows.
    if (work.name == "gather") {
      Blessing* window = nullptr;
      for (Blessing& b : blessings)
        if (b.done <= at && done <= b.at + kShown) window = &b;
      if (!window) {
        fault(c, uid + " is not shown by a blessing then");
      } else if (++window->gathered > (sheep + 1) / 2) {
        fault(c, "a blessing shows fewer golden sheep than are gathered in it");
      }
    }
    // Paid from what finished jobs yielded, less what earlier clicks paid.
    Resources have;
    for (const auto& [t, r] : yields) {
      if (t <= at) {
        for (const auto& [k, v] : r) have[k] += v;
      }
    }
    const Resources demands = resources(get(work.job, "demands"));
    for (const auto& [k, v] : demands) {
      if (have[k] - paid[k] < v) fault(c, uid + " asks " + std::to_string(static_cast<int>(v)) + " " + k + " the level has not yet yielded");
      paid[k] += v;
    }
    payments.emplace_back(at, demands);
    const double duration = get(work.job, "duration").floatValue();
    if (done < at + duration) fault(c, uid + " is done sooner than its work lasts");
    yields.emplace_back(done, work.emits);
    if (!get(entry, "owned").isNull()) clearedAt[index] = done;
    if (work.name == "repair") standsAt[index] = done;
    if (work.name == "boost" && text(get(entry, "item")) == "altarAphrodite") blessings.push_back({at, done});
    if (!work.task.empty()) {
      ++reports[{work.task, work.item}];
      if (work.task == "collect") {
        woolIn = std::max(woolIn, done);
      } else {
        lastMainClick = std::max(lastMainClick, at + duration);
        lastMainEnd = std::max(lastMainEnd, done);
      }
    }
  }
  // The counters stop at 30: what the clicks hold at any moment must stay under it.
  std::vector<std::pair<double, Resources>> changes;
  for (const auto& [t, r] : payments) {
    Resources minus;
    for (const auto& [key, v] : r) minus[key] = -v;
    changes.emplace_back(t, minus);
  }
  // Payments first at a moment: a click pays as it is made.
  changes.insert(changes.end(), yields.begin(), yields.end());
  std::stable_sort(changes.begin(), changes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  Resources held;
  std::set<std::string> over;
  for (const auto& [t, r] : changes)
    for (const auto& [key, v] : r)
      if ((held[key] += v) > 30) over.insert(key);
  for (const std::string& key : over) out.push_back("the clicks would hold more " + key + " than the cap of 30");
  // Every main task completed, within the bonus time even without the normal mode's extra; the
  // wool, when the plan gathers it, in before the last main task can end.
  bool woolTask = false;
  for (const Value& task : items(doc.tasks)) {
    const std::string kindOfTask = text(get(task, "task")), item = text(get(task, "item"));
    const int count = get(task, "count").isNull() ? 1 : get(task, "count").intValue();
    if (item == "goldenWool") {
      woolTask = true;
      if (wool && reports[{kindOfTask, item}] < count)
        out.push_back("the bonus gets " + std::to_string(reports[{kindOfTask, item}]) + " of " + std::to_string(count) + " golden wool");
      if (wool && woolIn >= lastMainClick) out.push_back("the last golden wool is in after the last main task may end");
      continue;
    }
    if (reports[{kindOfTask, item}] < count)
      out.push_back("task " + kindOfTask + " " + item + " gets " + std::to_string(reports[{kindOfTask, item}]) + " of " + std::to_string(count));
  }
  if (!woolTask) out.push_back("the level has no bonus task");
  const double finish = get(plan, "finish").floatValue();
  if (finish + 0.05 < lastMainEnd) out.push_back("the last task ends after the finish");
  if (finish >= get(doc.properties, "bonusTime").floatValue()) out.push_back("the finish lies past the bonus time");
  const Value results = get(plan, "results");
  if (!results.isNull()) {
    const int normal = wool ? 3 : 2, expert = wool ? 4 : 2;
    if (get(results, "normalMode").intValue() != normal || get(results, "expertMode").intValue() != expert ||
        get(results, "noTimeLimitMode").intValue() != 1)
      out.push_back(wool ? "a win with the wool within the bonus time ends 3, 4 and 1" : "a win without the wool ends 2, 2 and 1");
  }
  return out;
}

class Levels : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = orv::test::buildDir() + "/content";
    ASSERT_TRUE(fs::is_directory(root_)) << root_ << " is missing; the build generates it (target orv_content)";
  }

  static Value solutionOf(const std::string& name) { return Json::parseFile(root_ + "/solutions/" + name + ".json"); }

  static inline std::string root_;
};

TEST_F(Levels, EveryLevelOfTheTablePassesTheCheckUnderThePathBudget) {
  for (const auto& level : game::LevelTable::levels()) {
    SCOPED_TRACE(level.name);
    game::LevelDocument doc;
    ASSERT_NO_THROW(doc = game::LevelDocument::read(root_, level.name));
    auto map = game::Map::make(doc.graph);
    const Value camp = map->nodes.array()->get(static_cast<size_t>(doc.campNode));
    for (const Value& entry : items(doc.items)) {
      const Value binding = get(entry, "binding");
      if (binding.isNull()) continue;
      for (const Value& n : items(binding.isArray() ? binding : rt::array({binding}))) {
        const Value one = rt::array({map->nodes.array()->get(static_cast<size_t>(n.intValue()))});
        EXPECT_LE(game::Map::everyPath(camp, one).array()->size(), game::LevelDocument::kPathBudget);
      }
    }
    map->drop();
    EXPECT_TRUE(platform::Files::exists(root_ + "/solutions/" + level.name + ".json"));
  }
}

TEST_F(Levels, TogetherTheyShowEveryKindClassHeroSceneWaterAndBirds) {
  std::set<std::string> kindsUsed, classesUsed, heroesUsed, scenesUsed, levels;
  std::vector<std::string> missing;
  const Value water = game::AnimationLayouts::water();
  for (const auto& level : game::LevelTable::levels()) {
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    levels.insert(level.name);
    for (const std::string& h : heroesOf(doc)) heroesUsed.insert(h);
    // The water as the ground shows it.
    const tools::content::WaterShape shape = waterOf(doc, level.name);
    auto at = [](const Value& entry) {
      const Value pos = get(entry, "fPos");
      return std::make_pair(pos.array()->get(0).floatValue(), pos.array()->get(1).floatValue());
    };
    auto wet = [&](const Value& entry) { return shape.wet(at(entry).first, at(entry).second); };
    bool lifeOnWater = false;
    for (const Value& entry : items(doc.items)) {
      const std::string kind = text(get(entry, "item")), cls = entryClass(entry);
      kindsUsed.insert(kind);
      classesUsed.insert(cls);
      if (cls == "Custom") scenesUsed.insert(text(get(entry, "image")));
      // What stands on the road stands on dry land, its trodden patch too; a bridge spans water.
      const auto [x, y] = at(entry);
      if (!get(entry, "binding").isNull() && cls != "Bridge" && !shape.dryAround(x, y, 24))
        missing.push_back(std::string(level.name) + ": " + kind + " stands in the water");
      lifeOnWater |= (kind == "waterShine" || kind == "jumpingFish") && wet(entry);
    }
    if (!get(water, level.name).isNull() && !lifeOnWater) missing.push_back(std::string(level.name) + ": nothing on its water");
  }
  for (const auto& e : kinds().dict()->entries())
    if (!kindsUsed.count(e.key.str())) missing.push_back("kind " + e.key.str());
  // Tables are kept in locals: a range-for does not keep the temporaries of its range alive.
  const Value classMap = game::mapItems::GRules::classMap();
  for (const auto& e : classMap.dict()->entries())
    if (!classesUsed.count(e.key.str())) missing.push_back("class " + e.key.str());
  for (const char* hero : {"Vadez", "Zevuz", "Deradi", "Dirivo"})
    if (!heroesUsed.count(hero)) missing.push_back(std::string("hero ") + hero);
  for (const char* scene : {"colossus", "burningShips", "column", "lift", "tracer"})
    if (!scenesUsed.count(scene)) missing.push_back(std::string("scene ") + scene);
  // Birds come from the theme tables at load; each named level must exist and have its flock.
  const Value setups = game::AnimationLayouts::birdSetups();
  const Value birds = game::AnimationLayouts::birds();
  for (const auto& e : birds.dict()->entries()) {
    if (!levels.count(e.key.str())) missing.push_back("birds for a level that is not generated: " + e.key.str());
    if (get(setups, text(e.value).c_str()).isNull()) missing.push_back("no flock " + text(e.value));
  }
  for (const auto& e : water.dict()->entries())
    if (!levels.count(e.key.str())) missing.push_back("water for a level that is not generated: " + e.key.str());
  EXPECT_TRUE(missing.empty()) << join(missing);
}

// A task panel shows its task's picture: the picture of what the task is about. The table holds,
// for each task picture, the kinds of item it shows; every task of every level shows a picture
// whose kinds hold everything that counts for the task (the items its reports come from).
TEST_F(Levels, EveryTaskShowsAPictureOfItsTarget) {
  static const std::map<std::string, std::set<std::string>> kShows = {
      {"altar", {"altarZeus", "altarHermes", "altarAphrodite"}},
      {"goldenPalm", {"goldenPalm"}},
      {"datePalm", {"datePalm"}},
      {"prophecyStone", {"prophecyStone"}},
      {"dionysus", {"dionysus"}},
      {"rushmore", {"hyperRushmore"}},
      {"palace", {"persianPinkPalace", "persianOrnamentedBuilding"}},
      {"foodDepots", {"granary", "dateDepot", "oilDepot", "hyperMeatDepot", "hyperFishDepot"}},
      {"zeus", {"zeus"}},
      {"poseidon", {"poseidon"}},
      {"thor", {"thor"}},
      {"mechHands", {"mechHands"}},
      {"cyclops", {"cyclops"}},
      {"elephant", {"elephant"}},
      {"hydra", {"hydra"}},
      {"persianWarrior", {"persianWarrior"}},
      {"greekWarrior", {"greekWarrior"}},
      {"lion", {"lion"}},
      {"centaur", {"centaur"}},
      {"octopus", {"octopus"}},
      // Subjects no map item has: no task can show them.
      {"city", {}}, {"village", {}}, {"acropolis", {}}, {"raft", {}}, {"dragonGate", {}}, {"dragon", {}},
      {"griffin", {}}, {"cerberus", {}}, {"phoenix", {}}, {"colossus", {}}, {"charonBoat", {}},
      {"furtherPath", {}}, {"firePillars", {}}, {"nereid", {}}, {"zevuz", {}},
  };
  std::vector<std::string> wrong;
  int tasks = 0;
  for (const auto& level : game::LevelTable::levels()) {
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const std::vector<Value> entries = items(doc.items);
    for (const Value& task : items(doc.tasks)) {
      const std::string kindOfTask = text(get(task, "task")), item = text(get(task, "item"));
      const std::string icon = get(task, "icon").isString() ? text(get(task, "icon")) : item;
      if (item == "goldenWool") {
        // The bonus panel has one picture, the golden sheep's wool.
        if (icon != "goldenWool") wrong.push_back(std::string(level.name) + ": the bonus shows " + icon);
        continue;
      }
      ++tasks;
      const auto row = kShows.find(icon);
      if (row == kShows.end()) {
        wrong.push_back(std::string(level.name) + ": " + kindOfTask + " " + item + " shows \"" + icon + "\", no task picture");
        continue;
      }
      // The items this task counts: every job's end that reports it, whatever the job.
      std::set<std::string> counted;
      for (const Value& e : entries)
        for (size_t n = 0; n < 4; ++n) {
          const Work w = workOf(e, n);
          if (w.task == kindOfTask && w.item == item) counted.insert(text(get(e, "item")));
        }
      if (counted.empty()) wrong.push_back(std::string(level.name) + ": nothing counts for " + kindOfTask + " " + item);
      for (const std::string& kind : counted)
        if (!row->second.count(kind))
          wrong.push_back(std::string(level.name) + ": " + kindOfTask + " " + item + " counts a " + kind + " but shows \"" + icon + "\"");
    }
  }
  EXPECT_GE(tasks, 40);
  EXPECT_TRUE(wrong.empty()) << join(wrong);
}

// Roads lead somewhere and bridges cross water: every end of the road is an item's place (other
// than a bridge's), and a bridge item stands on its road where the road crosses water, with dry
// land at both ends and no more water than its deck spans.
TEST_F(Levels, RoadsLeadToItemsAndBridgesCrossWater) {
  constexpr double kDeck = 180;  // the bridge picture's deck, shore to shore
  std::vector<std::string> wrong;
  int bridges = 0;
  for (const auto& level : game::LevelTable::levels()) {
    const std::string name = level.name;
    const game::LevelDocument doc = game::LevelDocument::read(root_, name);
    const tools::content::WaterShape shape = waterOf(doc, name);
    std::map<int, std::pair<double, double>> pos;
    for (const Value& n : items(get(doc.graph, "nodes")))
      pos[get(n, "index").intValue()] = {get(n, "pos").array()->get(0).floatValue(), get(n, "pos").array()->get(1).floatValue()};
    std::map<int, std::vector<int>> next;
    for (const Value& e : items(get(doc.graph, "edges"))) {
      next[e.array()->get(0).intValue()].push_back(e.array()->get(1).intValue());
      next[e.array()->get(1).intValue()].push_back(e.array()->get(0).intValue());
    }
    std::set<int> worked;
    for (const Value& entry : items(doc.items)) {
      const std::string cls = entryClass(entry);
      const Value b = get(entry, "binding");
      if (b.isNull()) continue;
      if (cls != "Bridge" && cls != "Camp") worked.insert(b.intValue());
      if (cls != "Bridge") continue;
      ++bridges;
      const int node = b.intValue();
      const auto [x, y] = pos[node];
      if (!shape.wet(x, y)) wrong.push_back(name + ": a bridge stands on dry land at node " + std::to_string(node));
      if (next[node].size() != 2) {
        wrong.push_back(name + ": a bridge at node " + std::to_string(node) + " is no crossing");
        continue;
      }
      double wetLength = 0;
      for (int other : next[node]) {
        const auto [ox, oy] = pos[other];
        if (!shape.dryAround(ox, oy, 20)) wrong.push_back(name + ": the road beyond a bridge runs on in the water");
        const double len = std::hypot(ox - x, oy - y);
        for (double d = 0.5; d < len; d += 1) wetLength += shape.wet(x + (ox - x) * d / len, y + (oy - y) * d / len) ? 1 : 0;
      }
      if (wetLength > kDeck) wrong.push_back(name + ": a bridge's deck spans less than its " + std::to_string(wetLength) + " px of water");
    }
    for (const auto& [node, linked] : next)
      if (linked.size() == 1 && node != doc.campNode && !worked.count(node))
        wrong.push_back(name + ": the road to node " + std::to_string(node) + " leads to nothing");
  }
  EXPECT_GE(bridges, 3) << "no bridges to look at";
  EXPECT_TRUE(wrong.empty()) << join(wrong);
}

// Each land its own trees: the levels' trees and the pines they fell are those of their episode's
// ground (a meadow's leafy trees stand on the meadow only).
TEST_F(Levels, TheirTreesBelongToTheirLand) {
  const std::map<int, std::pair<std::string, std::string>> trees = {
      {1, {"", ""}}, {2, {"forestPine", ""}}, {3, {"desertPalm", "cedar"}}, {4, {"snowPine", "pineSnow"}}, {5, {"ashTree", "pineAsh"}}};
  std::vector<std::string> wrong;
  int seen = 0;
  for (const auto& level : game::LevelTable::levels()) {
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const auto& [tree, pine] = trees.at(level.episode);
    for (const Value& entry : items(doc.items)) {
      const std::string kind = text(get(entry, "item")), image = text(get(entry, "image"));
      if (kind != "sceneryTree" && kind != "pine") continue;
      ++seen;
      const std::string& wanted = kind == "pine" ? pine : tree;
      if (image != wanted)
        wrong.push_back(std::string(level.name) + ": a " + kind + " drawn as \"" + image + "\" where its land has \"" + wanted + "\"");
    }
  }
  EXPECT_GT(seen, 40);
  EXPECT_TRUE(wrong.empty()) << join(wrong);
}

TEST_F(Levels, EverySolutionWinsItsLevelOnPaper) {
  double previousEpisodeLongest = 0, episodeLongest = 0;
  int episode = 1;
  for (const auto& level : game::LevelTable::levels()) {
    SCOPED_TRACE(level.name);
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const Value solution = solutionOf(level.name);
    EXPECT_EQ(text(get(solution, "level")), level.name);
    EXPECT_FALSE(items(get(solution, "clicks")).empty());
    const bool wool = get(get(solution, "results"), "normalMode").intValue() == 3;
    const std::vector<std::string> found = problems(doc, solution, wool);
    EXPECT_TRUE(found.empty()) << join(found);
    if (level.episode != episode) {
      previousEpisodeLongest = episodeLongest;
      episodeLongest = 0;
      episode = level.episode;
    }
    episodeLongest = std::max(episodeLongest, get(solution, "finish").floatValue());
  }
  // The last episode holds the longest level of all.
  EXPECT_GT(episodeLongest, previousEpisodeLongest);
}

// The bonus panel asks every level for its golden wool: every level's items let it be gathered in
// time (the plan with the wool wins on paper, the wool in before the level ends), and the solutions
// the play-through plays gather it in one level of each episode at least.
TEST_F(Levels, EveryLevelsBonusCanBeWonAndSomeSolutionsWinIt) {
  std::map<int, int> won;
  for (const auto& level : game::LevelTable::levels()) {
    SCOPED_TRACE(level.name);
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const Value solution = solutionOf(level.name);
    const Value withWool = get(solution, "withWool");
    ASSERT_TRUE(withWool.isTree()) << "no plan that gathers the wool";
    const std::vector<std::string> found = problems(doc, withWool, true);
    EXPECT_TRUE(found.empty()) << join(found);
    // The bonus asks what the panel shows before the level gives its count: three.
    int count = 0;
    for (const Value& task : items(doc.tasks))
      if (text(get(task, "item")) == "goldenWool") count = get(task, "count").intValue();
    EXPECT_EQ(count, 3);
    won[level.episode] += get(get(solution, "results"), "normalMode").intValue() == 3 ? 1 : 0;
  }
  for (int e = 1; e <= 5; ++e) EXPECT_GE(won[e], 1) << "episode " << e << ": no solution gathers the wool";
}

// A new player blesses the first level's altar of love once and gathers what it shows: that one
// blessing (half the sheep, rounded up, as the level shows them) brings all the wool the bonus asks.
TEST_F(Levels, TheFirstLevelsOneBlessingShowsTheSheepForAllItsWool) {
  const game::LevelDocument doc = game::LevelDocument::read(root_, game::LevelTable::levels().front().name);
  int sheep = 0, wool = 0;
  for (const Value& e : items(doc.items)) sheep += entryClass(e) == "GoldenSheep" ? 1 : 0;
  for (const Value& task : items(doc.tasks))
    if (text(get(task, "item")) == "goldenWool") wool = static_cast<int>(get(task, "count").intValue());
  ASSERT_GT(wool, 0) << "the first level asks no wool";
  EXPECT_GE((sheep + 1) / 2, wool) << "one blessing shows " << (sheep + 1) / 2 << " of its " << sheep
                                   << " golden sheep against a bonus of " << wool << " wool";
}

// Each episode asks more work on average than the one before and leaves less spare time on every
// level: its loosest bonus time, over what its whole plan takes, is tighter than the tightest of
// the episode before.
TEST_F(Levels, TheyRiseInDifficultyEpisodeByEpisode) {
  struct Episode {
    double clicks = 0;  // summed, then averaged
    int levels = 0;
    double loosest = 0, tightest = 1e9;  // bonus time over finish
  };
  std::map<int, Episode> episodes;
  for (const auto& level : game::LevelTable::levels()) {
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const Value plan = get(solutionOf(level.name), "withWool");
    const double margin = get(doc.properties, "bonusTime").floatValue() / get(plan, "finish").floatValue();
    Episode& e = episodes[level.episode];
    e.clicks += static_cast<double>(items(get(plan, "clicks")).size());
    ++e.levels;
    e.loosest = std::max(e.loosest, margin);
    e.tightest = std::min(e.tightest, margin);
  }
  ASSERT_EQ(episodes.size(), 5u);
  const Episode* previous = nullptr;
  for (auto& [number, e] : episodes) {
    SCOPED_TRACE("episode " + std::to_string(number));
    e.clicks /= e.levels;
    if (previous) {
      EXPECT_GT(e.clicks, previous->clicks) << "clicks a level, on average";
      EXPECT_LT(e.loosest, previous->tightest) << "bonus time over the plan's time";
    }
    previous = &e;
  }
}

// The check itself: a small level whose solution goes wrong in each way the check looks for.
TEST(LevelSolutionCheck, FindsEachWayASolutionFails) {
  const char* level = R"({
    "graph": {"nodes": [{"index": 0, "pos": [100, 400]}, {"index": 1, "pos": [300, 400]},
                        {"index": 2, "pos": [500, 400]}, {"index": 3, "pos": [300, 300]},
                        {"index": 4, "pos": [100, 300]}, {"index": 5, "pos": [100, 500]}],
              "edges": [[0, 1], [1, 2], [1, 3], [0, 4], [0, 5]]},
    "items": [{"item": "camp", "fPos": [100, 400], "binding": 0},
              {"item": "pile", "fPos": [300, 380], "binding": 1, "owned": 1, "uid": "pile1"},
              {"item": "pile", "fPos": [300, 280], "binding": 3, "uid": "pile2"},
              {"item": "cyclops", "fPos": [500, 380], "binding": 2, "uid": "cyclops1"},
              {"item": "altarAphrodite", "fPos": [100, 280], "binding": 4, "uid": "altarAphrodite1", "state": "idle"},
              {"item": "goldenSheep", "fPos": [100, 480], "binding": 5, "uid": "goldenSheep1"},
              {"item": "gold", "fPos": [130, 480], "binding": 5, "uid": "gold1"},
              {"item": "mana", "fPos": [70, 480], "binding": 5, "uid": "mana1"},
              {"item": "mana", "fPos": [70, 280], "binding": 4, "uid": "mana2"},
              {"item": "mana", "fPos": [130, 280], "binding": 4, "uid": "mana3"},
              {"item": "meat", "fPos": [320, 280], "binding": 3, "uid": "meat1"},
              {"item": "meat", "fPos": [340, 280], "binding": 3, "uid": "meat2"},
              {"item": "grainFarm", "fPos": [500, 480], "binding": 2, "uid": "grainFarm1", "state": "working"}],
    "tasks": [{"task": "driveAway", "item": "cyclops", "count": 1},
              {"task": "collect", "item": "goldenWool", "count": 1}],
    "properties": {"workers": "\"Dirivo\", \"Zevuz\"", "basicTime": 100, "bonusTime": 60}
  })";
  const game::LevelDocument doc = game::LevelDocument::parse(level, "fixture");
  struct Case {
    const char* name;
    std::string clicks;
    double finish;
    bool wool;
    const char* expected;  // a problem the check must report, or "" for none
  };
  // The cyclops asks 5 mana and 3 meat; the blessing 3 food, which only the farm can give (6 for 2
  // mana), and 1 gold.
  const std::string road = R"({"uid": "pile1", "at": 0.5, "wait": 0.5, "job": "work", "done": 5},
                   {"uid": "meat1", "at": 5.5, "wait": 5, "job": "work", "done": 9},
                   {"uid": "meat2", "at": 9.5, "wait": 4, "job": "work", "done": 12},
                   {"uid": "mana1", "at": 12.5, "wait": 3, "job": "work", "done": 15},
                   {"uid": "mana2", "at": 15.5, "wait": 3, "job": "work", "done": 18},
                   {"uid": "mana3", "at": 18.5, "wait": 3, "job": "work", "done": 21})";
  const std::string bonus = R"(,
                   {"uid": "gold1", "at": 21.5, "wait": 3, "job": "work", "done": 23},
                   {"uid": "grainFarm1", "at": 22, "wait": 0.5, "job": "boost", "done": 28},
                   {"uid": "altarAphrodite1", "at": 28.5, "wait": 6.5, "job": "boost", "done": 32})";
  const std::vector<Case> cases = {
      {"wins", road + R"(, {"uid": "cyclops1", "at": 21.5, "wait": 3, "job": "work", "done": 26})", 26, false, ""},
      {"wins with the wool", road + bonus + R"(, {"uid": "goldenSheep1", "anyOf": ["goldenSheep1"], "at": 32.5, "wait": 4, "job": "gather", "done": 35},
                   {"uid": "cyclops1", "at": 35.5, "wait": 3, "job": "work", "done": 40})", 40, true, ""},
      {"unknown item", R"({"uid": "pile9", "at": 0.5, "wait": 0.5, "job": "work", "done": 5})", 18, false, "no item is called pile9"},
      {"behind the pile", R"({"uid": "pile2", "at": 0.5, "wait": 0.5, "job": "work", "done": 5})", 18, false, "pile2 cannot be reached"},
      {"unpaid", R"({"uid": "pile1", "at": 0.5, "wait": 0.5, "job": "work", "done": 5},
                     {"uid": "cyclops1", "at": 5.5, "wait": 5, "job": "work", "done": 12})", 18, false, "cyclops1 asks 5 mana"},
      {"too fast", R"({"uid": "pile1", "at": 0.5, "wait": 0.5, "job": "work", "done": 1})", 18, false, "pile1 is done sooner"},
      {"twice", R"({"uid": "pile1", "at": 0.5, "wait": 0.5, "job": "work", "done": 5},
                    {"uid": "pile1", "at": 6, "wait": 5.5, "job": "work", "done": 10})", 18, false, "pile1 has no job left"},
      {"task left", R"({"uid": "pile1", "at": 0.5, "wait": 0.5, "job": "work", "done": 5})", 18, false, "task driveAway cyclops gets 0 of 1"},
      {"too slow", road + R"(, {"uid": "cyclops1", "at": 21.5, "wait": 3, "job": "work", "done": 65})", 65, false, "past the bonus time"},
      {"sheep never shown", road + R"(, {"uid": "goldenSheep1", "at": 22, "wait": 3.5, "job": "gather", "done": 24})", 24, false,
       "goldenSheep1 is not shown by a blessing"},
      {"sheep after the blessing", road + bonus + R"(, {"uid": "goldenSheep1", "at": 47, "wait": 18.5, "job": "gather", "done": 50},
                   {"uid": "cyclops1", "at": 50.5, "wait": 3.5, "job": "work", "done": 55})", 55, true, "goldenSheep1 is not shown"},
      {"wool after the end", road + bonus + R"(, {"uid": "cyclops1", "at": 32.5, "wait": 4, "job": "work", "done": 36},
                   {"uid": "goldenSheep1", "at": 33, "wait": 0.5, "job": "gather", "done": 36})", 36, true,
       "the last golden wool is in after the last main task"},
      {"wool left", road + R"(, {"uid": "cyclops1", "at": 21.5, "wait": 3, "job": "work", "done": 26})", 26, true,
       "the bonus gets 0 of 1 golden wool"},
      {"blessing unpaid", road + R"(, {"uid": "altarAphrodite1", "at": 21.5, "wait": 3, "job": "boost", "done": 25})", 25, false,
       "altarAphrodite1 asks 3 food"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string results = c.wool ? R"({"normalMode": 3, "expertMode": 4, "noTimeLimitMode": 1})"
                                       : R"({"normalMode": 2, "expertMode": 2, "noTimeLimitMode": 1})";
    const Value solution = Json::parse(std::string(R"({"level": "fixture", "finish": )") + std::to_string(c.finish) +
                                       R"(, "results": )" + results + R"(, "clicks": [)" + c.clicks + "]}");
    const std::vector<std::string> found = problems(doc, solution, c.wool);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(found.empty()) << join(found);
    } else {
      EXPECT_NE(join(found).find(c.expected), std::string::npos) << join(found);
    }
  }
}

}  // namespace
}  // namespace orv
