#include "GroundArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Levels.h"
#include "WaterTile.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"

namespace orv::tools::content {

namespace {

using rt::Value;

constexpr double kTau = 6.283185307179586;

Value field(const Value& v, const char* key) {
  const rt::Dict* d = v.dict();
  return d ? d->get(key) : Value();
}

/// A small deterministic generator: the same level always gets the same ground.
class Dice {
 public:
  explicit Dice(const std::string& seed) {
    for (char c : seed) state_ = (state_ ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  }
  /// Uniform in [0, 1).
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }
  double between(double a, double b) { return a + (b - a) * next(); }

 private:
  uint64_t state_ = 0xCBF29CE484222325ull;
};

/// The look of an episode's land.
struct Theme {
  Color soil;     ///< the base of the ground
  Color patch;    ///< large soft patches over it
  Color tuft;     ///< the small marks scattered everywhere
  Color road;     ///< the trodden road
  Color roadRim;  ///< its darker border
  Color shore;    ///< the wet band around water
  enum class Decor { Bushes, Pines, Dunes, Ice, Lava } decor;
};

Theme themeOf(int episode) {
  switch (episode) {
    case 2:  // forest
      return {Color::hex(0x4F7A3A), Color::hex(0x3F6A30), Color::hex(0x2F5626), Color::hex(0xA88B5E),
              Color::hex(0x6E5536), Color::hex(0x8A7A56), Theme::Decor::Pines};
    case 3:  // desert
      return {Color::hex(0xD9BC82), Color::hex(0xE6CC96), Color::hex(0xB8965E), Color::hex(0xB98E5A),
              Color::hex(0x8A6238), Color::hex(0xA89470), Theme::Decor::Dunes};
    case 4:  // the high, cold land
      return {Color::hex(0x9DB3B8), Color::hex(0xC9D8DC), Color::hex(0x7D959C), Color::hex(0xB8A88E),
              Color::hex(0x6E6452), Color::hex(0x8CA0A6), Theme::Decor::Ice};
    case 5:  // ash and lava
      return {Color::hex(0x5A4A46), Color::hex(0x6A5650), Color::hex(0x3E3230), Color::hex(0x9A8470),
              Color::hex(0x2E2420), Color::hex(0x4A4440), Theme::Decor::Lava};
    default:  // meadow by the sea
      return {Color::hex(0x6FA04A), Color::hex(0x84B458), Color::hex(0x54853A), Color::hex(0xC9A872),
              Color::hex(0x8A6A42), Color::hex(0xC8B88A), Theme::Decor::Bushes};
  }
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

/// How far (x, y) is from everything the ground must keep clear: roads, items and water.
double clearance(const GroundPlan& p, double x, double y) {
  double d = 1e9;
  for (const auto& [a, b] : p.roads) {
    const auto& A = p.nodes[static_cast<size_t>(a)];
    const auto& B = p.nodes[static_cast<size_t>(b)];
    d = std::min(d, segmentDistance(x, y, A.first, A.second, B.first, B.second) - 20);
  }
  for (const GroundPlan::Spot& s : p.items) d = std::min(d, std::hypot(x - s.x, (y - s.y) * 1.3) - 60);
  if (!p.shape.empty()) d = std::min(d, -p.shape.depth(x, y) - 14);
  return d;
}

/// The size of the trodden patch an item stands on: none for what grows or stands on its own, a
/// small one for a tree or a stone, the widest for the camp.
std::pair<double, double> padOf(const GroundPlan::Spot& s) {
  const std::string& cls = s.cls;
  if (cls == "Scenery" || cls == "Hint" || cls == "Bridge" || cls.empty()) return {0, 0};
  if (s.kind == "pine" || s.kind == "herbs" || s.kind == "datePalm" || s.kind == "goldenPalm") return {20, 9};
  if (cls == "Camp") return {78, 32};
  if (cls == "Building" || cls == "BigItem" || cls == "Custom") return {58, 24};
  if (cls == "Altar" || cls == "Merchant") return {40, 17};
  return {28, 12};
}

void soil(cairo_t* cr, const GroundPlan& p, const Theme& th, Dice& dice) {
  draw::set(cr, th.soil);
  cairo_paint(cr);
  // Large soft patches: one radial gradient each, so the land is never a flat fill.
  for (int i = 0; i < 26; ++i) {
    const double x = dice.between(0, p.width), y = dice.between(0, p.height), r = dice.between(60, 180);
    const Color c = i % 3 == 0 ? th.soil.shade(-0.12) : th.patch;
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, 0.6);
    cairo_translate(cr, -x, -y);
    cairo_arc(cr, x, y, r, 0, kTau);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(g);
  }
  // Tufts, stones or ripples everywhere, gathered into one path per colour.
  for (int layer = 0; layer < 2; ++layer) {
    const Color c = layer == 0 ? th.tuft : th.patch.shade(0.15);
    for (int i = 0; i < 260; ++i) {
      const double x = dice.between(0, p.width), y = dice.between(0, p.height), s = dice.between(3, 7);
      switch (th.decor) {
        case Theme::Decor::Bushes:
        case Theme::Decor::Pines:
          cairo_move_to(cr, x - s, y);
          cairo_line_to(cr, x - s * 0.4, y - s * 1.4);
          cairo_move_to(cr, x, y);
          cairo_line_to(cr, x + s * 0.2, y - s * 1.8);
          cairo_move_to(cr, x + s, y);
          cairo_line_to(cr, x + s * 0.6, y - s * 1.3);
          break;
        case Theme::Decor::Dunes:
          cairo_move_to(cr, x - s * 2, y);
          cairo_curve_to(cr, x - s, y - s * 0.6, x + s, y - s * 0.6, x + s * 2, y);
          break;
        case Theme::Decor::Ice:
        case Theme::Decor::Lava:
          cairo_new_sub_path(cr);
          cairo_save(cr);
          cairo_translate(cr, x, y);
          cairo_scale(cr, 1, 0.6);
          cairo_arc(cr, 0, 0, s * 0.5, 0, kTau);
          cairo_restore(cr);
          break;
      }
    }
    draw::set(cr, c.withAlpha(0.7));
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (th.decor == Theme::Decor::Ice || th.decor == Theme::Decor::Lava) {
      cairo_fill(cr);
    } else {
      cairo_stroke(cr);
    }
  }
}

/// Two tile sets of different waters blend over this many pixels on either side of where they
/// meet; within `kWholeVeil` of the join the ground's veil hides the tiles' straight edge entirely.
constexpr double kBlend = 56, kWholeVeil = 3;

/// The squared distance of every pixel of a `w` × `h` grid to the nearest pixel where `target`
/// holds, exactly (two passes of the lower envelope of parabolas); huge where none does.
std::vector<double> squaredDistances(const std::vector<bool>& target, int w, int h) {
  // Far enough for any grid, near enough that sums with it keep the squares' precision.
  constexpr double kFar = 1e10;
  constexpr double kEnd = std::numeric_limits<double>::infinity();
  std::vector<double> out(target.size());
  for (size_t i = 0; i < target.size(); ++i) out[i] = target[i] ? 0 : kFar;
  const int n = std::max(w, h);
  std::vector<double> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
  std::vector<int> v(static_cast<size_t>(n));
  auto pass = [&](int length) {
    int k = 0;
    v[0] = 0;
    z[0] = -kEnd;
    z[1] = kEnd;
    auto meet = [&](int q, int r) {
      return ((f[static_cast<size_t>(q)] + double(q) * q) - (f[static_cast<size_t>(r)] + double(r) * r)) / (2.0 * q - 2.0 * r);
    };
    for (int q = 1; q < length; ++q) {
      double at = meet(q, v[static_cast<size_t>(k)]);
      while (at <= z[static_cast<size_t>(k)]) at = meet(q, v[static_cast<size_t>(--k)]);
      ++k;
      v[static_cast<size_t>(k)] = q;
      z[static_cast<size_t>(k)] = at;
      z[static_cast<size_t>(k) + 1] = kEnd;
    }
    k = 0;
    for (int q = 0; q < length; ++q) {
      while (z[static_cast<size_t>(k) + 1] < q) ++k;
      const int r = v[static_cast<size_t>(k)];
      d[static_cast<size_t>(q)] = double(q - r) * (q - r) + f[static_cast<size_t>(r)];
    }
  };
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[static_cast<size_t>(y)] = out[static_cast<size_t>(y) * w + x];
    pass(h);
    for (int y = 0; y < h; ++y) out[static_cast<size_t>(y) * w + x] = std::min(d[static_cast<size_t>(y)], kFar);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) f[static_cast<size_t>(x)] = out[static_cast<size_t>(y) * w + x];
    pass(w);
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = std::min(d[static_cast<size_t>(x)], kFar);
  }
  return out;
}

