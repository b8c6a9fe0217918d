// The generated content set, read back by the project's own readers: every file decodes, every
// picture the layout table names exists with at least the frames it is read for, the fonts cover
// their code page, and the texts hold every key the game looks up.

#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/offscreen/SoundMixerOffscreen.h"
#include "platform/display/Webp.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/LevelDocument.h"
#include "game/shell/Localisation.h"
#include "game/shell/Main.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "game/map/Map.h"
#include "framework/resources/Frame.h"
#include "framework/resources/Frames.h"
#include "game/mapItems/GRules.h"
#include "support/BuildFolder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using platform::Files;
using platform::Json;
using rt::Value;

/// The packaged-sound manifest: every file the game may ask for below "sound/".
std::vector<std::string> manifest() {
  std::vector<std::string> files;
  for (const char* n :
       {"altarAphroditeBoost", "altarHermesBoost", "altarRepaired", "altarZeusBoost", "bear", "bigItem", "blockageRepaired",
        "bolid", "bonusTimeExpired", "build", "buildingRepaired", "buildingRepaired_vo", "buildingUpgraded",
        "buildingUpgraded_vo", "buttonClick", "buttonOver", "caveGuard", "caveMaster", "caveMasterMagic", "caveMerchant",
        "centaur", "cerberus", "chop", "cliffBroken", "colossusBroken", "colossusCrack", "colossusHandBroken", "crabe",
        "cyclops", "depotComplete", "depotFull", "dog", "dog2", "dragonFight", "dragonFlame", "elephant", "elk",
        "enemyLeader", "entranceComplete", "fish", "gardenBoost", "gold", "goldenSheep", "grainFarmBoost",
        "greekMerchant", "greekWarrior", "griffinComplete", "hack", "houseComplete", "hydra", "hyperFishingPlace",
        "hyperMerchant", "kraken", "levelFailure", "levelSuccess1Star", "levelSuccess2Stars", "levelSuccess3Stars",
        "lightning", "lion", "loggerBoost", "magic", "magicOld", "mana", "mapButtonOver", "meat", "mechHandsComplete",
        "medal_scores", "melting", "minotaur", "nereidComplete", "octopus", "octopus2", "palaceComplete", "palmStage1",
        "palmStage2", "persianFisherman", "persianMerchant", "persianWarrior", "phoenix", "phoenixStone", "pineDown",
        "platformMove", "platformRise", "platformStop", "platformSwitch", "poseidonComplete", "productionCycle",
        "prophecyStone", "quarryBoost", "rain", "ramDeviceHit", "repairBuilding", "repairStone", "repairWooden",
        "resourceCollected", "runningMan", "runningManHidden", "runningWoman", "runningWomanHidden", "seabedRise",
        "sheepFarmBoost", "shipFire", "soul", "starGranted", "stoneGate", "taskComplete", "telamon", "thorComplete",
        "thunder", "troll", "waterfall", "wolf", "workerIn", "workerOut", "wrongClick"})
    files.push_back(std::string(n) + ".ogg");
  files.emplace_back("buttonOver.wav");
  for (const char* a : {"coast", "desert", "forest", "hades1", "hades2", "hyper1", "hyper2", "lava", "waterfall"})
    files.push_back(std::string("ambient/") + a + ".ogg");
  for (int e = 1; e <= 5; ++e)
    for (int t = 0; t < 3; ++t) files.push_back("music/episode" + std::to_string(e) + "track" + std::to_string(t) + ".ogg");
  for (const char* m : {"menuTrack", "track01", "track02", "track03", "track04", "track05"}) {
    files.push_back(std::string("music/") + m + ".ogg");
    files.push_back(std::string("music/") + m + ".wav");
  }
  return files;
}

const char* const kFonts[] = {"bigFont", "comicsFont", "flyingFont", "interfaceFont", "taskFont", "infoFont"};

Value get(const Value& record, const char* key) {
  const rt::Dict* d = record.dict();
  return d ? d->get(key) : Value();
}

bool flag(const Value& v) { return !v.isNull() && (v.isBool() ? v.boolValue() : v.intValue() != 0); }

/// Frames a descriptor cuts, by the sprite-sheet library's rule: atlas entries, or the grid's count.
int countFrames(const Value& d) {
  if (d.isNull()) return 1;
  const Value frames = get(d, "frames");
  if (!frames.isNull()) return frames.isArray() ? static_cast<int>(frames.array()->size()) : static_cast<int>(frames.dict()->size());
  const int count = get(d, "count").intValue();
  if (count < 0) return 0;
  if (count > 0) return count;
  const Value c = get(d, "columns"), r = get(d, "rows");
  return (c.isNull() ? 1 : c.intValue()) * (r.isNull() ? 1 : r.intValue());
}

