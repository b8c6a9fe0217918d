#include "PickerArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Draw.h"
#include "game/interfaces/menus/LevelPicker.h"

namespace orv::tools::content {

namespace {

using game::interfaces::LevelPicker;

constexpr double kPi = 3.14159265358979323846;

/// A small deterministic generator, so the map is the same on every run and every machine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : s_(seed) {}
  /// Uniform in [0, 1).
  double next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<double>(s_ >> 8) / 16777216.0;
  }
  double range(double a, double b) { return a + (b - a) * next(); }

 private:
  uint32_t s_;
};

struct Pt {
  double x, y;
};

double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// ---- The palette: warm sand, five grounds, a teal sea

const Color kOutline = Color::hex(0x3B2A1A);
const Color kSand = Color::hex(0xF2D899);
const Color kCream = Color::hex(0xFFF3D6);
const Color kGold = Color::hex(0xF2C230);
const Color kGoldDeep = Color::hex(0xB07A18);

/// One episode's ground: its colour and what grows on it.
enum class Biome { Meadow, Olive, Desert, Highland, Crystal };

struct Ground {
  Color grass;
  Biome biome;
};

const Ground kGrounds[5] = {
    {Color::hex(0x7CC254), Biome::Meadow},  {Color::hex(0xA3B85A), Biome::Olive},
    {Color::hex(0xE3B866), Biome::Desert},  {Color::hex(0x8DB59A), Biome::Highland},
    {Color::hex(0xC98A6A), Biome::Crystal},
};

/// How far below its centre a figure stands: its picture is mostly sky above it, so the figure
/// at the top of the map stays clear of the frame.
constexpr double kFigureFeet = 72;

/// Where a mark touches the ground: its shadow lies 40 px below its centre.
Pt groundOf(const LevelPicker::Mark& m) { return {static_cast<double>(m.x), static_cast<double>(m.y) + 38}; }

struct Circle {
  double x, y, r;
};

/// An island: the union of its circles, on one ground.
struct Island {
  std::vector<Circle> circles;
  int ground;
};

/// Keeps every island whole on the map: a circle's land, outline included, ends short of the map's
/// left, right and bottom edges (the frame hides the top).
void keepInside(std::vector<Island>& all) {
  constexpr double kCoast = 9 + 5;  // the outline past the ground, and a strip of sea
  for (Island& i : all)
    for (Circle& c : i.circles)
      c.r = std::min({c.r, c.x - kCoast, 1024 - c.x - kCoast, 768 - c.y - kCoast});
}

std::vector<Island> islands() {
  std::vector<Island> out(5);
  for (const auto& m : LevelPicker::marks()) {
    const Pt g = groundOf(m);
    out[static_cast<size_t>(m.episode - 1)].circles.push_back({g.x, g.y - 8, 50});
    out[static_cast<size_t>(m.episode - 1)].ground = m.episode - 1;
  }
  // The inner parts of the routes, so the islands are whole land and not rings.
  out[0].circles.push_back({140, 335, 82});
  out[1].circles.insert(out[1].circles.end(), {{262, 612, 62}, {360, 628, 54}, {440, 612, 40}});
  out[2].circles.insert(out[2].circles.end(), {{762, 612, 62}, {860, 628, 54}, {940, 612, 40}});
  out[3].circles.insert(out[3].circles.end(), {{470, 232, 62}, {565, 232, 58}, {640, 225, 40}});
  out[4].circles.push_back({884, 296, 78});
  // The figures' islets, each on the ground of the episodes that wake it.
  for (const auto& f : LevelPicker::figures()) {
    const std::string_view name = f.name;
    Island islet;
    islet.ground = name == "greek" ? 1 : name == "persian" ? 2 : 3;
    islet.circles.push_back({double(f.x), double(f.y) + kFigureFeet - 10, 72});
    if (name == "greek") islet.circles.push_back({236, 528, 44});
    if (name == "persian") islet.circles.push_back({722, 520, 46});
    if (name == "hyper") islet.circles.insert(islet.circles.end(), {{440, 120, 44}, {585, 122, 44}});
    out.push_back(islet);
  }
  keepInside(out);
  return out;
}

bool onLand(const std::vector<Island>& all, Pt p, double margin) {
  for (const Island& i : all)
    for (const Circle& c : i.circles)
      if (std::hypot(p.x - c.x, p.y - c.y) < c.r - margin) return true;
  return false;
}

int groundAt(const std::vector<Island>& all, Pt p) {
  int found = -1;
  for (const Island& i : all)
    for (const Circle& c : i.circles)
      if (std::hypot(p.x - c.x, p.y - c.y) < c.r) found = i.ground;
  return found;
}

/// The route of one episode through its marks' ground points.
std::vector<Pt> route(int episode) {
  std::vector<Pt> out;
  for (const auto& m : LevelPicker::marks())
    if (m.episode == episode) out.push_back(groundOf(m));
  return out;
}

/// A smooth curve through the points (Catmull-Rom turned into Béziers).
void smoothPath(cairo_t* cr, const std::vector<Pt>& p) {
  if (p.empty()) return;
  cairo_move_to(cr, p[0].x, p[0].y);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const Pt a = p[i > 0 ? i - 1 : i], b = p[i], c = p[i + 1], d = p[i + 2 < p.size() ? i + 2 : i + 1];
    cairo_curve_to(cr, b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6, c.x - (d.x - b.x) / 6, c.y - (d.y - b.y) / 6, c.x, c.y);
  }
}

double segmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double k = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + k * dx), p.y - (a.y + k * dy));
}

