// Every picture a generated level can ask the frames library for, gathered from its file the way
// the level and its items build their names, must be stored: a layout record whose images exist,
// or an image with its descriptor beside it. A name that is not stored shows nothing in the game.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/resources/Frame.h"
#include "framework/resources/Frames.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"
#include "GroundArt.h"
#include "Picture.h"
#include "Sheets.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Webp.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"
#include "support/ContentValues.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using platform::Files;
using platform::Json;
using rt::Value;

using test::get;
using test::has;
using test::text;
using test::items;

/// Where each name came from, for the failure message: the first level and entry that asked.
using Wanted = std::map<std::string, std::string>;

void want(Wanted& w, const std::string& name, const std::string& from) { w.emplace(name, from); }

/// The animations a Decor-built figure plays: one per die (or `count` of them) and the extras.
void decorNames(Wanted& w, const std::string& path, const Value& config, bool countable, const std::vector<std::string>& extra,
                const std::string& from) {
  size_t n = 1;
  if (countable && has(config, "count")) {
    n = get(config, "count").isNull() ? 1 : static_cast<size_t>(std::max(0, static_cast<int>(get(config, "count").intValue())));
  } else if (!get(config, "dice").isNull()) {
    n = items(Dynamo::array(get(config, "dice"))).size();
  }
  for (size_t i = 0; i < n; ++i) want(w, path + std::to_string(i), from);
  for (const std::string& e : extra) want(w, path + e, from);
}

/// The pictures one item entry asks for, by the class its kind names.
void entryNames(Wanted& w, const Value& entry, const std::string& from) {
  static const Value kinds = game::mapItems::GRules::get();
  static const Value resources = game::mapItems::GRules::resources();
  const std::string kindName = text(get(entry, "item"));
  const Value kind = get(kinds, kindName.c_str());
  ASSERT_TRUE(kind.isTree()) << from << ": no kind " << kindName;
  const Value config = Dynamo::m(Dynamo::exclude(kind, rt::array({"instantiate"})), entry);
  const std::string cls = text(get(kind, "instantiate"));
  const Value prefix = get(kind, "prefix");
  const Value image = get(config, "image");
  const std::string P = (prefix.isNull() ? std::string("animations/") : text(prefix)) + (image.isNull() ? kindName : text(image));
  const std::string at = from + " " + kindName;

  if (cls == "Camp") {
    for (const char* n : {"animations/buildings/camp", "animations/buildings/campRoof", "interface/campMark", "fx/fire0"})
      want(w, n, at);
  } else if (cls == "Building") {
    for (const char* s : {"Broken", "", "Boost", "Field"}) want(w, P + s, at);
    for (const char* n : {"fx/fire0", "fx/firedisappear", "interface/buttonBack", "interface/boostBtn0", "interface/boostBtn1",
                          "interface/upgradeStar", "interface/upgradeBtn0", "interface/upgradeBtn1"})
      want(w, n, at);
  } else if (cls == "Altar") {
    want(w, P + "Broken", at);
    decorNames(w, P, config, false, {"std", "boost"}, at);
  } else if (cls == "Bridge") {
    const std::string oriented = P + text(get(config, "orientation"));
    want(w, oriented + "Broken", at);
    want(w, oriented, at);
  } else if (cls == "Bonfire") {
    want(w, P, at);
    want(w, "fx/fire0", at);
    want(w, "fx/firedisappear", at);
  } else if (cls == "Blockage") {
    want(w, P, at);
  } else if (cls == "Guard" || cls == "RCBlockage") {
    std::vector<std::string> extra;
    if (!get(config, "disappearAnimation").isNull() && get(config, "disappearAnimation").boolValue()) extra.emplace_back("disappear");
    decorNames(w, P, config, false, extra, at);
  } else if (cls == "GoldenSheep") {
    decorNames(w, P, config, true, {"appear", "disappear"}, at);
  } else if (cls == "Merchant") {
    decorNames(w, P, config, true, {"trade"}, at);
    want(w, "interface/merchantPlate", at);
    for (const Value& r : items(resources)) want(w, "interface/icons/merchant/" + r.str(), at);
  } else if (cls == "BigItem") {
    const size_t stages = items(get(config, "stages")).size();
    for (size_t i = 0; i < stages; ++i) want(w, P + "Broken" + std::to_string(i), at);
    want(w, P, at);
  } else if (cls == "Scenery") {
    if (has(config, "count") || has(config, "dice")) {
      std::vector<std::string> extra;
      if (!has(config, "count"))
        for (const Value& e : items(get(config, "extra"))) extra.push_back(text(e));
      decorNames(w, P, config, true, extra, at);
    } else {
      want(w, P, at);
    }
  } else if (cls == "Custom") {
    static const std::map<std::string, std::vector<std::string>> scenes = {
        {"burningShips",
         {"subLightning", "lightning", "ship0", "ship1", "warriors0", "warriors1", "warriors2", "warriors3"}},
        {"colossus",
         {"withArm", "crackLeft", "crackRight", "destruction", "destructionDust", "tower", "warrior0", "warrior1", "ram0", "ram1"}},
        {"column", {"column"}}};
    const auto scene = scenes.find(text(image));
    if (scene != scenes.end())
      for (const std::string& n : scene->second) want(w, "animations/custom/" + scene->first + "/" + n, at);
  } else if (cls == "Hint") {
    for (const char* n : {"interface/hintCenter", "interface/hintBottom", "interface/hintTop", "interface/arrowDown",
                          "interface/arrowUp", "interface/arrowRight", "interface/arrowLeft", "interface/closeBtn",
                          "interface/tutorMask"})
      want(w, n, at);
  }
}