/// Checks that every frame a descriptor cuts lies inside an image of w × h; answers a problem or "".
std::string framesInside(const Value& d, int w, int h) {
  if (d.isNull()) return "";
  const Value frames = get(d, "frames");
  if (!frames.isNull()) {
    if (!frames.isArray()) return "";
    for (const Value& f : frames.array()->items()) {
      const Value at = get(f, "frame"), trim = get(f, "spriteSourceSize"), box = get(f, "sourceSize");
      const double x = get(at, "x").floatValue(), y = get(at, "y").floatValue();
      const double tw = get(trim, "w").floatValue(), th = get(trim, "h").floatValue();
      if (x < 0 || y < 0 || x + tw > w || y + th > h) return "an atlas frame lies outside the image";
      if (get(trim, "x").floatValue() + tw > get(box, "w").floatValue() ||
          get(trim, "y").floatValue() + th > get(box, "h").floatValue())
        return "an atlas frame's pixels lie outside its box";
    }
    return "";
  }
  const Value c = get(d, "columns"), r = get(d, "rows");
  const int columns = c.isNull() ? 1 : c.intValue(), rows = r.isNull() ? 1 : r.intValue();
  // Cells past the grid continue below it; they must still be inside the picture.
  const int used = countFrames(d);
  const int usedRows = (used + columns - 1) / columns;
  if (w % columns != 0 || h % rows != 0) return "the image does not divide into its grid";
  if (usedRows > rows) return "the count runs past the grid";
  return "";
}

class Content : public ::testing::Test {
 protected:
  // Checked per test: a failure in a suite set-up would only skip the tests.
  void SetUp() override {
    // ctest runs the tests in the build folder; ORV_BUILD_DIR names it when set.
    root_ = orv::test::buildDir() + "/content";
    ASSERT_TRUE(fs::is_directory(root_)) << root_ << " is missing; the build generates it (target orv_content)";
  }

  static std::string path(const std::string& relative) { return root_ + "/" + relative; }
  static Value json(const std::string& relative) { return Json::parseFile(path(relative)); }

  /// The descriptor the library would use for a part file: the layout record of that name when the
  /// table has one (and loadDescription is off), otherwise its JSON file, otherwise none.
  static Value descriptorFor(const Value& table, const std::string& partName, bool loadDescription) {
    const std::string base = partName.substr(0, partName.find('.'));
    if (table.dict()->exists(rt::Sym(base)) && !loadDescription) return table.dict()->get(rt::Sym(base));
    const std::string file = path("webp/" + base + ".json");
    return Files::exists(file) ? Json::parseFile(file) : Value();
  }

  static inline std::string root_;
};

TEST_F(Content, EveryFileIsReadBackByItsReader) {
  std::map<std::string, int> counts;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (!entry.is_regular_file()) continue;
    const std::string p = entry.path().string();
    const std::string ext = entry.path().extension().string();
    SCOPED_TRACE(p);
    ++counts[ext];
    if (ext == ".json") {
      EXPECT_NO_THROW((void)Json::parseFile(p));
    } else if (ext == ".webp") {
      const auto bytes = Files::readBytes(p);
      const auto features = platform::Webp::getFeatures(bytes);
      ASSERT_TRUE(features.has_value());
      const auto bitmap = platform::Webp::decodeARGB(bytes, p);
      EXPECT_EQ(bitmap->width(), features->width);
      EXPECT_GT(bitmap->height(), 0);
    } else if (ext == ".png" || ext == ".jpg") {
      EXPECT_GT(platform::BitmapData::load(p)->width(), 0);
    } else if (ext == ".ogg") {
      EXPECT_GT(platform::SoundMixerOffscreen::oggLengthMs(p), 0);
      // Decode every sample: a damaged page anywhere fails here.
      OggVorbis_File vf;
      ASSERT_EQ(ov_fopen(p.c_str(), &vf), 0);
      char buffer[8192];
      int section = 0;
      long got = 0, total = 0;
      while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) total += got;
      ov_clear(&vf);
      EXPECT_EQ(got, 0);
      EXPECT_GT(total, 0);
    } else if (ext == ".wav") {
      SDL_AudioSpec spec;
      Uint8* data = nullptr;
      Uint32 length = 0;
      ASSERT_NE(SDL_LoadWAV(p.c_str(), &spec, &data, &length), nullptr) << SDL_GetError();
      EXPECT_GT(length, 0u);
      SDL_FreeWAV(data);
    } else if (ext == ".fh" || ext == ".txt") {
      EXPECT_FALSE(Files::readText(p).empty());
    } else {
      ADD_FAILURE() << "a file of a kind the game does not read";
    }
  }
  EXPECT_GT(counts[".webp"], 3000);
  EXPECT_EQ(counts[".fh"], 6);
}

TEST_F(Content, EveryLayoutEntryHasItsFilesAndFrames) {
  const Value table = game::AnimationLayouts::get();
  std::map<std::string, int> sheetFrames;  // heroes' sheets: frames the aliases index
  for (const auto& e : table.dict()->entries()) {
    const std::string name = e.key.str();
    const Value r = e.value;
    SCOPED_TRACE(name);
    const Value proxy = get(r, "proxy");
    if (!proxy.isNull()) {
      int& need = sheetFrames[get(proxy, "name").str()];
      for (const Value& i : get(proxy, "indices").array()->items()) need = std::max(need, i.intValue() + 1);
      continue;
    }
    const int parts = get(r, "parts").isNull() ? 1 : get(r, "parts").intValue();
    const std::string base = get(r, "bitmap").isString() ? get(r, "bitmap").str() : name;
    for (int i = 0; i < parts; ++i) {
      const std::string part = parts > 1 ? base + "Part" + std::to_string(i) : base;
      const std::string file = path("webp/" + part + (part.find('.') == std::string::npos ? ".webp" : ""));
      ASSERT_TRUE(Files::exists(file)) << file;
      const auto image = platform::BitmapData::load(file);
      const Value d = descriptorFor(table, part, flag(get(r, "loadDescription")) && !flag(get(r, "big")));
      EXPECT_GE(countFrames(d), 1);
      EXPECT_EQ(framesInside(d, image->width(), image->height()), "") << part;
    }
  }
  ASSERT_EQ(sheetFrames.size(), 14u);  // four sheets for each of three heroes, two for Zevuz
  for (const auto& [sheet, need] : sheetFrames) {
    SCOPED_TRACE(sheet);
    const Value d = json("webp/" + sheet + ".json");
    EXPECT_GE(countFrames(d), need);
    const auto image = platform::BitmapData::load(path("webp/" + sheet + ".webp"));
    EXPECT_EQ(framesInside(d, image->width(), image->height()), "");
  }
  // Every alias leads to a stored sequence.
  const Value proxies = game::AnimationLayouts::frameProxies();
  for (const auto& e : proxies.dict()->entries())
    EXPECT_TRUE(table.dict()->exists(rt::Sym(e.value.str()))) << e.key.str();
}

