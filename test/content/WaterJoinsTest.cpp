// Where two tile sets of a level's water meet, the player sees one water run into the other. The
// map is put together as the game draws it: the water item's tiles, set by set and cell by cell,
// each a frame of its set's sheet laid out with the item's overlap and the set's shift, under the
// level's ground picture. Across every join of two sets on the open water the colour changes
// little from one pixel to the next, as it does within one set, and never steps along a tile's
// straight edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "WaterShape.h"
#include "framework/Dynamo.h"
#include "framework/resources/Frame.h"
#include "framework/resources/Frames.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/shell/AnimationLayouts.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "support/BuildFolder.h"
#include "support/ContentValues.h"

namespace orv {
namespace {

using platform::Files;
using rt::Value;
using test::get;
using test::items;
using test::text;

/// The most a join may change the colour between two neighbouring pixels, in steps of 255 on the
/// channel that changes most, counted at the middle of the join's pixels: within one set the
/// water's colour barely changes from one pixel to the next.
constexpr int kMostStep = 4;
/// Only the open water counts: this far inside the shore, clear of the foam.
constexpr double kOffShore = 8;

/// A picture of straight 0xAARRGGBB pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  [[nodiscard]] uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// The first frame of a stored sequence, as the frames library cuts it: from the first part file
/// of a sequence in parts, by the layout table's record or the descriptor beside the image.
Image firstFrame(const std::string& root, const std::string& name) {
  static const Value layouts = game::AnimationLayouts::get();
  const Value record = layouts.dict()->get(rt::Sym(name));
  const bool parts = !record.isNull() && !get(record, "parts").isNull();
  const std::string file = parts ? name + "Part0" : name;
  const std::string descriptor = root + "webp/" + file + ".json";
  const Value d = Files::exists(descriptor) ? platform::Json::parseFile(descriptor) : Value();
  const rt::Ref<platform::BitmapData> bitmap = platform::BitmapData::load(root + "webp/" + file + ".webp");
  const std::vector<Value> frames = items(resources::Frames::makeFrames(d, bitmap));
  if (frames.empty()) return {};
  const resources::Frame& frame = *frames.front().as<resources::Frame>();
  Image out{static_cast<int>(frame.width), static_cast<int>(frame.height), {}};
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  const platform::Rectangle shown = frame.shownRect();
  for (int y = static_cast<int>(shown.y); y < static_cast<int>(shown.y + shown.height); ++y)
    for (int x = static_cast<int>(shown.x); x < static_cast<int>(shown.x + shown.width); ++x) {
      const int fx = static_cast<int>(frame.trimLeft + (x - frame.atlasLeft)), fy = static_cast<int>(frame.trimTop + (y - frame.atlasTop));
      if (fx >= 0 && fy >= 0 && fx < out.width && fy < out.height)
        out.pixels[static_cast<size_t>(fy) * out.width + fx] = bitmap->getPixel32(x, y);
    }
  return out;
}

/// Colour channel `shift` of a straight pixel laid over `under`, which is opaque.
uint32_t over(uint32_t top, uint32_t under) {
  const uint32_t a = top >> 24;
  uint32_t out = 0xFF000000;
  for (int shift : {0, 8, 16}) {
    const uint32_t t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    out |= ((t * a + u * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

int step(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

int median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

/// The map of a level as the player sees it, and which set's tile shows at each pixel (-1: none).
struct Map {
  Image shown;
  std::vector<int> set;
};

Map drawn(const std::string& root, const std::string& level, const Value& sets) {
  constexpr int kWidth = 1024, kHeight = 768;
  Map m{{kWidth, kHeight, std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF000000)},
        std::vector<int>(static_cast<size_t>(kWidth) * kHeight, -1)};
  std::map<std::string, Image> sheets;
  int index = 0;
  for (const Value& s : items(sets)) {
    // The water item's defaults where the set gives none.
    const std::string type = get(s, "type").isString() ? text(get(s, "type")) : "seaWater";
    const double o = get(s, "overlap").isNumber() ? get(s, "overlap").floatValue() : 10;
    const Value shift = get(s, "shift");
    const double sx = shift.isPoint() ? shift.pointValue().x : 0, sy = shift.isPoint() ? shift.pointValue().y : 0;
    auto known = sheets.find(type);
    if (known == sheets.end()) known = sheets.emplace(type, firstFrame(root, "animations/custom/water/" + type)).first;
    const Image& tile = known->second;
    for (const Value& cell : items(get(s, "list"))) {
      const double c = cell.array()->get(0).floatValue(), r = cell.array()->get(1).floatValue();
      const int left = static_cast<int>(c * tile.width - (2 * c + 1) * o + sx), top = static_cast<int>(r * tile.height - (2 * r + 1) * o + sy);
      for (int y = std::max(0, top); y < std::min(kHeight, top + tile.height); ++y)
        for (int x = std::max(0, left); x < std::min(kWidth, left + tile.width); ++x) {
          const uint32_t p = tile.at(x - left, y - top);
          if ((p >> 24) == 0) continue;
          const size_t i = static_cast<size_t>(y) * kWidth + x;
          m.shown.pixels[i] = over(p, m.shown.pixels[i]);
          m.set[i] = index;
        }
    }
    ++index;
  }
  const rt::Ref<platform::BitmapData> ground = platform::BitmapData::load(root + "webp/maps/" + level + ".webp");
  for (int y = 0; y < std::min(kHeight, ground->height()); ++y)
    for (int x = 0; x < std::min(kWidth, ground->width()); ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      m.shown.pixels[i] = over(ground->getPixel32(x, y), m.shown.pixels[i]);
    }
  return m;
}

/// The scene the level's custom item plays, which may bring water of its own; empty for none.
std::string sceneOf(const game::LevelDocument& doc) {
  for (const Value& entry : items(doc.items))
    if (text(get(entry, "item")) == "custom") return text(get(entry, "image"));
  return "";
}

/// Every join of two tile sets on a level's open water, with the middle of its colour steps from
/// one pixel to the next across the join, and the same within the sets.
struct Join {
  std::string level;
  int a, b;
  size_t pixels;
  int across;
  int within;
};

std::vector<Join> joinsOf(const std::string& root, const std::string& level) {
  const Value sets = get(game::AnimationLayouts::water(), level.c_str());
  if (items(sets).size() < 2) return {};
  const Map m = drawn(root, level, sets);
  const tools::content::WaterShape shape =
      tools::content::WaterShape::ofLevel(level, sceneOf(game::LevelDocument::read(root, level)));
  const int w = m.shown.width, h = m.shown.height;
  std::vector<bool> open(m.set.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      open[i] = m.set[i] >= 0 && shape.depth(x + 0.5, y + 0.5) >= kOffShore;
    }
  std::map<std::pair<int, int>, std::vector<int>> across;
  std::vector<int> within;
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!open[i]) continue;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}}) {
        const size_t j = static_cast<size_t>(y + dy) * w + x + dx;
        if (!open[j]) continue;
        const int s = step(m.shown.pixels[i], m.shown.pixels[j]);
        if (m.set[i] == m.set[j]) {
          within.push_back(s);
        } else {
          across[{std::min(m.set[i], m.set[j]), std::max(m.set[i], m.set[j])}].push_back(s);
        }
      }
    }
  std::vector<Join> out;
  for (const auto& [pair, steps] : across)
    out.push_back({level, pair.first, pair.second, steps.size(), median(steps), median(within)});
  return out;
}

TEST(WaterJoins, EveryJoinOfTwoWaterSetsBlendsWithoutAnEdge) {
  const std::string root = test::contentRoot();
  std::vector<Join> seen;
  std::string edges;
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    for (const Join& j : joinsOf(root, l.name)) {
      seen.push_back(j);
      if (j.across > kMostStep)
        edges += "\n  " + j.level + ": sets " + std::to_string(j.a + 1) + " and " + std::to_string(j.b + 1) + " meet along " +
                 std::to_string(j.pixels) + " pixel pairs with a middle step of " + std::to_string(j.across) +
                 " (within a set: " + std::to_string(j.within) + ")";
    }
  }
  // The levels whose sets the player sees meet: the river of the second level, the fresh water
  // by the sea of the fourth, the two streams of "level7".
  std::vector<std::string> levels;
  for (const Join& j : seen) levels.push_back(j.level);
  for (const char* level : {"levelO1", "levelO3", "level7"})
    EXPECT_NE(std::find(levels.begin(), levels.end(), level), levels.end()) << "no join of two water sets seen in " << level;
  EXPECT_TRUE(edges.empty()) << "water sets meeting in a straight edge:" << edges;
}

}  // namespace
}  // namespace orv
