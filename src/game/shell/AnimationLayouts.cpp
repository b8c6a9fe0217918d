/*
 * Builds lookup tables keyed by image path or level name: how a sheet divides into frames, which
 * path stands in for another, where water tiles lie and which birds a level gets. Small helpers
 * turn one compact row into a record, and the public functions at the end call them row by row and
 * return a table built anew on each call. The tables lean on one another: birds() gives a level a
 * theme name that birdSetups() maps to a function, and the paths frameProxies() redirects to have
 * their big records in the table from get(). Two orders matter: the tile sets of a level must be
 * written by ascending number, and the actions of a worker sheet in the order of their frames.
 */
#include "game/shell/AnimationLayouts.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "framework/Maths.h"
#include "game/mapItems/GRules.h"

namespace orv::game {

using rt::Dict;
using rt::Sym;

namespace {

using Keys = std::initializer_list<const char*>;

/// A dash in the tables: the key is left out of the record.
const Value dash;

// Lets a row nest one record inside another as plain braces, as the worker aliases do with
// "proxy".
Value rec(std::initializer_list<std::pair<Sym, Value>> fields) { return rt::record(fields); }

/// Sets `key` when `value` is not a dash.
void setUnlessDash(Dict& r, Sym key, const Value& value) {
  // The test is for null alone, so false and 0 are stored. A reader can thus tell a key set to
  // false from one that is absent.
  if (!value.isNull()) r.set(key, value);
}

// ---- Layout table: explicit entries

/// Grid records: the sheet is cut into `columns` × `rows` cells, of which the first `count` are frames.
void grid(Dict& t, Keys keys, const Value& columns, const Value& rows, const Value& count, const Value& keepBits) {
  // A separate record is made for each key, so altering one image's record later cannot show up
  // under another path.
  for (const char* key : keys) {
    auto r = Dict::makeRecord();
    // No default is filled in for a dash. The row for "interface/yesMark" yields a record holding
    // rows 20 and nothing else, and what a missing column count means is left to whoever reads the
    // record.
    setUnlessDash(*r, "columns", columns);
    setUnlessDash(*r, "rows", rows);
    setUnlessDash(*r, "count", count);
    setUnlessDash(*r, "keepBits", keepBits);
    t.set(key, Value(r));
  }
}

/// Part records: the animation's images and descriptors are `count` separate files.
void parts(Dict& t, int count, Keys keys) {
  // The count is the same for all keys of a row, so an image with a different number of files
  // needs a row of its own.
  for (const char* key : keys) t.set(key, rec({{"parts", count}}));
}

/// Big records: decoded part by part while they play; `skipEven` overrides the graphics-chip default.
void big(Dict& t, int count, const Value& skipEven, Keys keys) {
  for (const char* key : keys) {
    auto r = Dict::makeRecord();
    // These two keys are always present, unlike "skipEven". The row with 9 and false gives parts
    // 9, big true, skipEven false; the row with 7 and a dash gives parts 7, big true and no third
    // key.
    r->set("parts", count);
    r->set("big", true);
    setUnlessDash(*r, "skipEven", skipEven);
    t.set(key, Value(r));
  }
}

/// Flag records: under the image's own name they also serve as its descriptor, one whole frame.
void flags(Dict& t, Keys keys) {
  // "loadDescription" is left out here, which is what sets these records apart from the ones
  // describedGroup writes.
  for (const char* key : keys) t.set(key, rec({{"keepBits", true}}));
}

// A path belongs in one row only: set replaces what a key held, so a second row for the same path
// would silently win over the first instead of adding to it.
void explicitEntries(Dict& t) {
  // Grid records: keys; "columns", "rows", "count", "keepBits".
  grid(t, {"interface/yesMark"}, dash, 20, dash, dash);
  grid(t, {"interface/noMark"}, dash, 19, dash, dash);
  grid(t, {"interface/timerFrozen"}, 3, 10, dash, dash);
  grid(t, {"interface/timers/timerDiamond", "interface/timers/timerShard", "interface/timers/timerGolden", "interface/timers/altarTimerShardZeus", "interface/timers/altarTimerShardAphrodite", "interface/timers/altarTimerShardHermes", "interface/timers/productionTimerShard"}, 16, dash, dash, dash);
  grid(t, {"interface/timers/timerGoldenGlow"}, 30, dash, dash, dash);
  // The count is needed because the grid is not full: 8 × 13 makes 104 cells, and the last 4 are
  // not frames.
  grid(t, {"interface/timers/timerShardGlow"}, 8, 13, 100, dash);
  grid(t, {"interface/timers/timerFrozen"}, dash, 60, dash, dash);
  grid(t, {"fx/particles"}, 4, 4, dash, dash);
  grid(t, {"fx/particlesFire"}, 3, dash, dash, dash);
  grid(t, {"fx/fire2"}, dash, 15, dash, dash);
  grid(t, {"fx/fire3"}, dash, 14, dash, dash);
  grid(t, {"fx/fire0", "fx/fireDisappear"}, 6, 10, dash, dash);
  grid(t, {"animations/altars/altarAphroditeBoost"}, 8, 5, dash, dash);
  // Again a partly filled grid: 8 × 6 makes 48 cells, of which 45 are frames.
  grid(t, {"animations/altars/altarHermesBoost"}, 8, 6, 45, dash);
  grid(t, {"animations/altars/altarZeus0", "animations/altars/altarZeus1"}, 4, 5, dash, true);
  grid(t, {"animations/boosts/boostAgility", "animations/boosts/boostMight", "animations/boosts/boostAgility0"}, 4, 15, dash, dash);
  grid(t, {"animations/boosts/boostCharm", "animations/boosts/boostCharm0", "animations/boosts/boostCharm1", "animations/boosts/sheep"}, 4, 10, dash, dash);

  // Part records: "parts"; keys.
  parts(t, 2, {"animations/guards/centaur3", "animations/guards/cyclops1", "animations/guards/hydra3", "animations/guards/minotaur1", "animations/custom/burningShips/lightning", "animations/custom/burningShips/ship0", "animations/custom/colossus/ram1", "animations/scenery/waterfall/persian1", "animations/scenery/waterfall/H1W3", "animations/scenery/waterfall/H1W4", "animations/scenery/waterfall/O7W1", "animations/scenery/waterfall/O7W2", "animations/scenery/signs/roadSign1", "animations/scenery/parts/bridges/A2L1", "animations/scenery/parts/bridges/A2L2", "animations/scenery/parts/bridges/telamon1", "animations/bigItems/nereid", "animations/bigItems/entrance", "animations/scenery/birds/seagull2", "animations/scenery/birds/seagull3", "animations/scenery/birds/smallBirds1", "animations/scenery/birds/smallBirds2"});
  parts(t, 3, {"animations/scenery/parts/bridges/H2B31", "animations/scenery/parts/bridges/H2B51", "animations/scenery/parts/bridges/H3G11", "animations/scenery/parts/bridges/PhoenixFly", "animations/scenery/parts/bridges/telamon2", "animations/scenery/waterfall/H1W1", "animations/scenery/waterfall/H1W2", "animations/scenery/waterfall/O7W3"});
  parts(t, 4, {"animations/effects/boostSparkles", "animations/custom/water/seaWater", "animations/custom/water/freshWater", "animations/custom/water/mmWater", "animations/scenery/parts/bridges/A2L3", "animations/scenery/parts/bridges/A3L1", "animations/scenery/parts/kraken/ocean1", "animations/scenery/parts/kraken/ocean2"});
  parts(t, 5, {"animations/custom/colossus/destructionDust", "animations/scenery/parts/bridges/stonemanAphrodite1", "animations/scenery/parts/bridges/stonemanZeus1", "animations/scenery/parts/bridges/stoneman1"});
  parts(t, 6, {"interface/win/confetti1", "animations/effects/turmoil"});
  parts(t, 7, {"interface/win/confetti2"});
  parts(t, 11, {"animations/custom/burningShips/ship1"});

  // Big records: "parts", "skipEven"; keys.
  big(t, 2, dash, {"animations/scenery/parts/kraken/clif1_0"});
  big(t, 7, dash, {"animations/scenery/parts/fireball1"});
  big(t, 9, false, {"animations/scenery/parts/bridges/PhoenixRise1"});
  big(t, 13, false, {"animations/heavy/kraken1_Break/kraken1_Break"});
  big(t, 20, false, {"animations/heavy/atlants/atlantMana0", "animations/heavy/atlants/atlantMana1", "animations/heavy/atlants/atlantMana2", "animations/heavy/atlants/atlantManaBig0", "animations/heavy/atlants/atlantManaBig1", "animations/heavy/atlants/atlantManaBig2", "animations/heavy/atlants/hyperAtlant0", "animations/heavy/atlants/hyperAtlant1", "animations/heavy/atlants/hyperAtlant2", "animations/heavy/atlants/greekAtlant0", "animations/heavy/atlants/greekAtlant1", "animations/heavy/atlants/greekAtlant2", "animations/heavy/atlants/persianAtlant0", "animations/heavy/atlants/persianAtlant1", "animations/heavy/atlants/persianAtlant2", "animations/heavy/kraken1_0/kraken1_0", "animations/heavy/dragon/dragon00"});
  big(t, 30, false, {"animations/heavy/moar/H0W1", "animations/heavy/moar/waterfall"});
  big(t, 40, false, {"animations/heavy/moar/H3C11", "animations/heavy/moar/H3C21", "animations/heavy/moar/H3C31", "animations/heavy/moar/O4island31"});
  big(t, 41, false, {"animations/heavy/moar/O4island11", "animations/heavy/moar/O4island21"});
  big(t, 50, false, {"animations/heavy/moar/A1L1", "animations/heavy/moar/A1L2", "animations/heavy/moar/A1L3"});
  big(t, 60, false, {"animations/heavy/kraken1_2/kraken1_2", "animations/heavy/kraken2_2/kraken2_2", "animations/heavy/moar/A3L2", "animations/heavy/moar/H2B41"});
  big(t, 65, false, {"animations/heavy/dragon/dragon2"});
  big(t, 68, false, {"animations/heavy/clif1_1/clif1_1", "animations/heavy/clif2_1/clif2_1", "animations/heavy/moar/A5C1"});
  big(t, 70, false, {"animations/heavy/kraken1_1/kraken1_1", "animations/heavy/kraken2_1/kraken2_1"});
  big(t, 100, false, {"animations/heavy/dragon/dragon01"});
  big(t, 104, dash, {"animations/heavy/arm/fallingArm"});
  // The one row that turns "skipEven" on. Rows with false turn it off, and rows with a dash leave
  // the choice to the default.
  big(t, 159, true, {"animations/heavy/iColossus/destruction"});
  big(t, 201, dash, {"animations/heavy/A7Phoenix/A7Phoenix"});
  big(t, 226, dash, {"animations/heavy/shipFromWater/risingShip1"});
  big(t, 250, dash, {"animations/heavy/A7lavaFill/A7lavaFill"});

  // Flag records.
  flags(t, {"interface/tutorMask", "interface/storyMask", "interface/icons/goldenWool", "interface/plus", "interface/minus"});
}

// ---- Layout table: generated groups

/// Adds prefix + folder + name for every folder and name, each with a new record that makes the
/// library load the image's descriptor from its file.
void describedGroup(Dict& t, std::string_view prefix, const std::vector<std::string>& folders,
                    const std::vector<std::string>& names) {
  // The three pieces are joined without a separator, so the prefix and any folder must bring their
  // own trailing slash. For images directly under the prefix the folder list holds one empty text;
  // an empty list would add no entries at all.
  for (const std::string& folder : folders)
    for (const std::string& name : names)
      t.set(Sym(std::string(prefix) + folder + name), rec({{"keepBits", true}, {"loadDescription", true}}));
}

// The icon entries follow the resource list of the game rules, so a resource added there gets its
// entry here without a change to this function. The other three groups are written out by hand.
void generatedGroups(Dict& t) {
  std::vector<std::string> resourceNames;
  const Value resources = mapItems::GRules::resources();
  // The value stays in a local variable so that the array is kept alive while its items are
  // walked.
  for (const Value& r : resources.array()->items()) resourceNames.push_back(r.str());
  describedGroup(t, "interface/icons/", {""}, resourceNames);
  // These names carry the file extension and, for some, the "levels/" subfolder, and both become
  // part of the key. A lookup has to use the same form, such as "story/levels/intro.jpg".
  describedGroup(t, "story/", {""}, {"levels/intro.jpg", "levels/intro2.jpg", "heroesFight.jpg", "levels/kraken.jpg", "ZevuzSaved.jpg", "Atlantis.jpg", "levels/poseidon.jpg", "PoseidonPalace.jpg", "Sirens.jpg", "Syracuse.jpg", "levels/headquarters.jpg", "ZevuzFakeSpirit.jpg", "levels/velmorin.jpg", "SirensTrapped.jpg", "Persepolis.jpg", "KasvarBalcony.jpg", "levels/persian.jpg", "hyper.jpg", "dragon.jpg", "levels/dragon.jpg", "levels/dragonCave.jpg", "dragonNest.jpg", "levels/raft.jpg", "hyperDirivo.jpg", "dragonFight.jpg", "levels/hyper.jpg", "levels/charon.jpg", "Charon.jpg", "levels/cerberus.jpg", "approachingHades.jpg", "throneHades.jpg", "levels/meltingPot.jpg", "grandFinale.jpg"});
  // Crosses 4 folders with 10 names into 40 entries, for example
  // "animations/buildings/hades/quarry". A building added to the names is therefore declared in
  // all four folders.
  describedGroup(t, "animations/buildings/", {"", "hyper/", "persian/", "hades/"}, {"grainFarmBroken", "grainFarm", "loggerBroken", "logger", "oliveGardenBroken", "oliveGarden", "quarryBroken", "quarry", "sheepFarmBroken", "sheepFarm"});
  describedGroup(t, "animations/altars/", {""}, {"altarAphrodite0", "altarAphroditeBroken", "altarHermes0", "altarHermesBroken", "altarZeusBroken"});
}

// ---- Worker animation aliases

/// The aliases of one shared sheet: for each action in order, directions 1 to 8, each a slice of
/// `frames` frames following the previous slice.
void workerSheet(Dict& t, const std::string& hero, const std::string& sheetSuffix,
                 std::initializer_list<std::pair<const char*, int>> actions) {
  // The sheet's file name includes the suffix, while the alias keys further down do not.
  const Value sheet("animations/workers/" + hero + sheetSuffix);
  // Runs on through all directions and actions and is never reset. For "_bagStay", bag takes 20
  // frames in 8 directions: bag_1 is 0 to 19, bag_8 is 140 to 159, and stay_1 starts at 160.
  // Swapping the two actions or changing one frame count would shift all the slices after it.
  int first = 0;
  for (const auto& [action, frames] : actions) {
    for (int direction = 1; direction <= 8; ++direction) {
      auto indices = rt::Array::make();
      for (int i = first; i < first + frames; ++i) indices->push(i);
      // The key names hero, action and direction but not the sheet, so an action may appear on
      // just one sheet of a hero; a second one would replace the first one's aliases.
      const std::string key = "animations/workers/" + hero + "_" + action + "_" + std::to_string(direction);
      t.set(Sym(key), rec({{"proxy", rec({{"name", sheet}, {"indices", Value(indices)}})}}));
      // Moves past the slice just written, so the next direction starts at the frame after its
      // last index.
      first += frames;
    }
  }
}

// Three heroes share one set of sheets with 7 actions, giving 56 aliases apiece. The fourth has a
// different set with 3 actions and so 24 aliases.
void workerAliases(Dict& t) {
  for (const char* hero : {"Deradi", "Dirivo", "Vadez"}) {
    workerSheet(t, hero, "_bagStay", {{"bag", 20}, {"stay", 20}});
    workerSheet(t, hero, "_logBuild", {{"build", 20}, {"log", 20}});
    workerSheet(t, hero, "_runAxe", {{"axe", 30}, {"run", 20}});
    workerSheet(t, hero, "_pick", {{"pick", 20}});
  }
  // Actions on one sheet may differ in length: pray fills 8 × 30 = 240 frames, so run_1 covers 240
  // to 259.
  workerSheet(t, "Zevuz", "_runPray", {{"pray", 30}, {"run", 20}});
  workerSheet(t, "Zevuz", "_stay", {{"stay", 20}});
}

// ---- Water tiles

Value pt(double x, double y) { return Value(rt::Point{x, y}); }

/// The cells of a tile set from their written form, "column,row" pairs separated by single spaces.
Value cells(std::string_view text) {
  // Cells keep the order in which they are written, and duplicates are not removed.
  auto list = rt::Array::make();
  // Reads one decimal number and moves the caller's position past its digits, so the parser goes
  // over the text once from left to right.
  auto number = [&](size_t& at) {
    // At least one digit is required. A minus sign, a second space or a text that ends after a
    // comma therefore throws here instead of reading as 0.
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
      throw rt::Error("Malformed water cells: " + std::string(text));
    int n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') n = n * 10 + (text[at++] - '0');
    return n;
  };
  size_t at = 0;
  // An empty text skips the loop and gives an empty list. For "2,0 3,0" the first round reads 2
  // and 0 and leaves the position at 4, just after the space; the second reads 3 and 0 and reaches
  // the end at 7.
  while (at < text.size()) {
    const int column = number(at);
    // The length is tested first, so a text that ends after the column throws rather than being
    // read past its end.
    if (at >= text.size() || text[at] != ',') throw rt::Error("Malformed water cells: " + std::string(text));
    ++at;
    const int row = number(at);
    // The position moves on inside the condition: the separator is consumed by the same test that
    // checks it. After the last row the length test fails first and nothing is consumed.
    if (at < text.size() && text[at++] != ' ') throw rt::Error("Malformed water cells: " + std::string(text));
    // Column comes first, as in the written form, so a reader must take item 0 as the horizontal
    // index.
    list->push(rt::array({column, row}));
  }
  return Value(list);
}

/// Adds tile set `number` (counted from 1) to a level's list; the sets of a level are written in order.
void tileSet(Dict& t, const char* level, int number, const Value& type, const Value& shift, const Value& reverse,
             const Value& mirror, std::string_view list) {
  // A level seen for the first time has no array yet, which is how its first set is recognised.
  Value sets = t.get(level);
  if (!sets.isArray()) {
    sets = rt::array();
    // The new array goes into the table while still empty. The push at the end is not followed by
    // another set, so the table and this variable must refer to the same array.
    t.set(level, sets);
  }
  // The number is not stored; it guards the order. Set 2 of "level7" passes because one set is
  // already there (1 == 2 − 1), while a skipped, repeated or swapped row throws and water()
  // returns no table.
  if (static_cast<int>(sets.array()->size()) != number - 1)
    throw rt::Error(std::string("Water set ") + std::to_string(number) + " of " + level + " is out of order");
  auto r = Dict::makeRecord();
  setUnlessDash(*r, "type", type);
  setUnlessDash(*r, "shift", shift);
  setUnlessDash(*r, "reverse", reverse);
  setUnlessDash(*r, "mirror", mirror);
  // The one key that is always present; the four above it are missing wherever the row has a dash.
  r->set("list", cells(list));
  sets.array()->push(Value(r));
}

// ---- Birds

struct Flock {
  // Kept as a bare pointer inside functions that outlive birdSetups(), so it has to point to text
  // that lasts for the whole run, such as a string literal.
  const char* image;
  bool mirror;
};

/// A flock function: each call builds the theme's flock records anew, each at a new position.
Value flockFunction(const Value& position, std::vector<Flock> flocks) {
  // Both captures are held by value, because the function is called after birdSetups() has
  // returned and its locals are gone.
  return Value(rt::fn([position, flocks = std::move(flocks)]() {
    auto list = rt::Array::make();
    for (const Flock& f : flocks) {
      auto r = Dict::makeRecord();
      r->set("item", "bird");
      r->set("image", f.image);
      // A bird that is not mirrored gets no "mirror" key, rather than one set to false.
      if (f.mirror) r->set("mirror", true);
      // The position function is called once per bird and in list order. Adding, removing or
      // reordering birds therefore changes which random draw each one gets in a seeded run.
      r->set("fPos", position());
      list->push(Value(r));
    }
    return Value(list);
  }));
}

}  // namespace

// Nothing is cached, so a caller that looks up many images does well to keep one result instead of
// calling again for each.
Value AnimationLayouts::get() {
  // The groups share no key, so writing them one after another is their merge, the worker
  // aliases last.
  auto table = Dict::makeHash();
  explicitEntries(*table);
  generatedGroups(*table);
  workerAliases(*table);
  return Value(table);
}

// A level without a row has no key in the result. Five levels have two sets, which can differ in
// type, shift and mirroring; where the type is a dash, the record has no "type" and the reader
// decides.
Value AnimationLayouts::water() {
  auto t = Dict::makeRecord();
  // level, set; "type", "shift", "reverse", "mirror"; "list" as column,row cells.
  tileSet(*t, "level1", 1, "freshWater", dash, dash, dash, "2,0 3,0 1,1 2,1 3,1 0,2 1,2");
  tileSet(*t, "level4", 1, "freshWater2", pt(0, -40), dash, dash, "5,2 6,2 7,2 3,3 4,3 5,3 6,3 0,4 1,4 2,4 3,4 4,4");
  tileSet(*t, "level5", 1, "freshWater2", pt(0, -5), dash, dash, "0,0 1,0 0,1 1,1 2,1 7,1 0,2 1,2 2,2 3,2 4,2 5,2 6,2 7,2 0,3 1,3");
  tileSet(*t, "level7", 1, "freshWater2", pt(20, 0), true, dash, "1,0 1,1 2,1 1,2 2,2 5,2 2,3 3,3 4,3 3,4 4,4 2,5 3,5 4,5");
  // Has to stay below the row for set 1 of this level, or tileSet throws.
  tileSet(*t, "level7", 2, "freshWater2", dash, dash, dash, "7,0 7,1 6,2 7,2 5,3 6,3");
  // The cells here are not sorted by row, and the list passes that order on unchanged.
  tileSet(*t, "level8", 1, "freshWater2", pt(-30, -30), dash, dash, "7,3 1,0 6,4 7,4 2,1 7,1 5,5 6,5");
  tileSet(*t, "levelA0", 1, "freshWater2", dash, dash, dash, "6,4 7,4 4,5 5,5 6,5 7,5");
  tileSet(*t, "levelO0", 1, dash, pt(0, 5), true, dash, "0,0 1,0 2,0 3,0 2,1 3,1 3,2");
  tileSet(*t, "levelO1", 1, dash, dash, dash, true, "0,0 1,0 2,0 3,0 1,1 3,1 3,2");
  tileSet(*t, "levelO1", 2, "freshWater2", dash, dash, dash, "3,3 3,4 4,4 4,5 5,5");
  tileSet(*t, "levelO3", 1, dash, dash, dash, dash, "0,0 1,0 2,0 3,0 0,1");
  tileSet(*t, "levelO3", 2, "freshWater", pt(0, 50), dash, dash, "1,1");
  tileSet(*t, "levelO4", 1, dash, dash, true, dash, "0,0 1,0 2,0 3,0 0,1 1,1 2,1 3,1 0,2 1,2 2,2 3,2 1,3 2,3 3,3");
  tileSet(*t, "levelO5", 1, "freshWater", pt(0, -80), dash, dash, "3,2");
  tileSet(*t, "levelO6", 1, "freshWater", dash, dash, dash, "2,2");
  tileSet(*t, "levelO7", 1, dash, dash, dash, dash, "0,0 1,0 0,1 0,2 0,3");
  tileSet(*t, "levelO7", 2, "freshWater2", dash, dash, true, "3,0 4,0");
  tileSet(*t, "levelS0", 1, dash, pt(0, 20), true, dash, "0,0 1,0");
  tileSet(*t, "levelS0", 2, "freshWater2", pt(-10, 0), dash, dash, "6,0 7,0 6,1 7,1 5,2 6,2 5,3 6,3 6,4 6,5");
  tileSet(*t, "levelS1", 1, dash, dash, true, dash, "0,1 1,1 0,2 1,2 2,2");
  tileSet(*t, "levelS2", 1, "freshWater", dash, dash, dash, "2,0 1,1 2,1 3,1 1,2");
  tileSet(*t, "levelS3", 1, "freshWater2", dash, dash, dash, "7,1 6,2 7,2 5,3 6,3 4,4 5,4 3,5 4,5");
  tileSet(*t, "levelS4", 1, "freshWater2", dash, dash, dash, "6,1 7,1 5,2 6,2 7,2 2,3 3,3 4,3 5,3 1,4 2,4 3,4 4,4 0,5 1,5 3,5 4,5 6,5 7,5");
  tileSet(*t, "levelS6", 1, "freshWater2", dash, dash, dash, "4,0 5,0 5,1 6,1 6,2 5,3 6,3 5,4 6,4 5,5 6,5");
  tileSet(*t, "levelS7", 1, dash, pt(15, 0), dash, true, "1,1 0,2 1,2 2,2");
  tileSet(*t, "levelH0", 1, "freshWater", dash, true, dash, "1,0 2,0 2,1 3,1 3,2");
  tileSet(*t, "levelH4", 1, "freshWater", dash, dash, dash, "2,2 3,2");
  tileSet(*t, "levelH5", 1, "freshWater", dash, dash, dash, "1,0 1,1 2,1 1,2 2,2 3,2");
  tileSet(*t, "levelH6", 1, "freshWater", pt(15, 0), dash, dash, "2,0 3,0 1,1 2,1 1,2");
  return Value(t);
}

// Maps a level to a theme name, not to the birds themselves. Levels in none of the lists, such as
// "levelO1", have no key, so a reader must cope with a missing theme.
Value AnimationLayouts::birds() {
  auto t = Dict::makeRecord();
  auto theme = [&](const char* name, Keys levels) {
    // A level belongs in one theme only: listed in two, it would keep the one written last.
    for (const char* level : levels) t->set(level, name);
  };
  theme("plains", {"level1", "level4", "level5", "level6", "level7", "level8", "level9", "levelA0", "levelS2", "levelS3", "levelS4", "levelS6"});
  theme("mountains", {"level10", "levelH0", "levelH1", "levelH4", "levelH5", "levelH6", "levelH7"});
  theme("seaShore", {"levelO0", "levelO2", "levelO3", "levelO4", "levelO5", "levelO6", "levelS0", "levelS1", "levelS7"});
  return Value(t);
}

// The keys must match the theme names used in birds(). The values are functions rather than
// finished lists, so no position is drawn until a theme's function is called.
Value AnimationLayouts::birdSetups() {
  // Around the map's centre, each axis offset by 100 × (2r − 1), drawn from the program's source
  // so that a seeded run places its flocks the same way every time.
  const Value position(rt::fn([]() {
    const rt::Point offset = Maths::randomPoint(Value(rt::Point{100, 100})).pointValue();
    // With r from 0 to 1, x falls between 412 and 612 and y between 284 and 484. The result is a
    // two-item array, not a Point.
    return rt::array({512 + offset.x, 384 + offset.y});
  }));
  auto t = Dict::makeRecord();
  // The two equal seagull entries are both needed: they make two birds, and each draws a position
  // of its own.
  t->set("seaShore", flockFunction(position, {{"seagull", false}, {"seagull", false}, {"seagull", true}, {"smallBirds", false}}));
  t->set("plains", flockFunction(position, {{"smallBirds", false}, {"smallBirds", false}, {"smallBirds", true}}));
  t->set("mountains", flockFunction(position, {{"smallBirds", false}, {"smallBirds", true}, {"eagle", false}, {"eagle", true}}));
  return Value(t);
}

// Each entry leads from the path that is asked for to the path that is loaded. The big records in
// explicitEntries are filed under the loaded path, so renaming one of those files means changing
// both places.
Value AnimationLayouts::frameProxies() {
  auto t = Dict::makeRecord();
  auto alias = [&](const std::string& requested, const std::string& loaded) { t->set(Sym(requested), Value(loaded)); };
  alias("animations/scenery/parts/bridges/A7lavaFill", "animations/heavy/A7lavaFill/A7lavaFill");
  alias("animations/scenery/parts/bridges/A7Phoenix", "animations/heavy/A7Phoenix/A7Phoenix");
  alias("animations/scenery/parts/risingShip1", "animations/heavy/shipFromWater/risingShip1");
  alias("animations/custom/colossus/destruction", "animations/heavy/iColossus/destruction");
  alias("animations/custom/colossus/fallingArm", "animations/heavy/arm/fallingArm");
  // These files each sit in a folder of their own name, so the name appears twice: "clif1_1" leads
  // to "animations/heavy/clif1_1/clif1_1".
  for (const char* x : {"kraken1_Break", "clif1_1", "clif2_1", "kraken1_0", "kraken1_2", "kraken2_2", "kraken1_1", "kraken2_1"})
    alias(std::string("animations/scenery/parts/kraken/") + x, std::string("animations/heavy/") + x + "/" + x);
  // Unlike the group above, these three share one folder, so the name is appended once.
  for (const char* x : {"dragon00", "dragon01", "dragon2"})
    alias(std::string("animations/scenery/parts/dragon/") + x, std::string("animations/heavy/dragon/") + x);
  for (const char* x : {"atlantMana0", "atlantMana1", "atlantMana2", "atlantManaBig0", "atlantManaBig1", "atlantManaBig2", "hyperAtlant0", "hyperAtlant1", "hyperAtlant2", "greekAtlant0", "greekAtlant1", "greekAtlant2", "persianAtlant0", "persianAtlant1", "persianAtlant2"})
    alias(std::string("globalMap/atlants/") + x, std::string("animations/heavy/atlants/") + x);
  // These all come from the bridges folder. The two aliases after the loop lead to the same heavy
  // folder but are asked for under other folders, so they cannot join it.
  for (const char* x : {"A1L1", "A1L2", "A1L3", "A3L2", "A5C1", "H2B41", "H3C11", "H3C21", "H3C31", "O4island11", "O4island21", "O4island31"})
    alias(std::string("animations/scenery/parts/bridges/") + x, std::string("animations/heavy/moar/") + x);
  alias("animations/scenery/waterfall/H0W1", "animations/heavy/moar/H0W1");
  alias("mainMenu/waterfall", "animations/heavy/moar/waterfall");
  return Value(t);
}

ORV_DEFINE_CLASS(AnimationLayouts, "tests.orvathil.AnimationLayouts") {
  // The names are given as text, separate from the C++ identifiers, so renaming a function here
  // leaves the name it is registered under unchanged unless the text is edited too.
  c.staticMethod("get", &AnimationLayouts::get)
      .staticMethod("water", &AnimationLayouts::water)
      .staticMethod("birds", &AnimationLayouts::birds)
      .staticMethod("birdSetups", &AnimationLayouts::birdSetups)
      .staticMethod("frameProxies", &AnimationLayouts::frameProxies);
}

}  // namespace orv::game
