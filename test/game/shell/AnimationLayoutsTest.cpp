/*
 * Pins down the static tables of AnimationLayouts: sprite-sheet layouts, frame aliases, water
 * cells, bird themes and the functions that place flocks. Totals per kind catch an entry lost or
 * added, while tables of literal records catch a wrong value. Other tests check how the tables fit
 * together: worker aliases must cut their sheets without gaps, and frame aliases must lead to
 * heavy sequences that have a layout. Calls must also return fresh data, since callers write into
 * it; the layouts shared between the tests are therefore read and never changed.
 */
#include "game/shell/AnimationLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Maths.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "game/mapItems/GRules.h"
#include "support/SameData.h"

namespace orv::game {
namespace {

using rt::Sym;
using rt::Value;

using test::sameData;

Value rec(std::initializer_list<std::pair<Sym, Value>> fields) { return rt::record(fields); }
Value arr(std::initializer_list<Value> items) { return rt::array(items); }

// Tells a missing key from a stored null, because a key that is absent gives no value at all. The
// holder must be a record or hash, as its dictionary is used without a check.
std::optional<Value> entry(const Value& holder, const std::string& key) {
  const Value* v = holder.dict()->find(Sym(key));
  return v ? std::optional<Value>(*v) : std::nullopt;
}

// Built on first use and then shared by the tests, so nothing may write to it. A test that needs
// to change a table calls AnimationLayouts::get() for its own.
const Value& layouts() {
  static const Value t = AnimationLayouts::get();
  return t;
}

// With start position 0, rfind can match at the front alone, so it does not scan the rest of the
// string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

/// Why the sprite-sheet library could not read a layout record the way it reads its keys; empty
/// when it can.
std::string layoutProblem(const Value& r) {
  // Comes first because the next line uses the dictionary. The checks after it go from single keys
  // to rules between keys, and the first problem found is the one reported.
  if (!r.isTree()) return "not a record";
  const rt::Dict& d = *r.dict();
  if (d.empty()) return "empty";
  for (const auto& [key, v] : d.entries()) {
    const std::string k = key.str();
    if (k == "columns" || k == "rows" || k == "count" || k == "parts") {
      if (!v.isInt() || v.intValue() < 1) return k + " is not a positive Int";
    } else if (k == "big" || k == "skipEven" || k == "keepBits" || k == "loadDescription") {
      if (!v.isBool()) return k + " is not a Bool";
    } else if (k == "proxy") {
      // A proxy takes its frames from another sheet, so it stands alone: a grid or part count
      // beside it is reported.
      if (d.size() != 1) return "proxy beside other keys";
      if (!v.isTree() || v.dict()->size() != 2) return "proxy is not {name, indices}";
      const Value name = v.dict()->get("name"), indices = v.dict()->get("indices");
      if (!name.isString() || name.str().empty()) return "proxy name";
      if (!indices.isArray() || indices.array()->empty()) return "proxy indices";
      for (const Value& i : indices.array()->items())
        if (!i.isInt() || i.intValue() < 0) return "proxy index";
    } else {
      return "unknown key " + k;
    }
  }
  // The key may hold false, as in {parts: 9, big: true, skipEven: false}, but it has to come with
  // big set to true.
  if (d.exists("skipEven") && !d.get("big").boolValue()) return "skipEven without big";
  // A false big is refused as well: a record that is not big leaves the key out.
  if (d.exists("big") && (!d.get("big").boolValue() || !d.exists("parts"))) return "big without parts";
  if (d.exists("count")) {
    // A missing columns or rows counts as 1. An 8 by 13 grid has 104 cells, so a count of 100 is
    // fine, while 104 would cut nothing off and is reported.
    const int cells = std::max(1, d.get("columns").intValue()) * std::max(1, d.get("rows").intValue());
    if (d.get("count").intValue() >= cells) return "count does not cut the grid short";
  }
  return {};
}

/// Why a key is not an image path the loaders can take; empty when it is.
std::string keyProblem(const std::string& key) {
  if (key.empty() || key.front() == '/' || key.back() == '/' || key.find("//") != std::string::npos)
    return "not a relative path";
  // Finds the first dot, which must also be the one before "jpg". A name such as "story/a.b.jpg"
  // is refused, since its first dot is not four characters from the end.
  const size_t dot = key.find('.');
  if (dot != std::string::npos && !(startsWith(key, "story/") && key.ends_with(".jpg") && dot == key.size() - 4))
    return "extension outside the story pictures";
  return {};
}

// ---- Layout table

TEST(AnimationLayouts, LayoutTableHoldsEveryGroup) {
  ASSERT_TRUE(layouts().isHash());
  EXPECT_EQ(layouts().dict()->size(), 411u);
  std::map<std::string, int> kinds;
  std::map<std::string, int> described;
  std::map<int, int> bigParts, plainParts;  // number of parts -> number of records
  for (const auto& [key, r] : layouts().dict()->entries()) {
    const rt::Dict& d = *r.dict();
    const std::string k = key.str();
    // The order of the branches decides the kind. Aliases come first, a grid that also has
    // keepBits counts as a grid, and big is asked before parts because big records carry parts
    // too.
    if (d.exists("proxy")) {
      ++kinds["alias"];
    } else if (d.exists("loadDescription")) {
      ++kinds["described"];
      // Compares the whole record, so a described entry with any further key fails here even
      // though it has already been counted.
      EXPECT_TRUE(sameData(r, rec({{"keepBits", true}, {"loadDescription", true}}))) << k;
      for (const char* prefix : {"animations/altars/", "animations/buildings/", "story/", "interface/icons/"})
        if (startsWith(k, prefix)) ++described[prefix];
    } else if (d.exists("columns") || d.exists("rows") || d.exists("count")) {
      ++kinds["grid"];
    } else if (d.exists("big")) {
      ++kinds["big"];
      ++bigParts[d.get("parts").intValue()];
    } else if (d.exists("parts")) {
      ++kinds["parts"];
      ++plainParts[d.get("parts").intValue()];
    } else {
      ++kinds["flag"];
      EXPECT_TRUE(sameData(r, rec({{"keepBits", true}}))) << k;
    }
  }
  // The kinds add up to the table's size: 192 + 90 + 30 + 46 + 48 + 5 = 411.
  EXPECT_EQ(kinds, (std::map<std::string, int>{
                       {"alias", 192}, {"described", 90}, {"grid", 30}, {"parts", 46}, {"big", 48}, {"flag", 5}}));
  // The four prefixes account for the described records in full, 5 + 40 + 33 + 12 = 90, so one
  // under another path would show up as a shortfall.
  EXPECT_EQ(described, (std::map<std::string, int>{{"animations/altars/", 5},
                                                   {"animations/buildings/", 40},
                                                   {"story/", 33},
                                                   {"interface/icons/", 12}}));
  // The record counts add up to the 46 of kind "parts"; those of the next table add up to the 48
  // of kind "big".
  EXPECT_EQ(plainParts, (std::map<int, int>{{2, 22}, {3, 8}, {4, 8}, {5, 4}, {6, 2}, {7, 1}, {11, 1}}));
  EXPECT_EQ(bigParts, (std::map<int, int>{{2, 1}, {7, 1}, {9, 1}, {13, 1}, {20, 17}, {30, 2}, {40, 4}, {41, 2},
                                          {50, 3}, {60, 4}, {65, 1}, {68, 3}, {70, 2}, {100, 1}, {104, 1},
                                          {159, 1}, {201, 1}, {226, 1}, {250, 1}}));
}

// Runs both checkers over the whole table. They return an empty string for a good entry, so a
// failure prints the reason itself.
TEST(AnimationLayouts, EveryKeyParsesIntoAValidLayout) {
  for (const auto& [key, r] : layouts().dict()->entries()) {
    EXPECT_EQ(keyProblem(key.str()), "") << key.str();
    EXPECT_EQ(layoutProblem(r), "") << key.str() << ": " << rt::toString(r);
  }
}

TEST(AnimationLayouts, RecordsMatchTheTables) {
  // Stands in the table below for a key that must have no record.
  const std::optional<Value> absent;
  // Samples from each kind of record, with near misses beside them: a story picture is found with
  // its ".jpg" and not without it, and the sheet behind a worker alias has no record of its own.
  const std::pair<const char*, std::optional<Value>> rows[] = {
      {"interface/yesMark", rec({{"rows", 20}})},
      {"interface/noMark", rec({{"rows", 19}})},
      {"interface/timerFrozen", rec({{"columns", 3}, {"rows", 10}})},
      {"interface/timers/productionTimerShard", rec({{"columns", 16}})},
      {"interface/timers/timerShardGlow", rec({{"columns", 8}, {"rows", 13}, {"count", 100}})},
      {"interface/timers/timerFrozen", rec({{"rows", 60}})},
      {"fx/particlesFire", rec({{"columns", 3}})},
      {"fx/fireDisappear", rec({{"columns", 6}, {"rows", 10}})},
      {"animations/altars/altarHermesBoost", rec({{"columns", 8}, {"rows", 6}, {"count", 45}})},
      {"animations/altars/altarZeus1", rec({{"columns", 4}, {"rows", 5}, {"keepBits", true}})},
      {"animations/boosts/sheep", rec({{"columns", 4}, {"rows", 10}})},
      {"animations/guards/centaur3", rec({{"parts", 2}})},
      {"animations/scenery/birds/smallBirds2", rec({{"parts", 2}})},
      {"animations/scenery/waterfall/O7W3", rec({{"parts", 3}})},
      {"animations/custom/water/seaWater", rec({{"parts", 4}})},
      {"animations/custom/water/freshWater", rec({{"parts", 4}})},
      {"animations/custom/water/freshWater2", absent},
      {"animations/scenery/parts/bridges/stoneman1", rec({{"parts", 5}})},
      {"animations/effects/turmoil", rec({{"parts", 6}})},
      {"interface/win/confetti2", rec({{"parts", 7}})},
      {"animations/custom/burningShips/ship1", rec({{"parts", 11}})},
      {"animations/scenery/parts/kraken/clif1_0", rec({{"parts", 2}, {"big", true}})},
      {"animations/scenery/parts/fireball1", rec({{"parts", 7}, {"big", true}})},
      {"animations/scenery/parts/bridges/PhoenixRise1", rec({{"parts", 9}, {"big", true}, {"skipEven", false}})},
      {"animations/heavy/dragon/dragon00", rec({{"parts", 20}, {"big", true}, {"skipEven", false}})},
      {"animations/heavy/moar/O4island31", rec({{"parts", 40}, {"big", true}, {"skipEven", false}})},
      {"animations/heavy/moar/O4island21", rec({{"parts", 41}, {"big", true}, {"skipEven", false}})},
      {"animations/heavy/clif2_1/clif2_1", rec({{"parts", 68}, {"big", true}, {"skipEven", false}})},
      {"animations/heavy/arm/fallingArm", rec({{"parts", 104}, {"big", true}})},
      {"animations/heavy/iColossus/destruction", rec({{"parts", 159}, {"big", true}, {"skipEven", true}})},
      {"animations/heavy/A7lavaFill/A7lavaFill", rec({{"parts", 250}, {"big", true}})},
      {"interface/icons/goldenWool", rec({{"keepBits", true}})},
      {"interface/minus", rec({{"keepBits", true}})},
      {"interface/icons/gold", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"animations/buildings/grainFarm", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"animations/buildings/persian/grainFarm", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"animations/buildings/hades/sheepFarmBroken", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"animations/altars/altarZeusBroken", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"animations/altars/altarZeus0", rec({{"columns", 4}, {"rows", 5}, {"keepBits", true}})},
      {"story/levels/intro.jpg", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"story/grandFinale.jpg", rec({{"keepBits", true}, {"loadDescription", true}})},
      {"story/levels/intro", absent},
      {"animations/workers/Deradi_bagStay", absent},
  };
  for (const auto& [key, expected] : rows) {
    const std::optional<Value> actual = entry(layouts(), key);
    if (!expected) {
      EXPECT_FALSE(actual.has_value()) << key;
    } else {
      // The test for presence comes first in the condition, so a missing key fails with "<absent>"
      // in the message instead of being dereferenced.
      EXPECT_TRUE(actual && sameData(*actual, *expected))
          << key << ": expected " << rt::toString(*expected) << ", got " << (actual ? rt::toString(*actual) : "<absent>");
    }
  }
}

TEST(AnimationLayouts, GeneratedGroupsNameTheStoryPicturesAndTheResourceIcons) {
  std::vector<std::string> pictures;
  for (const auto& [key, r] : layouts().dict()->entries())
    if (startsWith(key.str(), "story/")) pictures.push_back(key.str());
  ASSERT_EQ(pictures.size(), 33u);
  // The library names a picture's descriptor by the key up to its first ".".
  std::set<std::string> descriptors;
  // Cuts "story/levels/intro.jpg" to "story/levels/intro". As many names as pictures means that no
  // two pictures would share a descriptor.
  for (const std::string& p : pictures) descriptors.insert(p.substr(0, p.find('.')));
  EXPECT_EQ(descriptors.size(), 33u);
  EXPECT_TRUE(descriptors.count("story/levels/intro"));
  EXPECT_TRUE(descriptors.count("story/ZevuzSaved"));

  // Ties the icons to the game rules: a resource added there without a layout record for its icon
  // fails here.
  const Value resources = mapItems::GRules::resources();
  for (const Value& resource : resources.array()->items())
    EXPECT_TRUE(entry(layouts(), "interface/icons/" + resource.str()).has_value()) << resource.str();
}

TEST(AnimationLayouts, WorkerAliasesSliceTheSharedSheets) {
  // One alias and the run of frames it should name. Deradi's "stay" in direction 8 starts at 300:
  // eight directions of "bag" take 160 frames, and seven earlier directions of "stay" take 140
  // more.
  struct Case {
    const char* hero;
    const char* action;
    int direction;
    const char* sheet;
    int first;
    int frames;
  };
  const Case cases[] = {
      {"Deradi", "bag", 1, "Deradi_bagStay", 0, 20},    {"Deradi", "stay", 8, "Deradi_bagStay", 300, 20},
      {"Vadez", "axe", 2, "Vadez_runAxe", 30, 30},      {"Vadez", "run", 1, "Vadez_runAxe", 240, 20},
      {"Dirivo", "log", 1, "Dirivo_logBuild", 160, 20}, {"Dirivo", "build", 8, "Dirivo_logBuild", 140, 20},
      {"Dirivo", "pick", 8, "Dirivo_pick", 140, 20},    {"Zevuz", "run", 8, "Zevuz_runPray", 380, 20},
      {"Zevuz", "pray", 1, "Zevuz_runPray", 0, 30},     {"Zevuz", "stay", 3, "Zevuz_stay", 40, 20},
  };
  for (const Case& c : cases) {
    const std::string key =
        std::string("animations/workers/") + c.hero + "_" + c.action + "_" + std::to_string(c.direction);
    const std::optional<Value> r = entry(layouts(), key);
    ASSERT_TRUE(r.has_value()) << key;
    std::vector<Value> indices;
    // Writes the run out in full, so first 30 with 30 frames gives the indices 30 to 59.
    for (int i = c.first; i < c.first + c.frames; ++i) indices.emplace_back(i);
    const Value expected = rec({{"proxy", rec({{"name", std::string("animations/workers/") + c.sheet},
                                               {"indices", Value(rt::Array::make(indices))}})}});
    EXPECT_TRUE(sameData(*r, expected)) << key << ": " << rt::toString(*r);
  }

  // Combinations that must not exist: actions a hero does not have, and directions on either side
  // of 1 to 8.
  for (const char* missing : {"Zevuz_bag_1", "Zevuz_build_1", "Zevuz_log_1", "Zevuz_axe_1", "Zevuz_pick_1",
                              "Deradi_pray_1", "Dirivo_pray_1", "Vadez_pray_1", "Vadez_kiss_1", "Deradi_run_9",
                              "Deradi_run_0"})
    EXPECT_FALSE(entry(layouts(), std::string("animations/workers/") + missing).has_value()) << missing;

  // Each sheet is cut into consecutive slices from frame 0, none overlapping; sheets have no layout record.
  std::map<std::string, std::vector<int>> frames;
  std::map<std::string, int> perHero;
  for (const auto& [key, r] : layouts().dict()->entries()) {
    if (!r.dict()->exists("proxy")) continue;
    const std::string k = key.str();
    ASSERT_TRUE(startsWith(k, "animations/workers/")) << k;
    // The prefix "animations/workers/" is 19 characters long and has no underscore, so the text
    // from there to the first underscore is the hero's name.
    ++perHero[k.substr(19, k.find('_') - 19)];
    const Value proxy = r.dict()->get("proxy");
    // Appends the indices in the order of the table's entries, so the check below also depends on
    // aliases of one sheet being listed in frame order.
    for (const Value& i : proxy.dict()->get("indices").array()->items())
      frames[proxy.dict()->get("name").str()].push_back(i.intValue());
  }
  // 3 × 56 + 24 = 192, the number of aliases counted in the layout table.
  EXPECT_EQ(perHero, (std::map<std::string, int>{{"Deradi", 56}, {"Dirivo", 56}, {"Vadez", 56}, {"Zevuz", 24}}));
  EXPECT_EQ(frames.size(), 14u);
  for (auto& [sheet, used] : frames) {
    EXPECT_FALSE(entry(layouts(), sheet).has_value()) << sheet;
    // Index i holding frame i proves it all at once: the slices start at 0, leave no gap and use
    // no frame twice.
    for (size_t i = 0; i < used.size(); ++i) ASSERT_EQ(used[i], static_cast<int>(i)) << sheet;
  }
  // Eight directions of 30 frames for "axe" and of 20 for "run" make 240 + 160 = 400.
  EXPECT_EQ(frames["animations/workers/Vadez_runAxe"].size(), 400u);
  EXPECT_EQ(frames["animations/workers/Zevuz_stay"].size(), 160u);
}

TEST(AnimationLayouts, EveryCallBuildsANewTable) {
  const Value a = AnimationLayouts::get(), b = AnimationLayouts::get();
  // Compares identity, not content. The nested records are compared too, because a new outer table
  // could still share its records with the old one.
  EXPECT_FALSE(a.same(b));
  EXPECT_FALSE(entry(a, "fx/particles")->same(*entry(b, "fx/particles")));
  // The sprite-sheet library writes loaded descriptors into the table it was given.
  a.dict()->set("story/levels/intro", rec({{"columns", 2}}));
  // Changes a record inside the first table, where the line above adds a key to the table itself.
  // Neither may show in the second table.
  entry(a, "fx/particles")->dict()->set("count", 3);
  EXPECT_FALSE(entry(b, "story/levels/intro").has_value());
  EXPECT_FALSE(entry(b, "fx/particles")->dict()->exists("count"));
}

// ---- Frame aliases

TEST(AnimationLayouts, FrameAliasesEachLeadOnceToAHeavyBigSequence) {
  const Value aliases = AnimationLayouts::frameProxies();
  ASSERT_TRUE(aliases.isTree());
  EXPECT_EQ(aliases.dict()->size(), 45u);
  // Counts how often each heavy sequence is the target of an alias.
  std::map<std::string, int> targeted;
  for (const auto& [requested, loaded] : aliases.dict()->entries()) {
    ASSERT_TRUE(loaded.isString()) << requested.str();
    EXPECT_FALSE(startsWith(requested.str(), "animations/heavy/")) << requested.str();
    EXPECT_TRUE(startsWith(loaded.str(), "animations/heavy/")) << loaded.str();
    // One redirection is final: no loaded name is itself redirected.
    EXPECT_FALSE(aliases.dict()->exists(loaded.sym())) << loaded.str();
    // The loaded name must lead on to a layout, since the alias gives a name and nothing about how
    // the sequence is divided.
    const std::optional<Value> r = entry(layouts(), loaded.str());
    ASSERT_TRUE(r.has_value()) << loaded.str();
    EXPECT_TRUE(r->dict()->get("big").boolValue()) << loaded.str();
    ++targeted[loaded.str()];
  }
  int heavy = 0;
  for (const auto& [key, r] : layouts().dict()->entries()) {
    if (!startsWith(key.str(), "animations/heavy/")) continue;
    ++heavy;
    // A sequence without an alias reads as 0 here and fails, as does one with two. With 45 aliases
    // and 45 heavy records, the two sides pair off one to one.
    EXPECT_EQ(targeted[key.str()], 1) << key.str();
  }
  EXPECT_EQ(heavy, 45);

  const std::pair<const char*, int> requests[] = {
      {"mainMenu/waterfall", 30},
      {"animations/scenery/parts/dragon/dragon01", 100},
      {"animations/scenery/parts/kraken/clif1_1", 68},
      {"globalMap/atlants/persianAtlant2", 20},
      {"animations/scenery/parts/bridges/O4island11", 41},
      {"animations/scenery/parts/risingShip1", 226},
  };
  // Follows a request through both tables, first from the requested name to the loaded one, then
  // from that to its number of parts.
  for (const auto& [requested, parts] : requests) {
    const std::optional<Value> loaded = entry(aliases, requested);
    ASSERT_TRUE(loaded.has_value()) << requested;
    EXPECT_EQ(entry(layouts(), loaded->str())->dict()->get("parts").intValue(), parts) << requested;
  }
  EXPECT_EQ(entry(aliases, "animations/scenery/parts/kraken/kraken1_Break")->str(),
            "animations/heavy/kraken1_Break/kraken1_Break");
  // This one is big as well but lies outside the heavy folder and has a layout under its own name,
  // so it needs no alias.
  EXPECT_FALSE(entry(aliases, "animations/scenery/parts/kraken/clif1_0").has_value());
}

// ---- Water tiles

TEST(AnimationLayouts, WaterTableHoldsItsLevelsSetsAndCells) {
  const Value water = AnimationLayouts::water();
  ASSERT_TRUE(water.isTree());
  EXPECT_EQ(water.dict()->size(), 24u);
  int sets = 0, cells = 0;
  // Sets without a type, noted as "level/position" with positions counted from 1.
  std::vector<std::string> untyped;
  for (const auto& [level, list] : water.dict()->entries()) {
    ASSERT_TRUE(list.isArray()) << level.str();
    for (const Value& set : list.array()->items()) {
      ++sets;
      const rt::Dict& d = *set.dict();
      for (const auto& [key, v] : d.entries()) {
        const std::string k = key.str();
        if (k == "type") {
          EXPECT_TRUE(v.isString() && (v.str() == "freshWater" || v.str() == "freshWater2")) << level.str();
        } else if (k == "shift") {
          EXPECT_TRUE(v.isPoint()) << level.str();
        } else if (k == "reverse" || k == "mirror") {
          // These flags are present only when true. A stored false would fail, because leaving the
          // key out is the way to say no.
          EXPECT_TRUE(v.isBool() && v.boolValue()) << level.str() << " " << k;
        } else {
          EXPECT_EQ(k, "list") << level.str();
        }
      }
      if (!d.exists("type")) untyped.push_back(level.str() + "/" + std::to_string(list.array()->indexOf(set) + 1));
      ASSERT_TRUE(d.get("list").isArray()) << level.str();
      for (const Value& cell : d.get("list").array()->items()) {
        ++cells;
        const auto cr = rt::itemsOf(cell);
        ASSERT_EQ(cr.size(), 2u) << level.str();
        // A cell is a column and a row on a grid of 8 by 6, so the first runs from 0 to 7 and the
        // second from 0 to 5.
        EXPECT_TRUE(cr[0].isInt() && cr[0].intValue() >= 0 && cr[0].intValue() <= 7) << level.str();
        EXPECT_TRUE(cr[1].isInt() && cr[1].intValue() >= 0 && cr[1].intValue() <= 5) << level.str();
      }
    }
  }
  // 24 levels hold 29 sets because five of them, level7, levelO1, levelO3, levelO7 and levelS0,
  // have two.
  EXPECT_EQ(sets, 29);
  EXPECT_EQ(cells, 201);
  EXPECT_EQ(untyped, (std::vector<std::string>{"levelO0/1", "levelO1/1", "levelO3/1", "levelO4/1", "levelO7/1",
                                               "levelS0/1", "levelS1/1", "levelS7/1"}));

  // Levels that have no entry at all, rather than an entry with an empty list.
  for (const char* level : {"level6", "level9", "level10", "levelA1", "levelA7", "levelH1", "levelH2", "levelH3",
                            "levelH7", "levelO2", "levelS5"})
    EXPECT_FALSE(entry(water, level).has_value()) << level;

  // Two calls give equal content in different objects, so changing one caller's list leaves
  // another's alone.
  EXPECT_TRUE(sameData(*entry(water, "level7"), *entry(AnimationLayouts::water(), "level7")));
  EXPECT_FALSE(entry(water, "level7")->same(*entry(AnimationLayouts::water(), "level7")));
  EXPECT_EQ(entry(water, "level7")->array()->get(0).dict()->get("list").array()->size(), 14u);

  // Every water sheet but "freshWater2" has a layout record; that one loads with its own descriptor.
  EXPECT_TRUE(entry(layouts(), "animations/custom/water/freshWater").has_value());
  EXPECT_FALSE(entry(layouts(), "animations/custom/water/freshWater2").has_value());
}

TEST(AnimationLayouts, WaterTableMatchesEveryCellOfEverySet) {
  // The whole table, set by set in its order, cells in the order written ("-": no such key).
  const struct {
    // One row is one set. Rows of the same level must stay in the order of its sets, since the
    // expected list is filled row by row.
    const char* level;
    const char* type;
    const char* shift;  // "x y"
    bool reverse, mirror;
    const char* cells;
  } sets[] = {
      {"level1", "freshWater", "-", false, false, "2,0 3,0 1,1 2,1 3,1 0,2 1,2"},
      {"level4", "freshWater2", "0 -40", false, false, "5,2 6,2 7,2 3,3 4,3 5,3 6,3 0,4 1,4 2,4 3,4 4,4"},
      {"level5", "freshWater2", "0 -5", false, false, "0,0 1,0 0,1 1,1 2,1 7,1 0,2 1,2 2,2 3,2 4,2 5,2 6,2 7,2 0,3 1,3"},
      {"level7", "freshWater2", "20 0", true, false, "1,0 1,1 2,1 1,2 2,2 5,2 2,3 3,3 4,3 3,4 4,4 2,5 3,5 4,5"},
      {"level7", "freshWater2", "-", false, false, "7,0 7,1 6,2 7,2 5,3 6,3"},
      {"level8", "freshWater2", "-30 -30", false, false, "7,3 1,0 6,4 7,4 2,1 7,1 5,5 6,5"},
      {"levelA0", "freshWater2", "-", false, false, "6,4 7,4 4,5 5,5 6,5 7,5"},
      {"levelO0", "-", "0 5", true, false, "0,0 1,0 2,0 3,0 2,1 3,1 3,2"},
      {"levelO1", "-", "-", false, true, "0,0 1,0 2,0 3,0 1,1 3,1 3,2"},
      {"levelO1", "freshWater2", "-", false, false, "3,3 3,4 4,4 4,5 5,5"},
      {"levelO3", "-", "-", false, false, "0,0 1,0 2,0 3,0 0,1"},
      {"levelO3", "freshWater", "0 50", false, false, "1,1"},
      {"levelO4", "-", "-", true, false, "0,0 1,0 2,0 3,0 0,1 1,1 2,1 3,1 0,2 1,2 2,2 3,2 1,3 2,3 3,3"},
      {"levelO5", "freshWater", "0 -80", false, false, "3,2"},
      {"levelO6", "freshWater", "-", false, false, "2,2"},
      {"levelO7", "-", "-", false, false, "0,0 1,0 0,1 0,2 0,3"},
      {"levelO7", "freshWater2", "-", false, true, "3,0 4,0"},
      {"levelS0", "-", "0 20", true, false, "0,0 1,0"},
      {"levelS0", "freshWater2", "-10 0", false, false, "6,0 7,0 6,1 7,1 5,2 6,2 5,3 6,3 6,4 6,5"},
      {"levelS1", "-", "-", true, false, "0,1 1,1 0,2 1,2 2,2"},
      {"levelS2", "freshWater", "-", false, false, "2,0 1,1 2,1 3,1 1,2"},
      {"levelS3", "freshWater2", "-", false, false, "7,1 6,2 7,2 5,3 6,3 4,4 5,4 3,5 4,5"},
      {"levelS4", "freshWater2", "-", false, false,
       "6,1 7,1 5,2 6,2 7,2 2,3 3,3 4,3 5,3 1,4 2,4 3,4 4,4 0,5 1,5 3,5 4,5 6,5 7,5"},
      {"levelS6", "freshWater2", "-", false, false, "4,0 5,0 5,1 6,1 6,2 5,3 6,3 5,4 6,4 5,5 6,5"},
      {"levelS7", "-", "15 0", false, true, "1,1 0,2 1,2 2,2"},
      {"levelH0", "freshWater", "-", true, false, "1,0 2,0 2,1 3,1 3,2"},
      {"levelH4", "freshWater", "-", false, false, "2,2 3,2"},
      {"levelH5", "freshWater", "-", false, false, "1,0 1,1 2,1 1,2 2,2 3,2"},
      {"levelH6", "freshWater", "15 0", false, false, "2,0 3,0 1,1 2,1 1,2"},
  };
  auto expected = rt::Dict::makeRecord();
  for (const auto& set : sets) {
    auto r = rt::Dict::makeRecord();
    // The "-" leaves the key out instead of storing an empty value, as the comparison is with
    // records that lack it.
    if (std::string(set.type) != "-") r->set("type", set.type);
    if (std::string(set.shift) != "-") {
      double x = 0, y = 0;
      // Both numbers must be read: "0 -40" becomes the point (0, -40), and a text with a single
      // number stops the test.
      ASSERT_EQ(std::sscanf(set.shift, "%lf %lf", &x, &y), 2) << set.level;
      r->set("shift", rt::Point{x, y});
    }
    if (set.reverse) r->set("reverse", true);
    if (set.mirror) r->set("mirror", true);
    auto cells = rt::Array::make();
    std::istringstream in(set.cells);
    for (std::string cell; in >> cell;) {
      const size_t comma = cell.find(',');
      // Splits "5,2" at its comma into the column 5 and the row 2, stored as a pair.
      cells->push(arr({std::stoi(cell.substr(0, comma)), std::stoi(cell.substr(comma + 1))}));
    }
    r->set("list", Value(cells));
    // The first row of a level makes its list and later rows add to it, so the two rows of level7
    // end up as sets 1 and 2.
    if (!expected->exists(Sym(set.level))) expected->set(Sym(set.level), Value(rt::Array::make()));
    expected->get(Sym(set.level)).array()->push(Value(r));
  }
  const Value water = AnimationLayouts::water();
  EXPECT_EQ(expected->size(), 24u);
  for (const auto& [level, list] : expected->entries()) {
    const std::optional<Value> built = entry(water, level.str());
    ASSERT_TRUE(built.has_value()) << level.str();
    // Equal lengths are required before the loop, which indexes both lists with one counter.
    ASSERT_EQ(rt::itemsOf(*built).size(), list.array()->size()) << level.str();
    for (size_t i = 0; i < list.array()->size(); ++i)
      EXPECT_TRUE(sameData(rt::itemsOf(*built)[i], list.array()->get(i)))
          << level.str() << " set " << i + 1 << ": " << toString(rt::itemsOf(*built)[i]);
  }
  // The loop visits expected levels alone. Comparing the whole tables also catches a level that is
  // in the built table and not among the rows.
  EXPECT_TRUE(sameData(water, Value(expected))) << "no other level";
}

// ---- Birds

TEST(AnimationLayouts, BirdThemesCoverTheirLevels) {
  const Value birds = AnimationLayouts::birds();
  ASSERT_TRUE(birds.isTree());
  EXPECT_EQ(birds.dict()->size(), 28u);
  std::map<std::string, int> perTheme;
  for (const auto& [level, theme] : birds.dict()->entries()) ++perTheme[theme.str()];
  // 12 + 7 + 9 = 28, so no level has a theme outside these three.
  EXPECT_EQ(perTheme, (std::map<std::string, int>{{"plains", 12}, {"mountains", 7}, {"seaShore", 9}}));
  EXPECT_EQ(entry(birds, "level10")->str(), "mountains");
  EXPECT_EQ(entry(birds, "levelS2")->str(), "plains");
  EXPECT_EQ(entry(birds, "levelO2")->str(), "seaShore");
  for (const char* level : {"levelA1", "levelA7", "levelO1", "levelO7", "levelS5", "levelH2", "levelH3"})
    EXPECT_FALSE(entry(birds, level).has_value()) << level;

  // The themes named by the levels are the keys here, and each must lead to a function that makes
  // the flocks.
  const Value setups = AnimationLayouts::birdSetups();
  for (const char* theme : {"plains", "mountains", "seaShore"})
    EXPECT_TRUE(entry(setups, theme) && entry(setups, theme)->isFunction()) << theme;
  EXPECT_EQ(setups.dict()->size(), 3u);
}

TEST(AnimationLayouts, FlockFunctionsPlaceNewFlocksAroundTheMapCentre) {
  const Value setups = AnimationLayouts::birdSetups();
  // For each theme, the image and mirror flag of its flocks in the order in which the function
  // returns them.
  const std::map<std::string, std::vector<std::pair<std::string, bool>>> flocks = {
      {"seaShore", {{"seagull", false}, {"seagull", false}, {"seagull", true}, {"smallBirds", false}}},
      {"plains", {{"smallBirds", false}, {"smallBirds", false}, {"smallBirds", true}}},
      {"mountains", {{"smallBirds", false}, {"smallBirds", true}, {"eagle", false}, {"eagle", true}}},
  };
  std::set<std::pair<double, double>> positions;
  int placed = 0;
  for (const auto& [theme, expected] : flocks) {
    const Value f = *entry(setups, theme);
    const Value first = f();
    for (int call = 0; call < 50; ++call) {
      // The first call uses the list made before the loop, which is kept so that a later result
      // can be compared with it for identity.
      const Value list = call == 0 ? first : f();
      ASSERT_TRUE(list.isArray()) << theme;
      ASSERT_EQ(list.array()->size(), expected.size()) << theme;
      for (size_t i = 0; i < expected.size(); ++i) {
        const Value r = list.array()->get(i);
        std::vector<std::string> keys;
        for (const auto& e : r.dict()->entries()) keys.push_back(e.key.str());
        const auto& [image, mirror] = expected[i];
        // The mirror key is there only for a mirrored flock, and it comes before the position.
        // Comparing the key lists fixes their order as well.
        const std::vector<std::string> expectedKeys =
            mirror ? std::vector<std::string>{"item", "image", "mirror", "fPos"}
                   : std::vector<std::string>{"item", "image", "fPos"};
        EXPECT_EQ(keys, expectedKeys) << theme << " " << i;
        EXPECT_EQ(r.dict()->get("item").str(), "bird");
        EXPECT_EQ(r.dict()->get("image").str(), image) << theme << " " << i;
        const auto pos = rt::itemsOf(r.dict()->get("fPos"));
        ASSERT_EQ(pos.size(), 2u);
        ASSERT_TRUE(pos[0].isFloat() && pos[1].isFloat());
        // Positions lie within 100 of the centre (512, 384) on each axis. The upper ends are
        // excluded, since a draw reaches 0 but stays below 1.
        EXPECT_GE(pos[0].floatValue(), 412);
        EXPECT_LT(pos[0].floatValue(), 612);
        EXPECT_GE(pos[1].floatValue(), 284);
        EXPECT_LT(pos[1].floatValue(), 484);
        // The set drops repeats while the counter goes on. 50 calls for 4 + 3 + 4 flocks place
        // 550, so more than 495 different positions are needed.
        positions.emplace(pos[0].floatValue(), pos[1].floatValue());
        ++placed;
      }
    }
    // Every call builds new lists and records.
    const Value again = f();
    EXPECT_FALSE(again.same(first));
    EXPECT_FALSE(again.array()->get(0).same(first.array()->get(0)));
  }
  // Drawn independently: repeats among hundreds of uniform draws would mean a stuck source.
  EXPECT_GT(positions.size(), static_cast<size_t>(placed) * 9 / 10);
}

TEST(AnimationLayouts, FlocksDrawFromTheProgramsRandomSource) {
  const Value plains = *entry(AnimationLayouts::birdSetups(), "plains");
  // Calls the function anew each time and returns the positions as text, so a whole placement can
  // be compared in one step.
  auto positions = [&] {
    std::vector<std::string> out;
    for (const Value& r : rt::itemsOf(plains())) out.push_back(rt::toString(r.dict()->get("fPos")));
    return out;
  };
  // Every draw 0.75: each axis 100 × (2 × 0.75 − 1) = 50 from the centre.
  Maths::setRandomSource([] { return 0.75; });
  // 512 + 50 = 562 and 384 + 50 = 434, the same for all three flocks because each draw is equal.
  EXPECT_EQ(positions(), (std::vector<std::string>(3, "[562,434]")));
  Maths::seed(20261215);
  const std::vector<std::string> first = positions();
  // The first placement used up draws, so the seed has to be set again to start from the same
  // point.
  Maths::seed(20261215);
  EXPECT_EQ(positions(), first) << "a seeded run places its flocks the same way every time";
  // Removes the source set by this test, so that tests run after it in the same process do not
  // draw from it.
  Maths::setRandomSource(nullptr);
}

// ---- Registration

TEST(AnimationLayouts, IsRegisteredWithItsStaticsByName) {
  const rt::ClassInfo& info = AnimationLayouts::staticClass();
  EXPECT_EQ(rt::Registry::instance().findClass("tests.orvathil.AnimationLayouts"), &info);
  // Scripts reach the class through its statics and cannot make an instance of it.
  EXPECT_FALSE(info.creatable());
  std::vector<std::string> statics;
  for (Sym s : info.staticNames()) statics.push_back(s.str());
  // The list is compared in order, so moving a registration fails here as well as dropping one.
  EXPECT_EQ(statics, (std::vector<std::string>{"get", "water", "birds", "birdSetups", "frameProxies"}));

  const Value cls = info.value();
  // The sizes match those the tests above find by calling the class directly, so a name bound to
  // the wrong function shows up as a wrong size.
  const std::map<std::string, size_t> sizes = {
      {"get", 411}, {"water", 24}, {"birds", 28}, {"birdSetups", 3}, {"frameProxies", 45}};
  for (const auto& [name, size] : sizes) {
    // Looks each function up by name on the class value and calls it without arguments, the way a
    // caller that knows just the name would.
    const Value f = rt::getField(cls, Sym(name));
    ASSERT_TRUE(f.isFunction()) << name;
    EXPECT_EQ(f().dict()->size(), size) << name;
  }
}

}  // namespace
}  // namespace orv::game