/// The pictures of a hero: every mode in its directions (the worker's frame sets).
void heroNames(Wanted& w, const std::string& hero, const std::string& from) {
  const std::vector<std::string> eight = {"1", "2", "3", "4", "5", "6", "7", "8"};
  std::map<std::string, std::vector<std::string>> modes;
  if (hero == "Zevuz") {
    for (const char* m : {"kiss", "pray", "run", "stay"}) modes[m] = eight;
  } else {
    for (const char* m : {"bag", "log", "build", "run", "stay", "axe", "pick"}) modes[m] = eight;
    modes["happy"] = {""};
    if (hero == "Dirivo") modes["hammer"] = {"right", "left"};
  }
  for (const auto& [mode, directions] : modes)
    for (const std::string& d : directions) want(w, "animations/workers/" + hero + "_" + mode + (d.empty() ? "" : "_" + d), from);
}

/// Every picture the generated levels, their items, heroes and effects ask for, with where from.
Wanted levelPictures(const std::string& root) {
  const Value waterTable = game::AnimationLayouts::water();
  const Value birds = game::AnimationLayouts::birds();
  const Value setups = game::AnimationLayouts::birdSetups();
  Wanted wanted;
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    const std::string name = l.name;
    const game::LevelDocument doc = game::LevelDocument::read(root, name);
    want(wanted, "maps/" + name, name);
    std::vector<Value> entries = items(doc.items);
    const Value theme = get(birds, name.c_str());
    if (!theme.isNull()) {
      Value flocks = get(setups, text(theme).c_str());
      if (flocks.isFunction()) flocks = flocks();
      for (const Value& f : items(flocks)) entries.push_back(f);
    }
    for (const Value& e : entries) entryNames(wanted, e, name);
    std::vector<std::string> heroes;
    for (const Value& h : items(Json::parse("[" + text(get(doc.properties, "workers")) + "]"))) heroes.push_back(h.str());
    if (heroes.empty()) heroes = {"Dirivo", "Deradi", "Zevuz"};
    for (const std::string& h : heroes) heroNames(wanted, h, name);
    for (const Value& set : items(get(waterTable, name.c_str()))) {
      const std::string type = get(set, "type").isString() ? get(set, "type").str() : "seaWater";
      want(wanted, "animations/custom/water/" + type, name);
    }
  }
  // Dust and extra effects come with any worker's jobs.
  for (int i = 1; i <= 6; ++i) want(wanted, "fx/runDust" + std::to_string(i), "workers");
  for (const char* n : {"fx/buildDust", "fx/boostDust0", "fx/boostDust1", "animations/effects/charm", "animations/effects/turmoil",
                        "animations/effects/rain", "animations/effects/lightning", "animations/effects/boostSparkles"})
    want(wanted, n, "effects");
  return wanted;
}