uint32_t premultiplied(const Color& c, double alpha) {
  const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  return (a << 24) | (static_cast<uint32_t>(std::lround(c.r * a)) << 16) | (static_cast<uint32_t>(std::lround(c.g * a)) << 8) |
         static_cast<uint32_t>(std::lround(c.b * a));
}

/// `top` over `under`, both premultiplied.
uint32_t over(uint32_t top, uint32_t under) {
  const uint32_t keep = 255 - (top >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, t + (u * keep + 127) / 255) << shift;
  }
  return out;
}

/// The sea a pool shows: a still frame of the sea tiles' water, without their passing glints,
/// repeating with the tiles' step so that it reads as the same water.
class StillSea {
 public:
  StillSea() : size_(static_cast<int>(WaterShape::kTileSize)) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size_, size_);
    cairo_t* cr = cairo_create(surface);
    waterTile(cr, waterColor("seaWater"), size_, size_, WaterShape::kTileOverlap, 0, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    pixels_.resize(static_cast<size_t>(size_) * size_);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x)
        pixels_[static_cast<size_t>(y) * size_ + x] = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x];
    cairo_surface_destroy(surface);
  }
  /// The pixel at (x, y) of the map, where a tile of the grid from (-overlap, -overlap) would show it.
  [[nodiscard]] uint32_t at(int x, int y) const {
    const int step = size_ - 2 * static_cast<int>(WaterShape::kTileOverlap), o = static_cast<int>(WaterShape::kTileOverlap);
    auto inside = [&](int v) { return ((v % step) + step) % step + o; };
    return pixels_[static_cast<size_t>(inside(y)) * size_ + inside(x)];
  }

 private:
  int size_;
  std::vector<uint32_t> pixels_;
};

