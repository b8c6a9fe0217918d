/*
 * Turns a Picture's description into the bytes of an image file and the JSON text that says how to
 * cut it into frames. Writing renders the sheet with Cairo, converts it to straight-alpha pixels,
 * builds the descriptor, lets trimming replace both if asked, then encodes and hands the results
 * to the output. Drawing, descriptor and trimming all find cell k at column k % columns and row k
 * / columns, so a change to that rule must reach all three. Collecting texts runs the same
 * painting code on a surface without pixels.
 */
#include "Sheets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <tuple>

#include "JsonWriter.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Webp.h"
#include "runtime/Error.h"

namespace orv::tools::content {

namespace {

/// Cairo draws premultiplied; pictures are stored with straight alpha.
Sheets::Image fromSurface(cairo_surface_t* s) {
  // Pending drawing has to reach the pixel memory before it is read directly.
  cairo_surface_flush(s);
  Sheets::Image img;
  img.width = cairo_image_surface_get_width(s);
  img.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
  for (int y = 0; y < img.height; ++y) {
    // Rows lie stride bytes apart, which may be more than width × 4, so the offset is counted in
    // bytes before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      uint32_t out = 0;
      if (a == 255) {
        out = p;
      } else if (a > 0) {
        // Divides by alpha with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. The
        // cap at 255 keeps a channel from spilling into its neighbour when packed.
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        out = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
      }
      img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] = out;
    }
  }
  return img;
}

// Expects the origin at the frame's corner. A painter takes the place of the art, while the
// overlay goes over either of them.
void paintFrame(cairo_t* cr, const Picture& p, const Art& art, double t) {
  const double w = p.frameWidth, h = p.frameHeight;
  // The frame is gathered in a group so that it fades as one image; fading each shape alone would
  // let the overlapped ones show through.
  if (p.fade != Picture::Fade::None) cairo_push_group(cr);
  if (p.painter) {
    p.painter(cr, w, h, t);
  } else {
    paintArt(cr, art, w, h, t);
  }
  if (p.overlay) paintArt(cr, *p.overlay, w, h, t);
  if (p.fade != Picture::Fade::None) {
    cairo_pop_group_to_source(cr);
    // With ten frames t runs from 0 to 0.9, so a fade in goes from 0.1 to 1 and a fade out from 1
    // to 0.1: neither spends a frame on nothing.
    cairo_paint_with_alpha(cr, p.fade == Picture::Fade::In ? std::min(1.0, 0.1 + t) : 1 - t);
  }
}

// The caller owns the surface and must free it. Rows are copied one by one because the surface's
// pitch may be wider than the image's row.
SDL_Surface* toSurface(const Sheets::Image& image) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw rt::Error(std::string("Can't make a picture surface: ") + SDL_GetError());
  for (int y = 0; y < image.height; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                static_cast<size_t>(image.width) * 4);
  return s;
}

// The write position left by the encoder is the length of the file, so this must run before
// anything else moves the stream. A failed tell, which is negative, gives no bytes.
std::vector<uint8_t> drain(SDL_RWops* rw) {
  const Sint64 size = SDL_RWtell(rw);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<Sint64>(size, 0)));
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  if (!bytes.empty()) SDL_RWread(rw, bytes.data(), 1, bytes.size());
  return bytes;
}

/// A growable in-memory stream for SDL_image's writers, which need a seekable target.
class MemoryStream {
 public:
  // The stream keeps the buffer's address and can't outgrow it, so the capacity must cover the
  // whole encoded file from the start.
  explicit MemoryStream(size_t capacity) : buffer_(capacity), rw_(SDL_RWFromMem(buffer_.data(), static_cast<int>(capacity))) {}
  ~MemoryStream() {
    if (rw_) SDL_RWclose(rw_);
  }
  // A copy would close the same stream twice.
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  [[nodiscard]] SDL_RWops* rw() const { return rw_; }

 private:
  // Declared before the stream, since members are built in this order and the stream needs the
  // buffer's address.
  std::vector<uint8_t> buffer_;
  SDL_RWops* rw_;
};

}  // namespace

