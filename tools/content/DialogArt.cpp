#include "DialogArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Draw.h"

namespace orv::tools::content {

namespace {

// The dialogs' palette: sun-bleached sandstone, terracotta, a deep sea teal and leaf gold.
const Color kStone = Color::hex(0xEAD9B0);
const Color kStoneDark = Color::hex(0xB89A66);
const Color kTerracotta = Color::hex(0xB5553A);
const Color kTeal = Color::hex(0x1F5F6B);
const Color kGold = Color::hex(0xE9B949);
const Color kInk = Color::hex(0x2B1D12);

constexpr double kPi = 3.14159265358979323846;

/// A column standing in the middle of the box: capital, fluted shaft, base. Its top lies 100
/// pixels above the menu's origin, so a button at y lies at y + 100 in the picture.
void column(cairo_t* cr, double w, double h) {
  const double shaftW = w * 0.62, x0 = (w - shaftW) / 2;
  // Shaft, lit from the left.
  cairo_rectangle(cr, x0, 34, shaftW, h - 70);
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x0 + shaftW, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, kStone.shade(0.25).r, kStone.shade(0.25).g, kStone.shade(0.25).b);
  cairo_pattern_add_color_stop_rgb(g, 0.55, kStone.r, kStone.g, kStone.b);
  cairo_pattern_add_color_stop_rgb(g, 1, kStoneDark.r, kStoneDark.g, kStoneDark.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  draw::set(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Flutes.
  for (int i = 1; i < 6; ++i) {
    const double x = x0 + shaftW * i / 6;
    cairo_move_to(cr, x, 40);
    cairo_line_to(cr, x, h - 42);
    draw::set(cr, kStoneDark.withAlpha(0.55));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // Capital and base: stepped slabs with a gold rim.
  auto slab = [&](double y, double sw, double sh, const Color& c) {
    draw::roundedRect(cr, (w - sw) / 2, y, sw, sh, 5);
    draw::fillGradient(cr, c.shade(0.2), c.shade(-0.15), y, y + sh, 3);
  };
  slab(4, w - 8, 20, kStone);
  slab(22, w * 0.78, 14, kGold);
  slab(h - 38, w * 0.78, 12, kGold);
  slab(h - 28, w - 8, 24, kStone);
  // A volute at each end of the capital.
  for (double cx : {16.0, w - 16}) {
    draw::ellipse(cr, cx, 14, 10, 10);
    draw::fillStroke(cr, kStone.shade(0.1), 2.5);
    draw::ellipse(cr, cx, 14, 4, 4);
    draw::fillStroke(cr, kGold, 1.5);
  }
}

/// The pause menu's column: the title on a plaque under the capital, where the rising menu has no
/// text of its own, and the buttons (y 170 to 320, each 44 tall) all on the shaft, clear of the base.
void pauseColumn(cairo_t* cr, double w, double h) {
  column(cr, w, h);
  const double cy = 150;
  draw::roundedRect(cr, w * 0.1, cy - 26, w * 0.8, 52, 10);
  draw::fillGradient(cr, kTerracotta.shade(0.1), kTerracotta.shade(-0.25), cy - 26, cy + 26, 3);
  draw::roundedRect(cr, w * 0.1 + 5, cy - 21, w * 0.8 - 10, 42, 7);
  draw::set(cr, kGold);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  draw::text(cr, "Paused", w / 2, cy + 10, 28, Color::hex(0xFFF4D6), Face::SerifBold, 3, kInk);
}

/// The shadow a button casts on the column: a soft dark band.
void columnShadow(cairo_t* cr, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0.2, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.08, 0.05, 0.02, 0.55);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.08, 0.05, 0.02, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

/// The results dialog's pediment: a terracotta gable with a gold rim over a frieze of teal
/// triglyphs, room for the title in the gable and the sentence on the frieze.
void pediment(cairo_t* cr, double w, double h) {
  const double friezeTop = h * 0.36;
  cairo_move_to(cr, 8, friezeTop);
  cairo_line_to(cr, w / 2, 6);
  cairo_line_to(cr, w - 8, friezeTop);
  cairo_close_path(cr);
  draw::fillGradient(cr, kTerracotta.shade(0.15), kTerracotta.shade(-0.2), 6, friezeTop, 4);
  // Inner gable, lighter, with a gold line.
  cairo_move_to(cr, 40, friezeTop - 8);
  cairo_line_to(cr, w / 2, 24);
  cairo_line_to(cr, w - 40, friezeTop - 8);
  cairo_close_path(cr);
  draw::set(cr, kTerracotta.shade(0.3));
  cairo_fill_preserve(cr);
  draw::set(cr, kGold);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Frieze.
  draw::roundedRect(cr, 4, friezeTop, w - 8, h - friezeTop - 6, 6);
  draw::fillGradient(cr, kStone, kStoneDark, friezeTop, h - 6, 3);
  // Triglyphs only at the ends: the title and the sentence run across the middle.
  for (double x : {24.0, w - 38}) {
    cairo_rectangle(cr, x, friezeTop + 8, 14, h - friezeTop - 22);
    draw::fillStroke(cr, kTeal, 1.5);
  }
  cairo_rectangle(cr, 4, friezeTop, w - 8, 5);
  draw::set(cr, kGold);
  cairo_fill(cr);
}

/// The socket a star lights up in: a bronze disc with a sunken star.
void starSocket(cairo_t* cr, double w, double h) {
  const double r = std::min(w, h) / 2 - 4;
  draw::ellipse(cr, w / 2, h / 2, r, r);
  draw::fillGradient(cr, Color::hex(0x9A6A3A), Color::hex(0x5A3A1E), h / 2 - r, h / 2 + r, 3);
  draw::ellipse(cr, w / 2, h / 2, r - 7, r - 7);
  draw::set(cr, kGold.withAlpha(0.8));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  draw::star(cr, w / 2, h / 2 + 2, r * 0.72, r * 0.32);
  draw::set(cr, Color::hex(0x3A2412));
  cairo_fill(cr);
}

/// The story book's page: deep ink-blue leather inside a gilt border, so the book's light text
/// reads clearly on it.
void storyPage(cairo_t* cr, double w, double h) {
  cairo_rectangle(cr, 0, 0, w, h);
  draw::set(cr, Color::hex(0x3A2616));
  cairo_fill(cr);
  draw::roundedRect(cr, 14, 14, w - 28, h - 28, 18);
  cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 80, w / 2, h / 2, w * 0.7);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.14, 0.18, 0.26);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.07, 0.09, 0.14);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  for (const double inset : {24.0, 32.0}) {
    draw::roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 14);
    draw::set(cr, kGold.withAlpha(inset < 30 ? 0.9 : 0.45));
    cairo_set_line_width(cr, inset < 30 ? 3 : 1.5);
    cairo_stroke(cr);
  }
  // A small ornament in each corner.
  for (const double cx : {48.0, w - 48})
    for (const double cy : {48.0, h - 48}) {
      draw::star(cr, cx, cy, 9, 4);
      draw::set(cr, kGold.withAlpha(0.8));
      cairo_fill(cr);
    }
}