/// Whether a decoration at p would stand in the way of a mark, a figure, a trail or the frame.
bool crowded(Pt p) {
  if (p.y < 56) return true;
  for (const auto& m : LevelPicker::marks())
    if (std::abs(p.x - m.x) < 24 && p.y > m.y - 30 && p.y < m.y + 64) return true;
  for (const auto& f : LevelPicker::figures())
    if (std::abs(p.x - f.x) < 62 && p.y > f.y - 50 && p.y < f.y + 110) return true;
  for (int e = 1; e <= 5; ++e) {
    const std::vector<Pt> r = route(e);
    for (size_t i = 0; i + 1 < r.size(); ++i)
      if (segmentDistance(p, r[i], r[i + 1]) < 14) return true;
  }
  return false;
}

// ---- Decorations, each standing on its base point

void tree(cairo_t* cr, Pt p, const Color& leaves, double s) {
  draw::shadow(cr, p.x + 3, p.y, 11 * s, 4 * s);
  cairo_rectangle(cr, p.x - 2 * s, p.y - 10 * s, 4 * s, 10 * s);
  draw::fillStroke(cr, Color::hex(0x7A4E2A), 1.2);
  for (const auto& [dx, dy, r] : std::array<std::array<double, 3>, 3>{{{-5, -15, 8}, {5, -16, 8}, {0, -22, 9}}}) {
    cairo_arc(cr, p.x + dx * s, p.y + dy * s, r * s, 0, 2 * kPi);
    draw::fillStroke(cr, leaves, 1.4);
  }
  cairo_arc(cr, p.x - 2 * s, p.y - 24 * s, 3.5 * s, 0, 2 * kPi);
  draw::set(cr, leaves.shade(0.35));
  cairo_fill(cr);
}

void cypress(cairo_t* cr, Pt p, double s) {
  draw::shadow(cr, p.x + 3, p.y, 7 * s, 3 * s);
  cairo_move_to(cr, p.x, p.y - 34 * s);
  cairo_curve_to(cr, p.x + 9 * s, p.y - 22 * s, p.x + 7 * s, p.y - 4 * s, p.x, p.y);
  cairo_curve_to(cr, p.x - 7 * s, p.y - 4 * s, p.x - 9 * s, p.y - 22 * s, p.x, p.y - 34 * s);
  draw::fillStroke(cr, Color::hex(0x3F7A3A), 1.4);
  cairo_move_to(cr, p.x - 1, p.y - 28 * s);
  cairo_curve_to(cr, p.x + 3 * s, p.y - 20 * s, p.x + 3 * s, p.y - 10 * s, p.x + 1, p.y - 5 * s);
  draw::set(cr, Color::hex(0x6FAE5A));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

void palm(cairo_t* cr, Pt p, double s) {
  draw::shadow(cr, p.x + 6, p.y, 12 * s, 4 * s);
  cairo_move_to(cr, p.x, p.y);
  cairo_curve_to(cr, p.x + 2 * s, p.y - 12 * s, p.x + 6 * s, p.y - 22 * s, p.x + 4 * s, p.y - 30 * s);
  cairo_set_line_width(cr, 4 * s);
  draw::set(cr, kOutline);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 2.4 * s);
  draw::set(cr, Color::hex(0xA0703A));
  cairo_stroke(cr);
  const Pt top{p.x + 4 * s, p.y - 30 * s};
  for (int k = 0; k < 5; ++k) {
    const double a = -kPi / 2 + (k - 2) * 0.75;
    const double ex = top.x + std::cos(a) * 15 * s, ey = top.y + std::sin(a) * 9 * s + 6 * s;
    cairo_move_to(cr, top.x, top.y);
    cairo_curve_to(cr, top.x + std::cos(a) * 8 * s, top.y - 6 * s, ex, ey - 5 * s, ex, ey);
    cairo_curve_to(cr, ex - std::cos(a) * 4 * s, ey - 1 * s, top.x + std::cos(a) * 5 * s, top.y - 1 * s, top.x, top.y);
    draw::fillStroke(cr, Color::hex(0x4E9A3A), 1.2);
  }
}

void mountain(cairo_t* cr, Pt p, double s) {
  cairo_move_to(cr, p.x - 22 * s, p.y);
  cairo_line_to(cr, p.x - 3 * s, p.y - 30 * s);
  cairo_line_to(cr, p.x + 4 * s, p.y - 22 * s);
  cairo_line_to(cr, p.x + 9 * s, p.y - 26 * s);
  cairo_line_to(cr, p.x + 24 * s, p.y);
  cairo_close_path(cr);
  draw::fillGradient(cr, Color::hex(0xB8B0A4), Color::hex(0x7C746C), p.y - 30 * s, p.y, 1.5);
  cairo_move_to(cr, p.x - 8 * s, p.y - 22 * s);
  cairo_line_to(cr, p.x - 3 * s, p.y - 30 * s);
  cairo_line_to(cr, p.x + 3 * s, p.y - 23 * s);
  cairo_line_to(cr, p.x, p.y - 20 * s);
  cairo_line_to(cr, p.x - 4 * s, p.y - 23 * s);
  cairo_close_path(cr);
  draw::set(cr, Color::hex(0xF6F4F0));
  cairo_fill(cr);
}

void pine(cairo_t* cr, Pt p, double s) {
  draw::shadow(cr, p.x + 3, p.y, 8 * s, 3 * s);
  for (int k = 0; k < 3; ++k) {
    const double y = p.y - 4 * s - k * 8 * s, half = (10 - k * 2.5) * s;
    cairo_move_to(cr, p.x - half, y);
    cairo_line_to(cr, p.x, y - 13 * s);
    cairo_line_to(cr, p.x + half, y);
    cairo_close_path(cr);
    draw::fillStroke(cr, Color::hex(0x2F6A4A), 1.2);
  }
}