/// What the ground itself shows on its water, pixel by pixel, premultiplied: nothing where the
/// tiles show as the water item draws them; a veil near the join of two tile sets of different
/// waters, in the colour halfway between them, whole on the join and clearing away from it, so
/// that one water runs into the other rather than stepping at a tile's straight edge; and still
/// sea on a pool, where no tile lies.
class WaterCover {
 public:
  WaterCover(const WaterShape& shape, int w, int h) : w_(w) {
    const std::vector<std::string>& types = shape.types();
    std::vector<Color> colors;
    for (const std::string& t : types) colors.push_back(waterColor(t));
    auto same = [&](int a, int b) {
      const Color &x = colors[static_cast<size_t>(a)], &y = colors[static_cast<size_t>(b)];
      return x.r == y.r && x.g == y.g && x.b == y.b;
    };
    top_.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) top_[static_cast<size_t>(y) * w + x] = shape.topSet(x + 0.5, y + 0.5);
    // Only sets whose water differs from another's that the level shows need a veil.
    std::vector<int> shown;
    for (int set : top_)
      if (set != WaterShape::kNoSet && std::find(shown.begin(), shown.end(), set) == shown.end()) shown.push_back(set);
    std::vector<std::vector<double>> nearest(types.size());
    for (int a : shown)
      for (int b : shown)
        if (!same(a, b) && nearest[static_cast<size_t>(b)].empty()) {
          std::vector<bool> mask(top_.size());
          for (size_t i = 0; i < top_.size(); ++i) mask[i] = top_[i] == b;
          nearest[static_cast<size_t>(b)] = squaredDistances(mask, w, h);
        }
    veil_.assign(top_.size(), 0);
    for (size_t i = 0; i < top_.size(); ++i) {
      const int own = top_[i];
      if (own == WaterShape::kNoSet) continue;
      double best = kBlend * kBlend;
      int other = WaterShape::kNoSet;
      for (int b : shown)
        if (!same(own, b) && nearest[static_cast<size_t>(b)][i] < best) {
          best = nearest[static_cast<size_t>(b)][i];
          other = b;
        }
      if (other == WaterShape::kNoSet) continue;
      const double u = std::clamp((std::sqrt(best) - kWholeVeil) / (kBlend - kWholeVeil), 0.0, 1.0);
      const double alpha = 1 - u * u * (3 - 2 * u);
      veil_[i] = premultiplied(colors[static_cast<size_t>(own)].mix(colors[static_cast<size_t>(other)], 0.5), alpha);
    }
  }

  [[nodiscard]] uint32_t at(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * w_ + x;
    if (top_[i] != WaterShape::kNoSet) return veil_[i];
    static const StillSea sea;
    return sea.at(x, y);
  }

 private:
  int w_;
  std::vector<int> top_;
  std::vector<uint32_t> veil_;
};