TEST_F(Content, PicturesHaveTheFramesTheScreensPlay) {
  // Sequences the screens index into or start at random frames, with the frames they need.
  struct Need {
    const char* name;
    int frames;
  };
  const Need needs[] = {
      {"interface/noMark", 19},          {"interface/yesMark", 2},           {"interface/timers/timerShardGlow", 75},
      {"interface/timers/timerGoldenGlow", 10}, {"interface/timers/timerDiamondGlow", 10}, {"interface/radioBtn", 2},
      {"interface/campArrow", 2},        {"interface/gmBlueBig", 2},         {"globalMap/star0", 1},
      {"animations/custom/water/freshWater2", 10}, {"animations/workers/Zevuz_kiss_1", 2},
      {"animations/workers/Dirivo_hammer_left", 2}, {"mainMenu/goldenSheep", 2}, {"interface/icons/materials", 2},
  };
  const Value table = game::AnimationLayouts::get();
  for (const Need& n : needs) {
    SCOPED_TRACE(n.name);
    ASSERT_TRUE(Files::exists(path(std::string("webp/") + n.name + ".webp")));
    const Value record = table.dict()->get(rt::Sym(n.name));
    EXPECT_GE(countFrames(descriptorFor(table, n.name, flag(get(record, "loadDescription")))), n.frames);
  }
  // Sequences spread over part files count all their parts' frames.
  for (const auto& [base, need] : {std::pair<std::string, int>{"interface/win/confetti1", 10},
                                   {"animations/custom/water/seaWater", 10}, {"animations/custom/water/mmWater", 10}}) {
    int total = 0;
    for (int i = 0; Files::exists(path("webp/" + base + "Part" + std::to_string(i) + ".webp")); ++i)
      total += countFrames(json("webp/" + base + "Part" + std::to_string(i) + ".json"));
    EXPECT_GE(total, need) << base;
  }
  // The main menu's eyes are cut from stage-sized frames at their place on the picture.
  for (const char* key : {"deradi", "cerberus2", "hades", "sheep"}) {
    const Value frame = get(json(std::string("webp/mainMenu/eyes/") + key + ".json"), "frames").array()->get(0);
    EXPECT_EQ(get(get(frame, "sourceSize"), "w").intValue(), 1024) << key;
    EXPECT_GT(get(get(frame, "spriteSourceSize"), "y").intValue(), 300) << key;
  }
}

TEST_F(Content, ItemKindsHaveTheirPictures) {
  // The first numbered animation, the ruin or the plain picture of every kind, by its class.
  const Value kinds = game::mapItems::GRules::get();
  for (const auto& e : kinds.dict()->entries()) {
    const std::string kind = e.key.str();
    const std::string cls = get(e.value, "instantiate").isString() ? get(e.value, "instantiate").str() : "";
    const std::string prefix = get(e.value, "prefix").isString() ? get(e.value, "prefix").str() : "animations/";
    const std::string p = prefix + (get(e.value, "image").isString() ? get(e.value, "image").str() : kind);
    std::string expected;
    if (cls == "Building" || cls == "Altar") expected = p + "Broken";
    else if (cls == "Bridge") expected = p + "LeftBroken";
    else if (cls == "Guard" || cls == "RCBlockage" || cls == "GoldenSheep" || cls == "Merchant") expected = p + "0";
    else if (cls == "BigItem" || cls == "Blockage" || cls == "Bonfire" || cls == "Camp") expected = p;
    else continue;
    const bool stored = Files::exists(path("webp/" + expected + ".webp")) || Files::exists(path("webp/" + expected + "Part0.webp"));
    EXPECT_TRUE(stored) << kind << ": " << expected;
  }
}

