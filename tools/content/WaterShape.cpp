#include "WaterShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/shell/AnimationLayouts.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::tools::content {

namespace {

using rt::Value;

/// Grid step and the margin around the map, in pixels: the blur reaches this far.
constexpr double kStep = 4;
constexpr double kMargin = 96;
/// How far the tiles' cover is blurred: the shore's bends have about this radius.
constexpr double kBlur = 30;
/// The shore runs where the blurred cover reaches this level, wavering by the amplitude. Where
/// three tiles meet around a notch the cover is 0.75, so the shore keeps off every spot without a
/// tile under it.
constexpr double kShore = 0.82;
constexpr double kWaver = 0.07;
/// The shore is also pushed about by up to this many pixels, so that long straight runs bend; it
/// still keeps this far inside the tiles.
constexpr double kWarp = 14;
constexpr double kInside = 4;

Value entry(const Value& v, const char* key) {
  const rt::Dict* d = v.dict();
  return d ? d->get(key) : Value();
}

/// Smooth noise in [-1, 1]: random values on a lattice, eased between.
class Noise {
 public:
  Noise(const std::string& seed, double cell) : cell_(cell) {
    for (char c : seed) hash_ = (hash_ ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  }
  [[nodiscard]] double at(double x, double y) const {
    const double gx = x / cell_, gy = y / cell_;
    const double fx = std::floor(gx), fy = std::floor(gy);
    const double tx = ease(gx - fx), ty = ease(gy - fy);
    const auto i = static_cast<int64_t>(fx), j = static_cast<int64_t>(fy);
    const double a = lattice(i, j), b = lattice(i + 1, j), c = lattice(i, j + 1), d = lattice(i + 1, j + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
  }

 private:
  static double ease(double t) { return t * t * (3 - 2 * t); }
  [[nodiscard]] double lattice(int64_t i, int64_t j) const {
    uint64_t h = hash_ ^ (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<double>(h >> 11) * 0x1.0p-53 * 2 - 1;
  }

  double cell_;
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

WaterShape::WaterShape(std::vector<Square> tiles, const std::string& seed, std::vector<std::string> types,
                       std::vector<Square> pools)
    : tiles_(std::move(tiles)), types_(std::move(types)), pools_(std::move(pools)) {
  for (Square& p : pools_) p.set = kNoSet;
  if (empty()) return;
  columns_ = static_cast<int>((kWidth + 2 * kMargin) / kStep) + 1;
  rows_ = static_cast<int>((kHeight + 2 * kMargin) / kStep) + 1;
  const auto cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  // The tiles' cover, then a separable Gaussian blur of it.
  std::vector<float> cover(cells, 0.0F);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c)
      cover[static_cast<size_t>(r) * columns_ + c] = covered(c * kStep - kMargin, r * kStep - kMargin) ? 1.0F : 0.0F;
  const int reach = static_cast<int>(std::ceil(3 * kBlur / kStep));
  std::vector<double> kernel(static_cast<size_t>(2 * reach + 1));
  double sum = 0;
  for (int k = -reach; k <= reach; ++k) sum += kernel[static_cast<size_t>(k + reach)] = std::exp(-0.5 * std::pow(k * kStep / kBlur, 2));
  for (double& k : kernel) k /= sum;
  std::vector<float> across(cells, 0.0F);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      double s = 0;
      for (int k = -reach; k <= reach; ++k) {
        const int cc = std::clamp(c + k, 0, columns_ - 1);
        s += kernel[static_cast<size_t>(k + reach)] * cover[static_cast<size_t>(r) * columns_ + cc];
      }
      across[static_cast<size_t>(r) * columns_ + c] = static_cast<float>(s);
    }
  std::vector<float> blurred(cells, 0.0F);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      double s = 0;
      for (int k = -reach; k <= reach; ++k) {
        const int rr = std::clamp(r + k, 0, rows_ - 1);
        s += kernel[static_cast<size_t>(k + reach)] * across[static_cast<size_t>(rr) * columns_ + c];
      }
      blurred[static_cast<size_t>(r) * columns_ + c] = static_cast<float>(s);
    }
  auto sample = [&](double x, double y) {
    const double gx = std::clamp((x + kMargin) / kStep, 0.0, columns_ - 1.001);
    const double gy = std::clamp((y + kMargin) / kStep, 0.0, rows_ - 1.001);
    const int c = static_cast<int>(gx), r = static_cast<int>(gy);
    const double tx = gx - c, ty = gy - r;
    auto at = [&](int cc, int rr) { return static_cast<double>(blurred[static_cast<size_t>(rr) * columns_ + cc]); };
    const double top = at(c, r) + (at(c + 1, r) - at(c, r)) * tx;
    const double bottom = at(c, r + 1) + (at(c + 1, r + 1) - at(c, r + 1)) * tx;
    return top + (bottom - top) * ty;
  };
  const Noise broad(seed, 110), fine(seed + "~", 45), warpX(seed + "x", 150), warpY(seed + "y", 150), bendX(seed + "bx", 70),
      bendY(seed + "by", 70), rippleX(seed + "rx", 32), rippleY(seed + "ry", 32);
  field_.assign(cells, 0.0F);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const double x = c * kStep - kMargin, y = r * kStep - kMargin;
      const double waver = (broad.at(x, y) + fine.at(x, y)) / 2;
      const double dx = kWarp * (0.5 * warpX.at(x, y) + 0.5 * bendX.at(x, y) + 0.5 * rippleX.at(x, y));
      const double dy = kWarp * (0.5 * warpY.at(x, y) + 0.5 * bendY.at(x, y) + 0.5 * rippleY.at(x, y));
      double f = sample(x + dx, y + dy) - (kShore + kWaver * waver);
      // Never nearer a tile's edge than kInside: past it the ground would show what lies under it.
      bool inside = false;
      for (const std::vector<Square>* squares : {&tiles_, &pools_})
        for (const Square& t : *squares)
          inside |= x >= t.x + kInside && x <= t.x + t.size - kInside && y >= t.y + kInside && y <= t.y + t.size - kInside;
      if (!inside) f = std::min(f, -0.02);
      field_[static_cast<size_t>(r) * columns_ + c] = static_cast<float>(f);
    }
}

WaterShape WaterShape::ofLevel(const std::string& level, const std::string& scene) {
  std::vector<Square> tiles;
  std::vector<std::string> types;
  const Value sets = entry(game::AnimationLayouts::water(), level.c_str());
  if (sets.isArray()) {
    for (const Value& set : sets.array()->items()) {
      const int index = static_cast<int>(types.size());
      // The water item's default sheet where the set names none.
      const Value type = entry(set, "type");
      types.push_back(type.isString() ? type.str() : "seaWater");
      const Value shift = entry(set, "shift");
      const double sx = shift.isPoint() ? shift.pointValue().x : 0, sy = shift.isPoint() ? shift.pointValue().y : 0;
      const Value list = entry(set, "list");
      if (!list.isArray()) continue;
      for (const Value& cell : list.array()->items()) {
        const double c = cell.array()->get(0).floatValue(), r = cell.array()->get(1).floatValue();
        tiles.push_back({c * (kTileSize - 2 * kTileOverlap) - kTileOverlap + sx,
                         r * (kTileSize - 2 * kTileOverlap) - kTileOverlap + sy, kTileSize, index});
      }
    }
  }
  return WaterShape(std::move(tiles), level, std::move(types), poolOf(scene));
}

std::vector<WaterShape::Square> WaterShape::poolOf(const std::string& scene) {
  if (scene != "burningShips") return {};
  // The sea the burning ships lie on, in the lower left of the map, on the tiles' grid: their
  // pictures, crews and all, lie well inside its shore, apart from the level's own water above.
  static constexpr int kCells[][2] = {{0, 3}, {1, 3}, {2, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4},
                                      {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
  std::vector<Square> out;
  for (const auto& [c, r] : kCells)
    out.push_back({c * (kTileSize - 2 * kTileOverlap) - kTileOverlap, r * (kTileSize - 2 * kTileOverlap) - kTileOverlap,
                   kTileSize, kNoSet});
  return out;
}

int WaterShape::topSet(double x, double y) const {
  for (auto t = tiles_.rbegin(); t != tiles_.rend(); ++t)
    if (x >= t->x && x <= t->x + t->size && y >= t->y && y <= t->y + t->size) return t->set;
  return kNoSet;
}

bool WaterShape::covered(double x, double y) const {
  return onTile(x, y) || std::any_of(pools_.begin(), pools_.end(), [&](const Square& t) {
           return x >= t.x && x <= t.x + t.size && y >= t.y && y <= t.y + t.size;
         });
}

double WaterShape::field(double x, double y) const {
  if (field_.empty()) return -1;
  const double gx = std::clamp((x + kMargin) / kStep, 0.0, columns_ - 1.001);
  const double gy = std::clamp((y + kMargin) / kStep, 0.0, rows_ - 1.001);
  const int c = static_cast<int>(gx), r = static_cast<int>(gy);
  const double tx = gx - c, ty = gy - r;
  auto at = [&](int cc, int rr) { return static_cast<double>(field_[static_cast<size_t>(rr) * columns_ + cc]); };
  const double top = at(c, r) + (at(c + 1, r) - at(c, r)) * tx;
  const double bottom = at(c, r + 1) + (at(c + 1, r + 1) - at(c, r + 1)) * tx;
  return top + (bottom - top) * ty;
}

double WaterShape::depth(double x, double y) const {
  if (field_.empty()) return -1e9;
  const double f = field(x, y);
  const double gx = (field(x + 2, y) - field(x - 2, y)) / 4, gy = (field(x, y + 2) - field(x, y - 2)) / 4;
  // Near the shore the field changes about as fast as the distance: its slope turns it into pixels.
  return f / std::max(std::hypot(gx, gy), 0.004);
}

bool WaterShape::dryAround(double x, double y, double radius) const {
  if (field_.empty()) return true;
  if (wet(x, y)) return false;
  for (int i = 0; i < 16; ++i) {
    const double a = i * 6.283185307179586 / 16;
    for (const double k : {0.5, 1.0})
      if (wet(x + std::cos(a) * radius * k, y + std::sin(a) * radius * k)) return false;
  }
  return true;
}

}  // namespace orv::tools::content