/// Cuts the water out of the ground: see-through where the shape is wet, with a thin foam inside
/// the shoreline, a dark wet line on it and a band of wet soil along it; the ground's own cover of
/// the water (`WaterCover`) lies under the foam. Works on the pixels of an image surface; on any
/// other target (a recording of what is drawn) it leaves the ground whole.
void water(cairo_t* cr, const GroundPlan& p, const Theme& th) {
  if (p.shape.empty()) return;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const std::vector<WaterShape::Square>* squares : {&p.shape.tiles(), &p.shape.pools()})
    for (const WaterShape::Square& t : *squares) {
      x0 = std::min(x0, t.x), y0 = std::min(y0, t.y);
      x1 = std::max(x1, t.x + t.size), y1 = std::max(y1, t.y + t.size);
    }
  const WaterCover cover(p.shape, w, h);
  constexpr double kBand = 14;
  const Color wetLine = th.shore.shade(-0.3);
  auto blend = [](uint32_t px, const Color& c, double k) {
    // Premultiplied, opaque ground: mix the colour channels, keep the alpha.
    const uint32_t a = px >> 24;
    auto mix = [&](int shift, double v) {
      const double old = (px >> shift) & 0xFF;
      return static_cast<uint32_t>(std::lround(old + (v * a - old) * k)) << shift;
    };
    return (a << 24) | mix(16, c.r) | mix(8, c.g) | mix(0, c.b);
  };
  for (int y = std::max(0, static_cast<int>(y0 - kBand)); y < std::min(h, static_cast<int>(y1 + kBand)); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = std::max(0, static_cast<int>(x0 - kBand)); x < std::min(w, static_cast<int>(x1 + kBand)); ++x) {
      const double d = p.shape.depth(x + 0.5, y + 0.5);
      uint32_t& px = row[x];
      if (d <= -kBand) continue;
      if (d < 0) {
        // The wet band, darkest at the waterline.
        const double k = 1 + d / kBand;
        px = blend(px, th.shore, 0.75 * k);
        if (d > -3) px = blend(px, wetLine, (3 + d) / 3 * 0.8);
      }
      if (d > -0.5 && d < 4.5) {
        // Foam over the water's edge: the water shows through it.
        const double land = std::clamp(0.5 - d, 0.0, 1.0);
        const double foam = 0.35 * std::clamp((4.5 - d) / 4, 0.0, 1.0);
        const double alpha = land + (1 - land) * foam;
        const Color c = land > 0 ? wetLine.mix(Color::hex(0xEAF6FF), 1 - land) : Color::hex(0xEAF6FF);
        px = over(premultiplied(c, alpha), cover.at(x, y));
      } else if (d >= 4.5) {
        px = cover.at(x, y);
      }
    }
  }
  cairo_surface_mark_dirty(target);
}

