#include "MenuArt.h"

#include <cmath>

#include "Draw.h"

namespace orv::tools::content::menuArt {

namespace {

// The palette: every picture of the title screens takes its colours from here.
const Color kSkyTop = Color::hex(0x3F8FD8);
const Color kSkyLow = Color::hex(0xBFE6F6);
const Color kSun = Color::hex(0xFFE9A0);
const Color kSea = Color::hex(0x2F7FBF);
const Color kMountain = Color::hex(0x8FAFC8);
const Color kHillFar = Color::hex(0x86B860);
const Color kHillNear = Color::hex(0x5E9E3E);
const Color kGrassDeep = Color::hex(0x3F7A2C);
const Color kSand = Color::hex(0xE6D39A);
const Color kMarble = Color::hex(0xEDE6D2);
const Color kMarbleShade = Color::hex(0xC9BFA4);
const Color kGold = Color::hex(0xF5D77A);
const Color kRock = Color::hex(0x8A7F72);

// Where the waterfall at the top left lands, in the foreground picture.
constexpr double kPoolY = 200;

// The lake, where the water tiles show through the land (they cover x -10..522, y 196..344).
constexpr double kLakeX = 300, kLakeY = 276, kLakeRx = 200, kLakeRy = 52;

void gradientRect(cairo_t* cr, double x, double y, double w, double h, const Color& top, const Color& bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

/// A rolling hill line from left to right at base height y with the given amplitude, closed downwards to `bottom`.
void hillPath(cairo_t* cr, double w, double y, double amplitude, double period, double phase, double bottom) {
  cairo_move_to(cr, 0, bottom);
  for (double x = 0; x <= w + 8; x += 8) cairo_line_to(cr, x, y - amplitude * std::sin(x / period + phase) - amplitude * 0.4 * std::sin(x / (period * 0.37) + phase * 2));
  cairo_line_to(cr, w, bottom);
  cairo_close_path(cr);
}

void sun(cairo_t* cr, double x, double y, double r) {
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, r * 0.6, x, y, r * 2.4);
  cairo_pattern_add_color_stop_rgba(glow, 0, kSun.r, kSun.g, kSun.b, 0.7);
  cairo_pattern_add_color_stop_rgba(glow, 1, kSun.r, kSun.g, kSun.b, 0);
  cairo_arc(cr, x, y, r * 2.4, 0, 2 * M_PI);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  draw::set(cr, kSun.shade(0.3));
  cairo_fill(cr);
}

void mountains(cairo_t* cr, double w, double base) {
  const double peaks[][3] = {{80, 70, 110}, {250, 95, 150}, {430, 60, 120}, {640, 105, 170}, {860, 80, 140}, {1000, 60, 100}};
  for (const auto& p : peaks) {
    cairo_move_to(cr, p[0] - p[2], base);
    cairo_line_to(cr, p[0], base - p[1]);
    cairo_line_to(cr, p[0] + p[2], base);
    cairo_close_path(cr);
    draw::set(cr, kMountain);
    cairo_fill(cr);
    // Snow caps.
    cairo_move_to(cr, p[0] - p[2] * 0.22, base - p[1] * 0.78);
    cairo_line_to(cr, p[0], base - p[1]);
    cairo_line_to(cr, p[0] + p[2] * 0.22, base - p[1] * 0.78);
    cairo_line_to(cr, p[0] + p[2] * 0.08, base - p[1] * 0.72);
    cairo_line_to(cr, p[0] - p[2] * 0.06, base - p[1] * 0.8);
    cairo_close_path(cr);
    draw::set(cr, Color::hex(0xF4F8FB));
    cairo_fill(cr);
  }
  (void)w;
}

/// A marble plate with a gold rim, rounded, centred on (cx, cy).
void plate(cairo_t* cr, double cx, double cy, double w, double h, double r) {
  draw::roundedRect(cr, cx - w / 2 + 4, cy - h / 2 + 6, w, h, r);
  draw::set(cr, Color::hex(0x000000, 0.25));
  cairo_fill(cr);
  draw::roundedRect(cr, cx - w / 2, cy - h / 2, w, h, r);
  draw::fillGradient(cr, kMarble, kMarbleShade, cy - h / 2, cy + h / 2, 3);
  draw::roundedRect(cr, cx - w / 2 + 6, cy - h / 2 + 6, w - 12, h - 12, r * 0.7);
  draw::set(cr, kGold.shade(-0.15));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace

void sky(cairo_t* cr, double w, double h) {
  gradientRect(cr, 0, 0, w, h * 0.3, kSkyTop, kSkyLow);
  sun(cr, 850, 105, 46);
  mountains(cr, w, 186);
  // The sea below the horizon; the lake in front shows the same water.
  gradientRect(cr, 0, 180, w, h - 180, kSea.shade(0.25), kSea.shade(-0.2));
}

void land(cairo_t* cr, double w, double h) {
  // Far hills from just below the horizon, so the water tiles' top edge (y 196) stays hidden.
  hillPath(cr, w, 180, 10, 70, 0.5, h);
  draw::set(cr, kHillFar);
  cairo_fill(cr);
  // The near land.
  cairo_save(cr);
  hillPath(cr, w, 232, 14, 90, 2.0, h);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 220, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, kHillNear.shade(0.1).r, kHillNear.shade(0.1).g, kHillNear.shade(0.1).b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, kGrassDeep.r, kGrassDeep.g, kGrassDeep.b, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  // The lake: a hole through both hills, where the water tiles below show.
  cairo_save(cr);
  draw::ellipse(cr, kLakeX, kLakeY, kLakeRx, kLakeRy);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_restore(cr);
  // A sandy shore round the lake.
  draw::ellipse(cr, kLakeX, kLakeY, kLakeRx + 8, kLakeRy + 6);
  draw::ellipse(cr, kLakeX, kLakeY, kLakeRx, kLakeRy);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  draw::set(cr, kSand);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  draw::ellipse(cr, kLakeX, kLakeY, kLakeRx, kLakeRy);
  draw::set(cr, kSand.shade(-0.35));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);

  // The marble terrace the buttons stand on: a wide arc of steps in front of the figures.
  cairo_move_to(cr, 0, h);
  cairo_curve_to(cr, 120, 560, w - 120, 560, w, h);
  cairo_close_path(cr);
  draw::fillGradient(cr, kMarble.shade(-0.02), kMarbleShade.shade(-0.1), 580, h, 3);
  for (int i = 1; i <= 3; ++i) {
    const double y = 600 + i * 40;
    cairo_move_to(cr, 40 + i * 10, y + 40);
    cairo_curve_to(cr, 200, y - 8, w - 200, y - 8, w - 40 - i * 10, y + 40);
    draw::set(cr, kMarbleShade.shade(-0.25).withAlpha(0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // Plates behind the two side buttons.
  plate(cr, 160, 635, 230, 70, 16);
  plate(cr, 880, 635, 170, 70, 16);

}

void frontScenery(cairo_t* cr, double w, double h) {
  (void)h;
  // The cliff at the top left that the waterfall (x 0..128, y 0..96) pours from: rock round it,
  // open where the water falls.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, kPoolY);
  cairo_curve_to(cr, 60, kPoolY + 4, 150, 190, 190, 150);
  cairo_curve_to(cr, 200, 110, 170, 40, 190, 0);
  cairo_close_path(cr);
  cairo_rectangle(cr, 14, -10, 100, kPoolY + 10);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  draw::fillGradient(cr, kRock.shade(0.15), kRock.shade(-0.3), 0, 200, 3);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The fall goes on below the animated water, down the cliff into a pool at its foot; it pours
  // over the pool's rim.
  draw::ellipse(cr, 64, kPoolY + 6, 112, 20);
  draw::fillGradient(cr, Color::hex(0x4F98D0), Color::hex(0x2F70A8), kPoolY - 14, kPoolY + 26, 2.5);
  cairo_rectangle(cr, 14, 92, 100, kPoolY - 92);
  draw::fillGradient(cr, Color::hex(0x5FA8D8), Color::hex(0x8FC8EA), 92, kPoolY, 0);
  cairo_set_line_width(cr, 2);
  for (double x = 22; x < 112; x += 13) {
    cairo_move_to(cr, x, 96);
    cairo_line_to(cr, x + 2, kPoolY - 6);
    draw::set(cr, Color::hex(0xDFF4FF, 0.55));
    cairo_stroke(cr);
  }
  for (int i = 0; i < 8; ++i) {
    draw::ellipse(cr, 10 + i * 16, kPoolY - 2 + (i % 2) * 5, 12, 6);
    draw::set(cr, Color::hex(0xFFFFFF, 0.9));
    cairo_fill(cr);
  }
  // The title, over the drifting clouds.
  draw::text(cr, "ORVATHIL", 560, 100, 88, kGold, Face::SerifBold, 7, Color::hex(0x5A3A12));
  // Grass tufts along the near shore.
  for (double x = 230; x < w; x += 73) {
    const double y = 372 + 8 * std::sin(x / 50);
    for (int k = -2; k <= 2; ++k) {
      cairo_move_to(cr, x + k * 4, y);
      cairo_line_to(cr, x + k * 7, y - 16 + std::abs(k) * 3);
    }
    draw::set(cr, kGrassDeep);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
}

void cloud(cairo_t* cr, double w, double top, double bottom, int variant) {
  const double h = bottom - top, cy = (top + bottom) / 2;
  const int puffs = 4 + variant;
  for (int i = 0; i < puffs; ++i) {
    const double x = w * (0.16 + 0.68 * i / (puffs - 1));
    const double r = h * (0.28 + 0.12 * std::sin(i * 2.1 + variant));
    draw::ellipse(cr, x, cy + h * 0.12 - r * 0.4, std::min(r * 1.5, w * 0.16), r);
    draw::set(cr, Color::hex(0xFFFFFF, 0.92));
    cairo_fill(cr);
  }
  // A flat, slightly shaded underside.
  draw::ellipse(cr, w / 2, cy + h * 0.22, w * 0.4, h * 0.24);
  draw::set(cr, Color::hex(0xE4EEF6, 0.95));
  cairo_fill(cr);
}

void side(cairo_t* cr, double w, double h) {
  // A frieze that repeats every kSidePeriod pixels down the bar, so whatever width of it a window
  // shows beside the stage, nothing is cut in half and nothing is stretched.
  cairo_rectangle(cr, 0, 0, w, h);
  draw::set(cr, Color::hex(0x2A1C12));
  cairo_fill(cr);
  for (double y = 0; y < h; y += kSidePeriod) {
    // Meander panels across the bar.
    for (double x = 8; x + 40 <= w - 40; x += 48) {
      draw::roundedRect(cr, x, y + 10, 40, kSidePeriod - 20, 4);
      draw::set(cr, Color::hex(0x3A2818));
      cairo_fill_preserve(cr);
      draw::set(cr, kGold.shade(-0.35).withAlpha(0.6));
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      cairo_move_to(cr, x + 10, y + kSidePeriod - 18);
      cairo_line_to(cr, x + 10, y + 18);
      cairo_line_to(cr, x + 30, y + 18);
      cairo_line_to(cr, x + 30, y + kSidePeriod - 26);
      cairo_line_to(cr, x + 18, y + kSidePeriod - 26);
      cairo_line_to(cr, x + 18, y + 28);
      draw::set(cr, kGold.shade(-0.2).withAlpha(0.55));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  }
  // A fluted marble pilaster along the stage's edge.
  cairo_rectangle(cr, w - 36, 0, 30, h);
  draw::fillGradient(cr, kMarble, kMarbleShade, 0, h, 0);
  for (double x = w - 32; x < w - 8; x += 6) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, h);
  }
  draw::set(cr, kMarbleShade.shade(-0.2));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_rectangle(cr, w - 6, 0, 6, h);
  draw::set(cr, kGold.shade(-0.3));
  cairo_fill(cr);
}

void loading(cairo_t* cr, double w, double h) {
  const Color dusk = Color::hex(0x1F2F5F), glow = Color::hex(0xF2A05A);
  gradientRect(cr, 0, 0, w, h * 0.75, dusk, glow);
  sun(cr, w / 2, h * 0.6, 70);
  hillPath(cr, w, h * 0.62, 16, 80, 1.0, h);
  draw::set(cr, Color::hex(0x2F4A3A));
  cairo_fill(cr);
  hillPath(cr, w, h * 0.7, 20, 110, 2.5, h);
  draw::set(cr, Color::hex(0x22382C));
  cairo_fill(cr);
  // Stars.
  for (int i = 0; i < 60; ++i) {
    const double x = std::fmod(i * 173.0, w), y = std::fmod(i * 97.0, h * 0.4);
    draw::ellipse(cr, x, y, 1.4, 1.4);
    draw::set(cr, Color::hex(0xFFFFFF, 0.5 + 0.5 * ((i * 7) % 3) / 2.0));
    cairo_fill(cr);
  }
  draw::text(cr, "ORVATHIL", w / 2, h * 0.36, 110, kGold, Face::SerifBold, 8, Color::hex(0x3A200A));
  // The plate the progress bar runs on: centred across, at 80 % of the height.
  plate(cr, w / 2, h * 0.8, 620, 96, 24);
  draw::text(cr, "Loading", w / 2, h * 0.8 - 56, 28, Color::hex(0xFFF4D6), Face::SerifBold, 3);
}

}  // namespace orv::tools::content::menuArt
