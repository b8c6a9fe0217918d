/*
 * Holds a picture as 0xAARRGGBB words, colours not multiplied by alpha, and derives other forms
 * from them: an SDL texture, a mirrored texture, a premultiplied cairo surface and a
 * colour-transformed copy. Edits end in markChanged(), and derived forms and cached findings
 * remember the version they were made from, so they are remade when next asked for after a change.
 * Vector drawing goes the other way, onto the cairo surface and back into the pixels. The pixels
 * can be dropped while the texture lives on, so whatever is worked out from them must be found
 * before that.
 */
#include "platform/display/BitmapData.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/display/CairoCanvas.h"
#include "platform/display/DisplayRenderer.h"
#include "platform/display/Pixels.h"
#include "platform/display/RenderDevice.h"
#include "platform/display/Webp.h"
#include "runtime/Error.h"

namespace orv::platform {

static_assert(std::endian::native == std::endian::little,
              "pixels are shared with SDL, cairo and libwebp as little-endian 0xAARRGGBB words");

namespace {

// Limit for each side in pixels, applied both to new pictures and to files before they are
// decoded.
constexpr int kMaxSide = 16384;

std::string sizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// A decoded picture holds at most this many pixels (256 MB).
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// A RIFF file has its length in bytes 4 to 7, so the two tags are compared on either side of it.
bool isWebp(std::span<const uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

// Most significant byte first: the bytes 01 2C give 1 << 8 | 0x2C = 300. The caller must have
// checked that the bytes are there.
uint32_t bigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// Sizes of -1 mean that the format was recognised but its size could not be read;
// checkDecodedSize() then refuses the file and names the format.
struct HeaderSize {
  const char* format;
  int64_t width;
  int64_t height;
};

/// The size a PNG, JPEG or GIF file's header gives, read without decoding anything; the format
/// alone when the header is cut short, nothing for other formats.
std::optional<HeaderSize> headerSize(std::span<const uint8_t> b) {
  const size_t n = b.size();
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(b.data(), kPng, 8) == 0) {
    // The first chunk is IHDR: width and height as 32-bit big-endian numbers.
    if (n < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return HeaderSize{"PNG", -1, -1};
    // The signature takes 8 bytes and the chunk's length and type 8 more, so the width starts at
    // byte 16 and the height ends at byte 23.
    return HeaderSize{"PNG", bigEndian(&b[16], 4), bigEndian(&b[20], 4)};
  }
  if (n >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0)) {
    // The first image's descriptor sizes what is decoded; it follows the colour table and any extensions.
    if (n < 13) return HeaderSize{"GIF", -1, -1};
    // The fixed header takes 13 bytes. The top bit of byte 10 announces a colour table with 2 <<
    // (low three bits) entries of three bytes: 0xF7 gives 256 entries, 768 bytes, so the scan
    // starts at 781.
    size_t i = 13 + ((b[10] & 0x80) ? 3 * (size_t{2} << (b[10] & 7)) : 0);
    // An extension is 0x21, a label, then blocks led by their length, up to a block of length 0.
    // The inner loop steps over each length byte with its data, and the last increment passes the
    // closing zero.
    while (i < n && b[i] == 0x21) {
      for (i += 2; i < n && b[i] != 0; i += b[i] + size_t{1}) {
      }
      ++i;
    }
    // The descriptor is 0x2C, four bytes of position, then width and height as little-endian
    // 16-bit numbers: nine bytes in all.
    if (i + 9 > n || b[i] != 0x2C) return HeaderSize{"GIF", -1, -1};
    return HeaderSize{"GIF", b[i + 5] | b[i + 6] << 8, b[i + 7] | b[i + 8] << 8};
  }
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    // Segments up to the start of frame, which holds the height and the width.
    for (size_t i = 2; i + 4 <= n;) {
      // A segment must start with 0xFF; anything else means the chain of lengths has lost its
      // place, and the size counts as unreadable.
      if (b[i] != 0xFF) break;
      uint8_t marker = b[i + 1];
      // 0xFF may be repeated as padding before a marker, so only one byte is passed here.
      if (marker == 0xFF) {
        ++i;
        continue;
      }
      // These markers stand alone, so the bytes after them must not be read as a length.
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
        i += 2;
        continue;
      }
      // Three codes inside the start-of-frame range mean something else: 0xC4 holds Huffman
      // tables, 0xC8 is reserved and 0xCC sets up arithmetic coding.
      bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (i + 9 > n) break;
        return HeaderSize{"JPEG", bigEndian(&b[i + 7], 2), bigEndian(&b[i + 5], 2)};
      }
      // The length counts its own two bytes but not the marker's: a length of 16 moves on by 18.
      // Even a length of 0 moves on by 2, so the loop ends.
      i += 2 + bigEndian(&b[i + 2], 2);
    }
    return HeaderSize{"JPEG", -1, -1};
  }
  return std::nullopt;
}

}  // namespace