void roadPath(cairo_t* cr, const GroundPlan& p) {
  for (const auto& [a, b] : p.roads) {
    const auto& A = p.nodes[static_cast<size_t>(a)];
    const auto& B = p.nodes[static_cast<size_t>(b)];
    cairo_move_to(cr, A.first, A.second);
    cairo_line_to(cr, B.first, B.second);
  }
}

void roads(cairo_t* cr, const GroundPlan& p, const Theme& th, Dice& dice) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Rim, road, a lighter middle: each one stroke over every edge, so crossings merge.
  const struct {
    double width;
    Color color;
  } layers[] = {{34, th.roadRim.withAlpha(0.8)}, {27, th.road}, {11, th.road.shade(0.14)}};
  for (const auto& layer : layers) {
    roadPath(cr, p);
    draw::set(cr, layer.color);
    cairo_set_line_width(cr, layer.width);
    cairo_stroke(cr);
  }
  // Pebbles along the way.
  for (const auto& [a, b] : p.roads) {
    const auto& A = p.nodes[static_cast<size_t>(a)];
    const auto& B = p.nodes[static_cast<size_t>(b)];
    const double len = std::hypot(B.first - A.first, B.second - A.second);
    const double nx = len > 0 ? -(B.second - A.second) / len : 0, ny = len > 0 ? (B.first - A.first) / len : 0;
    for (double d = 10; d < len; d += 16) {
      const double t = d / len, off = dice.between(-10, 10);
      const double x = A.first + (B.first - A.first) * t + nx * off, y = A.second + (B.second - A.second) * t + ny * off;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, dice.between(1.2, 2.4), 0, kTau);
    }
  }
  draw::set(cr, th.roadRim.withAlpha(0.5));
  cairo_fill(cr);
}

void bridges(cairo_t* cr, const GroundPlan& p) {
  // A plank bridge over every stretch of road on the water, reaching onto the shore on both sides;
  // where a bridge item stands it is the bridge, broken until the heroes build it.
  constexpr double kOntoShore = 14;
  std::vector<int> itemBridges;
  for (const GroundPlan::Spot& s : p.items)
    if (s.cls == "Bridge" && s.node >= 0) itemBridges.push_back(s.node);
  struct Span {
    double x0, y0, x1, y1, ux, uy, length;
  };
  std::vector<Span> spans;
  for (const auto& [a, b] : p.roads) {
    if (std::count(itemBridges.begin(), itemBridges.end(), a) || std::count(itemBridges.begin(), itemBridges.end(), b)) continue;
    const auto& A = p.nodes[static_cast<size_t>(a)];
    const auto& B = p.nodes[static_cast<size_t>(b)];
    const double len = std::hypot(B.first - A.first, B.second - A.second);
    if (len <= 0) continue;
    const double ux = (B.first - A.first) / len, uy = (B.second - A.second) / len;
    auto wetAt = [&](double d) { return p.shape.depth(A.first + ux * d, A.second + uy * d) > -2; };
    for (double d = 0; d <= len; d += 1) {
      if (!wetAt(d)) continue;
      double end = d;
      while (end + 1 <= len && wetAt(end + 1)) end += 1;
      const double from = std::max(0.0, d - kOntoShore), to = std::min(len, end + kOntoShore);
      spans.push_back({A.first + ux * from, A.second + uy * from, A.first + ux * to, A.second + uy * to, ux, uy, to - from});
      d = end + 1;
    }
  }
  // Rims, decks, seams: each one over every span, so bridges that meet on the water join.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const struct {
    double width;
    Color color;
  } layers[] = {{36, Color::hex(0x4A321C)}, {28, kBridgeWood}};
  for (const auto& layer : layers) {
    for (const Span& sp : spans) {
      cairo_move_to(cr, sp.x0, sp.y0);
      cairo_line_to(cr, sp.x1, sp.y1);
    }
    draw::set(cr, layer.color);
    cairo_set_line_width(cr, layer.width);
    cairo_stroke(cr);
  }
  for (const Span& sp : spans) {
    for (double k = 6; k < sp.length - 2; k += 8) {
      const double px = sp.x0 + sp.ux * k, py = sp.y0 + sp.uy * k;
      cairo_move_to(cr, px - sp.uy * 12, py + sp.ux * 12);
      cairo_line_to(cr, px + sp.uy * 12, py - sp.ux * 12);
    }
  }
  draw::set(cr, Color::hex(0x84592F));
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