void crystal(cairo_t* cr, Pt p, double s, const Color& c) {
  draw::shadow(cr, p.x + 3, p.y, 10 * s, 3 * s);
  const double shards[][3] = {{-6, 16, -0.25}, {0, 26, 0.0}, {6, 14, 0.3}};
  for (const auto& sh : shards) {
    cairo_save(cr);
    cairo_translate(cr, p.x + sh[0] * s, p.y);
    cairo_rotate(cr, sh[2]);
    cairo_move_to(cr, -3.5 * s, 0);
    cairo_line_to(cr, -3.5 * s, -sh[1] * s + 5 * s);
    cairo_line_to(cr, 0, -sh[1] * s);
    cairo_line_to(cr, 3.5 * s, -sh[1] * s + 5 * s);
    cairo_line_to(cr, 3.5 * s, 0);
    cairo_close_path(cr);
    draw::fillGradient(cr, c.shade(0.55), c, -sh[1] * s, 0, 1.2);
    cairo_restore(cr);
  }
}

void dune(cairo_t* cr, Pt p, double s) {
  cairo_move_to(cr, p.x - 18 * s, p.y);
  cairo_curve_to(cr, p.x - 8 * s, p.y - 9 * s, p.x + 6 * s, p.y - 9 * s, p.x + 18 * s, p.y);
  cairo_set_line_width(cr, 2);
  draw::set(cr, Color::hex(0xB88A40, 0.8));
  cairo_stroke(cr);
}

void tuft(cairo_t* cr, Pt p, const Color& grass) {
  draw::set(cr, grass.shade(-0.25));
  cairo_set_line_width(cr, 1.3);
  for (int k = -1; k <= 1; ++k) {
    cairo_move_to(cr, p.x + k * 2.5, p.y);
    cairo_line_to(cr, p.x + k * 4, p.y - 5 + std::abs(k));
  }
  cairo_stroke(cr);
}

/// A ruined column stump, for the highland.
void column(cairo_t* cr, Pt p, double s) {
  draw::shadow(cr, p.x + 4, p.y, 9 * s, 3 * s);
  cairo_rectangle(cr, p.x - 5 * s, p.y - 20 * s, 10 * s, 20 * s);
  draw::fillGradient(cr, Color::hex(0xF2EEE4), Color::hex(0xC8C0B0), p.y - 20 * s, p.y, 1.3);
  cairo_rectangle(cr, p.x - 7 * s, p.y - 23 * s, 14 * s, 4 * s);
  draw::fillStroke(cr, Color::hex(0xE8E2D4), 1.3);
}

void decorate(cairo_t* cr, const std::vector<Island>& all) {
  struct Item {
    Pt p;
    Biome biome;
    double s;
    int kind;
  };
  std::vector<Item> items;
  Dice dice(2024);
  for (int tries = 0; tries < 20000 && items.size() < 150; ++tries) {
    const Pt p{dice.range(0, 1024), dice.range(40, 768)};
    const double s = dice.range(0.8, 1.15);
    const int kind = static_cast<int>(dice.next() * 4);
    if (!onLand(all, p, 16) || crowded(p)) continue;
    const bool tooClose = std::any_of(items.begin(), items.end(), [&](const Item& o) { return dist(o.p, p) < 22; });
    if (tooClose) continue;
    items.push_back({p, kGrounds[static_cast<size_t>(groundAt(all, p))].biome, s, kind});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.p.y < b.p.y; });
  for (const Item& i : items) {
    switch (i.biome) {
      case Biome::Meadow:
        if (i.kind < 3) tree(cr, i.p, Color::hex(i.kind == 0 ? 0x4E9A3A : 0x5FAE44), i.s);
        else tuft(cr, i.p, kGrounds[0].grass);
        break;
      case Biome::Olive:
        if (i.kind < 2) cypress(cr, i.p, i.s);
        else tree(cr, i.p, Color::hex(0x8AA060), i.s * 0.85);
        break;
      case Biome::Desert:
        if (i.kind < 2) palm(cr, i.p, i.s);
        else dune(cr, i.p, i.s);
        break;
      case Biome::Highland:
        if (i.kind == 0) mountain(cr, i.p, i.s);
        else if (i.kind == 1) column(cr, i.p, i.s);
        else pine(cr, i.p, i.s);
        break;
      case Biome::Crystal:
        if (i.kind < 2) crystal(cr, i.p, i.s, Color::hex(i.kind == 0 ? 0x6ADFF0 : 0xB08AF0));
        else tree(cr, i.p, Color::hex(0xB04A3A), i.s * 0.8);
        break;
    }
  }
}

// ---- The map

/// The dark water tiles' size ("animations/custom/water/globalDark").
constexpr double kWaterTile = 148;

void sea(cairo_t* cr, double w, double h) {
  // Not quite opaque over the animated water tiles, so they shimmer through; elsewhere opaque, in
  // the colour the sea takes over the tiles, so the cells without a tile do not show.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.095, 0.392, 0.540, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.059, 0.294, 0.448, 1);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  const double overlap = LevelPicker::kWaterOverlap;
  for (const auto& [c, r] : LevelPicker::waterCells()) {
    const double step = kWaterTile - 2 * overlap;
    cairo_rectangle(cr, c * step - overlap, r * step - overlap, kWaterTile, kWaterTile);
  }
  cairo_clip(cr);
  g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.09, 0.42, 0.56, 0.84);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.30, 0.45, 0.88);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  Dice dice(77);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int k = 0; k < 140; ++k) {
    const double x = dice.range(0, w), y = dice.range(40, h), len = dice.range(6, 14);
    cairo_move_to(cr, x - len, y);
    cairo_curve_to(cr, x - len / 2, y - 3, x - len / 4, y - 3, x, y);
    cairo_curve_to(cr, x + len / 4, y - 3, x + len / 2, y - 3, x + len, y);
    draw::set(cr, Color::hex(0xBFEFF2, dice.range(0.18, 0.4)));
    cairo_stroke(cr);
  }
}

