#include "WaterTile.h"

#include <algorithm>
#include <cmath>

#include "runtime/Angles.h"

namespace orv::tools::content {

namespace {

using rt::kPi;
using rt::kTau;

/// 0 within `band` of either end of 0..size, easing up to 1 over `ramp` further in.
double calm(double u, double size, double band, double ramp) {
  auto ease = [](double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v * v * (3 - 2 * v);
  };
  return ease((u - band) / ramp) * ease((size - band - u) / ramp);
}

/// A fixed scatter in [0, 1) for the crests' places, the same on every run.
double scatter(int i, int salt) { return std::fmod(std::fabs(std::sin(i * 12.9898 + salt * 78.233) * 43758.5453), 1.0); }

}  // namespace

Color waterColor(std::string_view sheet) {
  if (sheet == "freshWater") return Color::hex(0x4FA0D0);
  if (sheet == "freshWater2") return Color::hex(0x5FB0C0);
  if (sheet == "mmWater") return Color::hex(0x2F7FBF);
  if (sheet == "globalDark") return Color::hex(0x1F3F6F);
  return Color::hex(0x2F6FAF);
}

void waterTile(cairo_t* cr, const Color& color, double w, double h, double overlap, double t, bool glints) {
  const double stepX = w - 2 * overlap, stepY = h - 2 * overlap;
  const double band = 2 * overlap, ramp = std::min(w, h) * 0.16;
  auto motion = [&](double x, double y) { return calm(x, w, band, ramp) * calm(y, h, band, ramp); };

  cairo_rectangle(cr, 0, 0, w, h);
  draw::set(cr, color);
  cairo_fill(cr);

  // Crests: short arcs in staggered rows, each row and each arc where the step repeats it. Inside
  // the calm bands they lie still; further in they bob, each arc at its own phase.
  constexpr int kRows = 7, kPerRow = 3;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int row = 0; row < kRows; ++row) {
    for (int k = 0; k < kPerRow; ++k) {
      const int id = row * kPerRow + k;
      const double y0 = (row + 0.2 + 0.6 * scatter(id, 6)) * stepY / kRows;
      const double length = stepX * (0.1 + 0.14 * scatter(id, 1));
      const double x0 = (k + 0.7 * scatter(id, 2)) * stepX / kPerRow;
      const double rise = 1.5 + 2 * scatter(id, 3);
      const double phase = kTau * scatter(id, 4);
      const bool dark = id % 3 == 1;
      for (int ky = -1; ky <= 1; ++ky)
        for (int kx = -1; kx <= 1; ++kx) {
          const double left = x0 + kx * stepX, base = y0 + ky * stepY;
          if (left > w + 4 || left + length < -4 || base < -8 || base > h + 8) continue;
          for (double u = 0; u <= length + 0.01; u += 2) {
            const double x = left + u;
            const double y = base - rise * std::sin(kPi * u / length) + 1.5 * motion(x, base) * std::sin(kTau * t + phase + u / 9);
            if (u == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
          }
          draw::set(cr, dark ? color.shade(-0.2).withAlpha(0.55) : color.shade(0.35).withAlpha(0.75));
          cairo_set_line_width(cr, dark ? 1.5 : 2);
          cairo_stroke(cr);
        }
    }
  }

  // Glints that flare and fade in the tile's middle, where the motion is whole: a four-pointed
  // sparkle each.
  constexpr int kGlints = 3;
  for (int g = 0; glints && g < kGlints; ++g) {
    const double x = band + ramp + (w - 2 * (band + ramp)) * scatter(g, 5);
    const double y = band + ramp + (h - 2 * (band + ramp)) * (g + 0.5) / kGlints;
    const double flare = std::pow(std::max(0.0, std::sin(kTau * (t + g / double(kGlints)))), 3) * motion(x, y);
    if (flare < 0.05) continue;
    draw::set(cr, Color::hex(0xFFFFFF, 0.9 * flare));
    draw::ellipse(cr, x, y, 4.5 * flare, 0.9);
    cairo_fill(cr);
    draw::ellipse(cr, x, y, 0.9, 3.5 * flare);
    cairo_fill(cr);
  }
}

}  // namespace orv::tools::content