Sheets::Image Sheets::render(const Picture& p) {
  const bool atlas = !p.cells.empty();
  const int cellCount = atlas ? static_cast<int>(p.cells.size()) : p.frames();
  const int columns = p.custom ? 1 : p.columns;
  // Rows are added when the cells don't fit: 5 cells in 2 columns need (5 + 1) / 2 = 3.
  const int rows = p.custom ? 1 : std::max(p.rows, (cellCount + columns - 1) / columns);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * p.frameWidth, rows * p.frameHeight);
  cairo_t* cr = cairo_create(s);
  if (p.custom) {
    p.custom(cr, p.frameWidth, p.frameHeight);
  } else {
    const int total = p.total > 0 ? p.total : cellCount;
    for (int k = 0; k < cellCount; ++k) {
      cairo_save(cr);
      cairo_translate(cr, (k % columns) * p.frameWidth, (k / columns) * p.frameHeight);
      cairo_rectangle(cr, 0, 0, p.frameWidth, p.frameHeight);
      // Keeps a frame's drawing out of its neighbours. The restore below must lift the clip, or
      // the next cell's clip would meet it in an empty area.
      cairo_clip(cr);
      if (atlas) {
        paintFrame(cr, p, p.cells[static_cast<size_t>(k)].art, p.cells[static_cast<size_t>(k)].t);
      } else {
        // A part file with first = 8 of total = 16 starts at t = 0.5, so the parts join into one
        // animation.
        paintFrame(cr, p, p.art, static_cast<double>(p.first + k) / total);
      }
      cairo_restore(cr);
    }
  }
  // Cairo remembers the first error and ignores later drawing, so one check covers all frames. It
  // is read before the context goes and thrown only after both objects are released.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  Image img = fromSurface(s);
  cairo_surface_destroy(s);
  if (status != CAIRO_STATUS_SUCCESS)
    throw rt::Error("Drawing " + p.name + " failed: " + cairo_status_to_string(status));
  return img;
}

std::string Sheets::descriptor(const Picture& p) {
  if (p.descriptor.empty()) return {};
  JsonWriter j;
  j.beginObject();
  if (!p.atlas.empty()) {
    j.key("frames").beginArray();
    for (const AtlasFrame& f : p.atlas) {
      const int x = (f.cell % p.columns) * p.frameWidth;
      const int y = (f.cell / p.columns) * p.frameHeight;
      j.beginObject();
      j.key("frame").beginObject().key("x").value(x).key("y").value(y).key("w").value(p.frameWidth).key("h").value(p.frameHeight).endObject();
      j.key("spriteSourceSize").beginObject();
      // For the eyes of "deradi", a 20 × 6 cell centred at (70, 359), this writes 60 and 356
      // within the 1024 × 768 box.
      j.key("x").value(static_cast<int>(f.left)).key("y").value(static_cast<int>(f.top));
      j.key("w").value(p.frameWidth).key("h").value(p.frameHeight).endObject();
      j.key("sourceSize").beginObject();
      j.key("w").value(static_cast<int>(f.boxWidth > 0 ? f.boxWidth : p.frameWidth));
      j.key("h").value(static_cast<int>(f.boxHeight > 0 ? f.boxHeight : p.frameHeight)).endObject();
      j.endObject();
    }
    j.endArray();
  } else {
    j.key("columns").value(p.custom ? 1 : p.columns).key("rows").value(p.custom ? 1 : p.rows);
    if (p.count > 0 && !p.custom) j.key("count").value(p.count);
  }
  j.endObject();
  return j.text() + "\n";
}

std::vector<uint8_t> Sheets::encodeWebp(const Image& image, bool lossless) {
  // The object model counts live objects without atomics, so pictures are made and freed one
  // thread at a time; the encoding itself runs in parallel.
  static std::mutex lifetime;
  // Optional, so that making and freeing the bitmap can each happen under the lock with the
  // encoding between them, outside it.
  std::optional<platform::BitmapData> bitmap;
  {
    std::lock_guard lock(lifetime);
    bitmap.emplace(image.width, image.height, true, 0);
  }
  bitmap->mutablePixels() = image.pixels;
  bitmap->markChanged();
  // The fastest setting: lossless files grow by a third and the generator runs five times faster
  // (most of its time was spent compressing).
  std::vector<uint8_t> bytes = platform::Webp::encode(*bitmap, 88, lossless, 0);
  std::lock_guard lock(lifetime);
  // Freed by hand while the lock is held; left to the end of the function, it would go after the
  // lock, which is declared later and so released first.
  bitmap.reset();
  return bytes;
}

std::vector<uint8_t> Sheets::encodeJpeg(const Image& image, const std::string& name) {
  SDL_Surface* s = toSurface(image);
  MemoryStream mem(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4 + 65536);
  // The 0 leaves the stream open, because its bytes are still to be drained and its owner closes
  // it.
  const int rc = IMG_SaveJPG_RW(s, mem.rw(), 0, 88);
  SDL_FreeSurface(s);
  if (rc != 0) throw rt::Error("Can't encode " + name + " as JPEG: " + IMG_GetError());
  return drain(mem.rw());
}