// Throws before taking memory when a side is out of range. Without transparency the alpha byte is
// forced to 0xFF, here and in the methods that write pixels: a fill of 0x00112233 is kept as
// 0xFF112233.
BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    throw rt::Error("Invalid BitmapData size " + sizeText(width, height));
  }
  if (!transparent) fillColor |= 0xFF000000;
  pixels_.assign(size_t(width) * size_t(height), fillColor);
}

BitmapData::~BitmapData() {
  releaseTexture();
  if (cairo_) cairo_surface_destroy(cairo_);
}

// Takes 64-bit sizes, since a PNG header can name sides beyond an int. The sides are tested before
// the product is formed, which keeps it from overflowing. Both limits count: 8192 x 8192 is
// exactly 2^26 pixels and passes, while 16384 x 8192 is within the side limit but refused.
void BitmapData::checkDecodedSize(int64_t width, int64_t height, std::string_view name, std::string_view format) {
  if (width < 1 || height < 1) {
    throw rt::Error(std::string(name) + ": damaged " + std::string(format) + " image (its header gives no usable size)");
  }
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    throw rt::Error(std::string(name) + ": image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                    "; at most " + std::to_string(kMaxSide) + " pixels a side and " + std::to_string(kMaxPixels) +
                    " in all)");
  }
}

// WebP goes to its own decoder. For the rest the header is checked, SDL_image decodes, and the
// result is converted to this class's pixel layout and copied into a new picture.
rt::Ref<BitmapData> BitmapData::decode(std::span<const uint8_t> bytes, std::string_view name) {
  if (bytes.empty()) throw rt::Error(std::string(name) + ": empty image file");
  if (isWebp(bytes)) return Webp::decodeARGB(bytes, name);
  // The decoders take the memory the header asks for before they find that the data is damaged, so
  // the size is checked first; formats whose header is not read here are not decoded at all.
  auto header = headerSize(bytes);
  if (!header) throw rt::Error(std::string(name) + ": not a readable PNG, JPEG, GIF or WebP image (unknown format)");
  checkDecodedSize(header->width, header->height, name, header->format);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands the stream over to SDL_image, which closes it whether or not the load succeeds.
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) {
    throw rt::Error(std::string(name) + ": not a readable PNG, JPEG, GIF or WebP image (" + IMG_GetError() + ")");
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) throw rt::Error(std::string(name) + ": cannot convert the image (" + SDL_GetError() + ")");
  // Tested again on the size actually decoded. The surface is freed before the throw; left to the
  // BitmapData constructor, the same refusal would leak it. The sides are saved first because the
  // message needs them.
  if (argb->w > kMaxSide || argb->h > kMaxSide) {
    int w = argb->w, h = argb->h;
    SDL_FreeSurface(argb);
    throw rt::Error(std::string(name) + ": image too large (" + sizeText(w, h) + ")");
  }
  auto bmp = rt::make<BitmapData>(argb->w, argb->h, true, 0);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    // Copied row by row because a surface's pitch may be larger than its width times 4, while the
    // rows here have no gaps.
    std::memcpy(bmp->pixels_.data() + size_t(y) * size_t(argb->w),
                static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch), size_t(argb->w) * 4);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return bmp;
}

rt::Ref<BitmapData> BitmapData::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rt::Error(path + ": cannot open image file (" + std::strerror(errno) + ")");
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gets this far and is refused by decode().
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(bytes, path);
}

void BitmapData::savePng(const std::string& path) const {
  if (pixels_.empty()) throw rt::Error(path + ": no pixels to save");
  // The surface borrows the pixels instead of copying them, hence the const_cast; saving only
  // reads them, and freeing the surface leaves borrowed memory alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels_.data()), width_, height_, 32,
                                                      width_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw rt::Error(path + ": cannot save image (" + SDL_GetError() + ")");
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw rt::Error(path + ": cannot write PNG (" + IMG_GetError() + ")");
}

// In a picture 10 wide, (3, 2) is element 2 * 10 + 3 = 23. Outside the picture, or once the pixels
// are gone, the answer is 0, which a caller cannot tell from a clear black pixel.
uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = transparent_ ? argb : (argb | 0xFF000000);
  markChanged();
}