void pads(cairo_t* cr, const GroundPlan& p, const Theme& th) {
  for (const GroundPlan::Spot& s : p.items) {
    const auto [rx, ry] = padOf(s);
    if (rx <= 0) continue;
    // Centred a little below the item's middle, where its picture stands; trodden soil that fades
    // into the land around it.
    const double cy = s.y + ry * 0.6;
    const Color c = th.road.shade(s.cls == "Camp" ? 0.08 : 0);
    cairo_pattern_t* g = cairo_pattern_create_radial(s.x, cy, 0, s.x, cy, rx);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.7, c.r, c.g, c.b, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_save(cr);
    cairo_translate(cr, s.x, cy);
    cairo_scale(cr, 1, ry / rx);
    cairo_translate(cr, -s.x, -cy);
    cairo_arc(cr, s.x, cy, rx, 0, kTau);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(g);
  }
}

void bush(cairo_t* cr, double x, double y, double s, const Theme& th) {
  draw::shadow(cr, x, y + 2, s * 1.1, s * 0.35);
  for (int k = 0; k < 3; ++k) {
    draw::ellipse(cr, x + (k - 1) * s * 0.55, y - s * 0.5 - (k == 1 ? s * 0.25 : 0), s * 0.6, s * 0.5);
    draw::fillStroke(cr, th.tuft.shade(k == 1 ? 0.1 : 0), 1.5);
  }
}

void pine(cairo_t* cr, double x, double y, double s) {
  draw::shadow(cr, x, y + 2, s * 0.8, s * 0.3);
  cairo_rectangle(cr, x - s * 0.1, y - s * 0.4, s * 0.2, s * 0.4);
  draw::fillStroke(cr, Color::hex(0x6A4A2A), 1.2);
  for (int k = 0; k < 3; ++k) {
    const double top = y - s * (0.9 + k * 0.45), base = y - s * (0.3 + k * 0.45), half = s * (0.7 - k * 0.15);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x + half, base);
    cairo_line_to(cr, x - half, base);
    cairo_close_path(cr);
    draw::fillStroke(cr, Color::hex(0x2F5A32).shade(k * 0.08), 1.5);
  }
}

void dune(cairo_t* cr, double x, double y, double s, const Theme& th) {
  cairo_move_to(cr, x - s * 1.6, y);
  cairo_curve_to(cr, x - s * 0.6, y - s * 0.9, x + s * 0.4, y - s * 0.9, x + s * 1.6, y);
  cairo_close_path(cr);
  draw::set(cr, th.patch.shade(0.1));
  cairo_fill_preserve(cr);
  draw::set(cr, th.tuft.withAlpha(0.8));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // A cactus on every other dune.
  if (static_cast<int>(s) % 2 == 0) {
    draw::roundedRect(cr, x - 3, y - s * 1.2, 6, s * 0.8, 3);
    draw::fillStroke(cr, Color::hex(0x5A8A3A), 1.2);
  }
}

