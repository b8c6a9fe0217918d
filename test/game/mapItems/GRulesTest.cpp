/*
 * Checks the table of item kinds that GRules builds, both the raw form, in which a kind may name a
 * base, and the resolved form, in which the base's keys are merged in. The tests of the whole
 * table read one resolved copy, built on first use and shared between them, so they must not write
 * to it; tests that change data build their own. Dotted paths reach into the dynamic values.
 * Comparisons go by content or by object identity, since sharing and copying are both part of what
 * is checked. Inheritance is also run on small tables written in the tests.
 */
#include "game/mapItems/GRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "support/Errors.h"
#include "support/SameData.h"

namespace orv::game::mapItems {
namespace {

using rt::Sym;
using rt::Value;

// ---- Reading and comparing dynamic data

/// Follows a dotted path ("boost.demands.food", "stages.1.sound") through maps, records and lists.
/// nullopt when a step is missing, so an absent key stays apart from a key that holds null.
std::optional<Value> at(const Value& root, std::string_view path) {
  Value v = root;
  size_t start = 0;
  // Each round takes the text up to the next dot. For "stages.1.sound" the steps start at 0, 7 and
  // 9; the last finds no dot and leaves through the break. The <= lets an empty path, or one that
  // ends in a dot, still look up an empty key instead of returning the holder.
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string step(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (const rt::Dict* d = v.dict()) {
      const Value* found = d->find(Sym(step));
      if (!found) return std::nullopt;
      v = *found;
    } else if (v.isListLike()) {
      const auto items = rt::itemsOf(v);
      // A step into a list must be a decimal index: std::stoul throws on a word, so a wrong path
      // of that sort ends the test with an exception, while an index past the end counts as
      // absent.
      size_t i = std::stoul(step);
      if (i >= items.size()) return std::nullopt;
      v = items[i];
    } else {
      return std::nullopt;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return v;
}

using test::sameData;

// Keeps the two kinds of nothing apart in failure messages: a missing key prints as <absent>, a
// key that holds null prints as the runtime writes null.
std::string show(const std::optional<Value>& v) { return v ? rt::toString(*v) : "<absent>"; }

// Lists the keys in the order the dictionary yields them, which two tests below compare as it is.
// The holder must be a map or a record, since dict() is used without a check.
std::vector<std::string> keysOf(const Value& holder) {
  std::vector<std::string> out;
  for (const auto& e : holder.dict()->entries()) out.push_back(e.key.str());
  return out;
}

// ---- Expected values

Value rec(std::initializer_list<std::pair<Sym, Value>> fields) { return rt::record(fields); }
Value arr(std::initializer_list<Value> items) { return rt::array(items); }
// The delay is a Value rather than a number so that whole and fractional delays, such as 4 and
// 0.3, keep their own numeric type.
Value snd(const char* name, Value delay) { return rec({{"name", name}, {"delay", std::move(delay)}}); }

// Builds an expected enumeration value through the registry, by path and case name. The
// enumeration must be registered already; if it is not, the throw names the path instead of
// letting a null pointer be used.
Value enumCase(const char* path, const char* name, std::vector<Value> args = {}) {
  const rt::EnumInfo* e = rt::Registry::instance().findEnum(path);
  if (!e) throw std::logic_error(std::string("enumeration not registered: ") + path);
  return e->create(name, args);
}
// An alignment nested three deep: case B holds a horizontal case without arguments and the
// vertical case R, which carries the fraction f. Comparison by content must therefore reach the
// number inside.
Value BR(double f) {
  return enumCase("display.Alignment", "B",
                  {enumCase("display.Horizontal", "HCenter"), enumCase("display.Vertical", "R", {f})});
}
Value BBottom() {
  return enumCase("display.Alignment", "B",
                  {enumCase("display.Horizontal", "HCenter"), enumCase("display.Vertical", "Bottom")});
}
Value Center() { return enumCase("display.Alignment", "Center"); }

// These two lists are spelled out here instead of being taken from GRules, so a change to the
// lists there shows up as a failed row.
Value one() { return arr({"Dirivo", "Deradi", "Vadez"}); }
Value two() { return arr({"Zevuz"}); }

/// The resolved table, built once for the read-only tests.
const Value& table() {
  // A function-local static is built at the first call, not at program start, and then lives to
  // the end of the run. A write through it would leak into whichever tests run later.
  static const Value t = GRules::get();
  return t;
}

const Value& kind(const char* name) {
  // Points into the static table, so the returned reference stays valid after the call. An unknown
  // name throws with the name in the message rather than returning something empty.
  const Value* v = table().dict()->find(Sym(name));
  if (!v) throw std::logic_error(std::string("no kind ") + name);
  return *v;
}

/// Every job record of a resolved kind: the top level of a single-job kind, its named jobs, its stages.
std::vector<std::pair<std::string, Value>> jobsOf(const std::string& name, const Value& record) {
  std::vector<std::pair<std::string, Value>> jobs;
  // The presence of either key makes the top level a job, whatever the key holds. The beacon kind
  // has a workerMode and no duration, so both must be asked; camp has neither and yields no job
  // here.
  if (record.dict()->exists("duration") || record.dict()->exists("workerMode")) jobs.emplace_back(name, record);
  // The label grows with the path, as in "grainFarm.boost", so a failed check names the job and
  // not only the kind. A kind without the named job adds nothing.
  for (const char* j : {"repair", "upgrade", "extinguish", "boost"})
    if (auto v = at(record, j)) jobs.emplace_back(name + "." + j, *v);
  if (auto stages = at(record, "stages")) {
    const auto items = rt::itemsOf(*stages);
    // Stages are labelled by their index from 0, so the second stage of granary is
    // "granary.stages.1", the same form that the path lookup accepts.
    for (size_t i = 0; i < items.size(); ++i) jobs.emplace_back(name + ".stages." + std::to_string(i), items[i]);
  }
  return jobs;
}

// ---- The table as a whole

TEST(GRules, HasEveryKindResolvedThroughItsBase) {
  // Fatal, because the next line and the loops below go through dict() and would use a null
  // pointer if the table were no map.
  ASSERT_TRUE(table().isHash());
  EXPECT_EQ(table().dict()->size(), 103u);

  // The table as written, before resolution. The loop walks this one and looks up each kind in the
  // resolved table, so a kind lost during resolution throws from the lookup.
  const Value raw = GRules::kindTable();
  int inheriting = 0;
  for (const auto& [name, own] : raw.dict()->entries()) {
    SCOPED_TRACE(name.str());
    const Value& resolved = kind(name.c_str());
    EXPECT_FALSE(resolved.dict()->exists("inherits"));
    const Value* base = own.dict()->find("inherits");
    // A kind without a base must come out with its content unchanged; it is left out of the count
    // of inheriting kinds.
    if (!base) {
      EXPECT_TRUE(sameData(resolved, own));
      continue;
    }
    ++inheriting;
    const Value* baseRecord = raw.dict()->find(base->sym());
    ASSERT_NE(baseRecord, nullptr) << "unknown base " << base->str();
    // Resolution goes one step only. A base that named another base would be an error, which a
    // later test provokes on purpose.
    EXPECT_FALSE(baseRecord->dict()->exists("inherits")) << "bases stand alone";
    // Every key of the base is there, and the kind's own atoms and lists win over the base's.
    for (const auto& [key, baseValue] : baseRecord->dict()->entries()) {
      EXPECT_TRUE(resolved.dict()->exists(key)) << key.str();
      // Keys that both sides hold are left to the loop below, which knows whether the kind's own
      // value replaces the base's or is merged with it.
      if (!own.dict()->exists(key)) {
        EXPECT_TRUE(sameData(resolved.dict()->get(key), baseValue)) << key.str();
      }
    }
    for (const auto& [key, ownValue] : own.dict()->entries()) {
      if (key == Sym("inherits")) continue;
      ASSERT_TRUE(resolved.dict()->exists(key)) << key.str();
      // Nested records are skipped because a merge can give them more keys than the kind wrote, so
      // they need not equal the kind's own value. What a merged record holds is checked by the
      // rows of the next test.
      if (!ownValue.isTree()) {
        EXPECT_TRUE(sameData(resolved.dict()->get(key), ownValue)) << key.str();
      }
    }
  }
  EXPECT_EQ(inheriting, 73);
  // The two groups add up to the whole: 73 kinds with a base and 30 without make the 103 counted
  // above.
  EXPECT_EQ(static_cast<int>(raw.dict()->size()) - inheriting, 30);
}

TEST(GRules, KindsCarryTheValuesOfTheDesignTables) {
  (void)table();  // registers the pivot enumerations
  // Null and absent are different results here: hyperFishingPlace has a workerMode key that holds
  // null, while hydra has no such key at all.
  const Value null;
  const std::optional<Value> absent;
  // One row is one path in one resolved kind. An empty optional demands that the path leads
  // nowhere; a Value that is null demands a key holding null.
  struct Row {
    const char* kind;
    const char* path;
    std::optional<Value> expected;
  };
  const Row rows[] = {
      // Camp, altars, buildings and bridges.
      {"altar", "access", 35},
      {"altar", "pivot", BR(0.75)},
      {"altar", "production", rec({{"mana", 1}})},
      {"altar", "boostMultiplier", 3},
      {"altarZeus", "dice", arr({3, 1})},
      {"altarZeus", "boost.duration", 1.5},
      {"altarZeus", "boost.workerMode", "pray"},
      {"altarZeus", "boost.availableTo", two()},
      {"altarZeus", "boost.demands", rec({{"food", 3}, {"gold", 1}})},
      {"altarZeus", "boost.sound", snd("altarZeusBoost", 0.3)},
      {"altarZeus", "repair", rec({{"duration", 5}, {"demands", rec({{"materials", 5}, {"marble", 5}})}, {"workerMode", "build"}, {"workerSound", "repairStone"}, {"approachMode", "bag"}, {"extraEffects", arr({"buildDust"})}, {"availableTo", one()}, {"sound", snd("altarRepaired", 4.5)}})},
      {"altarZeus", "boost.approachMode", absent},
      {"altarHermes", "dice", absent},
      {"altarHermes", "boost.sound", snd("altarHermesBoost", 0.3)},
      {"altarAphrodite", "boost.sound.name", "altarAphroditeBoost"},
      {"building", "upgradeLevel", 1},
      {"building", "maxUpgradeLevel", 3},
      {"grainFarm", "access", 80},
      {"grainFarm", "production", rec({{"food", 1}})},
      {"grainFarm", "repair", rec({{"duration", 4}, {"demands", rec({{"materials", 6}})}, {"workerMode", "build"}, {"workerSound", "repairBuilding"}, {"approachMode", "log"}, {"returnMode", "run"}, {"extraEffects", arr({"buildDust"})}, {"availableTo", one()}, {"sound", snd("buildingRepaired", 4)}})},
      {"grainFarm", "upgrade", rec({{"duration", 4}, {"demands", rec({{"materials", 5}})}, {"workerMode", "build"}, {"workerSound", "repairBuilding"}, {"approachMode", "log"}, {"returnMode", "run"}, {"extraEffects", arr({"buildDust"})}, {"availableTo", one()}, {"sound", snd("buildingUpgraded", 4)}})},
      {"grainFarm", "extinguish", rec({{"duration", 1.5}, {"demands", rec({{"mana", 4}})}, {"workerMode", "pray"}, {"extraEffects", arr({"rain"})}, {"availableTo", two()}, {"sound", "rain"}})},
      {"grainFarm", "boost", rec({{"duration", 3}, {"returnMode", "bag"}, {"extraEffects", arr({"boostDust", "boostSparkles"})}, {"availableTo", one()}, {"demands", rec({{"mana", 2}})}, {"sound", snd("grainFarmBoost", 0.1)}})},
      {"dateGarden", "image", "persian/dateGarden"},
      {"dateGarden", "access", 70},
      {"dateGarden", "boost.sound", snd("gardenBoost", 0.1)},
      {"oliveGarden", "production", rec({{"oil", 1}})},
      {"sheepFarm", "repair.demands", rec({{"materials", 4}, {"mana", 4}})},
      {"sheepFarm", "boost.availableTo", one()},
      {"logger", "access", 60},
      {"logger", "boost.returnMode", "log"},
      {"logger", "repair.approachMode", "log"},
      {"logger", "boost.approachMode", absent},
      {"quarry", "boost.returnMode", "bag"},
      {"quarry", "repair.demands", rec({{"materials", 6}, {"mana", 4}})},
      {"bridgeStone", "access", 40},
      {"bridgeStone", "zLayer", "ground"},
      {"bridgeStone", "workerMode", "build"},
      {"bridgeStone", "sound", snd("blockageRepaired", 4)},
      {"bridgeStone", "workerSound", "repairStone"},
      {"bridgeStone", "demands", rec({{"materials", 6}, {"mana", 2}})},
      {"bridgeStone", "duration", 5},
      {"bridgeWood", "workerSound", "repairWooden"},
      {"bridgeWood", "availableTo", one()},
      {"bridgeWood", "duration", 5},
      {"camp", "access", absent},
      // Pickups, obstacles, mines and merchants.
      {"mana", "instantiate", "Guard"},
      {"mana", "pivot", BR(0.72)},
      {"mana", "dice", arr({5, 1})},
      {"mana", "duration", 1.2},
      {"mana", "emits", rec({{"mana", 2}})},
      {"gold", "pivot", absent},
      {"gold", "duration", 0.1},
      {"gold", "slowdown", 4},
      {"fish", "pivot", BR(0.6)},
      {"fish", "emits", rec({{"fish", 2}})},
      {"meat", "pivot", BR(0.6)},
      {"holeWood", "sound", arr({snd("blockageRepaired", 4)})},
      {"holeWood", "duration", 4},
      {"holeWood", "workerMode", "build"},
      {"holeWood", "availableTo", one()},
      {"holeWood", "zLayer", "ground"},
      {"holeWood", "demands", rec({{"materials", 3}})},
      {"holeWood", "workerSound", "repairWooden"},
      {"holeStone", "demands", rec({{"materials", 5}})},
      {"pile", "zLayer", absent},
      {"pile", "returnMode", "log"},
      {"bigStone", "extraEffects", arr({"turmoil", "lightning"})},
      {"bigStone", "emits", rec({{"materials", 8}})},
      {"fire", "instantiate", "Bonfire"},
      {"fire", "sound", "rain"},
      {"goldmine", "emits", rec({{"gold", 1}, {"marble", 2}})},
      {"goldmine", "demands", absent},
      {"magicCrystal", "access", absent},
      {"magicCrystal", "workerSound", absent},
      {"magicCrystal", "workerMode", "axe"},
      {"orichalcumVein", "instantiate", "Merchant"},
      {"orichalcumVein", "groundMark", "small"},
      {"orichalcumVein", "returnMode", "bag"},
      {"orichalcumVein", "availableTo", one()},
      {"orichalcumVein", "access", 30},
      {"orichalcumVein", "workerMode", "pick"},
      {"orichalcumVein", "workerSound", "hack"},
      {"orichalcumVein", "duration", 3},
      {"orichalcumVein", "table", false},
      {"orichalcumVein", "noTrade", true},
      {"orichalcumVein", "dice", arr({1})},
      {"goldVein", "pivot", BR(0.6)},
      {"persianFisherman", "pivot", absent},
      {"persianFisherman", "boostAffected", absent},
      {"persianFisherman", "dice", arr({12, 1})},
      {"persianMerchant", "boostAffected", true},
      {"caveMerchant", "pivot", BBottom()},
      {"caveMerchant", "dice", arr({8, 1, 1})},
      {"hyperFishingPlace", "workerMode", null},
      {"hyperFishingPlace", "availableTo", arr({"Deradi"})},
      {"hyperFishingPlace", "access", 3},
      {"hyperFishingPlace", "tableDistance", 5},
      // Guards and creatures.
      {"troll", "access", 40},
      {"troll", "pivot", BR(0.75)},
      {"troll", "duration", 1.5},
      {"troll", "emits", rec({{"magicCrystal", 1}})},
      {"troll", "dice", arr({12, 3, 1})},
      {"hydra", "access", 30},
      {"hydra", "duration", 2},
      {"hydra", "workerMode", absent},
      {"minotaur", "demands", rec({{"mana", 10}})},
      {"minotaur", "emits", rec({{"gold", 3}})},
      {"elk", "demands", rec({{"mana", 5}, {"herbs", 3}})},
      {"elk", "dice", arr({20, 1, 2, 2})},
      {"centaur", "slowdown", 2},
      {"soul", "workerMode", "pray"},
      {"caveGuard", "pivot", BR(0.8)},
      {"greekProtester", "duration", 0.8},
      {"greekProtester", "mute", true},
      {"firewall", "access", absent},
      {"firewall", "instantiate", "RCBlockage"},
      {"firewall", "disappearAnimation", true},
      {"firewall", "duration", absent},
      // Big items.
      {"zeus", "access", 60},
      {"zeus", "groundMark", "big"},
      {"zeus", "pivot", BR(0.8)},
      {"zeus", "stages.2", rec({{"duration", 1.5}, {"demands", rec({{"mana", 15}})}, {"workerMode", "pray"}, {"extraEffects", arr({"lightning"})}, {"availableTo", two()}})},
      {"zeus", "stages.3", absent},
      {"poseidon", "stages.2.sound", "poseidonComplete"},
      {"thor", "stages.0.demands", rec({{"marble", 30}, {"magicCrystal", 3}})},
      {"angryZeus", "stages.1.alphaTransition", false},
      {"dionysus", "stages.0.sound", "dionysusComplete"},
      {"aphrodite", "groundMark", "medium"},
      {"persianArc1", "taskGroup", "palace"},
      {"persianArc1", "stages.0.duration", 5},
      {"mechHands", "pivot", Center()},
      {"entrance", "pivot", Center()},
      {"hyperHouse", "stages.0.sound", snd("houseComplete", 3)},
      {"granary", "stages.0.alphaTransition", absent},
      {"granary", "stages.0.sound", snd("depotComplete", 5)},
      {"granary", "stages.1.alphaTransition", false},
      {"granary", "stages.1.duration", 0.5},
      {"hyperFishDepot", "stages.1.demands", rec({{"fish", 15}})},
      {"datePalm", "alphaTransition", false},
      {"datePalm", "stages.0.alphaTransition", true},
      {"datePalm", "stages.1.alphaTransition", absent},
      {"goldenPalm", "stages.0.demands", rec({{"gold", 3}, {"mana", 3}})},
      {"pine", "access", 30},
      {"pine", "pivot", BR(0.9)},
      {"pine", "stages.0.emits", rec({{"materials", 5}})},
      {"pine", "stages.0.sound", snd("pineDown", 2)},
      {"herbs", "stages.0.emits", rec({{"herbs", 3}})},
      {"prophecyStone", "access", 15},
      {"prophecyStone", "loopAnimation", true},
      {"bigItem", "stages", absent},
      // Scenery, collectibles and special items.
      {"goldenSheep", "duration", 0.1},
      {"goldenSheep", "availableTo", two()},
      {"goldenSheep", "pivot", BR(0.7)},
      {"sceneryTree", "instantiate", "Scenery"},
      {"sceneryTree", "prefix", "animations/scenery/tree/"},
      {"sceneryTree", "slowdown", 3},
      {"sceneryTree", "pivot", BBottom()},
      {"sceneryCrowd", "slowdown", 5},
      {"sceneryCrowd", "dice", null},
      {"sceneryCrowd", "prefix", "animations/scenery/crowd/"},
      {"candle", "slowdown", 3},
      {"candle", "dice", absent},
      {"sparks", "dice", arr({2, 1, 1, 1})},
      {"waterShine", "dice", arr({4, 1, 1, 1, 1, 1})},
      {"fishingPlaceMark", "dice", arr({1, 3, 3})},
      {"roadSign", "count", 2},
      {"grille", "zLayer", "floor"},
      {"bird", "zLayer", "front2"},
      {"bird", "slowdown", 2},
      {"custom", "prefix", "animations/custom/"},
      {"beacon", "prefix", absent},
      {"beacon", "workerMode", "stay"},
  };
  // Failures are not fatal, so one run reports every row that is off and not just the first.
  for (const Row& row : rows) {
    const std::optional<Value> actual = at(kind(row.kind), row.path);
    if (!row.expected) {
      // A key that is present but holds null fails an absent row too, since the optional then has
      // a value.
      EXPECT_FALSE(actual.has_value()) << row.kind << "." << row.path << " is " << show(actual);
    } else {
      // The test for actual comes first: a missing path yields an empty optional, which must not
      // be dereferenced. It then fails with <absent> in the message.
      EXPECT_TRUE(actual && sameData(*actual, *row.expected))
          << row.kind << "." << row.path << ": expected " << show(row.expected) << ", got " << show(actual);
    }
  }
}

TEST(GRules, SomeKindsHoldExactlyTheirFewKeys) {
  // Whole key sets are compared, so a surplus key fails as well as a missing one. This catches a
  // key that slips in from a base, which rows of single paths would miss.
  const std::map<std::string, std::vector<std::string>> cases = {
      {"camp", {"instantiate", "prefix"}},
      {"rcBlockage", {"instantiate", "prefix", "access", "duration", "mute"}},
      {"hint", {"instantiate"}},
      {"beacon", {"instantiate", "workerMode"}},
      {"alphaLayer", {"instantiate", "prefix"}},
      {"bigItem", {"instantiate", "prefix", "access", "groundMark", "pivot"}},
  };
  for (const auto& [name, keys] : cases) {
    auto actual = keysOf(kind(name.c_str()));
    // Both sides are sorted because the order in which a resolved record lists its keys is not
    // part of this check.
    std::sort(actual.begin(), actual.end());
    auto expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected) << name;
  }
}

TEST(GRules, KindsThatShareTheirDataAreDistinctObjects) {
  // Each pair must match in content and still be two objects, so that a change made to one kind at
  // run time cannot appear in the other.
  for (auto [a, b] : {std::pair{"persianWarrior", "greekWarrior"}, std::pair{"persianMerchant", "hyperMerchant"},
                      std::pair{"persianHouse", "greekHouse"}}) {
    EXPECT_TRUE(sameData(kind(a), kind(b))) << a << " / " << b;
    EXPECT_FALSE(kind(a).same(kind(b)));
  }
  // The same holds one level further in. A shallow copy would pass the check above but share its
  // stages, and would fail here.
  EXPECT_FALSE(at(kind("persianHouse"), "stages.0")->same(*at(kind("greekHouse"), "stages.0")));
}

TEST(GRules, EveryKindIsCreatedByTheClassTheClassMapTableNames) {
  // Written from class to kinds, the reverse of the table, in which each kind names its class
  // under "instantiate". The loop below turns the table round so the two can be compared.
  const std::map<std::string, std::vector<std::string>> byClass = {
      {"Camp", {"camp"}},
      {"Altar", {"altar", "altarZeus", "altarHermes", "altarAphrodite"}},
      {"Blockage", {"gold", "fish", "meat", "hole", "holeWood", "holeStone", "pile", "bigStone", "goldmine", "oremine", "magicCrystal"}},
      {"Bonfire", {"fire"}},
      {"Bridge", {"bridge", "bridgeWood", "bridgeStone"}},
      {"Building", {"building", "grainFarm", "dateGarden", "oliveGarden", "sheepFarm", "logger", "quarry"}},
      {"Guard", {"mana", "guard", "persianWarrior", "elephant", "centaur", "hydra", "cyclops", "lion", "dog", "greekWarrior", "bear", "elk", "wolf", "troll", "soul", "minotaur", "caveGuard", "crabe", "octopus", "rcBlockage", "greekProtester"}},
      {"Merchant", {"merchant", "persianMerchant", "persianFisherman", "greekMerchant", "hyperMerchant", "caveMerchant", "orichalcumVein", "goldVein", "hyperFishingPlace"}},
      {"BigItem", {"bigItem", "zeus", "poseidon", "thor", "angryZeus", "dionysus", "aphrodite", "hermes", "persianPinkPalace", "persianOrnamentedBuilding", "persianArc1", "mechHands", "persianHouse", "greekHouse", "hyperHouse", "hyperRushmore", "granary", "dateDepot", "oilDepot", "hyperMeatDepot", "hyperFishDepot", "datePalm", "goldenPalm", "pine", "herbs", "prophecyStone", "entrance"}},
      {"GoldenSheep", {"goldenSheep"}},
      {"Scenery", {"scenery", "sceneryTree", "sceneryHouse", "sceneryCrowd", "waterShine", "jumpingFish", "fishingPlaceMark", "candle", "sparks", "roadSign", "emerging", "grille", "bird", "alphaLayer"}},
      {"Custom", {"custom"}},
      {"RCBlockage", {"firewall"}},
      {"Beacon", {"beacon"}},
      {"Hint", {"hint"}},
  };
  std::map<std::string, std::set<std::string>> actual;
  for (const auto& [name, record] : table().dict()->entries())
    actual[record.dict()->get("instantiate").str()].insert(name.str());
  std::map<std::string, std::set<std::string>> expected;
  size_t total = 0;
  for (const auto& [cls, kinds] : byClass) {
    expected[cls] = std::set<std::string>(kinds.begin(), kinds.end());
    // Counts the entries of the lists before sets remove repeats, so a kind typed twice raises the
    // total above 103 and is noticed.
    total += kinds.size();
  }
  EXPECT_EQ(total, 103u);
  // Comparing the maps whole finds a kind under the wrong class, a kind that is not listed and a
  // class without any kinds, all at once.
  EXPECT_EQ(actual, expected);
}

TEST(GRules, ValuesAreDrawnFromTheirVocabularies) {
  // The allowed resources come from GRules itself, so demands, emits and production are held to
  // the same list that the resource test fixes. The other vocabularies are written out below.
  const std::set<std::string> resources = [] {
    std::set<std::string> s;
    for (const Value& r : rt::itemsOf(GRules::resources())) s.insert(r.str());
    return s;
  }();
  const std::set<std::string> heroes = {"Dirivo", "Deradi", "Vadez", "Zevuz"};
  const std::set<std::string> workerModes = {"build", "pray", "stay", "axe", "pick", "kiss"};
  const std::set<std::string> workerSounds = {"repairStone", "repairBuilding", "repairWooden", "chop", "hack"};
  const std::set<std::string> returnModes = {"run", "bag", "log"};
  const std::set<std::string> effects = {"buildDust", "rain", "boostDust", "boostSparkles", "turmoil", "lightning", "charm"};
  const std::set<std::string> layers = {"ground", "items", "floor", "front2"};
  const std::set<std::string> marks = {"small", "medium", "big"};
  const Value classMap = GRules::classMap();

  // Checks a record of resource amounts: known names, whole numbers above 0. The ASSERT returns
  // from this lambda only, so after a bad record the outer loop goes on with the next field.
  auto amounts = [&](const std::string& where, const Value& v) {
    ASSERT_TRUE(v.isTree()) << where;
    for (const auto& [res, n] : v.dict()->entries()) {
      EXPECT_TRUE(resources.count(res.str())) << where << ": " << res.str();
      EXPECT_TRUE(n.isInt() && n.intValue() > 0) << where << "." << res.str();
    }
  };
  // Asks for the type before the text, so a number or a null is refused without its text being
  // read.
  auto oneOf = [](const std::set<std::string>& allowed, const Value& v) { return v.isString() && allowed.count(v.str()); };
  // Accepts three shapes: a bare name such as "rain", a record with a name and a numeric delay, or
  // an array of such records, as holeWood has. An array of bare names is refused.
  auto isSound = [](const Value& s) {
    auto record = [](const Value& r) { return r.isTree() && r.dict()->get("name").isString() && r.dict()->get("delay").isNumber(); };
    if (s.isString() || record(s)) return true;
    if (!s.isArray()) return false;
    for (const Value& item : rt::itemsOf(s))
      if (!record(item)) return false;
    return true;
  };

  for (const auto& [key, record] : table().dict()->entries()) {
    const std::string name = key.str();
    const rt::Dict& r = *record.dict();
    // Each kind's class must be a key of the class map; the lookup goes by symbol and does not
    // care whether the class itself is registered.
    EXPECT_TRUE(classMap.dict()->exists(r.get("instantiate").sym())) << name;
    if (auto v = at(record, "prefix")) {
      EXPECT_TRUE(v->isString() && v->str().ends_with("/")) << name;
    }
    if (auto v = at(record, "zLayer")) {
      EXPECT_TRUE(oneOf(layers, *v)) << name;
    }
    if (auto v = at(record, "groundMark")) {
      EXPECT_TRUE(oneOf(marks, *v)) << name;
    }
    if (auto v = at(record, "access")) {
      EXPECT_TRUE(v->isInt() && v->intValue() > 0) << name;
    }
    if (auto v = at(record, "slowdown")) {
      EXPECT_TRUE(v->isInt() && v->intValue() > 0) << name;
    }
    if (auto v = at(record, "pivot")) {
      EXPECT_TRUE(v->isEnum() && v->enumValue()->info().path() == "display.Alignment") << name;
    }
    // A null is let through: sceneryCrowd sets its dice to null. For the other values the ASSERT
    // guards the loop, and a failure there ends the whole test.
    if (auto v = at(record, "dice"); v && !v->isNull()) {
      ASSERT_TRUE(v->isArray()) << name;
      for (const Value& w : rt::itemsOf(*v)) EXPECT_TRUE(w.isInt() && w.intValue() > 0) << name;
    }
    if (auto v = at(record, "production")) amounts(name + ".production", *v);
    // From here on the checks go job by job, so the demands of a single-job kind, of a repair and
    // of a stage are all held to one set of rules.
    for (const auto& [where, job] : jobsOf(name, record)) {
      if (auto v = at(job, "duration")) {
        EXPECT_TRUE(v->isNumber() && v->floatValue() > 0) << where;
      }
      if (auto v = at(job, "demands")) amounts(where + ".demands", *v);
      if (auto v = at(job, "emits")) amounts(where + ".emits", *v);
      // A null workerMode is allowed as well; hyperFishingPlace has one. The fields below have no
      // such exception, so a null there fails or is reported.
      if (auto v = at(job, "workerMode"); v && !v->isNull()) {
        EXPECT_TRUE(oneOf(workerModes, *v)) << where;
      }
      if (auto v = at(job, "workerSound")) {
        EXPECT_TRUE(oneOf(workerSounds, *v)) << where;
      }
      if (auto v = at(job, "returnMode")) {
        EXPECT_TRUE(oneOf(returnModes, *v)) << where;
      }
      if (auto v = at(job, "approachMode")) {
        EXPECT_TRUE(oneOf(returnModes, *v)) << where;  // a worker comes as it goes: running, with a bag or a log
      }
      if (auto v = at(job, "sound")) {
        EXPECT_TRUE(isSound(*v)) << where;
      }
      if (auto v = at(job, "extraEffects")) {
        for (const Value& e : rt::itemsOf(*v)) EXPECT_TRUE(oneOf(effects, e)) << where;
      }
      if (auto v = at(job, "availableTo")) {
        const auto names = rt::itemsOf(*v);
        // Needed because the loop below passes without a single check when the list is empty, and
        // a job open to nobody would go unnoticed.
        EXPECT_FALSE(names.empty()) << where;
        for (const Value& h : names) EXPECT_TRUE(oneOf(heroes, h)) << where;
      }
    }
  }
}

// ---- Worker lists, resources and the class map

TEST(GRules, WorkerListsAreSharedByTheRecordsThatNameThem) {
  EXPECT_TRUE(sameData(GRules::workerListOne(), arr({"Dirivo", "Deradi", "Vadez"})));
  EXPECT_TRUE(sameData(GRules::workerListTwo(), arr({"Zevuz"})));

  // As written, every job names one of two arrays, except the one kind with a list of its own.
  const Value raw = GRules::kindTable();
  // The two arrays are picked out of this very table, since identity can only be compared within
  // one build of it. The content checks that follow make sure the right ones were picked.
  const Value listOne = *at(raw, "altar.repair.availableTo");
  const Value listTwo = *at(raw, "altar.boost.availableTo");
  EXPECT_TRUE(sameData(listOne, GRules::workerListOne()));
  EXPECT_TRUE(sameData(listTwo, GRules::workerListTwo()));
  int named = 0;
  for (const auto& [key, record] : raw.dict()->entries()) {
    // The records are still raw here, so a top level counts as a job only if the kind itself
    // writes a duration or a workerMode. Inherited ones are not seen, which matters for the total
    // of 88.
    for (const auto& [where, job] : jobsOf(key.str(), record)) {
      auto v = at(job, "availableTo");
      if (!v) continue;
      ++named;
      if (key == Sym("hyperFishingPlace")) {
        // Identity is what counts here: this list must be its own array, holding Deradi alone, and
        // not one of the two that the others share.
        EXPECT_FALSE(v->same(listOne) || v->same(listTwo));
        EXPECT_TRUE(sameData(*v, arr({"Deradi"})));
      } else {
        EXPECT_TRUE(v->same(listOne) || v->same(listTwo)) << where;
      }
    }
  }
  EXPECT_EQ(named, 88);  // 14 + 13 + 17 + 43 + 1 job rows over the five families

  // Resolution keeps an inherited list as is, and joins a list named on both sides into a new one.
  const Value resolved = GRules::resolveInheritance(raw);
  EXPECT_TRUE(at(resolved, "sheepFarm.boost.availableTo")->same(listOne));
  EXPECT_TRUE(at(resolved, "altarZeus.boost.availableTo")->same(listTwo));
  for (const char* path : {"bridgeWood.availableTo", "bridgeStone.availableTo", "grainFarm.boost.availableTo",
                           "logger.repair.availableTo"}) {
    // Here both the kind and its base name the list. Joining three names with the same three gives
    // three again, not six, because an entry that is already there is not added twice.
    const Value merged = *at(resolved, path);
    EXPECT_FALSE(merged.same(listOne)) << path;
    EXPECT_TRUE(sameData(merged, GRules::workerListOne())) << path << " is " << rt::toString(merged);
  }
}

TEST(GRules, ResourcesAreTheTwelveInDisplayOrder) {
  const Value r = GRules::resources();
  ASSERT_TRUE(r.isArray());
  EXPECT_TRUE(sameData(r, arr({"materials", "gold", "food", "fish", "dates", "oil", "meat", "marble", "mana",
                               "orichalcum", "magicCrystal", "herbs"})));
  // Writes into the returned array and asks again: the second call must still give 12, so a caller
  // cannot alter the list for others.
  r.array()->push("extra");
  EXPECT_EQ(GRules::resources().array()->size(), 12u);
}

TEST(GRules, ClassMapNamesItemClassesTheRegistryKnowsOrWillKnow) {
  const Value map = GRules::classMap();
  ASSERT_TRUE(map.isRecord());
  const std::vector<std::string> names = {"Camp", "Altar", "Blockage", "Bonfire", "Bridge", "Building", "Guard", "Merchant",
                                          "BigItem", "GoldenSheep", "Scenery", "Custom", "RCBlockage", "Beacon", "Hint"};
  // The order of the names is compared too, unlike the key sets of single kinds above.
  EXPECT_EQ(keysOf(map), names);

  std::string missing;
  for (const auto& [name, value] : map.dict()->entries()) {
    // The full path is built from the package constant and the key, so a key must be spelled
    // exactly as the class's registered name.
    const std::string path = std::string(GRules::kItemPackage) + "." + name.str();
    const rt::ClassInfo* known = rt::Registry::instance().findClass(path);
    if (known) {
      ASSERT_TRUE(value.isClass()) << name.str();
      // Compares addresses: the entry has to refer to the very ClassInfo the registry holds, not
      // to one that looks like it.
      EXPECT_EQ(&value.classRef()->info(), known);
    } else {
      // Not written yet: the entry keeps the path the class will be registered under.
      EXPECT_TRUE(value.isString() && value.str() == path) << name.str();
      missing += (missing.empty() ? "" : " ") + name.str();
    }
  }
  // Classes that are not registered do not fail the test. Their names go into the test's
  // properties and to the console, so the gap stays visible.
  RecordProperty("unregisteredItemClasses", missing);
  std::cout << "[ classMap ] item classes not registered yet: " << (missing.empty() ? "(none)" : missing) << "\n";
}

// ---- Resolution on its own

TEST(GRules, ResolutionMergesOneLevelDeepAndLeavesItsInputAlone) {
  // The same array sits in the base's job and at the top of the input, which lets the test tell by
  // identity whether it was passed on or copied.
  const Value sharedList = arr({"a", "b"});
  const Value baseJob = rec({{"duration", 4}, {"workerMode", "build"}, {"availableTo", sharedList}});
  const Value base = rec({{"access", 70}, {"slowdown", 3}, {"dice", arr({3, 1})}, {"job", baseJob}, {"tags", arr({"x", "y"})}});
  // The child meets the base in every way tested: a number over a number, null over a number, null
  // over a list, a record over a record and a list over a list.
  const Value child = rec({{"inherits", "base"},
                           {"access", 80},
                           {"slowdown", nullptr},
                           {"dice", nullptr},
                           {"job", rec({{"demands", rec({{"mana", 2}})}, {"workerMode", "pray"}})},
                           {"tags", arr({"y", "z"})}});
  const Value input = rt::hash({{"base", base}, {"child", child}, {"number", 5}, {"text", "t"}, {"list", sharedList},
                                {"nothing", nullptr}});
  // The input's text is kept to show at the end that resolution did not write into it. Merging
  // into the base in place would spoil that base for the next kind that names it.
  const std::string before = rt::toString(input);

  const Value out = GRules::resolveInheritance(input);
  ASSERT_TRUE(out.isHash());
  // The entries keep their order, and the values that are no records at all stay in the result.
  EXPECT_EQ(keysOf(out), (std::vector<std::string>{"base", "child", "number", "text", "list", "nothing"}));

  // Values without a base pass through as the same objects.
  for (const char* key : {"base", "list"}) EXPECT_TRUE(out.dict()->get(key).same(input.dict()->get(key))) << key;
  EXPECT_TRUE(sameData(out.dict()->get("number"), 5));
  EXPECT_TRUE(sameData(out.dict()->get("text"), "t"));
  // Asks for the key itself, since reading the value could not show whether an entry holding null
  // had been dropped.
  EXPECT_TRUE(out.dict()->exists("nothing"));

  const Value resolved = out.dict()->get("child");
  // A merged kind comes out as a map, although the child and its base were both records.
  EXPECT_TRUE(resolved.isHash());
  EXPECT_FALSE(resolved.dict()->exists("inherits"));
  EXPECT_TRUE(sameData(*at(resolved, "access"), 80));
  // A null of the kind's own replaces the base's value and stays as a key; over a list it joins as
  // no items, so the base's list stays.
  ASSERT_TRUE(at(resolved, "slowdown").has_value());
  EXPECT_TRUE(at(resolved, "slowdown")->isNull());
  EXPECT_TRUE(sameData(*at(resolved, "dice"), arr({3, 1})));
  // Nested records merge key by key into a new map; an untouched list is shared, both-sided lists join.
  EXPECT_TRUE(sameData(*at(resolved, "job"), rec({{"duration", 4}, {"workerMode", "pray"}, {"availableTo", sharedList},
                                                  {"demands", rec({{"mana", 2}})}})));
  EXPECT_FALSE(at(resolved, "job")->same(baseJob));
  EXPECT_TRUE(at(resolved, "job.availableTo")->same(sharedList));
  // The base's items come first, then the child's new ones: x, y joined with y, z gives x, y, z,
  // with the common y kept once.
  EXPECT_TRUE(sameData(*at(resolved, "tags"), arr({"x", "y", "z"})));

  EXPECT_EQ(rt::toString(input), before);

  // Null is accepted as a table without kinds and gives an empty map, not an error.
  EXPECT_EQ(GRules::resolveInheritance(Value()).dict()->size(), 0u);
  EXPECT_TRUE(GRules::resolveInheritance(Value()).isHash());
}

TEST(GRules, ResolutionNamesTheKindWhoseBaseIsBroken) {
  struct Case {
    const char* what;
    Value table;
    const char* message;
  };
  // Each table breaks the rule for bases in its own way. A kind that names itself needs no check
  // of its own: its base, being itself, has an "inherits" key. A base name of 7 is looked up as a
  // name and reported as unknown.
  const Case cases[] = {
      {"unknown base", rec({{"a", rec({{"inherits", "missing"}})}}),
       "Kind \"a\" inherits from unknown kind \"missing\""},
      {"base that inherits in turn", rec({{"a", rec({{"inherits", "b"}})}, {"b", rec({{"inherits", "c"}})}, {"c", rec({})}}),
       "Kind \"a\" inherits from \"b\", which inherits from \"c\" in turn; a base kind must stand alone"},
      {"kind that is its own base", rec({{"a", rec({{"inherits", "a"}})}}),
       "Kind \"a\" inherits from \"a\", which inherits from \"a\" in turn; a base kind must stand alone"},
      {"base that is no record", rec({{"a", rec({{"inherits", "n"}})}, {"n", 5}}),
       "Kind \"a\" inherits from \"n\", which is not a record"},
      {"base name that is no name", rec({{"a", rec({{"inherits", 7}})}}), "Kind \"a\" inherits from unknown kind \"7\""},
  };
  for (const Case& c : cases) {
    // The whole message is compared, so it must name the kind at fault as well as the base. The
    // case's title tells which row failed.
    EXPECT_EQ(test::errorOf([&] { (void)GRules::resolveInheritance(c.table); }), c.message) << c.what;
  }

  // A record that holds itself cannot be merged; it is refused rather than followed forever.
  auto loop = rt::Dict::makeRecord();
  // The base b is a valid empty record, so the lookup of the base succeeds and the error can only
  // come from following the job into itself.
  loop->set("inherits", "b");
  loop->set("job", Value(loop));
  EXPECT_EQ(test::errorOf([&] { (void)GRules::resolveInheritance(rec({{"a", Value(loop)}, {"b", rec({})}})); }),
            "Kind \"a\": Nesting too deep");
  loop->remove("job");  // break the cycle so the record is freed
}

// ---- Lifecycle and registration

TEST(GRules, EveryCallBuildsNewRecords) {
  // Both tables are built for this test. The shared one must not be used, because the lines below
  // write into the result.
  const Value a = GRules::get(), b = GRules::get();
  EXPECT_FALSE(a.same(b));
  EXPECT_FALSE(at(a, "camp")->same(*at(b, "camp")));
  // Goes down to a record inside a record inside a kind, which a copy of the outer levels alone
  // would still share.
  EXPECT_FALSE(at(a, "altar.repair.sound")->same(*at(b, "altar.repair.sound")));
  at(a, "camp")->dict()->set("prefix", "elsewhere/");
  at(a, "grainFarm.boost.demands")->dict()->set("mana", 99);
  // The writes to the first table must leave the second with its prefix and its mana amount of 2.
  EXPECT_TRUE(sameData(*at(b, "camp.prefix"), "animations/buildings/"));
  EXPECT_TRUE(sameData(*at(b, "grainFarm.boost.demands.mana"), 2));
  EXPECT_FALSE(GRules::classMap().same(GRules::classMap()));
}

TEST(GRules, IsRegisteredWithItsStaticsByName) {
  const rt::ClassInfo& info = GRules::staticClass();
  // The registry must hand out the same object as staticClass(), hence the comparison of
  // addresses.
  EXPECT_EQ(rt::Registry::instance().findClass("tests.orvathil.mapItems.GRules"), &info);
  EXPECT_EQ(info.name(), "GRules");
  EXPECT_FALSE(info.creatable());
  std::vector<std::string> statics;
  for (Sym s : info.staticNames()) statics.push_back(s.str());
  // The list is exact and in order. The raw table and the two worker lists, which other tests call
  // directly, are not among the names, so dynamic code cannot reach them this way.
  EXPECT_EQ(statics, (std::vector<std::string>{"get", "classMap", "resources", "resolveInheritance"}));

  const Value cls = info.value();
  // Calls go through the dynamic class value instead of the C++ functions, so a name bound to the
  // wrong function shows up as a wrong size: 103, 12 or 15.
  EXPECT_EQ(rt::callField(cls, "get").dict()->size(), 103u);
  EXPECT_EQ(rt::callField(cls, "resources").array()->size(), 12u);
  EXPECT_EQ(rt::callField(cls, "classMap").dict()->size(), 15u);
  const Value fixture = rec({{"k", rec({{"inherits", "b"}, {"x", 1}})}, {"b", rec({{"y", 2}})}});
  // Fetched as a value first and called afterwards, which shows that the static also works when it
  // is handed around as a function. In the fixture k keeps its x of 1, gains the y of 2 from b and
  // loses "inherits".
  const Value resolve = rt::getField(cls, "resolveInheritance");
  ASSERT_TRUE(resolve.isFunction());
  EXPECT_TRUE(sameData(*at(resolve(fixture), "k"), rec({{"x", 1}, {"y", 2}})));
}

}  // namespace
}  // namespace orv::game::mapItems