class PictureNames : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = orv::test::buildDir() + "/content";
    ASSERT_TRUE(fs::is_directory(root_)) << root_ << " is missing; the build generates it (target orv_content)";
  }

  [[nodiscard]] bool stored(const std::string& file) const { return Files::exists(root_ + "/webp/" + file); }

  /// Why the frames library would find nothing under `name`, or "" when it finds its pictures.
  [[nodiscard]] std::string problem(const std::string& requested) const {
    static const Value layouts = game::AnimationLayouts::get();
    static const Value proxies = game::AnimationLayouts::frameProxies();
    const Value alias = get(proxies, requested.c_str());
    const std::string name = alias.isString() ? alias.str() : requested;
    if (!layouts.dict()->exists(rt::Sym(name))) {
      if (!stored(name + ".webp")) return "no layout record and no image";
      if (!stored(name + ".json")) return "an image without its descriptor";
      return "";
    }
    const Value record = layouts.dict()->get(rt::Sym(name));
    const Value proxy = get(record, "proxy");
    if (!proxy.isNull()) {
      const std::string target = proxy.isString() ? proxy.str() : text(get(proxy, "name"));
      return target.empty() || stored(target + ".webp") ? "" : "its sheet " + target + " is missing";
    }
    const std::string base = get(record, "bitmap").isString() ? get(record, "bitmap").str() : name;
    const bool parts = !get(record, "parts").isNull() && get(record, "parts").intValue() > 1;
    const std::string file = parts ? base + "Part0.webp" : base + (base.find('.') == std::string::npos ? ".webp" : "");
    return stored(file) ? "" : "its layout record's image " + file + " is missing";
  }

  static inline std::string root_;
};

TEST_F(PictureNames, EveryPictureALevelOrItsItemsAskForIsStored) {
  int levels = 0;
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    game::LevelDocument doc;
    ASSERT_NO_THROW(doc = game::LevelDocument::read(root_, l.name)) << l.name;
    ++levels;
    // The ground shows only when the level asks for its picture.
    EXPECT_TRUE(get(doc.properties, "loadBack").isBool() && get(doc.properties, "loadBack").boolValue()) << l.name;
  }
  EXPECT_EQ(levels, 40);
  const Wanted wanted = levelPictures(root_);

  std::string missing;
  int count = 0;
  for (const auto& [name, from] : wanted) {
    const std::string why = problem(name);
    if (!why.empty()) {
      missing += "\n  " + name + " (" + from + "): " + why;
      ++count;
    }
  }
  EXPECT_GT(wanted.size(), 500u);
  EXPECT_EQ(count, 0) << count << " of " << wanted.size() << " pictures are not stored:" << missing;
}

// The ground is a picture of the level's own size, cut as one frame, and is drawn from the level:
// two levels of different episodes do not share a ground.
TEST_F(PictureNames, EveryLevelHasItsOwnGroundOfTheStageSize) {
  std::set<std::vector<uint8_t>> grounds;
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    const std::string base = std::string("maps/") + l.name;
    SCOPED_TRACE(base);
    ASSERT_TRUE(stored(base + ".webp"));
    const Value d = Json::parseFile(root_ + "/webp/" + base + ".json");
    EXPECT_EQ(get(d, "columns").intValue(), 1);
    EXPECT_EQ(get(d, "rows").intValue(), 1);
    const std::vector<uint8_t> bytes = Files::readBytes(root_ + "/webp/" + base + ".webp");
    const auto features = platform::Webp::getFeatures(bytes);
    ASSERT_TRUE(features.has_value());
    EXPECT_EQ(features->width, 1024);
    EXPECT_EQ(features->height, 768);
    grounds.insert(bytes);
  }
  EXPECT_EQ(grounds.size(), game::LevelTable::levels().size());
}

