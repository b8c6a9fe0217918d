/*
 * Builds Cairo paths, paints them and sets lines of text in faces loaded through FreeType.
 * `roundedRect`, `ellipse` and `star` only add to the current path, which the caller then paints
 * with `fillStroke`, `fillGradient` or Cairo's own calls; `shadow` and `text` do both steps.
 * Typefaces come from one mutex-guarded cache shared by all threads, filled by `face` on demand
 * and emptied by `releaseFaces`. A per-thread pointer tells `text` which `TextRecord` gets its
 * lines.
 */
#include "Draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <mutex>

#include "runtime/Angles.h"
#include "runtime/Error.h"

namespace orv::tools::content {

Color Color::shade(double k) const {
  const double t = k >= 0 ? 1.0 : 0.0;
  const double f = std::fabs(k);
  return {r + (t - r) * f, g + (t - g) * f, b + (t - b) * f, a};
}

namespace draw {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Both arrays are indexed by the value of `Face`, so their size must grow with that enum.
struct Faces {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::array<FT_Face, 5> ft{};
  std::array<cairo_font_face_t*, 5> cairo{};
};

Faces& faces() {
  static Faces f;
  return f;
}

const cairo_user_data_key_t kFaceKey{};

}  // namespace

std::string facePath(Face f) {
  switch (f) {
    case Face::Sans: return std::string(kFontDir) + "DejaVuSans.ttf";
    case Face::SansBold: return std::string(kFontDir) + "DejaVuSans-Bold.ttf";
    case Face::SerifBold: return std::string(kFontDir) + "DejaVuSerif-Bold.ttf";
    case Face::CondensedBold: return std::string(kFontDir) + "DejaVuSansCondensed-Bold.ttf";
    case Face::MonoBold: return std::string(kFontDir) + "DejaVuSansMono-Bold.ttf";
  }
  return {};
}

// The cache keeps the reference, so callers must not destroy the result. The lock spans the whole
// load because the faces share one FreeType library. A failed load throws and leaves the slot
// null, so the next call tries again.
cairo_font_face_t* face(Face f) {
  Faces& all = faces();
  std::lock_guard lock(all.mutex);
  const auto i = static_cast<size_t>(f);
  if (all.cairo[i]) return all.cairo[i];
  if (!all.library && FT_Init_FreeType(&all.library) != 0) throw rt::Error("Can't start FreeType");
  const std::string path = facePath(f);
  if (FT_New_Face(all.library, path.c_str(), 0, &all.ft[i]) != 0)
    throw rt::Error("Can't load the font " + path + " (package fonts-dejavu-core)");
  // Cairo does not take over the FreeType face, which must outlive this one; hence the order in
  // `releaseFaces`.
  all.cairo[i] = cairo_ft_font_face_create_for_ft_face(all.ft[i], 0);
  return all.cairo[i];
}

void releaseFaces() {
  Faces& all = faces();
  std::lock_guard lock(all.mutex);
  for (auto& c : all.cairo) {
    if (c) cairo_font_face_destroy(c);
    c = nullptr;
  }
  // Cairo keeps scaled fonts in caches; empty them before the FreeType faces go.
  cairo_debug_reset_static_data();
  for (auto& ft : all.ft) {
    if (ft) FT_Done_Face(ft);
    ft = nullptr;
  }
  if (all.library) FT_Done_FreeType(all.library);
  all.library = nullptr;
  (void)kFaceKey;
}

void set(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fillStroke(cairo_t* cr, const Color& fill, double lineWidth, const Color& outline) {
  set(cr, fill);
  cairo_fill_preserve(cr);
  if (lineWidth > 0) {
    set(cr, outline);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    // The fill preserved the path and no stroke consumes it here; left in place, it would join the
    // next shape.
    cairo_new_path(cr);
  }
}

void fillGradient(cairo_t* cr, const Color& top, const Color& bottom, double y0, double y1, double lineWidth) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern by now.
  cairo_pattern_destroy(p);
  if (lineWidth > 0) {
    set(cr, kOutline);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_new_path(cr);
  }
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius over half the shorter side would make the corners overlap: a 100 by 20 box asked for
  // 14 gets 10, which gives round ends.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -rt::kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, rt::kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, rt::kPi / 2, rt::kPi);
  cairo_arc(cr, x + r, y + r, r, rt::kPi, 3 * rt::kPi / 2);
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // A zero scale would put the context into a lasting error state.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, rt::kTau);
  // The path keeps its shape, while a later stroke gets an even width because the scaling is gone.
  cairo_restore(cr);
}

void shadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
  ellipse(cr, cx, cy, rx, ry);
  set(cr, Color::hex(0x000000, 0.28));
  cairo_fill(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, double rotation) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, starting straight up since y grows downwards; even ones are
    // tips. `rotation` is in radians.
    const double a = rotation - rt::kPi / 2 + i * rt::kPi / 5;
    const double rr = i % 2 == 0 ? outer : inner;
    cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

namespace {
thread_local TextRecord* record = nullptr;
}  // namespace

// Records nest like a stack: a line goes only to the innermost one, so they must end in reverse
// order, on the thread that made them.
TextRecord::TextRecord() : outer_(record) { record = this; }

TextRecord::~TextRecord() { record = outer_; }

void text(cairo_t* cr, std::string_view line, double cx, double y, double size, const Color& fill, Face f,
          double outline, const Color& outlineColor) {
  if (line.empty()) return;
  if (record) record->lines_.emplace_back(line);
  const std::string s(line);
  cairo_save(cr);
  cairo_set_font_face(cr, face(f));
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  // Centres by advance, not by ink: an advance of 90 around cx = 110 starts at 65.
  cairo_move_to(cr, cx - ext.x_advance / 2, y);
  cairo_text_path(cr, s.c_str());
  if (outline > 0) {
    set(cr, outlineColor);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroked before the fill, which then covers the inner half: an outline of 3 shows about 1.5
    // pixels.
    cairo_stroke_preserve(cr);
  }
  set(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

void fittedText(cairo_t* cr, std::string_view line, double cx, double y, double size, double maxWidth,
                const Color& fill, Face f, double outline) {
  const std::string s(line);
  cairo_save(cr);
  cairo_set_font_face(cr, face(f));
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  cairo_restore(cr);
  // One proportional step, never an enlargement: size 28 with an advance of 200 and a limit of 150
  // becomes 21. The outline is not counted in the width.
  if (ext.x_advance > maxWidth && ext.x_advance > 0) size *= maxWidth / ext.x_advance;
  text(cr, line, cx, y, size, fill, f, outline);
}

}  // namespace draw

}  // namespace orv::tools::content