// Keeps the pixel's alpha and replaces the colour: 0x80112233 set to 0x445566 becomes 0x80445566.
// Outside the picture the read gives 0 and the write is ignored.
void BitmapData::setPixel(int x, int y, uint32_t rgb) {
  uint32_t a = getPixel32(x, y) & 0xFF000000;
  setPixel32(x, y, a | (rgb & 0xFFFFFF));
}

// Gives half-open ranges, x1 and y1 not included. The far edge is floored as a whole, not the
// width: x 1.5 with width 2 ends at 3.5, so the span is 1 to 3, pixels 1 and 2.
void BitmapData::pixelSpan(const Rectangle& r, int& x0, int& y0, int& x1, int& y1) const {
  // Edges floored and kept within the picture before they become ints: a NaN edge (and so a NaN
  // far side) spans nothing, an edge far outside stops at the picture's.
  x0 = pixels::toIntWithin(std::floor(r.x), 0, width_);
  y0 = pixels::toIntWithin(std::floor(r.y), 0, height_);
  x1 = pixels::toIntWithin(std::floor(r.right()), 0, width_);
  y1 = pixels::toIntWithin(std::floor(r.bottom()), 0, height_);
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  if (pixels_.empty()) return;
  if (!transparent_) argb |= 0xFF000000;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  pixelSpan(r, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y) {
    // A negative width can put x1 left of x0; the count is then held at 0.
    std::fill_n(pixels_.begin() + std::ptrdiff_t(size_t(y) * size_t(width_) + size_t(x0)), std::max(0, x1 - x0), argb);
  }
  markChanged();
}

// Narrows sr and dest together to what lies inside both pictures; true means that the caller may
// index both without further checks. What is cut from the source's left or top moves dest by as
// much: source x -2, width 10 and dest x 0 become source x 0, width 8 and dest x 2.
bool BitmapData::clip(const BitmapData& source, Rectangle& sr, Point& dest) const {
  if (pixels_.empty() || source.pixels_.empty()) return false;
  // Whole pixels only, as the engines copy.
  sr = {std::floor(sr.x), std::floor(sr.y), std::floor(sr.width), std::floor(sr.height)};
  dest = {std::floor(dest.x), std::floor(dest.y)};
  Rectangle inSource = sr.intersection(source.rect());
  if (inSource.isEmpty()) return false;
  dest.x += inSource.x - sr.x;
  dest.y += inSource.y - sr.y;
  sr = inSource;
  // The same cut from the other side: a dest x of -3 becomes 0, and sr.x grows by 3 to keep the
  // pixels aligned.
  Rectangle target = Rectangle{dest.x, dest.y, sr.width, sr.height}.intersection(rect());
  if (target.isEmpty()) return false;
  sr.x += target.x - dest.x;
  sr.y += target.y - dest.y;
  sr.width = target.width;
  sr.height = target.height;
  dest = {target.x, target.y};
  return true;
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, Point dest, bool mergeAlpha) {
  Rectangle sr = sourceRect;
  if (!clip(source, sr, dest)) return;
  int w = int(sr.width), h = int(sr.height);
  // A copy of the rows first, so that copying a picture onto itself with overlap works.
  std::vector<uint32_t> rows(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = source.pixels_.data() + size_t(sr.y + y) * size_t(source.width_) + size_t(sr.x);
    std::copy_n(s, w, rows.begin() + std::ptrdiff_t(size_t(y) * size_t(w)));
  }
  for (int y = 0; y < h; ++y) {
    uint32_t* d = pixels_.data() + size_t(dest.y + y) * size_t(width_) + size_t(dest.x);
    const uint32_t* s = rows.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      uint32_t p = source.transparent_ ? s[x] : (s[x] | 0xFF000000);
      // The pixel below goes first, the new one second. Without mergeAlpha the source pixel
      // replaces the one below, alpha included.
      if (mergeAlpha) p = pixels::blendOver(d[x], p);
      d[x] = transparent_ ? p : (p | 0xFF000000);
    }
  }
  markChanged();
}