// Heroes walk the roads: where one crosses water the ground shows a bridge's deck under them,
// except where a bridge item stands: that is the bridge, and the ground leaves the water open.
TEST_F(PictureNames, EveryRoadOverWaterIsABridgeOnTheGround) {
  const tools::content::Color wood = tools::content::kBridgeWood;
  const int want[3] = {static_cast<int>(wood.r * 255), static_cast<int>(wood.g * 255), static_cast<int>(wood.b * 255)};
  int crossings = 0, open = 0;
  std::string wading;
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    const std::string name = l.name;
    const tools::content::GroundPlan plan =
        tools::content::groundPlan(name, l.episode, Files::readText(root_ + "/maps/" + name + ".json"));
    if (plan.shape.empty()) continue;
    const auto ground = platform::BitmapData::load(root_ + "/webp/maps/" + name + ".webp");
    // An item's trodden patch (a camp's is the widest) is drawn over the road.
    auto nearItem = [&](double x, double y) {
      for (const auto& s : plan.items)
        if (s.cls != "Bridge" && std::hypot((x - s.x) / 90, (y - s.y) / 46) < 1) return true;
      return false;
    };
    std::set<int> bridgeNodes;
    for (const auto& s : plan.items)
      if (s.cls == "Bridge") bridgeNodes.insert(s.node);
    int bad = 0;
    for (const auto& [a, b] : plan.roads) {
      const bool itemBridge = bridgeNodes.count(a) || bridgeNodes.count(b);
      const auto [ax, ay] = plan.nodes[static_cast<size_t>(a)];
      const auto [bx, by] = plan.nodes[static_cast<size_t>(b)];
      const double len = std::hypot(bx - ax, by - ay);
      for (double d = 0; d < len; d += 4) {
        const double x = ax + (bx - ax) * d / len, y = ay + (by - ay) * d / len;
        if (plan.shape.depth(x, y) < 4 || nearItem(x, y) || x < 1 || y < 1 || x >= ground->width() - 1 || y >= ground->height() - 1)
          continue;
        const uint32_t c = ground->getPixel32(static_cast<int>(x), static_cast<int>(y));
        if (itemBridge) {
          ++open;
          bad += (c >> 24) < 128 ? 0 : 1;
          continue;
        }
        ++crossings;
        int sum[3] = {0, 0, 0};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const uint32_t p = ground->getPixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
            sum[0] += static_cast<int>(p >> 16 & 255);
            sum[1] += static_cast<int>(p >> 8 & 255);
            sum[2] += static_cast<int>(p & 255);
          }
        bool deck = (c >> 24) == 255;
        for (int i = 0; i < 3; ++i) deck = deck && std::abs(sum[i] / 9 - want[i]) <= 40;
        bad += deck ? 0 : 1;
      }
    }
    if (bad > 0) wading += "\n  " + name + ": " + std::to_string(bad) + " points of road on water without the right bridge";
  }
  EXPECT_GT(crossings, 0) << "no road crosses water: the check sees nothing";
  EXPECT_GT(open, 0) << "no bridge item crosses water: the check sees nothing";
  EXPECT_TRUE(wading.empty()) << "roads on water:" << wading;
}

// The levels' water lies under their ground, which shows it through a lake or river of its own
// shape: see-through only where a water tile lies under it, and shaped by nature, not by the tiles'
// squares: no tile's outer corner reaches the water, and no outer edge of a tile is a straight
// shore.
TEST_F(PictureNames, TheWaterShowsThroughTheGroundInCurvesOverItsTilesOnly) {
  std::string wrong;
  int wetLevels = 0;
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    const std::string name = l.name;
    const tools::content::GroundPlan plan =
        tools::content::groundPlan(name, l.episode, Files::readText(root_ + "/maps/" + name + ".json"));
    const auto ground = platform::BitmapData::load(root_ + "/webp/maps/" + name + ".webp");
    const int w = ground->width(), h = ground->height();
    auto clear = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && (ground->getPixel32(x, y) >> 24) < 255; };
    auto onTile = [&](double x, double y) {
      for (const auto& t : plan.water)
        if (x >= t.x && x < t.x + t.size && y >= t.y && y < t.y + t.size) return true;
      return false;
    };
    int seeThrough = 0, bare = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (clear(x, y)) {
          ++seeThrough;
          bare += onTile(x + 0.5, y + 0.5) ? 0 : 1;
        }
    if (plan.water.empty()) {
      if (seeThrough > 0) wrong += "\n  " + name + ": see-through without water";
      continue;
    }
    ++wetLevels;
    if (seeThrough == 0) wrong += "\n  " + name + ": its water never shows";
    if (bare > 0) wrong += "\n  " + name + ": " + std::to_string(bare) + " see-through pixels with no tile under them";
    int corners = 0, straight = 0;
    for (const auto& t : plan.water) {
      // An outer corner: the quadrant beyond it is no tile's. The water keeps off it.
      for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy) {
          const double x = t.x + cx * t.size, y = t.y + cy * t.size;
          const double ox = x + (cx ? 2 : -2), oy = y + (cy ? 2 : -2);
          if (onTile(ox, oy) || onTile(ox, y + (cy ? -2 : 2)) || onTile(x + (cx ? -2 : 2), oy)) continue;
          for (int k = 0; k < 14; ++k)
            for (int j = 0; j < 14; ++j)
              corners += clear(static_cast<int>(x) + (cx ? -1 - k : k), static_cast<int>(y) + (cy ? -1 - j : j)) ? 1 : 0;
        }
      // An outer edge: how far in from it the water begins, along it; a square's shore stays put.
      for (int side = 0; side < 4; ++side) {
        std::vector<int> inset;
        for (double u = 30; u <= t.size - 30; u += 12) {
          const double ex = side == 0 ? t.x + u : side == 1 ? t.x + t.size : side == 2 ? t.x + u : t.x;
          const double ey = side == 0 ? t.y : side == 1 ? t.y + u : side == 2 ? t.y + t.size : t.y + u;
          const double nx = side == 1 ? -1 : side == 3 ? 1 : 0, ny = side == 0 ? 1 : side == 2 ? -1 : 0;
          if (onTile(ex - nx * 3, ey - ny * 3) || ex < 0 || ey < 0 || ex >= w || ey >= h) {
            inset.clear();
            break;
          }
          int d = 0;
          while (d < 70 && !clear(static_cast<int>(ex + nx * d), static_cast<int>(ey + ny * d))) ++d;
          if (d < 70) inset.push_back(d);
        }
        if (inset.size() >= 5 && *std::max_element(inset.begin(), inset.end()) - *std::min_element(inset.begin(), inset.end()) < 3) {
          ++straight;
          std::string depths;
          for (int d : inset) depths += " " + std::to_string(d);
          wrong += "\n  " + name + ": the shore runs " + depths + " px in from the edge of the tile at " + std::to_string(static_cast<int>(t.x)) +
                   "," + std::to_string(static_cast<int>(t.y)) + " (side " + std::to_string(side) + ")";
        }
      }
    }
    if (corners > 0) wrong += "\n  " + name + ": the water reaches " + std::to_string(corners) + " pixels into its tiles' outer corners";
    if (straight > 0) wrong += "\n  " + name + ": " + std::to_string(straight) + " straight shores along its tiles' edges";
  }
  EXPECT_GE(wetLevels, 20);
  EXPECT_TRUE(wrong.empty()) << "water:" << wrong;
}