TEST_F(Content, LevelsPassTheLevelCheckAndStayUnderThePathBudget) {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(path("maps"))) {
    if (f.path().extension() == ".json") names.push_back(f.path().stem().string());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "levelO0"), names.end());
  for (const std::string& name : names) {
    game::LevelDocument doc;
    ASSERT_NO_THROW(doc = game::LevelDocument::read(root_, name)) << name;
    // What the level's load lists: every path from the camp to each bound item.
    auto map = game::Map::make(doc.graph);
    const Value camp = map->nodes.array()->get(static_cast<size_t>(doc.campNode));
    for (const Value& entry : doc.items.array()->items()) {
      const Value binding = get(entry, "binding");
      if (binding.isNull()) continue;
      const Value bound = binding.isArray() ? binding : rt::array({binding});
      for (const Value& n : bound.array()->items()) {
        const Value one = rt::array({map->nodes.array()->get(static_cast<size_t>(n.intValue()))});
        EXPECT_LE(game::Map::everyPath(camp, one).array()->size(), game::LevelDocument::kPathBudget) << name;
      }
    }
    map->drop();
  }
}

TEST_F(Content, EveryTaskShowsATaskPictureThatExists) {
  const std::vector<std::string>& icons = game::Main::taskIcons();
  ASSERT_EQ(icons.size(), 35u);
  for (const std::string& icon : icons)
    EXPECT_TRUE(Files::exists(path("webp/interface/taskIcons/" + icon + ".webp"))) << icon << " has no picture";
  EXPECT_TRUE(Files::exists(path("webp/interface/taskIcons/goldenWool.webp"))) << "the bonus task's picture";
  int tasks = 0;
  for (const auto& f : fs::directory_iterator(path("maps"))) {
    if (f.path().extension() != ".json") continue;
    const std::string level = f.path().stem().string();
    std::set<std::string> shown;
    const Value tasksOfLevel = get(Json::parseFile(f.path().string()), "tasks");
    for (const Value& task : tasksOfLevel.array()->items()) {
      // The bonus shows its own picture on its own panel.
      if (get(task, "item").isString() && get(task, "item").str() == "goldenWool") continue;
      const std::string icon = get(task, "icon").isString() ? get(task, "icon").str() : "";
      EXPECT_NE(std::find(icons.begin(), icons.end(), icon), icons.end())
          << level << ": the task of " << get(task, "item").str() << " shows \"" << icon << "\", no task picture";
      EXPECT_TRUE(shown.insert(icon).second) << level << ": two tasks show " << icon;
      ++tasks;
    }
  }
  EXPECT_GT(tasks, 40);
}

TEST_F(Content, FontsCoverTheirCodePage) {
  const Value loc = json("localization.json");
  ASSERT_TRUE(get(loc, "codePage").isString());
  // Byte -> code point, by the code-page table's rules: "#" comments, tab-separated fields.
  std::map<int, int> page;
  std::istringstream table(Files::readText(path("interface/fonts/" + get(loc, "codePage").str() + ".txt")));
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    page[std::stoi(line.substr(0, tab), nullptr, 0)] = std::stoi(line.substr(tab + 1), nullptr, 0);
  }
  EXPECT_EQ(page['A'], 'A');
  EXPECT_EQ(page[0xC0], 0x0410);  // Cyrillic capital A
  EXPECT_EQ(page[0xB9], 0x2116);  // numero sign

  for (const char* font : kFonts) {
    SCOPED_TRACE(font);
    const std::string text = Files::readText(path(std::string("interface/fonts/") + font + "Desc.fh"));
    const auto sheet = platform::BitmapData::load(path(std::string("interface/fonts/") + font + ".png"));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    // Line 1, field 2: the glyph height; glyph lines: code, x, -, -, width (single spaces).
    const int height = std::atoi(lines[0].substr(lines[0].find(' ') + 1).c_str());
    EXPECT_EQ(height, sheet->height());
    std::set<int> codes;
    for (size_t i = 2; i < lines.size(); ++i) {
      std::vector<std::string> fields;
      std::istringstream f(lines[i]);
      for (std::string field; std::getline(f, field, ' ');) fields.push_back(field);
      ASSERT_EQ(fields.size(), 5u) << "line " << i + 1 << ": " << lines[i];
      const int code = std::atoi(fields[0].c_str()), x = std::atoi(fields[1].c_str()), w = std::atoi(fields[4].c_str());
      EXPECT_GT(w, 0) << "glyph " << code;
      EXPECT_LE(x + w, sheet->width()) << "glyph " << code;
      codes.insert(code);
    }
    EXPECT_TRUE(codes.count('e')) << "the space glyph takes its size from 'e'";
    for (const auto& [byte, cp] : page) {
      if (cp >= 0x21 && cp != 0x7F && cp != 0xA0) {
        EXPECT_TRUE(codes.count(byte)) << "no glyph for byte " << byte;
      }
    }
  }
}

TEST_F(Content, EveryGlyphKeepsItsInkInsideItsCell) {
  // The game cuts each glyph from its cell; ink outside every cell is a glyph's outline reaching
  // past its own cell, cut off when drawn, or into a neighbour's, a stray mark beside that letter.
  for (const char* font : kFonts) {
    SCOPED_TRACE(font);
    const std::string text = Files::readText(path(std::string("interface/fonts/") + font + "Desc.fh"));
    const auto sheet = platform::BitmapData::load(path(std::string("interface/fonts/") + font + ".png"));
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<int> owners(static_cast<size_t>(sheet->width()), 0);
    while (std::getline(in, line)) {
      int code = 0, x = 0, y = 0, h = 0, w = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d %d", &code, &x, &y, &h, &w), 5) << line;
      for (int column = x; column < std::min(x + w, sheet->width()); ++column) ++owners[static_cast<size_t>(column)];
    }
    std::vector<std::string> spills;
    for (int column = 0; column < sheet->width(); ++column) {
      EXPECT_LE(owners[static_cast<size_t>(column)], 1) << "column " << column << " belongs to two cells";
      if (owners[static_cast<size_t>(column)] == 1) continue;
      int ink = 0;
      for (int row = 0; row < sheet->height(); ++row) ink = std::max(ink, static_cast<int>(sheet->getPixel32(column, row) >> 24));
      if (ink > 1) spills.push_back(std::to_string(column));
    }
    EXPECT_TRUE(spills.empty()) << "ink outside every glyph's cell at the columns " << [&] {
      std::string all;
      for (const std::string& s : spills) all += s + " ";
      return all;
    }();
  }
}