void BitmapData::copyChannel(const BitmapData& source, const Rectangle& sourceRect, Point dest,
                             uint32_t sourceChannel, uint32_t destChannel) {
  // Turns a channel constant into the bit position of its byte, or -1 for a value that is not
  // exactly one of the four.
  auto shiftOf = [](uint32_t ch) -> int {
    switch (ch) {
      case RED:
        return 16;
      case GREEN:
        return 8;
      case BLUE:
        return 0;
      case ALPHA:
        return 24;
      default:
        return -1;
    }
  };
  int ss = shiftOf(sourceChannel), ds = shiftOf(destChannel);
  if (ss < 0 || ds < 0) throw rt::Error("Invalid channel for copyChannel");
  // The alpha of a picture without transparency must stay 0xFF. The channels are checked before
  // this, so a bad source channel still throws.
  if (ds == 24 && !transparent_) return;
  Rectangle sr = sourceRect;
  if (!clip(source, sr, dest)) return;
  int w = int(sr.width), h = int(sr.height);
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = source.pixels_.data() + size_t(sr.y + y) * size_t(source.width_) + size_t(sr.x);
    uint32_t* d = pixels_.data() + size_t(dest.y + y) * size_t(width_) + size_t(dest.x);
    for (int x = 0; x < w; ++x) {
      uint32_t sp = source.transparent_ ? s[x] : (s[x] | 0xFF000000);
      uint32_t v = (sp >> ss) & 0xFF;
      // Replaces one byte and leaves the other three: the green of 0xFF204060 is 0x40, and written
      // to the red of 0xFF000000 it gives 0xFF400000.
      d[x] = (d[x] & ~(0xFFu << ds)) | (v << ds);
    }
  }
  markChanged();
}

// Renders onto the cairo surface, which cairoSurface() first brings level with the pixels, so the
// drawing lands on top of what is there. Without pixels in memory nothing happens. The inner block
// ends the canvas's life before takeCairoPixels() reads the surface.
void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, const ColorTransform* ct,
                      const Rectangle* clipRect, bool smoothing) {
  cairo_surface_t* surface = cairoSurface();
  if (!surface) return;
  {
    CairoCanvas canvas(surface, width_, height_);
    if (clipRect) canvas.clipTo(*clipRect);
    canvas.setForceSmoothing(smoothing);
    DisplayRenderer(canvas).renderContent(source, matrix ? *matrix : Matrix{}, ct ? *ct : ColorTransform{});
  }
  takeCairoPixels();
}

// Takes the same path as the other draw(), but the image goes straight to the canvas without a
// renderer.
void BitmapData::draw(const BitmapData& source, const Matrix* matrix, const ColorTransform* ct,
                      const Rectangle* clipRect, bool smoothing) {
  cairo_surface_t* surface = cairoSurface();
  if (!surface || source.pixels_.empty()) return;
  {
    CairoCanvas canvas(surface, width_, height_);
    if (clipRect) canvas.clipTo(*clipRect);
    canvas.drawImage(source, source.rect(), matrix ? *matrix : Matrix{}, ct ? *ct : ColorTransform{}, smoothing);
  }
  takeCairoPixels();
}

// Cairo keeps colours multiplied by alpha, so each pixel is divided back. Its stride is in bytes
// and may exceed the row, so it is turned into words and used for the source index only.
void BitmapData::takeCairoPixels() {
  cairo_surface_flush(cairo_);
  const auto* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cairo_));
  int stride = cairo_image_surface_get_stride(cairo_) / 4;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint32_t p = pixels::unpremultiply(src[size_t(y) * size_t(stride) + size_t(x)]);
      pixels_[size_t(y) * size_t(width_) + size_t(x)] = transparent_ ? p : (p | 0xFF000000);
    }
  }
  markChanged();
  // The surface already holds what the pixels now say (up to rounding), so it need not be rebuilt.
  cairoVersion_ = version_;
}

// Rewrites the stored pixels, so a second call works on the result of the first; transformed()
// leaves them alone and fills a separate copy.
void BitmapData::colorTransform(const Rectangle& r, const ColorTransform& ct) {
  if (pixels_.empty()) return;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  pixelSpan(r, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = ct.apply(p);
      if (!transparent_) p |= 0xFF000000;
    }
  }
  markChanged();
}