// The cold land's ground shows patches of ice among its snow; a hero collects blue crystals (the
// mana). A player must not take the one for the other: the ice lies flat, pale and wide, the
// crystals stand taller than wide in their blue. Compared by the solid pixels of each: the shape
// of their outline and their mean colour.
TEST_F(PictureNames, TheIceOnTheColdLandLooksUnlikeTheCrystalsAHeroCollects) {
  struct Look {
    double aspect;  // width over height
    double rgb[3];
  };
  auto lookOf = [](const std::vector<uint32_t>& argb, int w, int h) {
    int left = w, top = h, right = -1, bottom = -1, n = 0;
    Look out{0, {0, 0, 0}};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = argb[static_cast<size_t>(y * w + x)];
        if ((p >> 24) < 128) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        for (int c = 0; c < 3; ++c) out.rgb[c] += (p >> (16 - 8 * c)) & 0xFF;
        ++n;
      }
    for (double& c : out.rgb) c /= std::max(n, 1);
    out.aspect = right < left ? 0 : static_cast<double>(right - left + 1) / (bottom - top + 1);
    return out;
  };
  // The crystals as the map shows them: the first frame of the pickup's picture.
  const auto sheet = platform::BitmapData::load(root_ + "/webp/animations/boosts/mana0.webp");
  const Value d = Json::parseFile(root_ + "/webp/animations/boosts/mana0.json");
  const int fw = sheet->width() / (get(d, "columns").isNull() ? 1 : static_cast<int>(get(d, "columns").intValue()));
  const int fh = sheet->height() / (get(d, "rows").isNull() ? 1 : static_cast<int>(get(d, "rows").intValue()));
  std::vector<uint32_t> first;
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) first.push_back(sheet->getPixel32(x, y));
  const Look crystals = lookOf(first, fw, fh);
  for (const double size : {12.0, 24.0}) {
    SCOPED_TRACE("ice of size " + std::to_string(size));
    constexpr int w = 96, h = 64;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    tools::content::icePatch(cr, w / 2.0, h / 2.0, size);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> argb;
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Cairo keeps its colours premultiplied.
        const uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + y * stride)[x];
        const uint32_t a = p >> 24;
        uint32_t out = a << 24;
        for (int shift : {0, 8, 16}) out |= (a ? std::min<uint32_t>(255, ((p >> shift) & 0xFF) * 255 / a) : 0) << shift;
        argb.push_back(out);
      }
    cairo_surface_destroy(surface);
    const Look ice = lookOf(argb, w, h);
    EXPECT_GE(std::max(ice.aspect / crystals.aspect, crystals.aspect / ice.aspect), 1.6)
        << "the ice is " << ice.aspect << " times as wide as tall, the crystals " << crystals.aspect;
    double apart = 0;
    for (int c = 0; c < 3; ++c) apart = std::max(apart, std::abs(ice.rgb[c] - crystals.rgb[c]));
    EXPECT_GE(apart, 60) << "the mean colours of the ice and the crystals differ by " << apart << " at most";
  }
}

