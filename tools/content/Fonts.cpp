#include "Fonts.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "Draw.h"
#include "Sheets.h"
#include "framework/display/BitmapFont.h"

namespace orv::tools::content {

namespace {

struct FontStyle {
  const char* name;
  Face face;
  double size;
  Color fill;
  Color fillBottom;  ///< a vertical gradient from `fill` to this
  double outline;
  /// Clear rows above and below the letters in every cell.
  int room = 0;
};

const FontStyle kStyles[] = {
    {"bigFont", Face::SerifBold, 40, Color::hex(0xFFE98A), Color::hex(0xD8901A), 4},
    {"comicsFont", Face::CondensedBold, 20, Color::hex(0xFFF6DC), Color::hex(0xF0DDB0), 2},
    {"flyingFont", Face::SansBold, 17, Color::hex(0xFFEF70), Color::hex(0xF5B030), 3},
    {"interfaceFont", Face::SansBold, 17, Color::hex(0xFFFFFF), Color::hex(0xE0E8F0), 3},
    {"taskFont", Face::CondensedBold, 16, Color::hex(0xFFF4D6), Color::hex(0xE8D8B0), 2.5},
    // A hint's message sets its rows 10 px closer than its cells are tall: the room keeps them apart.
    {"infoFont", Face::SansBold, 14, Color::hex(0xFFFFFF), Color::hex(0xF0F0F0), 2, 5},
};

/// The glyphs a font holds: every printable byte of the code page.
std::vector<int> glyphBytes() {
  std::vector<int> out;
  const auto& cp = Fonts::codePage();
  for (int b = 0x20; b < 0x100; ++b)
    if (cp[static_cast<size_t>(b)] >= 0x20 && b != 0x7F) out.push_back(b);
  return out;
}

void writeFont(const FontStyle& st, Output& out) {
  const std::vector<int> bytes = glyphBytes();
  const auto& cp = Fonts::codePage();
  // Measure with a scratch surface, under the options the glyphs are drawn with.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* m = cairo_create(scratch);
  cairo_set_font_face(m, draw::face(st.face));
  cairo_set_font_size(m, st.size);
  cairo_set_font_options(m, options);
  cairo_font_extents_t fe;
  cairo_font_extents(m, &fe);
  // Room for the outline on the left; on the right the glyph's own side bearing usually covers it.
  const int pad = static_cast<int>(std::ceil(st.outline / 2));
  const int height = static_cast<int>(std::ceil(fe.ascent + fe.descent)) + 2 * pad + 2 * st.room;
  const double baseline = std::ceil(fe.ascent) + pad + st.room;
  // Each cell holds exactly its glyph's ink, the outline's half width included. The game sets the
  // cells side by side, so the outlines of two letters meet as in any outlined lettering: a cell as
  // wide as the glyph's advance on top of its outline would space the letters apart. On the sheet
  // a clear column separates the cells, so no ink of one glyph lies in its neighbour's cell.
  std::vector<int> widths;
  std::vector<int> origins;
  int total = 0;
  for (int b : bytes) {
    // A soft hyphen draws as a hyphen; a no-break space as nothing of the width of a space.
    const int shown = cp[static_cast<size_t>(b)] == 0xAD ? '-' : cp[static_cast<size_t>(b)];
    cairo_text_extents_t ext;
    cairo_text_extents(m, orv::display::bitmapfont::encodeUtf8(shown).c_str(), &ext);
    int origin = pad;
    int w = std::max(2, static_cast<int>(std::ceil(ext.x_advance)) + pad);
    if (ext.width > 0) {
      const double inkLeft = ext.x_bearing - st.outline / 2, inkRight = ext.x_bearing + ext.width + st.outline / 2;
      origin = static_cast<int>(std::ceil(-inkLeft));
      w = static_cast<int>(std::ceil(origin + inkRight));
    }
    widths.push_back(w);
    origins.push_back(origin);
    total += w + 1;
  }
  cairo_destroy(m);
  cairo_surface_destroy(scratch);

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, total, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_font_face(cr, draw::face(st.face));
  cairo_set_font_size(cr, st.size);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  std::string desc = std::string(st.name) + " " + std::to_string(height) + " base " + std::to_string(static_cast<int>(baseline)) + "\n";
  desc += "chars " + std::to_string(bytes.size()) + " code-page " + Fonts::kCodePage + ": code x y height width\n";
  int x = 0;
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, baseline - fe.ascent, 0, baseline);
  cairo_pattern_add_color_stop_rgba(gradient, 0, st.fill.r, st.fill.g, st.fill.b, 1);
  cairo_pattern_add_color_stop_rgba(gradient, 1, st.fillBottom.r, st.fillBottom.g, st.fillBottom.b, 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int b = bytes[i];
    const int w = widths[i];
    const int shown = cp[static_cast<size_t>(b)] == 0xAD ? '-' : cp[static_cast<size_t>(b)];
    if (shown != 0xA0 && shown != ' ') {
      cairo_move_to(cr, x + origins[i], baseline);
      cairo_text_path(cr, orv::display::bitmapfont::encodeUtf8(shown).c_str());
      draw::set(cr, draw::kOutline);
      cairo_set_line_width(cr, st.outline);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
      cairo_set_source(cr, gradient);
      cairo_fill(cr);
    }
    // Nearly invisible pixels at both ends of the cell keep its width where the ink's edge column
    // is clear after all: the font loader trims every glyph to its visible columns.
    cairo_rectangle(cr, x, height - 1, 1, 1);
    cairo_rectangle(cr, x + w - 1, height - 1, 1, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 1.0 / 255);
    cairo_fill(cr);
    desc += std::to_string(b) + " " + std::to_string(x) + " 0 " + std::to_string(height) + " " + std::to_string(w);
    if (i + 1 < bytes.size()) desc += "\n";
    x += w + 1;
  }
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  // Straight alpha for the PNG.
  Sheets::Image img;
  img.width = total;
  img.height = height;
  img.pixels.resize(static_cast<size_t>(total) * static_cast<size_t>(height));
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int yy = 0; yy < height; ++yy) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(yy) * stride);
    for (int xx = 0; xx < total; ++xx) {
      const uint32_t p = row[xx];
      const uint32_t a = p >> 24;
      uint32_t v = 0;
      if (a == 255) {
        v = p;
      } else if (a > 0) {
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        v = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
      }
      img.pixels[static_cast<size_t>(yy) * static_cast<size_t>(total) + static_cast<size_t>(xx)] = v;
    }
  }
  cairo_surface_destroy(s);
  const std::string base = std::string("interface/fonts/") + st.name;
  out.write(base + ".png", Sheets::encodePng(img, base + ".png"));
  out.write(base + "Desc.fh", desc);
}

}  // namespace