void lavaCrack(cairo_t* cr, double x, double y, double s, Dice& dice) {
  cairo_move_to(cr, x - s, y);
  for (int k = 1; k <= 4; ++k) cairo_line_to(cr, x - s + k * s * 0.5, y + dice.between(-s * 0.25, s * 0.25));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  draw::set(cr, Color::hex(0xE0501A, 0.5));
  cairo_set_line_width(cr, 7);
  cairo_stroke_preserve(cr);
  draw::set(cr, Color::hex(0xFFC040));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

void scenery(cairo_t* cr, const GroundPlan& p, const Theme& th, Dice& dice) {
  // Candidates in a jittered grid, kept where nothing the player uses is near.
  struct Spot {
    double x, y, s;
  };
  std::vector<Spot> spots;
  for (double gy = 30; gy < p.height; gy += 62) {
    for (double gx = 20; gx < p.width; gx += 70) {
      const double x = gx + dice.between(-24, 24), y = gy + dice.between(-20, 20), s = std::round(dice.between(12, 24));
      if (dice.next() < 0.45 || clearance(p, x, y) < s * 1.6) continue;
      spots.push_back({x, y, s});
    }
  }
  // Far before near, so the nearer ones overlap the farther.
  std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
  for (const Spot& s : spots) {
    switch (th.decor) {
      case Theme::Decor::Bushes: bush(cr, s.x, s.y, s.s, th); break;
      case Theme::Decor::Pines: pine(cr, s.x, s.y, s.s * 1.4); break;
      case Theme::Decor::Dunes: dune(cr, s.x, s.y, s.s, th); break;
      case Theme::Decor::Ice: icePatch(cr, s.x, s.y, s.s); break;
      case Theme::Decor::Lava: lavaCrack(cr, s.x, s.y, s.s * 1.2, dice); break;
    }
  }
}

}  // namespace