void landmasses(cairo_t* cr, const std::vector<Island>& all) {
  // Shallows, outline, beach and ground, each for every island before the next, so touching
  // islands merge into one coast.
  for (const Island& i : all)
    for (const Circle& c : i.circles) {
      cairo_arc(cr, c.x, c.y, c.r + 30, 0, 2 * kPi);
      draw::set(cr, Color::hex(0x6FD0D8, 0.22));
      cairo_fill(cr);
    }
  for (const Island& i : all)
    for (const Circle& c : i.circles) {
      cairo_arc(cr, c.x, c.y, c.r + 14, 0, 2 * kPi);
      draw::set(cr, Color::hex(0x9FE4E6, 0.45));
      cairo_fill(cr);
    }
  for (const Island& i : all)
    for (const Circle& c : i.circles) {
      cairo_arc(cr, c.x, c.y, c.r + 9, 0, 2 * kPi);
      draw::set(cr, kOutline);
      cairo_fill(cr);
    }
  for (const Island& i : all)
    for (const Circle& c : i.circles) {
      cairo_arc(cr, c.x, c.y, c.r + 7, 0, 2 * kPi);
      draw::set(cr, kSand);
      cairo_fill(cr);
    }
  for (const Island& i : all) {
    const Color grass = kGrounds[static_cast<size_t>(i.ground)].grass;
    for (const Circle& c : i.circles) {
      cairo_arc(cr, c.x, c.y, c.r - 4, 0, 2 * kPi);
      draw::set(cr, grass.shade(-0.12));
      cairo_fill(cr);
    }
    for (const Circle& c : i.circles) {
      cairo_arc(cr, c.x, c.y, c.r - 8, 0, 2 * kPi);
      draw::set(cr, grass);
      cairo_fill(cr);
    }
  }
  // A little texture, so the ground is not one flat colour.
  Dice dice(9);
  for (int k = 0; k < 900; ++k) {
    const Pt p{dice.range(0, 1024), dice.range(40, 768)};
    const int g = groundAt(all, p);
    if (g < 0 || !onLand(all, p, 12)) continue;
    cairo_arc(cr, p.x, p.y, dice.range(1, 2.6), 0, 2 * kPi);
    draw::set(cr, kGrounds[static_cast<size_t>(g)].grass.shade(dice.next() < 0.5 ? -0.18 : 0.22).withAlpha(0.55));
    cairo_fill(cr);
  }
}

void trails(cairo_t* cr) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int e = 1; e <= 5; ++e) {
    const std::vector<Pt> r = route(e);
    smoothPath(cr, r);
    cairo_set_line_width(cr, 9);
    draw::set(cr, Color::hex(0x6A4A2A, 0.35));
    cairo_stroke_preserve(cr);
    const double dashes[] = {7, 7};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 4);
    draw::set(cr, kCream);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // A worn patch under every mark.
    for (const Pt& p : r) {
      draw::ellipse(cr, p.x, p.y, 17, 7);
      draw::set(cr, Color::hex(0x6A4A2A, 0.3));
      cairo_fill(cr);
    }
  }
}

void seaRoutes(cairo_t* cr) {
  // The crossings from one episode's last level to the next one's first.
  const Pt bends[4] = {{92, 470}, {575, 560}, {690, 430}, {735, 180}};
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int e = 1; e <= 4; ++e) {
    const Pt a = route(e).back(), b = route(e + 1).front(), c = bends[e - 1];
    cairo_move_to(cr, a.x, a.y);
    cairo_curve_to(cr, a.x + (c.x - a.x) * 0.66, a.y + (c.y - a.y) * 0.66, b.x + (c.x - b.x) * 0.66,
                   b.y + (c.y - b.y) * 0.66, b.x, b.y);
    const double dots[] = {0.1, 11};
    cairo_set_dash(cr, dots, 2, 0);
    cairo_set_line_width(cr, 5);
    draw::set(cr, Color::hex(0xFFF3D6, 0.55));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

void dais(cairo_t* cr, Pt p) {
  draw::shadow(cr, p.x + 4, p.y + 6, 54, 15);
  draw::ellipse(cr, p.x, p.y + 6, 46, 14);
  draw::fillStroke(cr, Color::hex(0x9A9284), 1.8);
  draw::ellipse(cr, p.x, p.y, 46, 14);
  draw::fillGradient(cr, Color::hex(0xEDE6D8), Color::hex(0xBDB4A2), p.y - 14, p.y + 14, 1.8);
  draw::ellipse(cr, p.x, p.y, 32, 9);
  cairo_set_line_width(cr, 1.2);
  draw::set(cr, Color::hex(0x9A9284));
  cairo_stroke(cr);
}

void plaque(cairo_t* cr, Pt p, const char* numeral) {
  draw::shadow(cr, p.x + 3, p.y + 15, 20, 5);
  draw::roundedRect(cr, p.x - 19, p.y - 14, 38, 28, 6);
  draw::fillGradient(cr, Color::hex(0xE8DFC8), Color::hex(0xB8AC90), p.y - 14, p.y + 14, 2);
  draw::text(cr, numeral, p.x, p.y + 7, 19, Color::hex(0x5A3A1A), Face::SerifBold);
}

void compass(cairo_t* cr, Pt c) {
  cairo_arc(cr, c.x, c.y, 30, 0, 2 * kPi);
  draw::fillStroke(cr, Color::hex(0xF4E8C8, 0.85), 2);
  cairo_arc(cr, c.x, c.y, 24, 0, 2 * kPi);
  cairo_set_line_width(cr, 1);
  draw::set(cr, kOutline);
  cairo_stroke(cr);
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4 - kPi / 2, len = k % 2 ? 17 : 28;
    const double side = a + kPi / 2;
    cairo_move_to(cr, c.x + std::cos(a) * len, c.y + std::sin(a) * len);
    cairo_line_to(cr, c.x + std::cos(side) * 5, c.y + std::sin(side) * 5);
    cairo_line_to(cr, c.x - std::cos(side) * 5, c.y - std::sin(side) * 5);
    cairo_close_path(cr);
    draw::fillStroke(cr, k == 0 ? Color::hex(0xC0402A) : k % 2 ? kGoldDeep : Color::hex(0x5A3A1A), 1);
  }
  draw::text(cr, "N", c.x, c.y - 33, 13, Color::hex(0xC0402A), Face::SerifBold, 2.5, kCream);
}

