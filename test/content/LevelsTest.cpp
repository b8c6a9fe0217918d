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

namespace orv {
namespace {

namespace fs = std::filesystem;
using platform::Json;
using rt::Value;

Value get(const Value& v, const char* key) { return Dynamo::get(v, rt::Sym(key)); }

std::string text(const Value& v) { return v.isString() ? v.str() : ""; }

std::vector<Value> items(const Value& v) {
  std::vector<Value> out;
  if (!v.isNull()) rt::forEachItem(v, [&](const Value& x) { out.push_back(x); });
  return out;
}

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

using Resources = std::map<std::string, double>;

Resources resources(const Value& record) {
  Resources out;
  if (record.isTree()) {
    for (const auto& e : record.dict()->entries()) out[e.key.str()] += e.value.floatValue();
  }
  return out;
}

/// The job the n-th click on an entry starts, read from the rules table: a building's or an
/// altar's repair, a staged item's stage n, the single job of anything else. Null when the entry
/// offers no such job.
Value jobOf(const Value& entry, size_t n) {
  const Value kind = get(kinds(), text(get(entry, "item")).c_str());
  const std::string cls = text(get(kind, "instantiate"));
  if (cls == "Building" || cls == "Altar") return n == 0 ? get(kind, "repair") : Value();
  if (cls == "BigItem") {
    const std::vector<Value> stages = items(get(kind, "stages"));
    return n < stages.size() ? stages[n] : Value();
  }
  return n == 0 && !get(kind, "availableTo").isNull() ? kind : Value();
}

/// What a finished job reports to the level's "repair" tasks: a building's kind, "altar", or a
/// staged item's group once its last stage is done.
std::string repairReport(const Value& entry, size_t n) {
  const std::string kindName = text(get(entry, "item"));
  const Value kind = get(kinds(), kindName.c_str());
  const std::string cls = text(get(kind, "instantiate"));
  const std::string group = get(kind, "taskGroup").isString() ? text(get(kind, "taskGroup")) : kindName;
  if (cls == "Building") return group;
  if (cls == "Altar") return "altar";
  if (cls == "BigItem" && n + 1 == items(get(kind, "stages")).size()) return group;
  return "";
}

/// Every way a solution fails to win its level on paper; empty when it wins.
std::vector<std::string> problems(const game::LevelDocument& doc, const Value& solution) {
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

  std::map<size_t, size_t> clicksOn;
  std::map<size_t, double> clearedAt;  // obstacle entry -> when its job ends
  std::vector<std::pair<double, Resources>> yields;
  Resources paid;
  std::map<std::string, int> reports;
  double previous = 0, lastReport = 0;
  const std::vector<Value> clicks = items(get(solution, "clicks"));
  for (size_t c = 0; c < clicks.size(); ++c) {
    const Value& click = clicks[c];
    const std::string uid = text(get(click, "uid"));
    const double at = get(click, "at").floatValue(), done = get(click, "done").floatValue();
    if (at < previous) fault(c, "clicked before the click before it");
    if (std::fabs(get(click, "wait").floatValue() - (at - previous)) > 0.051) fault(c, "its wait does not lead to its time");
    previous = at;
    auto found = byUid.find(uid);
    if (found == byUid.end()) {
      fault(c, "no item is called " + uid);
      continue;
    }
    const size_t index = found->second;
    const Value& entry = entries[index];
    const size_t n = clicksOn[index]++;
    const Value job = jobOf(entry, n);
    if (job.isNull()) {
      fault(c, uid + " has no job left to start");
      continue;
    }
    // A hero of the level must be allowed to do it.
    bool someone = false;
    for (const Value& w : items(get(job, "availableTo"))) someone |= std::count(heroes.begin(), heroes.end(), w.str()) > 0;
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
    // Paid from what finished jobs yielded, less what earlier clicks paid.
    Resources have;
    for (const auto& [t, r] : yields) {
      if (t <= at) {
        for (const auto& [k, v] : r) have[k] += v;
      }
    }
    const Resources demands = resources(get(job, "demands"));
    for (const auto& [k, v] : demands) {
      if (have[k] - paid[k] < v) fault(c, uid + " asks " + std::to_string(static_cast<int>(v)) + " " + k + " the level has not yet yielded");
      paid[k] += v;
    }
    const double duration = get(job, "duration").floatValue();
    if (done < at + duration) fault(c, uid + " is done sooner than its work lasts");
    yields.emplace_back(done, resources(get(job, "emits")));
    if (!get(entry, "owned").isNull()) clearedAt[index] = done;
    const std::string report = repairReport(entry, n);
    if (!report.empty()) {
      ++reports[report];
      lastReport = std::max(lastReport, done);
    }
  }
  // The counters stop at 30: what the clicks yield must never need more.
  Resources total;
  for (const auto& [t, r] : yields) {
    for (const auto& [k, v] : r) total[k] += v;
  }
  for (const auto& [k, v] : total) {
    if (v > 30) out.push_back("the clicks yield " + std::to_string(static_cast<int>(v)) + " " + k + ", over the cap");
  }
  // Every main task completed, within the bonus time even without the normal mode's extra.
  for (const Value& task : items(doc.tasks)) {
    const std::string item = text(get(task, "item"));
    if (item == "goldenWool") continue;
    const int count = get(task, "count").isNull() ? 1 : get(task, "count").intValue();
    if (text(get(task, "task")) != "repair") {
      out.push_back("task " + text(get(task, "task")) + " " + item + " is not counted here");
    } else if (reports[item] < count) {
      out.push_back("task repair " + item + " gets " + std::to_string(reports[item]) + " of " + std::to_string(count));
    }
  }
  const double finish = get(solution, "finish").floatValue();
  if (finish + 0.05 < lastReport) out.push_back("the last task ends after the finish");
  if (finish >= get(doc.properties, "bonusTime").floatValue()) out.push_back("the finish lies past the bonus time");
  const Value results = get(solution, "results");
  if (get(results, "normalMode").intValue() != 3 || get(results, "expertMode").intValue() != 4 ||
      get(results, "noTimeLimitMode").intValue() != 1)
    out.push_back("a win within the bonus time ends 3, 4 and 1");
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
    // Water tiles are 128-pixel cells moved by their set's shift.
    auto wet = [&](const Value& entry) {
      const Value pos = get(entry, "fPos");
      for (const Value& set : items(get(water, level.name))) {
        const Value shift = get(set, "shift");
        const double sx = shift.isPoint() ? shift.pointValue().x : 0, sy = shift.isPoint() ? shift.pointValue().y : 0;
        const int c = static_cast<int>(std::floor((pos.array()->get(0).floatValue() - sx) / 128));
        const int r = static_cast<int>(std::floor((pos.array()->get(1).floatValue() - sy) / 128));
        for (const Value& cell : items(get(set, "list")))
          if (cell.array()->get(0).intValue() == c && cell.array()->get(1).intValue() == r) return true;
      }
      return false;
    };
    bool lifeOnWater = false;
    for (const Value& entry : items(doc.items)) {
      const std::string kind = text(get(entry, "item")), cls = entryClass(entry);
      kindsUsed.insert(kind);
      classesUsed.insert(cls);
      if (cls == "Custom") scenesUsed.insert(text(get(entry, "image")));
      if ((cls == "Building" || cls == "Altar" || cls == "BigItem" || cls == "Camp") && wet(entry))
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

TEST_F(Levels, EverySolutionWinsItsLevelOnPaper) {
  double previousEpisodeLongest = 0, episodeLongest = 0;
  int episode = 1;
  for (const auto& level : game::LevelTable::levels()) {
    SCOPED_TRACE(level.name);
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const Value solution = solutionOf(level.name);
    EXPECT_EQ(text(get(solution, "level")), level.name);
    EXPECT_FALSE(items(get(solution, "clicks")).empty());
    const std::vector<std::string> found = problems(doc, solution);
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

// Each episode asks more work on average than the one before and leaves less spare time on every
// level: its loosest bonus time, over what its solution takes, is tighter than the tightest of the
// episode before.
TEST_F(Levels, TheyRiseInDifficultyEpisodeByEpisode) {
  struct Episode {
    double clicks = 0;  // summed, then averaged
    int levels = 0;
    double loosest = 0, tightest = 1e9;  // bonus time over finish
  };
  std::map<int, Episode> episodes;
  for (const auto& level : game::LevelTable::levels()) {
    const game::LevelDocument doc = game::LevelDocument::read(root_, level.name);
    const Value solution = solutionOf(level.name);
    const double margin = get(doc.properties, "bonusTime").floatValue() / get(solution, "finish").floatValue();
    Episode& e = episodes[level.episode];
    e.clicks += static_cast<double>(items(get(solution, "clicks")).size());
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
      EXPECT_LT(e.loosest, previous->tightest) << "bonus time over the solution's time";
    }
    previous = &e;
  }
}

// The check itself: a small level whose solution goes wrong in each way the check looks for.
TEST(LevelSolutionCheck, FindsEachWayASolutionFails) {
  const char* level = R"({
    "graph": {"nodes": [{"index": 0, "pos": [100, 400]}, {"index": 1, "pos": [300, 400]},
                        {"index": 2, "pos": [500, 400]}, {"index": 3, "pos": [300, 300]}],
              "edges": [[0, 1], [1, 2], [1, 3]]},
    "items": [{"item": "camp", "fPos": [100, 400], "binding": 0},
              {"item": "pile", "fPos": [300, 380], "binding": 1, "owned": 1, "uid": "pile1"},
              {"item": "pile", "fPos": [300, 280], "binding": 3, "uid": "pile2"},
              {"item": "logger", "fPos": [500, 380], "binding": 2, "uid": "logger1"}],
    "tasks": [{"task": "repair", "item": "logger", "count": 1}],
    "properties": {"workers": "\"Dirivo\", \"Zevuz\"", "basicTime": 100, "bonusTime": 40}
  })";
  const game::LevelDocument doc = game::LevelDocument::parse(level, "fixture");
  struct Case {
    const char* name;
    const char* clicks;
    double finish;
    const char* expected;  // a problem the check must report, or "" for none
  };
  const Case cases[] = {
      {"wins", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 5},
                   {"uid": "pile2", "at": 5.5, "wait": 5, "done": 11},
                   {"uid": "logger1", "at": 11.5, "wait": 6, "done": 18}])", 18, ""},
      {"unknown item", R"([{"uid": "pile9", "at": 0.5, "wait": 0.5, "done": 5}])", 18, "no item is called pile9"},
      {"behind the pile", R"([{"uid": "pile2", "at": 0.5, "wait": 0.5, "done": 5}])", 18, "pile2 cannot be reached"},
      {"unpaid", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 5},
                     {"uid": "logger1", "at": 5.5, "wait": 5, "done": 12}])", 18, "logger1 asks 4 materials"},
      {"paid too early", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 5},
                             {"uid": "pile2", "at": 5.5, "wait": 5, "done": 11},
                             {"uid": "logger1", "at": 6, "wait": 0.5, "done": 18}])", 18, "logger1 asks 4 materials"},
      {"too fast", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 1}])", 18, "pile1 is done sooner"},
      {"twice", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 5},
                    {"uid": "pile1", "at": 6, "wait": 5.5, "done": 10}])", 18, "pile1 has no job left"},
      {"task left", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 5}])", 18, "task repair logger gets 0 of 1"},
      {"too slow", R"([{"uid": "pile1", "at": 0.5, "wait": 0.5, "done": 5},
                       {"uid": "pile2", "at": 5.5, "wait": 5, "done": 11},
                       {"uid": "logger1", "at": 11.5, "wait": 6, "done": 45}])", 45, "past the bonus time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value solution = Json::parse(std::string(R"({"level": "fixture", "finish": )") + std::to_string(c.finish) +
                                       R"(, "results": {"normalMode": 3, "expertMode": 4, "noTimeLimitMode": 1}, "clicks": )" +
                                       c.clicks + "}");
    const std::vector<std::string> found = problems(doc, solution);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(found.empty()) << join(found);
    } else {
      EXPECT_NE(join(found).find(c.expected), std::string::npos) << join(found);
    }
  }
}

}  // namespace
}  // namespace orv