/// A plaque end: a half disc on the outer half of the picture and, on the inner half, the middle
/// strip's own straight section. The panel centres each end on its edge, so the straight half
/// covers the square ends of the strip and only the round end shows past the edge.
void brinkEnd(cairo_t* cr, double w, double h, const Color& c, bool left) {
  const double r = h / 2 - 2;
  cairo_save(cr);
  if (!left) {
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  const double cx = w / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, w, 2);
  cairo_line_to(cr, cx, 2);
  cairo_arc_negative(cr, cx, h / 2, r, -kPi / 2, kPi / 2);
  cairo_line_to(cr, w, h - 2);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  const Color top = c.shade(0.2), bottom = c.shade(-0.2);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The rim: the strip's dark borders running round the end, and its thin gold line inside.
  cairo_new_path(cr);
  cairo_move_to(cr, w, 2.5);
  cairo_line_to(cr, cx, 2.5);
  cairo_arc_negative(cr, cx, h / 2, h / 2 - 2.5, -kPi / 2, kPi / 2);
  cairo_line_to(cr, w, h - 2.5);
  draw::set(cr, draw::kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, w, 6);
  cairo_line_to(cr, cx, 6);
  cairo_arc_negative(cr, cx, h / 2, h / 2 - 6, -kPi / 2, -kPi * 0.85);
  draw::set(cr, Color::hex(0xF5D77A, 0.7));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

/// The story mask: white where the picture shows, a rounded card with a soft edge.
void storyMask(cairo_t* cr, double w, double h) {
  cairo_rectangle(cr, 0, 0, w, h);
  draw::set(cr, Color::hex(0x000000));
  cairo_fill(cr);
  // Soft edge: nested cards from dark to white.
  constexpr int kSteps = 12;
  for (int i = 0; i < kSteps; ++i) {
    const double inset = 2 + i * 1.5, shade = double(i + 1) / kSteps;
    draw::roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, w * 0.12);
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_fill(cr);
  }
}

void paintWith(Picture& p, int w, int h, void (*painter)(cairo_t*, double, double)) {
  p.frameWidth = w;
  p.frameHeight = h;
  p.columns = p.rows = 1;
  p.count = 0;
  p.custom = painter;
}

}  // namespace

void dialogArt(Picture& p) {
  const std::string& n = p.name;
  const bool leftEnd = n.rfind("interface/leftBrink", 0) == 0, rightEnd = n.rfind("interface/rightBrink", 0) == 0;
  if (leftEnd || rightEnd) {
    const Color c = p.art.color;
    const int h = p.frameHeight;
    p.frameWidth = h;
    p.painter = [c, leftEnd](cairo_t* cr, double w, double hh, double) { brinkEnd(cr, w, hh, c, leftEnd); };
    return;
  }
  if (n == "interface/storyBack") return paintWith(p, 1024, 768, storyPage);
  // The pause menu's column reaches below its last button (y 320) to its base.
  if (n == "interface/levelDialog/menuColumn") return paintWith(p, 220, 520, pauseColumn);
  if (n == "interface/levelDialog/menuColumnShort") return paintWith(p, 220, 280, column);
  if (n == "interface/levelDialog/columnShadow") return paintWith(p, 200, 36, columnShadow);
  if (n == "interface/fronton") return paintWith(p, 640, 210, pediment);
  if (n == "interface/levelDialog/star") return paintWith(p, 110, 110, starSocket);
  if (n == "interface/storyMask") return paintWith(p, 256, 256, storyMask);
  // The emblems keep their twinkling star in the dialog's colours.
  const std::string prefix = "interface/levelDialog/";
  if (n.rfind(prefix, 0) == 0 && n.size() > 1 && n.back() == '1') {
    const Color c = n.find("bonus") != std::string::npos    ? kTeal.shade(0.35)
                    : n.find("golden") != std::string::npos ? kGold
                    : n.find("expert") != std::string::npos ? kTerracotta
                                                            : Color::hex(0x6FAE4F);
    p.art.color = c;
    return;
  }
}

}  // namespace orv::tools::content