void vignette(cairo_t* cr, double w, double h) {
  cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, h * 0.45, w / 2, h / 2, w * 0.72);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.02, 0.08, 0.12, 0.45);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// ---- The marks

/// Where the game sets a mark's number: 1 px right of and 13 px below the badge's centre.
constexpr double kNumberX = 1, kNumberY = 13;

/// The badge: an enamel tablet with a gold rim round the level's number, which the game draws
/// over it. The tablet is no larger than two digits with a margin, so neighbouring marks on the
/// routes stay apart; the stars sit on its top rim.
void badge(cairo_t* cr, double w, double h) {
  const double cx = w / 2 + kNumberX, cy = h / 2 + kNumberY;
  constexpr double kW = 34, kH = 24;
  draw::roundedRect(cr, cx - kW / 2, cy - kH / 2, kW, kH, 5);
  draw::fillGradient(cr, Color::hex(0xFFE27A), kGoldDeep, cy - kH / 2, cy + kH / 2, 1.6);
  draw::roundedRect(cr, cx - kW / 2 + 3, cy - kH / 2 + 3, kW - 6, kH - 6, 3);
  draw::fillGradient(cr, Color::hex(0x2E5FA8), Color::hex(0x162E62), cy - kH / 2, cy + kH / 2, 0);
  cairo_move_to(cr, cx - kW / 2 + 6, cy - kH / 2 + 6);
  cairo_line_to(cr, cx + kW / 2 - 10, cy - kH / 2 + 6);
  cairo_set_line_width(cr, 1.5);
  draw::set(cr, Color::hex(0xFFFFFF, 0.35));
  cairo_stroke(cr);
}

void markShadow(cairo_t* cr, double w, double h) {
  // Drawn 7 px right of the picture's centre: the game places the picture 7 px left of the badge.
  cairo_save(cr);
  cairo_translate(cr, w / 2 + 7, h / 2);
  cairo_scale(cr, 1, 0.36);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 16);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.1, 0.1, 0.5);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.1, 0.1, 0);
  cairo_arc(cr, 0, 0, 16, 0, 2 * kPi);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