// The camp's roof is laid over the camp, its bottom on the camp's (the camp item does it): it is
// the front of the camp itself, so it hides the heroes standing in the camp and changes nothing of
// the camp. And a tree to be felled stands until it is: its picture before the felling is a tree,
// after it a stump.
TEST_F(PictureNames, TheCampsRoofIsTheCampsFrontAndTreesStandUntilFelled) {
  struct Frame {
    rt::Ref<platform::BitmapData> image;
    int w = 0, h = 0;
  };
  auto frame = [&](const std::string& name) {
    Frame f;
    f.image = platform::BitmapData::load(root_ + "/webp/" + name + ".webp");
    const Value d = Json::parseFile(root_ + "/webp/" + name + ".json");
    f.w = f.image->width() / (get(d, "columns").isNull() ? 1 : get(d, "columns").intValue());
    f.h = f.image->height() / (get(d, "rows").isNull() ? 1 : get(d, "rows").intValue());
    return f;
  };
  const Frame camp = frame("animations/buildings/camp"), roof = frame("animations/buildings/campRoof");
  ASSERT_EQ(roof.w, camp.w);
  ASSERT_EQ(roof.h, camp.h);
  int covered = 0, differing = 0, body = 0;
  for (int y = 0; y < camp.h; ++y)
    for (int x = 0; x < camp.w; ++x) {
      const uint32_t r = roof.image->getPixel32(x, y), c = camp.image->getPixel32(x, y);
      body += (c >> 24) > 128 ? 1 : 0;
      // Its edges are smoothed over what lies under them; where it is solid it is the camp.
      if ((r >> 24) < 255) continue;
      ++covered;
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((r >> shift) & 255) - static_cast<int>((c >> shift) & 255)) > 16) {
          ++differing;
          break;
        }
    }
  EXPECT_GT(covered, 0) << "the roof shows nothing";
  EXPECT_LT(covered * 2, body) << "the roof hides most of the camp";
  EXPECT_EQ(differing, 0) << "the roof changes " << differing << " pixels of the camp it lies on";
  // How tall a picture's drawing is, as a share of its frame.
  auto height = [](const Frame& f) {
    int top = f.h, bottom = -1;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if ((f.image->getPixel32(x, y) >> 24) > 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return bottom < top ? 0.0 : static_cast<double>(bottom - top + 1) / f.h;
  };
  for (const char* pine : {"pine", "cedar", "pineSnow", "pineAsh"}) {
    SCOPED_TRACE(pine);
    EXPECT_GT(height(frame(std::string("animations/bigItems/") + pine + "Broken0")), 0.6) << "before the felling";
    EXPECT_LT(height(frame(std::string("animations/bigItems/") + pine)), 0.3) << "once felled";
  }
}

// A labelled box is what the generator draws for a picture it has no shape for: fine on a contact
// sheet, a debug mark in a level.
TEST_F(PictureNames, NoPictureALevelShowsIsALabelledPlaceholderBox) {
  std::map<std::string, tools::content::Picture> drawn;
  for (tools::content::Picture& p : tools::content::catalogue()) drawn.emplace(p.name, std::move(p));
  const Value proxies = game::AnimationLayouts::frameProxies();
  std::string boxes;
  for (const auto& [requested, from] : levelPictures(root_)) {
    const Value alias = get(proxies, requested.c_str());
    const auto p = drawn.find(alias.isString() ? alias.str() : requested);
    if (p == drawn.end()) continue;
    const tools::content::Picture& picture = p->second;
    const bool drawnOtherwise = picture.painter || picture.custom || !picture.cells.empty();
    if (!drawnOtherwise && picture.art.look == tools::content::Look::Label)
      boxes += "\n  " + requested + " (" + from + "): \"" + picture.art.label + "\"";
  }
  EXPECT_TRUE(boxes.empty()) << "pictures of the levels drawn as labelled boxes:" << boxes;
}

/// A frame's silhouette: its solid pixels (alpha from 128) in its frame box with their colours, and
/// their bounds.
struct Silhouette {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;  ///< 0 where not solid
  int left = 0, top = 0, right = 0, bottom = 0;  ///< right and bottom past the last solid pixel
  int count = 0;
  [[nodiscard]] uint32_t at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? pixels[size_t(y * w + x)] : 0; }
};