// The level picker lays its dark water tiles under the map's back picture, whose sea lets them
// shimmer through; a cell without a tile would show as a hard-edged patch of another blue.
TEST_F(Content, ThePickersSeaIsSeeThroughOnlyOverItsWaterTiles) {
  const auto back = platform::BitmapData::load(path("webp/globalMap/back.webp"));
  const Value tileSheet = json("webp/animations/custom/water/globalDark.json");
  const auto tiles = platform::BitmapData::load(path("webp/animations/custom/water/globalDark.webp"));
  const int tile = tiles->width() / get(tileSheet, "columns").intValue();
  const int overlap = game::interfaces::LevelPicker::kWaterOverlap;
  std::vector<bool> underTile(static_cast<size_t>(back->width()) * back->height(), false);
  for (const auto& [c, r] : game::interfaces::LevelPicker::waterCells()) {
    const int x0 = c * (tile - 2 * overlap) - overlap, y0 = r * (tile - 2 * overlap) - overlap;
    for (int y = std::max(0, y0); y < std::min(back->height(), y0 + tile); ++y)
      for (int x = std::max(0, x0); x < std::min(back->width(), x0 + tile); ++x)
        underTile[static_cast<size_t>(y) * back->width() + x] = true;
  }
  int seeThrough = 0, bare = 0;
  for (int y = 0; y < back->height(); ++y)
    for (int x = 0; x < back->width(); ++x) {
      if ((back->getPixel32(x, y) >> 24) == 255) continue;
      ++seeThrough;
      bare += underTile[static_cast<size_t>(y) * back->width() + x] ? 0 : 1;
    }
  EXPECT_GT(seeThrough, 0) << "the water tiles never show through";
  EXPECT_EQ(bare, 0) << "pixels of the map's sea are see-through where no water tile lies under them";
}

// A water item lays its tiles `size - 2·overlap` apart across and down, each over the one before,
// each playing from a random frame of its own. No seam shows only where the picture repeats with
// that step both ways and its bands along the edges, where neighbours lie over one another, are the
// same in every frame: each tile's edge bands match the opposite ones, in any two of its frames, so
// the wave lines run on across a seam and the shade does not step there.
TEST_F(Content, EveryWaterTilesOppositeEdgesMatch) {
  // Each sheet with the overlap it is laid with: the levels' sets and the main menu's keep the
  // water item's default of 10 px, the picker has its own.
  std::map<std::string, int> overlaps = {{"mmWater", 10}, {"globalDark", game::interfaces::LevelPicker::kWaterOverlap}};
  const Value levels = game::AnimationLayouts::water();
  for (const auto& entry : levels.dict()->entries())
    for (const Value& set : entry.value.array()->items()) {
      const Value type = get(set, "type"), overlap = get(set, "overlap");
      overlaps.emplace(type.isString() ? type.str() : "seaWater", overlap.isNull() ? 10 : static_cast<int>(overlap.intValue()));
    }
  ASSERT_EQ(overlaps.size(), 5u) << "the sea, two fresh waters, the menu's lake and the picker's sea";
  const Value table = game::AnimationLayouts::get();
  for (const auto& [type, overlap] : overlaps) {
    SCOPED_TRACE(type);
    // Every frame of the sheet as the sprite-sheet library cuts it, from each of its part files.
    const std::string name = "animations/custom/water/" + type;
    const Value record = table.dict()->get(rt::Sym(name));
    const int parts = record.isNull() || get(record, "parts").isNull() ? 1 : static_cast<int>(get(record, "parts").intValue());
    struct Cut {
      rt::Ref<platform::BitmapData> sheet;
      int left, top;
    };
    std::vector<Cut> frames;
    int w = 0, h = 0;
    for (int i = 0; i < parts; ++i) {
      const std::string file = parts > 1 ? name + "Part" + std::to_string(i) : name;
      const auto sheet = platform::BitmapData::load(path("webp/" + file + ".webp"));
      const Value cut = resources::Frames::makeFrames(descriptorFor(table, file, false), sheet);
      for (const Value& f : cut.array()->items()) {
        const auto& frame = *f.as<resources::Frame>();
        ASSERT_EQ(frame.trimWidth, frame.width) << "a water tile is stored whole";
        w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        frames.push_back({sheet, static_cast<int>(frame.atlasLeft), static_cast<int>(frame.atlasTop)});
      }
    }
    ASSERT_GE(frames.size(), 2u);
    const int band = 2 * overlap, stepX = w - band, stepY = h - band;
    // Each frame's bands against the opposite ones of the first frame: so every frame's bands are
    // the same, and each the same as the opposite one.
    const Cut& first = frames.front();
    int worst = 0, atFrame = 0, atX = 0, atY = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      const Cut& f = frames[k];
      auto compare = [&](int x, int y, int fx, int fy) {
        const uint32_t a = f.sheet->getPixel32(f.left + x, f.top + y), b = first.sheet->getPixel32(first.left + fx, first.top + fy);
        for (int shift : {0, 8, 16, 24}) {
          const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
          if (d > worst) worst = d, atFrame = static_cast<int>(k), atX = x, atY = y;
        }
      };
      for (int y = 0; y < h; ++y)
        for (int j = 0; j < band; ++j) {
          compare(j, y, j + stepX, y);
          compare(j + stepX, y, j, y);
        }
      for (int x = 0; x < w; ++x)
        for (int j = 0; j < band; ++j) {
          compare(x, j, x, j + stepY);
          compare(x, j + stepY, x, j);
        }
    }
    EXPECT_LE(worst, 3) << "frame " << atFrame << " differs by " << worst << " at (" << atX << ", " << atY
                        << ") from the opposite edge of the first frame";
  }
}