Rectangle BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
  if (pixels_.empty()) return {};
  int minX = width_, minY = height_, maxX = -1, maxY = -1;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
    for (int x = 0; x < width_; ++x) {
      uint32_t p = transparent_ ? row[x] : (row[x] | 0xFF000000);
      // With findColor the matching pixels are kept, without it the others. The colour is compared
      // as given, so one with bits outside the mask matches no pixel.
      if (((p & mask) == color) != findColor) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return {};
  // The + 1 turns last positions into sizes: pixels kept at (2, 3) and (5, 3) give x 2, y 3, width
  // 4, height 1.
  return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

// Copies the pixels but no texture, surface or cached finding; the copy makes its own when asked.
// It needs the pixels in memory, so it also throws after dumpBits() has let them go.
rt::Ref<BitmapData> BitmapData::clone() const {
  if (pixels_.empty()) throw rt::Error("Cannot clone a disposed BitmapData");
  auto copy = rt::make<BitmapData>(width_, height_, transparent_, 0);
  copy->pixels_ = pixels_;
  return copy;
}

// Swapping with an empty vector gives the memory back, which clear() would not. The sizes of 0 put
// every coordinate outside the picture, and the version change outdates cached answers such as
// opaque().
void BitmapData::dispose() {
  releaseTexture();
  if (cairo_) {
    cairo_surface_destroy(cairo_);
    cairo_ = nullptr;
  }
  transformed_ = nullptr;
  std::vector<uint32_t>().swap(pixels_);
  width_ = height_ = 0;
  disposed_ = true;
  markChanged();
}

// Lets the memory copy go while the texture keeps the picture. That can happen at once only if the
// texture holds the current version; otherwise texture() does it after its next upload. The size
// stays, but pixels can no longer be read or edited.
void BitmapData::dumpBits() {
  if (disposed_) return;
  if (texture_.texture && texture_.version == version_) {
    // Known before the memory copy goes.
    static_cast<void>(opaqueAreas());
    findTiles();
    std::vector<uint32_t>().swap(pixels_);
  } else {
    dumpPending_ = true;
  }
}

void BitmapData::destroyHardwareSurface() { releaseTexture(); }

// SDL destroys a renderer's textures along with it, so a texture is destroyed here only while its
// device is alive. The slots are emptied either way.
void BitmapData::releaseTexture() const {
  if (texture_.texture && RenderDevice::alive(texture_.device)) SDL_DestroyTexture(texture_.texture);
  texture_ = TextureSlot{};
  if (mirrored_.texture && RenderDevice::alive(mirrored_.device)) SDL_DestroyTexture(mirrored_.texture);
  mirrored_ = TextureSlot{};
}

// Keeps one flipped copy, made from the texture rather than the pixels, so it also works after
// dumpBits(). A request for another flip destroys the texture handed out before and builds a new
// one.
SDL_Texture* BitmapData::mirroredTexture(RenderDevice& device, bool horizontal, bool vertical, bool smooth) const {
  // Comes first because it brings texture_ up to date and, on a change of device, empties both
  // slots; the version test below relies on that.
  SDL_Texture* source = texture(device, smooth);
  if (!source) return nullptr;
  const int flip = (horizontal ? SDL_FLIP_HORIZONTAL : 0) | (vertical ? SDL_FLIP_VERTICAL : 0);
  SDL_Renderer* r = device.renderer();
  if (mirrored_.texture && (mirrored_.device != device.serial() || mirroring_ != flip)) {
    if (RenderDevice::alive(mirrored_.device)) SDL_DestroyTexture(mirrored_.texture);
    mirrored_ = TextureSlot{};
  }
  if (!mirrored_.texture) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!t) return nullptr;
    mirrored_.texture = t;
    mirrored_.device = device.serial();
    mirroring_ = flip;
  }
  if (mirrored_.version != texture_.version) {
    // Drawn once into a texture of its own, every pixel as it is (alpha too), then the frame's
    // target, clip and the source's settings as they were.
    SDL_Texture* target = SDL_GetRenderTarget(r);
    SDL_Rect clip;
    SDL_RenderGetClipRect(r, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(r);
    SDL_BlendMode blend;
    SDL_GetTextureBlendMode(source, &blend);
    Uint8 red, green, blue, alpha;
    SDL_GetTextureColorMod(source, &red, &green, &blue);
    SDL_GetTextureAlphaMod(source, &alpha);
    bool drawn = SDL_SetRenderTarget(r, mirrored_.texture) == 0;
    // If the target could not be set, no other setting has been touched and there is nothing to
    // put back.
    if (drawn) {
      SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(source, 255, 255, 255);
      SDL_SetTextureAlphaMod(source, 255);
      drawn = SDL_RenderCopyEx(r, source, nullptr, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0;
      SDL_SetRenderTarget(r, target);
      SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
      SDL_SetTextureBlendMode(source, blend);
      SDL_SetTextureColorMod(source, red, green, blue);
      SDL_SetTextureAlphaMod(source, alpha);
    }
    // The slot's version is not advanced, so the next call tries again.
    if (!drawn) return nullptr;
    mirrored_.version = texture_.version;
  }
  const int mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  if (mirrored_.scaleMode != mode) {
    SDL_SetTextureScaleMode(mirrored_.texture, static_cast<SDL_ScaleMode>(mode));
    mirrored_.scaleMode = mode;
  }
  return mirrored_.texture;
}

// Creates the texture on first use and uploads again when the version has moved on. A texture
// belongs to one device; for another it is made anew, which needs the pixels, so a dumped picture
// then yields nullptr.
SDL_Texture* BitmapData::texture(RenderDevice& device, bool smooth) const {
  if (disposed_) return nullptr;
  if (texture_.texture && texture_.device != device.serial()) releaseTexture();
  if (!texture_.texture) {
    if (pixels_.empty()) return nullptr;
    const int access = device.software() ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* t = SDL_CreateTexture(device.renderer(), SDL_PIXELFORMAT_ARGB8888, access, width_, height_);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    texture_.texture = t;
    texture_.device = device.serial();
  }
  if (texture_.version != version_ && !pixels_.empty()) {
    // The whole picture is sent, however small the edit was.
    SDL_UpdateTexture(texture_.texture, nullptr, pixels_.data(), width_ * 4);
    texture_.version = version_;
    static_cast<void>(opaque());  // known before the memory copy can go
    // Carries out the drop that dumpBits() put off. Areas and tiles are found first, while there
    // are pixels to read.
    if (dumpPending_) {
      static_cast<void>(opaqueAreas());
      findTiles();
      auto* self = const_cast<BitmapData*>(this);
      std::vector<uint32_t>().swap(self->pixels_);
      self->dumpPending_ = false;
    }
  }
  int mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  if (texture_.scaleMode != mode) {
    SDL_SetTextureScaleMode(texture_.texture, static_cast<SDL_ScaleMode>(mode));
    texture_.scaleMode = mode;
  }
  return texture_.texture;
}

cairo_surface_t* BitmapData::cairoSurface() const {
  if (pixels_.empty()) return nullptr;
  if (!cairo_) {
    cairo_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairoVersion_ = 0;
  }
  if (cairoVersion_ != version_) {
    // Cairo asks for a flush before its memory is touched directly and for mark_dirty after;
    // without them it may work from stale data.
    cairo_surface_flush(cairo_);
    auto* dst = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cairo_));
    int stride = cairo_image_surface_get_stride(cairo_) / 4;
    for (int y = 0; y < height_; ++y) {
      const uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
      uint32_t* out = dst + size_t(y) * size_t(stride);
      for (int x = 0; x < width_; ++x) out[x] = pixels::premultiply(transparent_ ? row[x] : (row[x] | 0xFF000000));
    }
    cairo_surface_mark_dirty(cairo_);
    cairoVersion_ = version_;
  }
  return cairo_;
}