/// Every frame of a sequence as the frames library cuts it, from the layout table's record or the
/// descriptor beside the image, each part file of a sequence in parts.
std::vector<Silhouette> silhouettes(const std::string& root, const std::string& requested) {
  static const Value layouts = game::AnimationLayouts::get();
  static const Value proxies = game::AnimationLayouts::frameProxies();
  const Value alias = get(proxies, requested.c_str());
  const std::string name = alias.isString() ? alias.str() : requested;
  const Value record = layouts.dict()->get(rt::Sym(name));
  const int parts = record.isNull() || get(record, "parts").isNull() ? 1 : static_cast<int>(get(record, "parts").intValue());
  std::vector<Silhouette> out;
  for (int i = 0; i < parts; ++i) {
    const std::string file = parts > 1 ? name + "Part" + std::to_string(i) : name;
    const std::string image = root + "/webp/" + file + ".webp";
    if (!Files::exists(image)) continue;
    const Value own = layouts.dict()->get(rt::Sym(file));
    const bool fromTable = !own.isNull() && get(own, "parts").isNull() &&
                           !(get(own, "loadDescription").isBool() && get(own, "loadDescription").boolValue());
    const std::string descriptor = root + "/webp/" + file + ".json";
    const Value d = fromTable ? own : Files::exists(descriptor) ? Json::parseFile(descriptor) : Value();
    const auto bitmap = platform::BitmapData::load(image);
    for (const Value& f : items(resources::Frames::makeFrames(d, bitmap))) {
      const resources::Frame& frame = *f.as<resources::Frame>();
      Silhouette s;
      s.w = static_cast<int>(frame.width), s.h = static_cast<int>(frame.height);
      s.pixels.assign(size_t(s.w) * size_t(s.h), 0);
      s.left = s.w, s.top = s.h;
      for (int y = 0; y < static_cast<int>(frame.trimHeight); ++y)
        for (int x = 0; x < static_cast<int>(frame.trimWidth); ++x) {
          const uint32_t p = bitmap->getPixel32(static_cast<int>(frame.atlasLeft) + x, static_cast<int>(frame.atlasTop) + y);
          if ((p >> 24) < 128) continue;
          const int bx = static_cast<int>(frame.trimLeft) + x, by = static_cast<int>(frame.trimTop) + y;
          s.pixels[size_t(by * s.w + bx)] = p;
          ++s.count;
          s.left = std::min(s.left, bx), s.top = std::min(s.top, by);
          s.right = std::max(s.right, bx + 1), s.bottom = std::max(s.bottom, by + 1);
        }
      out.push_back(std::move(s));
    }
  }
  return out;
}

/// How much two frames look alike: what their silhouettes laid centre on centre share (the pixels
/// solid in both over those solid in either, 0 to 1), or 0 when the colours where they meet lie
/// apart.
double alike(const Silhouette& a, const Silhouette& b) {
  if (a.count == 0 || b.count == 0) return 0;
  const int dx = (b.left + b.right - a.left - a.right) / 2, dy = (b.top + b.bottom - a.top - a.bottom) / 2;
  int both = 0;
  double apart = 0;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      const uint32_t p = a.at(x, y), q = b.at(x + dx, y + dy);
      if (!p || !q) continue;
      ++both;
      int most = 0;
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
      apart += most;
    }
  if (both == 0 || apart / both > 40) return 0;
  return static_cast<double>(both) / (a.count + b.count - both);
}

// What only decorates a map must not look like something a player picks up: fish jumping in a lake
// are no "Fresh fish" to click. Every frame of each decoration the levels show is laid centre on
// centre over every frame of each pickup they show: where their colours agree, their silhouettes
// share less than half of what they cover together.
TEST_F(PictureNames, NoDecorationLooksLikeSomethingToPickUp) {
  static const Value kinds = game::mapItems::GRules::get();
  // A pickup: a golden sheep, or what a short job gathers without asking anything.
  auto pickup = [](const Value& kind) {
    if (text(get(kind, "instantiate")) == "GoldenSheep") return true;
    const Value duration = get(kind, "duration");
    return !get(kind, "emits").isNull() && get(kind, "demands").isNull() && duration.isNumber() && duration.floatValue() <= 1.5;
  };
  Wanted decorations, pickups;
  for (const game::LevelTable::Level& l : game::LevelTable::levels())
    for (const Value& entry : items(game::LevelDocument::read(root_, l.name).items)) {
      const Value kind = get(kinds, text(get(entry, "item")).c_str());
      if (text(get(kind, "instantiate")) == "Scenery") entryNames(decorations, entry, l.name);
      else if (pickup(kind)) entryNames(pickups, entry, l.name);
    }
  ASSERT_TRUE(decorations.count("animations/scenery/jumpingFish1")) << "no level shows fish in its water: the check sees nothing";
  ASSERT_TRUE(pickups.count("animations/boosts/fish")) << "no level has fish to pick up: the check sees nothing";
  std::map<std::string, std::vector<Silhouette>> pickupFrames;
  for (const auto& [name, from] : pickups) pickupFrames[name] = silhouettes(root_, name);
  std::string seen;
  for (const auto& [name, from] : decorations) {
    const std::vector<Silhouette> frames = silhouettes(root_, name);
    EXPECT_FALSE(frames.empty()) << name;
    for (const auto& [other, otherFrames] : pickupFrames) {
      double most = 0;
      for (const Silhouette& a : frames)
        for (const Silhouette& b : otherFrames) most = std::max(most, alike(a, b));
      if (most >= 0.5)
        seen += "\n  " + name + " (" + from + ") and " + other + " share " + std::to_string(std::lround(most * 100)) + " %";
    }
  }
  EXPECT_TRUE(seen.empty()) << "decorations that look like pickups:" << seen;
}