// The figures and glows breathe at the pace their layout asks: each frame of every part shows a
// stored picture of its own, never the one of the frame before it again.
TEST_F(Content, ThePickersFiguresShowAPictureInEveryFrame) {
  auto stored = [](const Value& frame) {
    const Value at = get(frame, "frame");
    return std::to_string(get(at, "x").intValue()) + "," + std::to_string(get(at, "y").intValue()) + " " +
           std::to_string(get(at, "w").intValue()) + "x" + std::to_string(get(at, "h").intValue());
  };
  int parts = 0;
  for (const char* figure : {"atlantMana", "atlantManaBig", "hyperAtlant", "greekAtlant", "persianAtlant"})
    for (int anim = 0; anim < 3; ++anim)
      for (int part = 0;; ++part) {
        const std::string base = "webp/animations/heavy/atlants/" + std::string(figure) + std::to_string(anim) + "Part" + std::to_string(part);
        if (!Files::exists(path(base + ".json"))) break;
        ++parts;
        const Value frames = get(json(base + ".json"), "frames");
        ASSERT_TRUE(frames.isArray()) << base;
        ASSERT_GE(frames.array()->size(), 2u) << base;
        for (size_t k = 1; k < frames.array()->size(); ++k)
          EXPECT_NE(stored(frames.array()->get(k)), stored(frames.array()->get(k - 1)))
              << base << ": frame " << k << " shows the picture of the frame before it";
      }
  EXPECT_EQ(parts, 5 * 3 * 20) << "twenty parts to each of the figures' and glows' three animations";
}

/// One frame of a sequence stored in parts of two frames, placed in its full box: the box's size
/// and its pixels (0 where the stored picture leaves it clear).
struct BoxedFrame {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

/// Frame `k` of `sequence` (a path below "webp/"), each part file read once into `parts`.
BoxedFrame partFrame(const std::string& root, const std::string& sequence, int k,
                     std::map<std::string, std::pair<Value, rt::Ref<platform::BitmapData>>>& parts) {
  const std::string base = root + "/webp/" + sequence + "Part" + std::to_string(k / 2);
  auto found = parts.find(base);
  if (found == parts.end())
    found = parts.emplace(base, std::make_pair(Json::parseFile(base + ".json"), platform::BitmapData::load(base + ".webp"))).first;
  const auto& [descriptor, image] = found->second;
  const Value frame = get(descriptor, "frames").array()->get(static_cast<size_t>(k % 2));
  const Value at = get(frame, "frame"), trim = get(frame, "spriteSourceSize"), box = get(frame, "sourceSize");
  BoxedFrame out;
  out.w = get(box, "w").intValue(), out.h = get(box, "h").intValue();
  out.px.assign(static_cast<size_t>(out.w) * static_cast<size_t>(out.h), 0);
  const std::vector<uint32_t>& src = image->pixels();
  const int left = get(at, "x").intValue(), top = get(at, "y").intValue();
  const int dx = get(trim, "x").intValue(), dy = get(trim, "y").intValue();
  for (int y = 0; y < get(at, "h").intValue(); ++y)
    for (int x = 0; x < get(at, "w").intValue(); ++x)
      out.px[static_cast<size_t>(y + dy) * static_cast<size_t>(out.w) + static_cast<size_t>(x + dx)] =
          src[static_cast<size_t>(y + top) * static_cast<size_t>(image->width()) + static_cast<size_t>(x + left)];
  return out;
}

// The glows read around their figures all through every animation: laid over the map's back
// picture where the picker shows them, each frame brightens a good part of the ground its figure
// leaves open, never far less than the glow's brightest frame of any animation does. Every other
// part is looked at (both its frames), which spans each breath at a tenth of its length.
TEST_F(Content, ThePickersGlowsShowAroundTheirFiguresInEveryFrame) {
  const auto back = platform::BitmapData::load(path("webp/globalMap/back.webp"));
  const std::vector<uint32_t>& map = back->pixels();
  auto luma = [](uint32_t c) { return 0.3 * ((c >> 16) & 0xFF) + 0.59 * ((c >> 8) & 0xFF) + 0.11 * (c & 0xFF); };
  constexpr int kFrames = 40;
  std::map<std::string, std::pair<Value, rt::Ref<platform::BitmapData>>> parts;
  for (const auto& figure : game::interfaces::LevelPicker::figures()) {
    for (const char* glow : {"atlantMana", "atlantManaBig"}) {
      SCOPED_TRACE(std::string(figure.name) + " " + glow);
      // Ground pixels lit, by animation and frame.
      int least = -1, most = 0;
      std::string dimmest;
      for (int anim = 0; anim < 3; ++anim) {
        const std::string statue = "animations/heavy/atlants/" + std::string(figure.name) + "Atlant" + std::to_string(anim);
        for (int k = 0; k < kFrames; k += (k % 2 == 0) ? 1 : 3) {
          const BoxedFrame g = partFrame(root_, "animations/heavy/atlants/" + std::string(glow) + std::to_string(anim), k, parts);
          const BoxedFrame s = partFrame(root_, statue, k, parts);
          int lit = 0;
          for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
              const uint32_t p = g.px[static_cast<size_t>(y) * g.w + x];
              if ((p >> 24) < 16) continue;  // too faint to light anything by 8
              // Both clips are centred on the figure's place.
              const int mx = figure.x - g.w / 2 + x, my = figure.y - g.h / 2 + y;
              const int sx = x - (g.w - s.w) / 2, sy = y - (g.h - s.h) / 2;
              if (mx < 0 || my < 0 || mx >= back->width() || my >= back->height()) continue;
              if (sx >= 0 && sy >= 0 && sx < s.w && sy < s.h && (s.px[static_cast<size_t>(sy) * s.w + sx] >> 24) >= 128) continue;
              const uint32_t b = map[static_cast<size_t>(my) * back->width() + mx];
              if ((p >> 24) / 255.0 * (luma(p) - luma(b)) >= 8) ++lit;
            }
          most = std::max(most, lit);
          if (least < 0 || lit < least) {
            least = lit;
            dimmest = "anim" + std::to_string(anim) + " frame " + std::to_string(k);
          }
        }
      }
      EXPECT_GE(least, 2 * most / 5) << "the glow all but goes out in " << dimmest << ": " << least << " pixels lit, "
                                     << most << " at its brightest";
    }
  }
}