// Alpha is the top byte, so comparing the whole word with 0xFF000000 tests it alone. Empty pixels
// are tested apart, because all_of() is true for an empty range.
bool BitmapData::opaque() const {
  if (opaqueVersion_ != version_) {
    opaque_ = !disposed_ && !pixels_.empty() &&
              std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return p >= 0xFF000000; });
    opaqueVersion_ = version_;
  }
  return opaque_;
}

namespace {

// Opaque areas are found on a grid of cells this many pixels square, each opaque when all its pixels
// are: a tenth of the work of a pixel grid, and only the ragged edges are lost.
constexpr int kCell = 4;
// Smaller areas hide too little to be worth subtracting.
constexpr int kMinOpaqueCells = 16;

/// The largest rectangle of cells where `open` holds, as (x, y, width, height) in cells; width 0 when none.
template <typename Open>
std::array<int, 4> largestRectangle(int cols, int rows, Open open, std::vector<int>& heights, std::vector<int>& stack) {
  // For each row, heights[x] counts the open cells that end there going up, and the largest
  // rectangle under that histogram is sought. A column is pushed once and popped at most once per
  // row, so the work grows only with the number of cells.
  std::array<int, 4> best{0, 0, 0, 0};
  int bestArea = 0;
  heights.assign(size_t(cols) + 1, 0);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) heights[size_t(x)] = open(x, y) ? heights[size_t(x)] + 1 : 0;
    // The histogram of open runs ending on this row; the sentinel column of height 0 empties the stack.
    stack.clear();
    for (int x = 0; x <= cols; ++x) {
      const int h = heights[size_t(x)];
      // The stack holds columns of rising height; a lower one closes those it cannot continue.
      // With heights 2, 3, 1, column 2 pops column 1 (3 high, 1 wide, area 3), then column 0 (2
      // high, 2 wide, area 4), which is the best. For equal heights the last one popped gets the
      // full width.
      while (!stack.empty() && heights[size_t(stack.back())] >= h) {
        const int top = stack.back();
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const int area = heights[size_t(top)] * (x - left);
        if (area > bestArea) {
          bestArea = area;
          best = {left, y - heights[size_t(top)] + 1, x - left, heights[size_t(top)]};
        }
      }
      stack.push_back(x);
    }
  }
  return best;
}

}  // namespace

