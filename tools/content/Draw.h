#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::tools::content {

/// A colour with straight (not premultiplied) alpha, each channel 0 to 1.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;

  [[nodiscard]] static Color hex(uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
  }
  /// Towards white (k > 0) or black (k < 0) by |k|.
  [[nodiscard]] Color shade(double k) const;
  [[nodiscard]] Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  [[nodiscard]] Color mix(const Color& o, double k) const {
    return {r + (o.r - r) * k, g + (o.g - g) * k, b + (o.b - b) * k, a + (o.a - a) * k};
  }
};

/// The typefaces of the placeholder art and the bitmap fonts, all DejaVu files read by path so the
/// result does not depend on the machine's font configuration.
enum class Face { Sans, SansBold, SerifBold, CondensedBold, MonoBold };

/// Drawing helpers shared by every painter: the house style is flat fills, a dark brown outline,
/// a lighter rim on top and a soft ground shadow.
namespace draw {

/// The outline colour of every map picture.
inline const Color kOutline = Color::hex(0x2B1D12);
/// The skin of every person drawn.
inline const Color kSkin = Color::hex(0xE8B98A);

void set(cairo_t* cr, const Color& c);
/// Fills the current path with `fill` and strokes it with the outline, keeping nothing.
void fillStroke(cairo_t* cr, const Color& fill, double lineWidth = 2, const Color& outline = kOutline);
/// Fills the current path with a vertical gradient from `top` to `bottom` between y0 and y1, then
/// strokes it with the outline.
void fillGradient(cairo_t* cr, const Color& top, const Color& bottom, double y0, double y1, double lineWidth = 2);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
/// A soft dark ellipse on the ground.
void shadow(cairo_t* cr, double cx, double cy, double rx, double ry);
/// A five-pointed star path.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, double rotation = 0);

/// One line of text centred on (cx, baseline y) in `face` at `size` pixels, with an optional outline.
void text(cairo_t* cr, std::string_view line, double cx, double y, double size, const Color& fill,
          Face face = Face::SansBold, double outline = 0, const Color& outlineColor = kOutline);
/// Text fitted into a width: the size shrinks until the line fits `maxWidth`.
void fittedText(cairo_t* cr, std::string_view line, double cx, double y, double size, double maxWidth,
                const Color& fill, Face face = Face::SansBold, double outline = 0);

/// Keeps every line that `text` (and so `fittedText`) draws on this thread while it lives: the
/// words a picture carries, for the checks that pictures name nothing a player should not read.
class TextRecord {
 public:
  TextRecord();
  ~TextRecord();
  TextRecord(const TextRecord&) = delete;
  TextRecord& operator=(const TextRecord&) = delete;
  [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

 private:
  friend void text(cairo_t*, std::string_view, double, double, double, const Color&, Face, double, const Color&);
  std::vector<std::string> lines_;
  TextRecord* outer_;
};

/// The cairo face of a typeface, loaded on first use; lives until `releaseFaces`.
cairo_font_face_t* face(Face f);
/// The DejaVu file behind a typeface.
std::string facePath(Face f);
/// Frees the loaded faces and FreeType; call once at the end, after every surface is gone.
void releaseFaces();

}  // namespace draw

}  // namespace orv::tools::content