/// The hover flames: a ring of golden fire round the medallion, tongues rising up its sides,
/// open in the middle so the badge shows. `grow` runs from 0 to 1 for the appearing animation.
void flames(cairo_t* cr, double w, double h, double t, double grow) {
  const double cx = w / 2, cy = h / 2 + 12;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 0.4 + 0.6 * grow, 0.4 + 0.6 * grow);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 15, 0, 0, 34);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.5, grow);
  cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 0.7, 0.15, 0.85 * grow);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.45, 0.05, 0);
  cairo_arc(cr, 0, 0, 34, 0, 2 * kPi);
  cairo_arc_negative(cr, 0, 0, 16, 2 * kPi, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  for (int k = 0; k < 9; ++k) {
    const double a = kPi * (0.15 + 0.7 * k / 8.0) + kPi;  // the upper half, left to right
    const double flicker = 0.75 + 0.25 * std::sin(2 * kPi * (t * 2 + k * 0.37));
    const double len = (14 + 14 * std::sin(kPi * k / 8.0)) * flicker;
    const double bx = std::cos(a) * 18, by = std::sin(a) * 18;
    const double tx = std::cos(a) * (18 + len * 0.4), ty = std::sin(a) * 18 - len;
    const double nx = -std::sin(a) * 4.5, ny = std::cos(a) * 4.5;
    cairo_move_to(cr, bx + nx, by + ny);
    cairo_curve_to(cr, bx + nx, by - len * 0.4, tx + nx * 0.4, ty + len * 0.3, tx, ty);
    cairo_curve_to(cr, tx - nx * 0.4, ty + len * 0.3, bx - nx, by - len * 0.4, bx - nx, by - ny);
    cairo_close_path(cr);
    cairo_pattern_t* f = cairo_pattern_create_linear(0, by, 0, ty);
    cairo_pattern_add_color_stop_rgba(f, 0, 1, 0.55, 0.1, 0.95);
    cairo_pattern_add_color_stop_rgba(f, 0.6, 1, 0.85, 0.25, 0.9);
    cairo_pattern_add_color_stop_rgba(f, 1, 1, 1, 0.7, 0.6);
    cairo_set_source(cr, f);
    cairo_fill(cr);
    cairo_pattern_destroy(f);
  }
  // Sparks.
  for (int k = 0; k < 4; ++k) {
    const double phase = std::fmod(t + k * 0.25, 1.0);
    const double x = (k - 1.5) * 12, y = -18 - phase * 26;
    cairo_arc(cr, x, y, 1.8 * (1 - phase), 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 0.95, 0.6, (1 - phase) * grow);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

/// How far below a star's place the game gives it the star is drawn, and its size.
constexpr double kStarDrop = 25, kStarRadius = 4.5;

/// A star of the result: gold with a white gleam; each of the four animations twinkles its own way.
void starFrame(cairo_t* cr, double w, double h, double t, int variant) {
  // The game sets the stars 25 to 42 px above the badge's centre, where they would stand on the
  // badge of the mark above on the routes; each is drawn lower in its picture, on the badge's rim.
  const double cx = w / 2, cy = h / 2 + kStarDrop;
  const double wave = std::sin(2 * kPi * t);
  double scale = 1, turn = 0, glint = 0;
  if (variant == 1) glint = std::max(0.0, std::sin(kPi * t));
  if (variant == 2) scale = 1 + 0.06 * wave;
  if (variant == 3) turn = 0.25 * wave;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  draw::star(cr, 0, 0.5, kStarRadius, kStarRadius * 0.44, turn);
  draw::fillGradient(cr, Color::hex(0xFFEE8A), Color::hex(0xE09A10), -kStarRadius, kStarRadius, 1.2);
  draw::star(cr, -0.3, 0, kStarRadius * 0.45, kStarRadius * 0.2, turn);
  draw::set(cr, Color::hex(0xFFFBE0, 0.55 + 0.35 * (variant == 0 ? 0.5 + 0.5 * wave : 0.5)));
  cairo_fill(cr);
  if (glint > 0) {
    cairo_set_line_width(cr, 1.4);
    cairo_set_source_rgba(cr, 1, 1, 1, glint);
    // The glint stays within the star's own reach, clear of the neighbouring badges.
    cairo_move_to(cr, 1, -kStarRadius * glint);
    cairo_line_to(cr, 1, kStarRadius * glint);
    cairo_move_to(cr, 1 - kStarRadius * glint, 0);
    cairo_line_to(cr, 1 + kStarRadius * glint - 1, 0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// ---- The episode figures

struct FigureLook {
  Color skin, cloth, trim, orb;
};

FigureLook figureLook(std::string_view name) {
  if (name.find("hyper") != std::string_view::npos)
    return {Color::hex(0xC8DDEA), Color::hex(0x3A6FA8), Color::hex(0xE8F4FF), Color::hex(0x7FE8FF)};
  if (name.find("persian") != std::string_view::npos)
    return {Color::hex(0xD9A066), Color::hex(0x8A3A6A), Color::hex(0xF2C230), Color::hex(0xFFB84A)};
  return {Color::hex(0xF0E6D2), Color::hex(0xC0402A), Color::hex(0xF2C230), Color::hex(0xBFF27A)};
}

/// A titan on the dais holding a glowing sphere over his head. anim0 breathes, anim1 lets the
/// sphere flare, anim2 turns the sphere and shifts his stance.
void titan(cairo_t* cr, double w, double h, double t, const FigureLook& look, int anim) {
  const double cx = w / 2, feet = h / 2 + kFigureFeet;
  // A little smaller than life, around the feet.
  cairo_save(cr);
  cairo_translate(cr, cx, feet);
  cairo_scale(cr, 0.86, 0.86);
  cairo_translate(cr, -cx, -feet);
  const double breathe = std::sin(2 * kPi * t);
  const double lift = anim == 0 ? 1.5 * breathe : anim == 2 ? 2.5 * std::sin(2 * kPi * t) : 0.8 * breathe;
  const double lean = anim == 2 ? 2.5 * std::sin(2 * kPi * t) : 0;
  const Pt orb{cx + lean, feet - 96 - lift};
  const double shoulder = feet - 64 - lift * 0.5;
  // Legs.
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, cx + side * 4, feet - 38);
    cairo_line_to(cr, cx + side * 12, feet - 2);
    cairo_line_to(cr, cx + side * 4, feet - 2);
    cairo_line_to(cr, cx + side * 1, feet - 30);
    cairo_close_path(cr);
    draw::fillStroke(cr, look.skin.shade(-0.1), 1.6);
  }
  // Robe.
  cairo_move_to(cr, cx - 15 + lean * 0.3, shoulder + 4);
  cairo_line_to(cr, cx + 15 + lean * 0.3, shoulder + 4);
  cairo_line_to(cr, cx + 17, feet - 30);
  cairo_line_to(cr, cx - 17, feet - 30);
  cairo_close_path(cr);
  draw::fillGradient(cr, look.cloth.shade(0.15), look.cloth.shade(-0.2), shoulder, feet - 30, 1.8);
  cairo_move_to(cr, cx - 17, feet - 32);
  cairo_line_to(cr, cx + 17, feet - 32);
  cairo_set_line_width(cr, 3);
  draw::set(cr, look.trim);
  cairo_stroke(cr);
  // Arms up to the sphere.
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, cx + side * 13 + lean * 0.3, shoulder + 2);
    cairo_curve_to(cr, cx + side * 26 + lean * 0.5, shoulder - 8, orb.x + side * 22, orb.y + 14, orb.x + side * 13, orb.y + 6);
    cairo_set_line_width(cr, 9);
    draw::set(cr, kOutline);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 6);
    draw::set(cr, look.skin);
    cairo_stroke(cr);
  }
  // Head, bowed under the weight, with a beard.
  const Pt head{cx + lean * 0.6, shoulder - 8};
  cairo_arc(cr, head.x, head.y, 8.5, 0, 2 * kPi);
  draw::fillStroke(cr, look.skin, 1.6);
  cairo_move_to(cr, head.x - 7, head.y + 1);
  cairo_curve_to(cr, head.x - 6, head.y + 12, head.x + 6, head.y + 12, head.x + 7, head.y + 1);
  draw::fillStroke(cr, look.skin.shade(-0.35), 1.2);
  cairo_move_to(cr, head.x - 8.5, head.y - 2);
  cairo_line_to(cr, head.x + 8.5, head.y - 2);
  cairo_set_line_width(cr, 2.2);
  draw::set(cr, look.trim);
  cairo_stroke(cr);
  // The sphere: a glowing orb with bands that turn.
  const double flare = anim == 1 ? 0.5 + 0.5 * std::sin(kPi * t) : 0.25 + 0.1 * breathe;
  cairo_pattern_t* halo = cairo_pattern_create_radial(orb.x, orb.y, 10, orb.x, orb.y, 30 + 8 * flare);
  cairo_pattern_add_color_stop_rgba(halo, 0, look.orb.r, look.orb.g, look.orb.b, 0.55 * flare + 0.2);
  cairo_pattern_add_color_stop_rgba(halo, 1, look.orb.r, look.orb.g, look.orb.b, 0);
  cairo_arc(cr, orb.x, orb.y, 38, 0, 2 * kPi);
  cairo_set_source(cr, halo);
  cairo_fill(cr);
  cairo_pattern_destroy(halo);
  cairo_arc(cr, orb.x, orb.y, 15, 0, 2 * kPi);
  draw::fillGradient(cr, look.orb.shade(0.6), look.orb.shade(-0.3), orb.y - 15, orb.y + 15, 1.8);
  const double turnBands = anim == 2 ? t * 2 * kPi : 0.3;
  cairo_save(cr);
  cairo_arc(cr, orb.x, orb.y, 14, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.2);
  draw::set(cr, Color::hex(0xFFFFFF, 0.6));
  for (int k = -1; k <= 1; ++k) {
    cairo_save(cr);
    cairo_translate(cr, orb.x, orb.y);
    cairo_scale(cr, std::abs(std::cos(turnBands + k * 1.05)) * 0.9 + 0.1, 1);
    cairo_arc(cr, 0, 0, 14, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, orb.x - 15, orb.y);
  cairo_line_to(cr, orb.x + 15, orb.y);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_restore(cr);
}

/// The mana glow under a figure: a soft aura with motes rising; the big one is wider, golden at
/// its heart and sends out slow rays.
void manaGlow(cairo_t* cr, double w, double h, double t, bool big, int anim) {
  // Round the figure's body, which stands below the picture's centre.
  const double cx = w / 2, cy = h / 2 + kFigureFeet - 48;
  // The glow lights the ground round the figure in every frame: pale enough to brighten sand as
  // well as grass, and breathing more in strength than in size, so that it never shrinks behind the
  // body it stands round.
  const Color tint = anim == 2 ? Color::hex(0xF2E2FF) : Color::hex(0xBDF4FF);
  const double breath = std::sin(2 * kPi * t) + (anim == 1 ? 0.5 * std::sin(kPi * t) : 0);
  const double pulse = 0.93 + 0.07 * breath, strength = 0.66 + 0.08 * breath;
  const double rx = (big ? 96 : 56) * pulse, ry = (big ? 104 : 66) * pulse;
  if (big) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, t * kPi / 3);
    for (int k = 0; k < 12; ++k) {
      cairo_rotate(cr, kPi / 6);
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, -7, -rx * 1.05);
      cairo_line_to(cr, 7, -rx * 1.05);
      cairo_close_path(cr);
    }
    cairo_pattern_t* rays = cairo_pattern_create_radial(0, 0, 0, 0, 0, rx * 1.05);
    cairo_pattern_add_color_stop_rgba(rays, 0, 1, 0.92, 0.6, 0.55);
    cairo_pattern_add_color_stop_rgba(rays, 1, 1, 0.92, 0.6, 0);
    cairo_set_source(cr, rays);
    cairo_fill(cr);
    cairo_pattern_destroy(rays);
    cairo_restore(cr);
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  if (big) cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.9, 0.55, 0.6);
  cairo_pattern_add_color_stop_rgba(g, big ? 0.4 : 0, tint.r, tint.g, tint.b, big ? 0.8 * strength : strength);
  cairo_pattern_add_color_stop_rgba(g, 1, tint.r, tint.g, tint.b, 0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  // Motes.
  const int motes = big ? 14 : 7;
  for (int k = 0; k < motes; ++k) {
    const double phase = std::fmod(t + k * 0.618, 1.0);
    const double x = cx + std::sin(k * 2.4) * rx * 0.6, y = cy + ry * 0.5 - phase * ry * 1.2;
    cairo_arc(cr, x, y, (big ? 2.6 : 2) * (1 - phase * 0.6), 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 0.9, 0.8 * std::sin(kPi * phase));
    cairo_fill(cr);
  }
}