std::span<const Rectangle> BitmapData::opaqueAreas() const {
  // Counted once per version, together with visibleBounds_. The span points into this object's own
  // array, so a recount changes what an earlier span shows.
  if (opaqueAreasVersion_ == version_) return {opaqueAreas_, opaqueAreaCount_};
  opaqueAreasVersion_ = version_;
  opaqueAreaCount_ = 0;
  // If there are no pixels to measure, the whole picture counts as visible.
  visibleBounds_ = rect();
  if (disposed_ || pixels_.empty()) return {};
  if (opaque()) {
    opaqueAreas_[opaqueAreaCount_++] = rect();
    return {opaqueAreas_, opaqueAreaCount_};
  }
  int left = width_, top = height_, right = 0, bottom = 0;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
    int x = 0;
    while (x < width_ && row[x] < 0x01000000) ++x;
    // A fully clear row is skipped. Past this point the search from the right needs no bound,
    // since the pixel at x stops it.
    if (x == width_) continue;
    int last = width_ - 1;
    while (row[last] < 0x01000000) --last;
    left = std::min(left, x);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  visibleBounds_ = right > left ? Rectangle{double(left), double(top), double(right - left), double(bottom - top)}
                                : Rectangle{};
  // Rounded down, so a strip beyond the last whole cell is left out: a width of 30 gives 7
  // columns, 28 pixels.
  const int cols = width_ / kCell, rows = height_ / kCell;
  if (cols * rows < kMinOpaqueCells) return {};
  // 1: every pixel of the cell is opaque; 2: it is, and an area found already holds it.
  // Kept for their room: a picture drawn into every frame (a bar, a counter) is measured again each
  // time.
  thread_local std::vector<uint8_t> cells;
  cells.assign(size_t(cols) * size_t(rows), 1);
  static_assert(kCell == 4, "a cell's row is read as four pixels at once");
  for (int cy = 0; cy < rows; ++cy) {
    uint8_t* cellRow = cells.data() + size_t(cy) * size_t(cols);
    for (int cx = 0; cx < cols; ++cx) {
      // A cell stops being read at its first row with a pixel that is not opaque: a glow or a
      // shadow (a picture decoded every few frames) is read a quarter as much.
      for (int y = cy * kCell; y < cy * kCell + kCell; ++y) {
        const uint32_t* p = pixels_.data() + size_t(y) * size_t(width_) + size_t(cx) * kCell;
        // The top byte of the combined value is 0xFF only if all four alphas are: 0xFF and 0x80
        // combine to 0x80, which fails.
        if ((p[0] & p[1] & p[2] & p[3]) < 0xFF000000) {
          cellRow[cx] = 0;
          break;
        }
      }
    }
  }
  auto cell = [&](int x, int y) { return cells[size_t(y) * size_t(cols) + size_t(x)]; };
  thread_local std::vector<int> heights, stack;
  while (opaqueAreaCount_ < kMaxOpaqueAreas) {
    // The largest rectangle of what no area holds yet, then grown over what they hold: areas may
    // overlap, and a larger one hides more.
    const std::array<int, 4> found =
        largestRectangle(cols, rows, [&](int cx, int cy) { return cell(cx, cy) == 1; }, heights, stack);
    int x = found[0], y = found[1], w = found[2], h = found[3];
    // Measured before growing, on cells that no area holds yet, so each area adds at least 16 new
    // ones.
    if (w * h < kMinOpaqueCells) break;
    // The two tests see x, y, w and h by reference, so each step checks the full side of the
    // rectangle as grown so far. Cells marked 1 and 2 both pass.
    auto columnOpaque = [&](int cx) {
      for (int cy = y; cy < y + h; ++cy) {
        if (!cell(cx, cy)) return false;
      }
      return true;
    };
    auto rowOpaque = [&](int cy) {
      for (int cx = x; cx < x + w; ++cx) {
        if (!cell(cx, cy)) return false;
      }
      return true;
    };
    while (x > 0 && columnOpaque(x - 1)) --x, ++w;
    while (x + w < cols && columnOpaque(x + w)) ++w;
    while (y > 0 && rowOpaque(y - 1)) --y, ++h;
    while (y + h < rows && rowOpaque(y + h)) ++h;
    for (int cy = y; cy < y + h; ++cy) {
      for (int cx = x; cx < x + w; ++cx) cells[size_t(cy) * size_t(cols) + size_t(cx)] = 2;
    }
    opaqueAreas_[opaqueAreaCount_++] = {double(x * kCell), double(y * kCell), double(w * kCell), double(h * kCell)};
  }
  return {opaqueAreas_, opaqueAreaCount_};
}

