/*
 * Builds one tall PNG that previews generated content: a sample line in each bitmap font, then for
 * each picture group a title bar, an animation strip and a grid of labelled thumbnails. Images and
 * font descriptors are read back from disk under the root, so those files must be written before
 * the sheet is made. Each image becomes a cairo surface, one frame is located in it, and that
 * frame is scaled into its box. The page height is worked out before drawing starts, so the height
 * sum and the drawing steps must advance by matching amounts.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "Draw.h"
#include "Fonts.h"
#include "Sheets.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/display/Webp.h"
#include "runtime/Error.h"

namespace orv::tools::content {

namespace {

constexpr int kWidth = 1700;

/// A decoded file as a premultiplied cairo surface.
cairo_surface_t* load(const std::string& path) {
  // The decoder is picked by a case-sensitive ".webp" suffix; other names go to the general bitmap
  // decoder. The caller owns the returned surface and must destroy it.
  const std::vector<uint8_t> bytes = platform::Files::readBytes(path);
  rt::Ref<platform::BitmapData> bmp = path.ends_with(".webp") ? platform::Webp::decodeARGB(bytes, path)
                                                              : platform::BitmapData::decode(bytes, path);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bmp->width(), bmp->height());
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < bmp->height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < bmp->width(); ++x) {
      const uint32_t p = bmp->getPixel32(x, y);
      const uint32_t a = p >> 24;
      // Cairo expects colour already multiplied by alpha. Adding 127 rounds to nearest: c = 200
      // with a = 128 gives 25727 / 255 = 100, while a = 255 leaves c unchanged.
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm((p >> 16) & 0xFF) << 16) | (pm((p >> 8) & 0xFF) << 8) | pm(p & 0xFF);
    }
  }
  // Cairo has to be told that the pixels were changed directly, or it may go on using cached
  // contents.
  cairo_surface_mark_dirty(s);
  return s;
}

/// Draws the source rectangle (sx, sy, sw, sh) of `img` fitted into the box (x, y, bw, bh).
void blitFit(cairo_t* cr, cairo_surface_t* img, double sx, double sy, double sw, double sh, double x, double y, double bw,
             double bh) {
  // Keeps the aspect ratio and enlarges at most twice. A 40x40 frame in a 120x120 box gets k = 2,
  // is drawn at 80x80 and is centred with 20 pixels on each side.
  const double k = std::min({bw / sw, bh / sh, 2.0});
  cairo_save(cr);
  cairo_translate(cr, x + (bw - sw * k) / 2, y + (bh - sh * k) / 2);
  // The clip is set before scaling, so it is in page pixels. Without it the paint below would also
  // show neighbouring frames of the sheet.
  cairo_rectangle(cr, 0, 0, sw * k, sh * k);
  cairo_clip(cr);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, img, -sx, -sy);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

/// The top-left corner of frame `k` of a picture in its sheet.
std::pair<double, double> frameOrigin(const Picture& p, int k) {
  // With an atlas, the frame number selects an entry, wrapping past the end, and the entry names
  // the cell. Cells run row by row: cell 6 in 4 columns of 32x32 frames starts at (64, 32).
  // Columns are kept at 1 or more to avoid dividing by zero.
  int cell = k;
  if (!p.atlas.empty()) cell = p.atlas[static_cast<size_t>(k) % p.atlas.size()].cell;
  const int columns = p.custom ? 1 : std::max(1, p.columns);
  return {static_cast<double>((cell % columns) * p.frameWidth), static_cast<double>((cell / columns) * p.frameHeight)};
}

int frameCount(const Picture& p) {
  if (p.custom) return 1;
  // Counts atlas entries rather than distinct cells, which matches the index frameOrigin takes.
  if (!p.atlas.empty()) return static_cast<int>(p.atlas.size());
  return p.frames();
}

/// Draws a line of text with a generated bitmap font: its sheet and descriptor, read back.
double fontLine(cairo_t* cr, const std::string& root, const std::string& font, const std::string& text, double x, double y) {
  cairo_surface_t* sheet = load(root + "/interface/fonts/" + font + ".png");
  std::istringstream desc(platform::Files::readText(root + "/interface/fonts/" + font + "Desc.fh"));
  std::string line;
  std::getline(desc, line);
  // The height is the number after the first space of the first line. The second line is read only
  // to step over it.
  const int height = std::atoi(line.substr(line.find(' ') + 1).c_str());
  std::getline(desc, line);
  std::map<int, std::pair<int, int>> glyphs;
  while (std::getline(desc, line)) {
    int code = 0, gx = 0, unused1 = 0, unused2 = 0, gw = 0;
    std::istringstream fields(line);
    fields >> code >> gx >> unused1 >> unused2 >> gw;
    glyphs[code] = {gx, gw};
  }
  // Code points to code-page bytes.
  std::map<int, int> toByte;
  const auto& cp = Fonts::codePage();
  // Inverts the code page so a decoded character can be turned into the byte that keys the glyph
  // table. Zero entries are skipped.
  for (int b = 0; b < 256; ++b)
    if (cp[static_cast<size_t>(b)]) toByte[cp[static_cast<size_t>(b)]] = b;
  double cx = x;
  for (size_t i = 0; i < text.size();) {
    int c = static_cast<unsigned char>(text[i]);
    int len = 1;
    // Decodes UTF-8 sequences of up to three bytes; the text must be well formed. The bytes D0 9F
    // give (0x10 << 6) | 0x1F = 0x41F.
    if (c >= 0xE0) {
      c = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
      len = 3;
    } else if (c >= 0xC0) {
      c = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
      len = 2;
    }
    i += static_cast<size_t>(len);
    const auto b = toByte.find(c);
    // A space is not drawn but advances by the width of 'e'. Characters without a glyph are
    // dropped and take no room.
    const auto g = b == toByte.end() ? glyphs.end() : glyphs.find(c == ' ' ? 'e' : b->second);
    if (g == glyphs.end()) continue;
    if (c != ' ') {
      cairo_save(cr);
      cairo_rectangle(cr, cx, y, g->second.second, height);
      cairo_clip(cr);
      // Shifts the whole sheet so the glyph's column lands on the pen: with the glyph at 40 and
      // the pen at 170, the sheet starts at 130. The clip hides the rest.
      cairo_set_source_surface(cr, sheet, cx - g->second.first, y);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cx += g->second.second;
  }
  cairo_surface_destroy(sheet);
  return height;
}

}  // namespace

void ContactSheet::write(const std::string& root, const std::vector<Picture>& pictures, const std::string& path) {
  std::map<std::string, std::vector<const Picture*>> groups;
  // The map sorts by name, so this list keeps the groups in order of first appearance. The groups
  // hold pointers into the caller's vector, which must stay unchanged meanwhile.
  std::vector<std::string> order;
  for (const Picture& p : pictures) {
    if (!groups.count(p.group)) order.push_back(p.group);
    groups[p.group].push_back(&p);
  }
  // 1700 / 130 gives 13 thumbnails per row, so a sampled group fills two rows of 26 in total.
  constexpr int kThumb = 120, kLabel = 16, kPerRow = kWidth / (kThumb + 10);
  constexpr int kSamples = 2 * kPerRow;
  // Groups up to this size show every picture (each item kind in each state, every ground); the
  // big ones show an even sample.
  constexpr int kWhole = 100;
  auto shown = [](size_t size) { return static_cast<int>(size) <= kWhole ? static_cast<int>(size) : kSamples; };
  // Allows 60 pixels for each of six font lines. Each group then adds its title, strip and
  // thumbnail rows: 26 thumbnails need 34 + 110 + 2 * 144 = 432.
  int height = 40 + 6 * 60 + 20;
  for (const std::string& g : order) {
    const int n = shown(groups[g].size());
    height += 34 + 110 + ((n + kPerRow - 1) / kPerRow) * (kThumb + kLabel + 8);
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.23, 0.27, 0.32);
  cairo_paint(cr);
  double y = 30;
  draw::text(cr, "Orvathil placeholder content", kWidth / 2.0, y, 24, Color::hex(0xFFFFFF), Face::SansBold);
  y += 20;
  for (const std::string& font : Fonts::names()) {
    draw::text(cr, font, 80, y + 30, 13, Color::hex(0xC8D0D8), Face::Sans);
    y += fontLine(cr, root, font, "Repair the farm! 0123456789 (12/40) — Привет, Мирон №5?", 170, y) + 10;
  }
  y += 10;
  for (const std::string& g : order) {
    const auto& list = groups[g];
    cairo_set_source_rgb(cr, 0.3, 0.35, 0.4);
    cairo_rectangle(cr, 0, y, kWidth, 26);
    cairo_fill(cr);
    draw::text(cr, g + " (" + std::to_string(list.size()) + " files)", kWidth / 2.0, y + 19, 16, Color::hex(0xFFFFFF));
    y += 34;
    // The first animated picture of the group, frame by frame, to show that it moves.
    const Picture* anim = nullptr;
    for (const Picture* p : list)
      if (frameCount(*p) >= 4) {
        anim = p;
        break;
      }
    if (anim) {
      cairo_surface_t* img = load(root + "/" + anim->file);
      const int n = std::min(12, frameCount(*anim));
      for (int k = 0; k < n; ++k) {
        // Spreads up to 12 picks over the animation: of 30 frames, k = 1 takes frame 2 and k = 11
        // takes frame 27. Shorter animations show each frame once.
        const int f = k * frameCount(*anim) / n;
        const auto [fx, fy] = frameOrigin(*anim, f);
        cairo_set_source_rgb(cr, 0.4, 0.45, 0.5);
        cairo_rectangle(cr, 10 + k * 110, y, 100, 100);
        cairo_fill(cr);
        blitFit(cr, img, fx, fy, anim->frameWidth, anim->frameHeight, 10 + k * 110, y, 100, 100);
      }
      draw::text(cr, anim->name + " (" + std::to_string(frameCount(*anim)) + " frames)", 10 + n * 110 + 200, y + 55, 12,
                 Color::hex(0xE0E8F0), Face::Sans);
      cairo_surface_destroy(img);
    }
    // Advances even when the group has no animation, because the height sum reserves this strip
    // for every group.
    y += 110;
    const int n = shown(list.size());
    for (int i = 0; i < n; ++i) {
      // Takes evenly spaced pictures: 260 files with n = 26 gives every tenth. When n equals the
      // list size, the index is simply i.
      const Picture& p = *list[static_cast<size_t>(i) * list.size() / static_cast<size_t>(n)];
      const double x = 10 + (i % kPerRow) * (kThumb + 10);
      const double ty = y + (i / kPerRow) * (kThumb + kLabel + 8);
      cairo_set_source_rgb(cr, 0.4, 0.45, 0.5);
      cairo_rectangle(cr, x, ty, kThumb, kThumb);
      cairo_fill(cr);
      cairo_surface_t* img = load(root + "/" + p.file);
      const auto [fx, fy] = frameOrigin(p, 0);
      // Custom and jpeg pictures are fitted by their decoded size instead of by frame size.
      const double fw = p.custom || p.jpeg ? cairo_image_surface_get_width(img) : p.frameWidth;
      const double fh = p.custom || p.jpeg ? cairo_image_surface_get_height(img) : p.frameHeight;
      blitFit(cr, img, fx, fy, fw, fh, x, ty, kThumb, kThumb);
      cairo_surface_destroy(img);
      // Keeps the part after the last slash; without a slash, rfind's npos plus 1 wraps to 0 and
      // the whole name stays.
      const std::string label = p.name.substr(p.name.rfind('/') + 1);
      draw::fittedText(cr, label, x + kThumb / 2.0, ty + kThumb + 13, 11, kThumb, Color::hex(0xE0E8F0), Face::Sans);
    }
    y += ((n + kPerRow - 1) / kPerRow) * (kThumb + kLabel + 8);
  }
  cairo_destroy(cr);
  const Sheets::Image img = [&] {
    Sheets::Image out;
    out.width = kWidth;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(kWidth) * static_cast<size_t>(height));
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int yy = 0; yy < height; ++yy) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(yy) * stride);
      // The page began with an opaque fill, so the premultiplied colours can be copied as they
      // are, with alpha forced to full.
      for (int xx = 0; xx < kWidth; ++xx) out.pixels[static_cast<size_t>(yy) * kWidth + static_cast<size_t>(xx)] = row[xx] | 0xFF000000u;
    }
    return out;
  }();
  cairo_surface_destroy(s);
  const std::vector<uint8_t> png = Sheets::encodePng(img, path);
  platform::Files::writeBytes(path, png);
}

}  // namespace orv::tools::content