void icePatch(cairo_t* cr, double x, double y, double s) {
  // An uneven rim, the same for every patch of a size.
  cairo_new_path(cr);
  for (int i = 0; i < 12; ++i) {
    const double a = i * kTau / 12, r = 1 + 0.12 * std::sin(3 * a + s);
    cairo_line_to(cr, x + std::cos(a) * s * 1.1 * r, y + std::sin(a) * s * 0.42 * r);
  }
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0xE4F1F5), 1.2, Color::hex(0x8FA9B3));
  // A crack across it and a glint of light.
  cairo_move_to(cr, x - s * 0.55, y - s * 0.04);
  cairo_line_to(cr, x - s * 0.12, y + s * 0.14);
  cairo_line_to(cr, x + s * 0.32, y - s * 0.08);
  draw::set(cr, Color::hex(0xA9C3CC));
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_move_to(cr, x + s * 0.1, y - s * 0.22);
  cairo_line_to(cr, x + s * 0.6, y - s * 0.26);
  draw::set(cr, Color::hex(0xFFFFFF, 0.9));
  cairo_set_line_width(cr, 1.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

GroundPlan groundPlan(const std::string& level, int episode, const std::string& text) {
  const Value doc = platform::Json::parse(text, "maps/" + level + ".json");
  const Value graph = field(doc, "graph");
  const Value nodes = field(graph, "nodes");
  if (!nodes.isArray()) throw rt::Error("maps/" + level + ".json: the graph has no nodes to draw the ground from");
  GroundPlan p;
  p.name = level;
  p.episode = episode;
  for (const Value& n : nodes.array()->items()) {
    const int index = field(n, "index").intValue();
    const Value pos = field(n, "pos");
    if (index < 0 || !pos.isArray() || pos.array()->size() < 2)
      throw rt::Error("maps/" + level + ".json: a graph node without an index or a position");
    if (static_cast<size_t>(index) >= p.nodes.size()) p.nodes.resize(static_cast<size_t>(index) + 1);
    p.nodes[static_cast<size_t>(index)] = {pos.array()->get(0).floatValue(), pos.array()->get(1).floatValue()};
  }
  const Value edges = field(graph, "edges");
  if (edges.isArray()) {
    for (const Value& e : edges.array()->items()) {
      const rt::Array* ends = e.array();
      if (!ends || ends->size() < 2) continue;
      const int a = ends->get(0).intValue(), b = ends->get(1).intValue();
      const int n = static_cast<int>(p.nodes.size());
      if (a < 0 || b < 0 || a >= n || b >= n)
        throw rt::Error("maps/" + level + ".json: an edge names a node the graph does not have");
      // An edge marked invisible hides its walker: it gets no road either.
      const Value visible = ends->size() > 2 ? field(ends->get(2), "visible") : Value();
      if (visible.isBool() && !visible.boolValue()) continue;
      p.roads.emplace_back(a, b);
    }
  }
  const Value kinds = game::mapItems::GRules::get();
  const Value items = field(doc, "items");
  std::string scene;
  if (items.isArray()) {
    for (const Value& it : items.array()->items()) {
      // A scene whose figures lie on water of their own brings its pool.
      if (field(it, "item").isString() && field(it, "item").str() == "custom" && field(it, "image").isString())
        scene = field(it, "image").str();
      Value pos = field(it, "fPos");
      if (pos.isNull()) pos = field(it, "pos");
      if (!pos.isArray() || pos.array()->size() < 2) continue;
      GroundPlan::Spot s;
      s.x = pos.array()->get(0).floatValue();
      s.y = pos.array()->get(1).floatValue();
      s.kind = field(it, "item").isString() ? field(it, "item").str() : "";
      const Value binding = field(it, "binding");
      if (binding.isNumber()) s.node = binding.intValue();
      if (binding.isArray() && binding.array()->size() > 0) s.node = binding.array()->get(0).intValue();
      const Value cls = field(field(kinds, s.kind.c_str()), "instantiate");
      s.cls = cls.isString() ? cls.str() : "";
      p.items.push_back(std::move(s));
    }
  }
  p.shape = WaterShape::ofLevel(level, scene);
  for (const WaterShape::Square& t : p.shape.tiles()) p.water.push_back({t.x, t.y, t.size});
  return p;
}

void paintGround(cairo_t* cr, const GroundPlan& plan) {
  const Theme th = themeOf(plan.episode);
  Dice dice(plan.name);
  soil(cr, plan, th, dice);
  scenery(cr, plan, th, dice);
  roads(cr, plan, th, dice);
  // Everything on the water so far goes with it; the decks are laid over it afterwards.
  water(cr, plan, th);
  bridges(cr, plan);
  pads(cr, plan, th);
}

void addGroundArt(std::vector<Picture>& pictures) {
  for (const game::LevelTable::Level& l : game::LevelTable::levels()) {
    const std::string name = l.name;
    auto plan = std::make_shared<GroundPlan>(groundPlan(name, l.episode, Levels::text(name)));
    Picture p;
    p.name = "maps/" + name;
    p.file = "webp/" + p.name + ".webp";
    p.descriptor = "webp/" + p.name + ".json";
    p.group = "level ground";
    p.frameWidth = static_cast<int>(plan->width);
    p.frameHeight = static_cast<int>(plan->height);
    p.custom = [plan](cairo_t* cr, double, double) { paintGround(cr, *plan); };
    p.lossy = true;
    pictures.push_back(std::move(p));
  }
}

}  // namespace orv::tools::content