// The call is made for its side effect: it brings visibleBounds_ up to the current version.
Rectangle BitmapData::visibleBounds() const {
  static_cast<void>(opaqueAreas());
  return visibleBounds_;
}

// With no rotation or skew and positive scales, a rectangle maps to an upright rectangle, so the
// containment test is exact. Only the size of source counts, as it is drawn from the matrix's
// origin: 100 x 50 at scale 2 with no offset covers 200 x 100.
bool BitmapData::hides(const Rectangle& source, const Matrix& m, const Rectangle& area) const {
  // A rectangle reaching past the picture has pixels the picture does not hold.
  return opaque() && rect().containsRect(source) && m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 &&
         m.transformRect({0, 0, source.width, source.height}).containsRect(area);
}

// Sorts one square of the picture and remembers the answer for this version. The grid is rounded
// up, so the last column and row may be cut short. Outside it the answer is Mixed, which promises
// neither clear nor opaque.
BitmapData::Tile BitmapData::tile(int col, int row) const {
  const int cols = (width_ + kTileSide - 1) / kTileSide, rows = (height_ + kTileSide - 1) / kTileSide;
  if (col < 0 || row < 0 || col >= cols || row >= rows) return Tile::Mixed;
  if (tilesVersion_ != version_) {
    tiles_.assign(size_t(cols) * size_t(rows), kUnseen);
    tilesVersion_ = version_;
  }
  uint8_t& kind = tiles_[size_t(row) * size_t(cols) + size_t(col)];
  if (kind != kUnseen) return static_cast<Tile>(kind);
  if (pixels_.empty()) return Tile::Mixed;  // gone before it was looked at; asked again next time
  const int left = col * kTileSide, right = std::min(width_, left + kTileSide);
  const int top = row * kTileSide, bottom = std::min(height_, top + kTileSide);
  // Any pixel that is neither clear nor opaque, or one of each, makes the square mixed.
  bool anyShown = false, allOpaque = true;
  // Once something shows and something is not opaque, the square is Mixed and no further row is
  // read. A single half-clear pixel is enough for both.
  for (int y = top; y < bottom && (allOpaque || !anyShown); ++y) {
    const uint32_t* px = pixels_.data() + size_t(y) * size_t(width_);
    for (int x = left; x < right; ++x) {
      anyShown = anyShown || px[x] >= 0x01000000;
      allOpaque = allOpaque && px[x] >= 0xFF000000;
    }
  }
  kind = static_cast<uint8_t>(!anyShown ? Tile::Transparent : allOpaque ? Tile::Opaque : Tile::Mixed);
  return static_cast<Tile>(kind);
}

// Visits the whole grid so that tile() can go on answering from tiles_ once the pixels are gone.
void BitmapData::findTiles() const {
  const int cols = (width_ + kTileSide - 1) / kTileSide, rows = (height_ + kTileSide - 1) / kTileSide;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) static_cast<void>(tile(col, row));
  }
}

// Keeps only the latest result and refills the same picture, so a reference returned earlier shows
// the new colours after a call with another transform. With an identity transform, or no pixels,
// the picture itself is returned.
const BitmapData& BitmapData::transformed(const ColorTransform& ct) const {
  if (ct.isIdentity() || pixels_.empty()) return *this;
  if (!transformed_ || transformedVersion_ != version_ || !(transformedCt_ == ct)) {
    if (!transformed_) transformed_ = rt::make<BitmapData>(width_, height_, true, 0);
    auto& out = transformed_->pixels_;
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = ct.apply(transparent_ ? pixels_[i] : (pixels_[i] | 0xFF000000));
    // Tells the copy's own texture and surface that its pixels were rewritten from outside.
    transformed_->markChanged();
    transformedCt_ = ct;
    transformedVersion_ = version_;
  }
  return *transformed_;
}

}  // namespace orv::platform