const std::vector<std::string>& Fonts::names() {
  static const std::vector<std::string> n = {"bigFont", "comicsFont", "flyingFont", "interfaceFont", "taskFont", "infoFont"};
  return n;
}

const std::vector<int>& Fonts::codePage() {
  static const std::vector<int> table = [] {
    std::vector<int> t(256, 0);
    for (int b = 1; b < 0x80; ++b) t[static_cast<size_t>(b)] = b;
    // Windows-1251: Cyrillic and the typographic signs of 0x80-0xBF; 0x98 is undefined.
    static const int high[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
        0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
        0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
        0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
        0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    for (int i = 0; i < 64; ++i) t[static_cast<size_t>(0x80 + i)] = high[i];
    for (int i = 0; i < 64; ++i) t[static_cast<size_t>(0xC0 + i)] = 0x0410 + i;
    return t;
  }();
  return table;
}

std::string Fonts::codePageText() {
  std::string s = "# Code page ";
  s += kCodePage;
  s += ": byte<TAB>Unicode code point. Texts are converted through this table before the bitmap\n";
  s += "# fonts draw them; every font holds a glyph for every byte listed.\n";
  const auto& cp = codePage();
  for (int b = 1; b < 256; ++b) {
    if (cp[static_cast<size_t>(b)] == 0) continue;
    char line[32];
    std::snprintf(line, sizeof line, "%d\t0x%04X\n", b, cp[static_cast<size_t>(b)]);
    s += line;
  }
  return s;
}

void Fonts::write(Output& out) {
  out.write(std::string("interface/fonts/") + kCodePage + ".txt", codePageText());
  for (const FontStyle& st : kStyles) writeFont(st, out);
}

}  // namespace orv::tools::content