// ---- The frame over the map

void mapFrame(cairo_t* cr, double w, double h) {
  const double beam = h - 14;
  // Pennants hanging under the beam.
  for (double x = 30; x < w; x += 60) {
    if (std::abs(x - w / 2) < 130) continue;
    cairo_move_to(cr, x - 14, beam - 2);
    cairo_line_to(cr, x + 14, beam - 2);
    cairo_line_to(cr, x, h - 1);
    cairo_close_path(cr);
    draw::fillStroke(cr, static_cast<int>(x / 60) % 2 ? Color::hex(0x2E5FA8) : Color::hex(0xB03A2A), 1.4);
  }
  cairo_rectangle(cr, -2, -2, w + 4, beam);
  draw::fillGradient(cr, Color::hex(0x8A5A32), Color::hex(0x4A2E18), 0, beam, 2);
  for (const double y : {4.0, beam - 6}) {
    cairo_rectangle(cr, 0, y, w, 2.5);
    draw::set(cr, kGold);
    cairo_fill(cr);
  }
  // Meander band along the beam.
  cairo_set_line_width(cr, 1.5);
  draw::set(cr, Color::hex(0xE8B850, 0.8));
  for (double x = 8; x < w - 8; x += 16) {
    const double top = 10, bottom = beam - 10;
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, top);
    cairo_line_to(cr, x + 10, top);
    cairo_line_to(cr, x + 10, bottom - 6);
    cairo_line_to(cr, x + 5, bottom - 6);
  }
  cairo_stroke(cr);
  // The centre: a medallion with a laurel over it.
  const double cx = w / 2, cy = beam / 2 + 2;
  draw::roundedRect(cr, cx - 80, -4, 160, beam + 6, 10);
  draw::fillGradient(cr, Color::hex(0x9A6A3A), Color::hex(0x5A3A1E), 0, beam, 2);
  for (const double side : {-1.0, 1.0})
    for (int k = 0; k < 5; ++k) {
      const double x = cx + side * (20 + k * 11), y = cy - 1 + k * 0.6;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, side * (0.5 + k * 0.08));
      cairo_scale(cr, 6, 2.8);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      draw::fillStroke(cr, Color::hex(0x8AB04A), 1);
    }
  cairo_arc(cr, cx, cy, 11, 0, 2 * kPi);
  draw::fillGradient(cr, Color::hex(0xFFE27A), kGoldDeep, cy - 11, cy + 11, 1.6);
  draw::star(cr, cx, cy + 0.5, 7, 3);
  draw::fillStroke(cr, Color::hex(0xFFF6C0), 1);
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