/// Whether a line drawn into a picture shows an internal name or placeholder letters: a word
/// that is not a capitalised word of three letters or more ("logger", "grainFarm", "GreekHouse",
/// "Pr"; bytes past ASCII count as letters of no case). A title ("Paused"), digits and signs ("+",
/// "12") are what a player may read.
bool showsANameOrPlaceholder(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    std::string letters;
    for (char c : word)
      if (static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c))) letters += c;
    if (letters.empty()) continue;
    if (letters.size() < 3 || !std::isupper(static_cast<unsigned char>(letters[0]))) return true;
    for (size_t i = 1; i < letters.size(); ++i)
      if (!std::islower(static_cast<unsigned char>(letters[i]))) return true;
  }
  return false;
}

// The check below reads what the generator draws: a picture with a word in it is found, one drawn
// as a shape is not; names and placeholder letters are told from a title.
TEST(PictureTexts, TheRecordHoldsEveryLineAPictureDraws) {
  tools::content::Picture word;
  word.art = tools::content::Art{tools::content::Look::Label, tools::content::Color::hex(0x7A6A8A), "logger"};
  word.count = 2;
  EXPECT_EQ(tools::content::Sheets::texts(word), (std::vector<std::string>{"logger", "logger"}));
  tools::content::Picture shape;
  shape.art = tools::content::Art{tools::content::Look::Sheep, tools::content::Color::hex(0xF2C230)};
  EXPECT_TRUE(tools::content::Sheets::texts(shape).empty());
  for (const char* shown : {"Pr", "logger", "altarZeusBroken", "GreekHouse", "A", "Миро", "Paused pr"})
    EXPECT_TRUE(showsANameOrPlaceholder(shown)) << shown;
  for (const char* shown : {"+", "12", "Paused", "Level 12!", "0 / 3"}) EXPECT_FALSE(showsANameOrPlaceholder(shown)) << shown;
}

// A player reads the map's items and the in-level interface from their pictures: none carries an
// item's internal name or a placeholder letter (a dialog's title is a word to read).
TEST_F(PictureNames, NoPictureOfTheLevelsOrTheInterfaceShowsANameOrPlaceholder) {
  std::map<std::string, tools::content::Picture> drawn;
  for (tools::content::Picture& p : tools::content::catalogue()) drawn.emplace(p.name, std::move(p));
  const Value proxies = game::AnimationLayouts::frameProxies();
  std::map<std::string, std::string> asked;
  for (const auto& [requested, from] : levelPictures(root_)) {
    const Value alias = get(proxies, requested.c_str());
    asked.emplace(alias.isString() ? alias.str() : requested, from);
  }
  // The loading screen is a screen with a title of its own, the game's name.
  for (const auto& [name, picture] : drawn)
    if (name.rfind("interface/", 0) == 0 && name.rfind("interface/loadingScreen", 0) != 0) asked.emplace(name, "the interface");
  std::string words;
  size_t checked = 0;
  for (const auto& [name, from] : asked) {
    // A sequence stored in parts: each part is drawn alike.
    auto p = drawn.find(name);
    if (p == drawn.end()) p = drawn.find(name + "Part0");
    if (p == drawn.end()) continue;
    ++checked;
    for (const std::string& line : tools::content::Sheets::texts(p->second))
      if (showsANameOrPlaceholder(line)) {
        words += "\n  " + name + " (" + from + "): \"" + line + "\"";
        break;
      }
  }
  EXPECT_GT(checked, 500u);
  EXPECT_TRUE(words.empty()) << "pictures with names or placeholder letters drawn into them:" << words;
}

}  // namespace
}  // namespace orv