// A drawn shape that reaches a picture's edge is cut flat there when the picture is shown.
TEST_F(Content, TheMainMenusCloudsStayInsideTheirPictures) {
  for (const char* cloud : {"cloud1", "cloud2", "cloud3"}) {
    SCOPED_TRACE(cloud);
    const auto p = platform::BitmapData::load(path(std::string("webp/mainMenu/") + cloud + ".webp"));
    int edge = 0;
    for (int x = 0; x < p->width(); ++x) edge += (p->getPixel32(x, 0) >> 24) > 8 ? 1 : 0;
    for (int x = 0; x < p->width(); ++x) edge += (p->getPixel32(x, p->height() - 1) >> 24) > 8 ? 1 : 0;
    for (int y = 0; y < p->height(); ++y) edge += (p->getPixel32(0, y) >> 24) > 8 ? 1 : 0;
    for (int y = 0; y < p->height(); ++y) edge += (p->getPixel32(p->width() - 1, y) >> 24) > 8 ? 1 : 0;
    EXPECT_EQ(edge, 0) << "pixels of the cloud on its picture's edge";
  }
}

// The level's panels stand where the interface puts them: the top bar's timer with its right edge at
// x 200 and its middle at y 20, the first counter's number centred at (203, 13) under the timer's
// edge; the task panels hanging 80 px in from the right edge, their icon's middle 20 px from it,
// sliding 220 px further to show their message; the bonus panel's icon 20 px from the left edge.
TEST_F(Content, TheLevelsPanelsFitTheScreenWhereTheyStand) {
  struct Size {
    int w, h;
  };
  auto frame = [&](const std::string& name) {
    const auto image = platform::BitmapData::load(path("webp/" + name + ".webp"));
    const Value d = json("webp/" + name + ".json");
    const int columns = get(d, "columns").isNull() ? 1 : get(d, "columns").intValue();
    const int rows = get(d, "rows").isNull() ? 1 : get(d, "rows").intValue();
    return Size{image->width() / columns, image->height() / rows};
  };
  const Size timer = frame("interface/timerPanel");
  EXPECT_LE(timer.w, 200) << "the timer is cut by the left edge";
  EXPECT_LE(timer.h, 40) << "the timer is cut by the top edge";
  const auto timerPicture = platform::BitmapData::load(path("webp/interface/timerPanel.webp"));
  int overNumber = 0;
  for (int x = std::max(0, timer.w - 10); x < timer.w; ++x)
    for (int y = 0; y < timer.h; ++y) overNumber += (timerPicture->getPixel32(x, y) >> 24) > 8 ? 1 : 0;
  EXPECT_EQ(overNumber, 0) << "the timer covers the first counter's number";
  EXPECT_LE(frame("interface/arrowPanel").h, 40) << "a counter is cut by the top edge";
  const Size task = frame("interface/taskPanel");
  EXPECT_GE(task.w, 300) << "a task panel slid out to its message ends before the right edge";
  EXPECT_LE(task.h, 60) << "the task panels, 60 px apart, overlap";
  for (const std::string& icon : game::Main::taskIcons())
    EXPECT_LE(frame("interface/taskIcons/" + icon).w, 40) << icon << " is cut by the right edge";
  EXPECT_LE(frame("interface/taskIcons/goldenWool").w, 40) << "the bonus icon is cut by the left edge";
}