/// The animation number of a figure or glow picture: the digit after its base name.
int animOf(std::string_view name, std::string_view base) {
  const size_t at = name.find(base);
  if (at == std::string_view::npos || at + base.size() >= name.size()) return 0;
  const char d = name[at + base.size()];
  return d >= '0' && d <= '9' ? d - '0' : 0;
}

}  // namespace

void drawPickerMap(cairo_t* cr, double w, double h) {
  const std::vector<Island> all = islands();
  sea(cr, w, h);
  seaRoutes(cr);
  landmasses(cr, all);
  trails(cr);
  for (const auto& f : LevelPicker::figures()) dais(cr, {double(f.x), double(f.y) + kFigureFeet + 2});
  decorate(cr, all);
  plaque(cr, {44, 452}, "I");
  plaque(cr, {96, 596}, "II");
  plaque(cr, {996, 708}, "III");
  plaque(cr, {318, 104}, "IV");
  plaque(cr, {876, 168}, "V");
  compass(cr, {62, 712});
  vignette(cr, w, h);
}

void addPickerArt(std::vector<Picture>& pictures) {
  for (Picture& p : pictures) {
    const std::string_view name = p.name;
    if (name == "globalMap/globalMarkBasic") {
      p.frameWidth = 44;
      p.frameHeight = 64;
      p.painter = [](cairo_t* cr, double w, double h, double) { badge(cr, w, h); };
    } else if (name == "globalMap/markShadow") {
      p.frameWidth = 48;
      p.frameHeight = 20;
      p.painter = [](cairo_t* cr, double w, double h, double) { markShadow(cr, w, h); };
    } else if (name == "globalMap/globalMark0") {
      p.frameWidth = 72;
      p.frameHeight = 96;
      p.painter = [](cairo_t* cr, double w, double h, double t) { flames(cr, w, h, t, 1); };
    } else if (name == "globalMap/globalMarkappear") {
      p.frameWidth = 72;
      p.frameHeight = 96;
      p.painter = [](cairo_t* cr, double w, double h, double t) { flames(cr, w, h, t, std::min(1.0, 0.15 + t * 1.2)); };
    } else if (startsWith(name, "globalMap/star")) {
      const int variant = animOf(name, "globalMap/star");
      p.frameWidth = 20;
      p.frameHeight = static_cast<int>(2 * (kStarDrop + kStarRadius + 3));
      p.painter = [variant](cairo_t* cr, double w, double h, double t) { starFrame(cr, w, h, t, variant); };
    } else if (name == "interface/globalMapFrame") {
      p.frameWidth = 1024;
      p.frameHeight = 52;
      p.painter = [](cairo_t* cr, double w, double h, double) { mapFrame(cr, w, h); };
    } else if (startsWith(name, "animations/heavy/atlants/")) {
      const bool glow = name.find("Mana") != std::string_view::npos;
      const bool big = name.find("ManaBig") != std::string_view::npos;
      if (glow) {
        const int anim = animOf(name, big ? "ManaBig" : "Mana");
        p.frameWidth = big ? 240 : 150;
        p.frameHeight = big ? 280 : 200;
        p.painter = [big, anim](cairo_t* cr, double w, double h, double t) { manaGlow(cr, w, h, t, big, anim); };
      } else {
        const int anim = animOf(name, "Atlant");
        const FigureLook look = figureLook(name);
        p.frameWidth = 120;
        p.frameHeight = 176;
        p.painter = [look, anim](cairo_t* cr, double w, double h, double t) { titan(cr, w, h, t, look, anim); };
      }
      // The picker decodes a part of each statue and glow every few frames, so a part holds only
      // what shows: each of its pictures trimmed to its visible box.
      p.trim = true;
    }
  }
}

}  // namespace orv::tools::content