std::vector<uint8_t> Sheets::encodePng(const Image& image, const std::string& name) {
  SDL_Surface* s = toSurface(image);
  // Five bytes a pixel rather than four, since lossless data that doesn't compress can exceed its
  // raw size.
  MemoryStream mem(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 5 + 65536);
  const int rc = IMG_SavePNG_RW(s, mem.rw(), 0);
  SDL_FreeSurface(s);
  if (rc != 0) throw rt::Error("Can't encode " + name + " as PNG: " + IMG_GetError());
  return drain(mem.rw());
}

std::vector<std::string> Sheets::texts(const Picture& p) {
  draw::TextRecord record;
  // Without extents the recording surface is unbounded, so frames can all be painted at the same
  // origin with no grid or clip.
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(s);
  if (p.custom) {
    p.custom(cr, p.frameWidth, p.frameHeight);
  } else if (!p.cells.empty()) {
    for (const Cell& c : p.cells) paintFrame(cr, p, c.art, c.t);
  } else {
    const int total = p.total > 0 ? p.total : p.frames();
    for (int k = 0; k < p.frames(); ++k) paintFrame(cr, p, p.art, static_cast<double>(p.first + k) / total);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return record.lines();
}

// The result is relative to the given area: visible columns 70 to 79 in an area starting at x = 64
// give x = 6, width 10. Width 0 means no pixel reached the alpha.
Sheets::Image::Area Sheets::Image::bounds(const Area& within, uint32_t minAlpha) const {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  const int endY = std::min(within.y + within.height, height), endX = std::min(within.x + within.width, width);
  for (int y = std::max(within.y, 0); y < endY; ++y)
    for (int x = std::max(within.x, 0); x < endX; ++x)
      if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] >> 24) >= minAlpha) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left - within.x, top - within.y, right - left + 1, bottom - top + 1};
}

std::pair<Sheets::Image, std::string> Sheets::trimmed(const Picture& p, const Image& sheet) {
  if (!p.cells.empty() || p.custom || p.jpeg || p.descriptor.empty())
    throw rt::Error(p.name + ": only a grid picture with a descriptor can be stored trimmed");
  std::vector<Image::Area> boxes;
  int width = 0, height = 1;
  for (int k = 0; k < p.frames(); ++k) {
    // A minimum alpha of 1 counts even the faintest pixel, so trimming drops only fully clear
    // ones.
    Image::Area b = sheet.bounds({(k % p.columns) * p.frameWidth, (k / p.columns) * p.frameHeight, p.frameWidth, p.frameHeight}, 1);
    // A frame with nothing visible keeps one clear pixel: an atlas frame must cut some picture.
    if (b.width == 0) b = {0, 0, 1, 1};
    boxes.push_back(b);
    // Boxes of 10 × 20 and 30 × 12 pack into a strip of 40 × 20, clear below the shorter one.
    width += b.width;
    height = std::max(height, b.height);
  }
  Image packed{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
  JsonWriter j;
  j.beginObject().key("frames").beginArray();
  int at = 0;
  for (int k = 0; k < p.frames(); ++k) {
    const Image::Area& b = boxes[static_cast<size_t>(k)];
    // The box is relative to its frame, so the frame's corner is added back to find it in the
    // sheet.
    const int x0 = (k % p.columns) * p.frameWidth + b.x, y0 = (k / p.columns) * p.frameHeight + b.y;
    for (int y = 0; y < b.height; ++y)
      std::memcpy(packed.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(at),
                  sheet.pixels.data() + static_cast<size_t>(y0 + y) * static_cast<size_t>(sheet.width) + static_cast<size_t>(x0),
                  static_cast<size_t>(b.width) * 4);
    // Held frames repeat the entry, not the pixels: 8 drawn frames with hold 3 make 24 entries
    // over 8 rectangles.
    for (int shown = 0; shown < std::max(1, p.hold); ++shown) {
      j.beginObject();
      j.key("frame").beginObject().key("x").value(at).key("y").value(0).key("w").value(b.width).key("h").value(b.height).endObject();
      j.key("spriteSourceSize").beginObject();
      j.key("x").value(b.x).key("y").value(b.y).key("w").value(b.width).key("h").value(b.height).endObject();
      j.key("sourceSize").beginObject().key("w").value(p.frameWidth).key("h").value(p.frameHeight).endObject();
      j.endObject();
    }
    at += b.width;
  }
  j.endArray().endObject();
  return {std::move(packed), j.text() + "\n"};
}

void Sheets::write(const Picture& p, Output& out) {
  Image img = render(p);
  std::string d = descriptor(p);
  // The image and descriptor are replaced together, as the plain grid's descriptor doesn't fit the
  // packed strip.
  if (p.trim) std::tie(img, d) = trimmed(p, img);
  out.write(p.file, p.jpeg ? encodeJpeg(img, p.file) : encodeWebp(img, !p.lossy));
  if (!d.empty()) out.write(p.descriptor, d);
}

}  // namespace orv::tools::content