TEST_F(Content, LocalisationHoldsEveryKeyTheGameLooksUp) {
  const Value loc = json("localization.json");
  // The texts the game's screens name, which the game checks the table for at start.
  std::vector<std::string> keys = game::localisation::requiredTexts();
  // Values are kept in locals: a range-for does not keep the temporaries of its range alive.
  // The level shows an item's hint key or, without one, its kind name.
  const Value kinds = game::mapItems::GRules::get();
  for (const auto& e : kinds.dict()->entries()) keys.push_back(e.key.str());
  // A building's or an altar's hint is its next job's text before its kind's.
  for (const auto& e : kinds.dict()->entries())
    for (const char* job : {"repair", "upgrade", "extinguish", "boost"})
      if (!get(e.value, job).isNull()) keys.push_back(job);
  // Story texts: every item of the book that begins with "story" (after an optional "=").
  const Value content = get(json("story/description.json"), "content");
  for (const Value& page : content.array()->items())
    for (const Value& line : page.array()->items()) {
      std::vector<Value> items = line.isArray() ? line.array()->items() : std::vector<Value>{line};
      for (const Value& item : items) {
        std::string s = item.str();
        if (!s.empty() && s[0] == '=') s = s.substr(1);
        if (s.rfind("story", 0) == 0) keys.push_back(s);
      }
    }
  for (const std::string& key : keys) {
    const Value v = get(loc, key.c_str());
    EXPECT_TRUE(v.isString() && !v.str().empty()) << "missing text: " << key;
  }
  EXPECT_TRUE(get(loc, "testMode").isBool());
  const Value scores = get(loc, "scoreTable");
  ASSERT_TRUE(scores.isTree());
  EXPECT_FALSE(scores.dict()->empty());
  for (const auto& e : scores.dict()->entries()) EXPECT_TRUE(e.value.isInt()) << e.key.str();
  // A concatenated question reads "Delete player Ann?": the prefix has no punctuation of its own.
  const std::string del = get(loc, "deleteConfirmation").str();
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(del.back()))) << del;
}

TEST_F(Content, StoryPicturesAndBindingsAreWhereTheBookLooks) {
  const Value story = json("story/description.json");
  const Value table = game::AnimationLayouts::get();
  const rt::Array* pages = get(story, "content").array();
  ASSERT_NE(pages, nullptr);
  ASSERT_GT(pages->size(), 1u);
  int pictures = 0;
  for (const Value& page : pages->items())
    for (const Value& line : page.array()->items()) {
      std::vector<Value> items = line.isArray() ? line.array()->items() : std::vector<Value>{line};
      for (const Value& item : items) {
        if (item.str().empty() || item.str()[0] != '/') continue;
        const std::string frames = "story" + item.str();
        EXPECT_TRUE(table.dict()->exists(rt::Sym(frames))) << frames << " has no layout entry";
        EXPECT_TRUE(Files::exists(path("webp/" + frames))) << frames;
        ++pictures;
      }
    }
  EXPECT_EQ(pictures, 33);
  const rt::Array* bindings = get(story, "bindings").array();
  ASSERT_NE(bindings, nullptr);
  ASSERT_EQ(bindings->size(), 41u);
  EXPECT_EQ(get(bindings->get(0), "progress").intValue(), 0);
  // The book offers pages as new when the binding's progress passes the last one, and always on
  // page 0: a later binding on page 0 would offer the first page as new again.
  int previous = 0;
  for (size_t level = 0; level < bindings->size(); ++level) {
    const int p = get(bindings->get(level), "progress").intValue();
    EXPECT_GE(p, previous) << "level " << level;
    EXPECT_LT(p, static_cast<int>(pages->size()));
    if (level > 0) EXPECT_GT(p, 0) << "level " << level << " offers the first page as new again";
    previous = p;
  }
  EXPECT_EQ(previous, static_cast<int>(pages->size()) - 1);
}

TEST_F(Content, EverySoundTheGameNamesExists) {
  std::set<std::string> names;
  for (const std::string& f : manifest()) names.insert(f);
  // Sounds of the rules table: job sounds (a name or a record with one) and work sounds.
  auto addSound = [&](const Value& v) {
    if (v.isString()) names.insert(v.str() + ".ogg");
    if (v.isTree() && get(v, "name").isString()) names.insert(get(v, "name").str() + ".ogg");
    if (v.isArray())
      for (const Value& s : v.array()->items())
        if (get(s, "name").isString()) names.insert(get(s, "name").str() + ".ogg");
  };
  std::function<void(const Value&)> walk = [&](const Value& r) {
    if (!r.isTree()) return;
    for (const auto& e : r.dict()->entries()) {
      if (e.key.str() == "sound" || e.key.str() == "workerSound") addSound(e.value);
      walk(e.value);
      if (e.value.isArray()) {
        for (const Value& item : e.value.array()->items()) walk(item);
      }
    }
  };
  walk(game::mapItems::GRules::get());
  EXPECT_TRUE(names.count("dionysusComplete.ogg"));
  for (const std::string& n : names) EXPECT_TRUE(Files::exists(path("sound/" + n))) << "sound/" << n;
}

}  // namespace
}  // namespace orv
