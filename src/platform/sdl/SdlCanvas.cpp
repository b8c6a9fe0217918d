#include "platform/sdl/SdlCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/RenderDevice.h"

namespace orv::platform {

namespace {
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr double kMaxRasterScale = 8;
// Axes further from a right angle than this (as the cosine between them) are skewed.
constexpr double kSkewTolerance = 1e-9;
// A turn this close to a quarter turn is one: sine and cosine leave noise in the last bits.
constexpr double kQuarterSnapDegrees = 1e-7;
// The software renderer scales and turns the whole picture in scratch surfaces, visible or not.
constexpr double kMaxCopyPixels = 2048.0 * 2048.0;
// Its rotation holds the centre in 16.16 fixed point; a very small turn needs a far centre.
constexpr double kMaxCentre = 8192;

/// Cosine and sine of a turn in degrees, exact for quarter turns.
struct Turn {
  double cs, sn;
};
Turn turnOf(double degrees, bool quarter) {
  if (quarter) {
    static constexpr Turn quarters[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int q = static_cast<int>(degrees / 90) % 4;
    return quarters[q < 0 ? q + 4 : q];
  }
  // Computed as SDL computes it, so the centre below matches its rotation.
  double radians = degrees * (std::numbers::pi / 180.0);
  return {std::cos(radians), std::sin(radians)};
}

// A size this close below a whole number of pixels is that number: the product of a scale and a
// size leaves noise in the last bits.
constexpr double kSizeNoise = 1e-6;

/// An upright, unmirrored placement as the software renderer takes it, in whole pixels: the corner
/// truncated, as it truncates, and the size in whole pixels, worked out in doubles.
SdlCanvas::CopyPlacement uprightInWholePixels(const Matrix& m, double width, double height) {
  double w = std::trunc(std::hypot(m.a, m.b) * width + kSizeNoise);
  double h = std::trunc(std::hypot(m.c, m.d) * height + kSizeNoise);
  return {float(std::trunc(m.tx)), float(std::trunc(m.ty)), float(w), float(h), 0, 0, 0, false, false};
}

/// Whether `r` lies within the picture, in whole pixels or not.
bool inPicture(const Rectangle& r, const BitmapData& pic) {
  return r.x >= 0 && r.y >= 0 && r.right() <= pic.width() && r.bottom() <= pic.height();
}

bool wholePixels(const Rectangle& r, const BitmapData& pic) {
  return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
         r.height == std::floor(r.height) && inPicture(r, pic);
}

/// Whether `m` places a picture upright and unmirrored, at a finite place and scale.
bool upright(const Matrix& m) {
  return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 && std::isfinite(m.a) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

/// Calls `f(left, right, top, bottom, kind)` for each run of 32-pixel squares of one kind (see
/// `BitmapData::tile`) along each row of squares of `pic` within [x0, x1) x [y0, y1), in picture
/// pixels; clear runs are left out. Faded (`fullAlpha` false), an opaque square lets what is below
/// show through, as a partly clear one does.
template <class F>
void forEachTileRun(const BitmapData& pic, int x0, int x1, int y0, int y1, bool fullAlpha, F&& f) {
  constexpr int kSide = BitmapData::kTileSide;
  using Tile = BitmapData::Tile;
  for (int row = y0 / kSide; row * kSide < y1; ++row) {
    const int top = std::max(y0, row * kSide), bottom = std::min(y1, (row + 1) * kSide);
    int start = x0;
    Tile run = Tile::Transparent;
    for (int col = x0 / kSide; col * kSide < x1; ++col) {
      Tile kind = pic.tile(col, row);
      if (kind == Tile::Opaque && !fullAlpha) kind = Tile::Mixed;
      if (kind == run) continue;
      const int left = std::max(x0, col * kSide);
      if (run != Tile::Transparent) f(start, left, top, bottom, run);
      start = left;
      run = kind;
    }
    if (run != Tile::Transparent) f(start, x1, top, bottom, run);
  }
}
}  // namespace

SdlCanvas::SdlCanvas(RenderDevice& device, int width, int height)
    : device_(device), width_(width), height_(height), software_(device.software()), deviceSerial_(device.serial()) {}

SdlCanvas::~SdlCanvas() {
  if (scratch_ && RenderDevice::alive(deviceSerial_)) SDL_DestroyTexture(scratch_);
}

void SdlCanvas::begin(int width, int height) {
  width_ = width;
  height_ = height;
  clips_.clear();
  applyClip();
}

void SdlCanvas::drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                          bool smooth) {
  if (source.isEmpty() || image.width() == 0) return;
  // A vertex colour can scale channels down; offsets and gains need the transformed picture.
  const BitmapData& pic = ct.isModulation() ? image : image.transformed(ct);
  const ColorTransform& mod = ct.isModulation() ? ct : ColorTransform{};
  if (mod.alphaMultiplier <= 0) return;
  SDL_Texture* tex = pic.texture(device_, smooth);
  if (!tex) return;
  auto c = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  SDL_Color colour{c(mod.redMultiplier), c(mod.greenMultiplier), c(mod.blueMultiplier), c(mod.alphaMultiplier)};
  // Blending an opaque picture gives the same pixels at a higher cost: it reads every pixel behind it.
  const bool opaque = pic.opaque() && colour.a == 255;
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  std::optional<CopyPlacement> place;
  const bool whole = wholePixels(source, pic);
  if (whole) {
    place = copyPlacement(m, source.width, source.height, software_, smooth);
  } else if (software_ && upright(m) && inPicture(source, pic)) {
    // A rectangle between picture pixels (a tile's, say) is scaled by the canvas from where it lies.
    place = uprightInWholePixels(m, source.width, source.height);
  }
  // Turned or mirrored, a picture transformed for its colours stays on the triangles. Upright, the
  // software renderer takes a quad for a copy of its own anyway, and a clip cuts that one unlike
  // the whole picture: it takes the canvas's copy instead, like any other upright picture.
  if (place && !ct.isModulation() && (place->degrees != 0 || place->flipHorizontal || place->flipVertical)) {
    place.reset();
  }
  if (place) {
    // The copy turns the whole picture in scratch surfaces even where nothing of it shows.
    Rectangle area = m.transformRect({0, 0, source.width, source.height});
    area = {area.x - 2, area.y - 2, area.width + 4, area.height + 4};
    if (!area.intersects(clips_.empty() ? deviceBounds() : clips_.back())) return;
    SDL_SetTextureColorMod(tex, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(tex, colour.a);
    SDL_Rect from{int(source.x), int(source.y), int(source.width), int(source.height)};
    SDL_FRect to{place->x, place->y, place->width, place->height};
    const bool mirroredOnly = place->degrees == 0 && (place->flipHorizontal || place->flipVertical) &&
                              place->width == float(source.width) && place->height == float(source.height);
    SDL_Texture* mirror =
        software_ && mirroredOnly
            ? pic.mirroredTexture(device_, place->flipHorizontal, place->flipVertical, smooth)
            : nullptr;
    if (mirror) {
      // A copy of the mirrored picture: the same pixels, without mirroring all of it on every draw.
      SDL_SetTextureBlendMode(mirror, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(mirror, colour.r, colour.g, colour.b);
      SDL_SetTextureAlphaMod(mirror, colour.a);
      SDL_Rect mirrored{place->flipHorizontal ? pic.width() - from.x - from.w : from.x,
                        place->flipVertical ? pic.height() - from.y - from.h : from.y, from.w, from.h};
      SDL_RenderCopyF(device_.renderer(), mirror, &mirrored, &to);
    } else if (place->degrees == 0 && !place->flipHorizontal && !place->flipVertical) {
      if (whole && place->width == float(source.width) && place->height == float(source.height)) {
        // Fully transparent pixels change nothing: only the rectangle holding the others is copied.
        Rectangle shown = pic.visibleBounds().intersection(source);
        if (shown.isEmpty()) return;
        to = {place->x + float(shown.x - source.x), place->y + float(shown.y - source.y), float(shown.width),
              float(shown.height)};
        from = {int(shown.x), int(shown.y), int(shown.width), int(shown.height)};
        const bool plain = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
        if (software_ && plain && copyDirect(pic, tex, shown, to.x, to.y)) return;
        if (software_ && !pic.opaque() &&
            copyByTiles(pic, tex, shown, place->x - source.x, place->y - source.y, colour.a == 255)) {
          return;
        }
      } else if (software_) {
        copyScaled(pic, tex, source, {place->x, place->y, place->width, place->height}, smooth);
        return;
      }
      SDL_RenderCopyF(device_.renderer(), tex, &from, &to);
    } else {
      SDL_FPoint centre{place->centreX, place->centreY};
      int flip = (place->flipHorizontal ? SDL_FLIP_HORIZONTAL : 0) | (place->flipVertical ? SDL_FLIP_VERTICAL : 0);
      SDL_RenderCopyExF(device_.renderer(), tex, &from, &to, place->degrees, &centre,
                        static_cast<SDL_RendererFlip>(flip));
    }
    return;
  }
  double tw = pic.width(), th = pic.height();
  float u0 = float(source.x / tw), v0 = float(source.y / th);
  float u1 = float(source.right() / tw), v1 = float(source.bottom() / th);
  auto corner = [&](double x, double y, float u, float v) {
    Point p = m.transformPoint({x, y});
    return SDL_Vertex{{float(p.x), float(p.y)}, colour, {u, v}};
  };
  SDL_Vertex quad[4] = {corner(0, 0, u0, v0), corner(source.width, 0, u1, v0),
                        corner(source.width, source.height, u1, v1), corner(0, source.height, u0, v1)};
  SDL_RenderGeometry(device_.renderer(), tex, quad, 4, kQuadIndices, 6);
}

bool SdlCanvas::copyByTiles(const BitmapData& pic, SDL_Texture* tex, const Rectangle& shown, double dx, double dy,
                            bool fullAlpha) {
  constexpr int kSide = BitmapData::kTileSide;
  // Below four squares' worth a copy in squares costs more calls than the blending it saves.
  constexpr double kMinTiledPixels = 4.0 * kSide * kSide;
  using Tile = BitmapData::Tile;
  const Rectangle& clip = clips_.empty() ? deviceBounds() : clips_.back();
  const Rectangle part = shown.intersection({clip.x - dx, clip.y - dy, clip.width, clip.height});
  if (part.width * part.height < kMinTiledPixels) return false;
  // Whole pixels: the source, its visible bounds, the clip and the software renderer's placement are.
  const int x0 = int(part.x), x1 = int(part.right()), y0 = int(part.y), y1 = int(part.bottom());
  SDL_Renderer* r = device_.renderer();
  auto copy = [&](int left, int right, int top, int bottom, Tile kind) {
    SDL_SetTextureBlendMode(tex, kind == Tile::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect from{left, top, right - left, bottom - top};
    SDL_FRect to{float(left + dx), float(top + dy), float(right - left), float(bottom - top)};
    SDL_RenderCopyF(r, tex, &from, &to);
  };
  // Clear squares are skipped, opaque ones copied without blending.
  forEachTileRun(pic, x0, x1, y0, y1, fullAlpha, copy);
  return true;
}

namespace {

// Four pixels as bytes, and as 16-bit channels to mix them without overflow (255 · 256 fits).
using Pixels4 = uint8_t __attribute__((vector_size(16)));
using Channels4 = uint16_t __attribute__((vector_size(32)));

/// Mixes two 0xAARRGGBB pixels channel by channel, `b` weighing `weight` 256ths; two channels at a
/// time, as neither product reaches the next channel. The same sums as `mix4`, for the pixels left over.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t redBlue = (((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
  const uint32_t alphaGreen = (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return redBlue | alphaGreen;
}

/// Four pixels of `a` and `b` mixed into `out`, the `b` pixels weighing `weights` (one per channel).
inline void mix4(const uint32_t* a, const uint32_t* b, const Channels4& weights, uint32_t* out) {
  Pixels4 first, second;
  std::memcpy(&first, a, sizeof first);
  std::memcpy(&second, b, sizeof second);
  const Channels4 sum = __builtin_convertvector(first, Channels4) * (256 - weights) +
                        __builtin_convertvector(second, Channels4) * weights;
  const Pixels4 mixed = __builtin_convertvector(sum >> 8, Pixels4);
  std::memcpy(out, &mixed, sizeof mixed);
}

/// A picture's pixels to read: its memory copy, or once that is gone, the software texture's own,
/// locked until `release` or the end.
class PicturePixels {
 public:
  PicturePixels(const BitmapData& pic, SDL_Texture* tex) : pixels_(pic.pixels().data()), pitch_(size_t(pic.width())) {
    if (!pic.pixels().empty()) return;
    void* at = nullptr;
    int bytes = 0;
    if (SDL_LockTexture(tex, nullptr, &at, &bytes) != 0) {
      pixels_ = nullptr;
      return;
    }
    locked_ = tex;
    pixels_ = static_cast<const uint32_t*>(at);
    pitch_ = size_t(bytes) / 4;
  }
  ~PicturePixels() { release(); }
  PicturePixels(const PicturePixels&) = delete;
  PicturePixels& operator=(const PicturePixels&) = delete;

  void release() {
    if (locked_) SDL_UnlockTexture(locked_);
    locked_ = nullptr;
  }
  /// Null when the texture could not be read.
  [[nodiscard]] const uint32_t* data() const { return pixels_; }
  /// Pixels from one row to the next.
  [[nodiscard]] size_t pitch() const { return pitch_; }

 private:
  const uint32_t* pixels_;
  size_t pitch_;
  SDL_Texture* locked_ = nullptr;
};

using Words4 = uint32_t __attribute__((vector_size(16)));

/// A picture pixel over a device pixel as SDL's software renderer blends it (its MMX blitter, the
/// one it takes for these pixel formats), to the bit: a clear pixel leaves the device pixel, an
/// opaque one replaces it, any other gives each colour channel (s·a >> 8) + (d·(255 − a) >> 8) and
/// the alpha channel (255·a >> 8) + (d·(255 − a) >> 8). So a frame shows the same whichever of the
/// two drew a picture.
inline uint32_t blend(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const uint32_t keep = 255 - a;
  uint32_t out = (((255 * a) >> 8) + (((d >> 24) * keep) >> 8)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((((s >> shift) & 255) * a >> 8) + (((d >> shift) & 255) * keep >> 8)) << shift;
  }
  return out;
}

/// `blend` for four pixels at a time.
inline void blend4(const uint32_t* src, uint32_t* dst) {
  Words4 s, d;
  std::memcpy(&s, src, sizeof s);
  std::memcpy(&d, dst, sizeof d);
  const Words4 alpha = s >> 24;
  // The picture's weight: its alpha on the colour channels, 255 on the alpha channel.
  const auto weight = (Pixels4)(alpha * 0x00010101u | 0xFF000000u);
  const auto keep = (Pixels4)((255 - alpha) * 0x01010101u);
  const Channels4 sum = ((__builtin_convertvector((Pixels4)s, Channels4) * __builtin_convertvector(weight, Channels4)) >> 8) +
                        ((__builtin_convertvector((Pixels4)d, Channels4) * __builtin_convertvector(keep, Channels4)) >> 8);
  const auto mixed = (Words4)__builtin_convertvector(sum, Pixels4);
  const auto clear = (Words4)(alpha == 0), opaque = (Words4)(alpha == 255);
  const Words4 out = (mixed & ~(clear | opaque)) | (d & clear) | (s & opaque);
  std::memcpy(dst, &out, sizeof out);
}

/// Blends a row of `count` picture pixels over as many device pixels.
void blendRow(const uint32_t* src, uint32_t* dst, int count) {
  int x = 0;
  for (; x + 4 <= count; x += 4) blend4(src + x, dst + x);
  for (; x < count; ++x) dst[x] = blend(src[x], dst[x]);
}

}  // namespace

bool SdlCanvas::copyDirect(const BitmapData& pic, SDL_Texture* tex, const Rectangle& shown, float toX, float toY) {
  SDL_Surface* surface = device_.drawnSurface();
  if (!surface || !surface->pixels || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0x00FF0000 ||
      surface->format->Gmask != 0x0000FF00 || surface->format->Bmask != 0x000000FF) {
    return false;
  }
  // Where SDL's copy would put it: its corner truncated, cut by the clip and the surface.
  const int x0 = int(toX), y0 = int(toY);
  SDL_Rect clip{0, 0, surface->w, surface->h};
  if (!clips_.empty()) {
    const Rectangle& c = clips_.back();
    clip = {int(c.x), int(c.y), int(c.width), int(c.height)};
  }
  const SDL_Rect to{x0, y0, int(shown.width), int(shown.height)};
  const SDL_Rect bounds{0, 0, surface->w, surface->h};
  SDL_Rect clipped, cut;
  if (!SDL_IntersectRect(&to, &clip, &clipped) || !SDL_IntersectRect(&clipped, &bounds, &cut)) return true;
  const PicturePixels picturePixels(pic, tex);
  if (!picturePixels.data() || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) return false;
  const uint32_t* pixels = picturePixels.data();
  const size_t pitch = picturePixels.pitch();
  // What the renderer still holds to draw goes below.
  SDL_RenderFlush(device_.renderer());
  const int px0 = int(shown.x) + (cut.x - x0), py0 = int(shown.y) + (cut.y - y0);
  auto* target = static_cast<uint8_t*>(surface->pixels);
  auto row = [&](int y) {
    return std::pair{pixels + size_t(py0 + y) * pitch + size_t(px0),
                     reinterpret_cast<uint32_t*>(target + size_t(cut.y + y) * size_t(surface->pitch)) + cut.x};
  };
  // Each row lies a page or more further on, where the processor does not look ahead by itself.
  auto prefetchRow = [&](int y, int x, int end) {
    auto [from, into] = row(y);
    for (int at = x; at < end; at += 16) {
      __builtin_prefetch(from + at);
      __builtin_prefetch(into + at, 1);
    }
  };
  if (pic.opaque()) {
    for (int y = 0; y < cut.h; ++y) {
      if (y + 1 < cut.h) prefetchRow(y + 1, 0, cut.w);
      auto [from, into] = row(y);
      std::memcpy(into, from, size_t(cut.w) * 4);
    }
  } else {
    // Square by square along each row: clear runs are left out, opaque ones copied, the rest blended.
    forEachTileRun(pic, px0, px0 + cut.w, py0, py0 + cut.h, true,
                   [&](int left, int right, int top, int bottom, BitmapData::Tile kind) {
                     const int x = left - px0, end = right - px0;
                     for (int y = top - py0; y < bottom - py0; ++y) {
                       if (y + 1 < bottom - py0) prefetchRow(y + 1, x, end);
                       auto [from, into] = row(y);
                       if (kind == BitmapData::Tile::Opaque) {
                         std::memcpy(into + x, from + x, size_t(end - x) * 4);
                       } else {
                         blendRow(from + x, into + x, end - x);
                       }
                     }
                   });
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

void SdlCanvas::copyScaled(const BitmapData& pic, SDL_Texture* tex, const Rectangle& source, const Rectangle& placed,
                           bool smooth) {
  // Whole pixels within the device: the placement, the clip and so their common part are.
  const Rectangle shown = placed.intersection(clips_.empty() ? deviceBounds() : clips_.back());
  if (shown.isEmpty()) return;
  const int w = int(shown.width), h = int(shown.height);
  SDL_Renderer* r = device_.renderer();
  if (w > scratchWidth_ || h > scratchHeight_) {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratchWidth_ = std::max(w, scratchWidth_);
    scratchHeight_ = std::max(h, scratchHeight_);
    scratch_ =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, scratchWidth_, scratchHeight_);
    if (!scratch_) {
      scratchWidth_ = scratchHeight_ = 0;
      return;
    }
  }
  // Where device pixel `i` of the placement (from its edge) samples the picture along one axis:
  // the source's pixels from `start` on, `step` of them to a device pixel; the pixel under its
  // centre, or, smoothed, the two around its centre, kept within the pixels the source touches.
  // Worked out for each device pixel alone, so no clip can move it.
  struct Axis {
    double start, step, low, high;
  };
  auto axis = [](double start, double length, double to) {
    return Axis{start, length / to, std::floor(start), std::ceil(start + length) - 1};
  };
  struct Sample {
    int32_t at;       // the picture pixel, or the first of the two mixed
    uint32_t weight;  // of the second, in 256ths
  };
  auto sample = [smooth](double i, const Axis& a) -> Sample {
    const double centre = a.start + (i + 0.5) * a.step;
    if (!smooth) return {static_cast<int32_t>(std::clamp(std::floor(centre), a.low, a.high)), 0};
    const auto at = static_cast<int64_t>(std::clamp(std::floor((centre - 0.5) * 256), a.low * 256, a.high * 256));
    return {static_cast<int32_t>(at >> 8), static_cast<uint32_t>(at & 255)};
  };
  const Axis across = axis(source.x, source.width, placed.width), down = axis(source.y, source.height, placed.height);
  // Each column's picture pixel, and smoothed, its weight once for each channel.
  columnAt_.resize(size_t(w));
  if (smooth) columnWeights_.resize(size_t(w) * 4);
  for (int x = 0; x < w; ++x) {
    const Sample c = sample(shown.x - placed.x + x, across);
    columnAt_[size_t(x)] = c.at;
    if (smooth) std::fill_n(columnWeights_.begin() + std::ptrdiff_t(x) * 4, 4, uint16_t(c.weight));
  }
  PicturePixels picturePixels(pic, tex);
  if (!picturePixels.data()) return;
  const uint32_t* pixels = picturePixels.data();
  const size_t pitch = picturePixels.pitch();
  void* out = nullptr;
  int outBytes = 0;
  const SDL_Rect part{0, 0, w, h};
  if (SDL_LockTexture(scratch_, &part, &out, &outBytes) != 0) return;
  // Smoothed, the columns the part reads are mixed into a row of their own, from the first on, with
  // room past the last, so that every device pixel can mix with the next one, if by nothing: no
  // branch where they are mixed.
  const int32_t first = columnAt_.front();
  const int32_t end = smooth ? std::min(columnAt_.back() + 1, int32_t(across.high)) + 1 : 0;
  if (smooth) {
    for (int32_t& c : columnAt_) c -= first;
    mixedRow_.resize(size_t(columnAt_.back()) + 5);
  }
  const int32_t* at = columnAt_.data();
  const uint32_t* previous = nullptr;
  Sample previousRow{-1, 0};
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + size_t(y) * size_t(outBytes));
    const Sample s = sample(shown.y - placed.y + y, down);
    if (previous && s.at == previousRow.at && s.weight == previousRow.weight) {
      std::copy_n(previous, w, row);
      continue;
    }
    const uint32_t* above = pixels + size_t(s.at) * pitch;
    if (!smooth) {
      for (int x = 0; x < w; ++x) row[x] = above[at[x]];
    } else {
      // The two picture rows mixed first, over the columns the part reads, then each device pixel
      // from the two mixed pixels around it.
      uint32_t* mixed = mixedRow_.data();
      const int32_t count = end - first;
      const uint32_t* upper = above + first;
      if (s.weight == 0) {
        std::copy_n(upper, count, mixed);
      } else {
        const uint32_t* lower = upper + pitch;
        const Channels4 weight = Channels4{} + uint16_t(s.weight);
        int32_t x = 0;
        for (; x + 4 <= count; x += 4) mix4(upper + x, lower + x, weight, mixed + x);
        for (; x < count; ++x) mixed[x] = mix(upper[x], lower[x], s.weight);
      }
      std::fill(mixed + count, mixed + mixedRow_.size(), mixed[count - 1]);
      const uint16_t* weights = columnWeights_.data();
      int x = 0;
      for (; x + 4 <= w; x += 4) {
        const int32_t* c = at + x;
        const uint32_t left[4] = {mixed[c[0]], mixed[c[1]], mixed[c[2]], mixed[c[3]]};
        const uint32_t right[4] = {mixed[c[0] + 1], mixed[c[1] + 1], mixed[c[2] + 1], mixed[c[3] + 1]};
        Channels4 weight;
        std::memcpy(&weight, weights + std::ptrdiff_t(x) * 4, sizeof weight);
        mix4(left, right, weight, row + x);
      }
      for (; x < w; ++x) row[x] = mix(mixed[at[x]], mixed[at[x] + 1], weights[std::ptrdiff_t(x) * 4]);
    }
    previous = row;
    previousRow = s;
  }
  SDL_UnlockTexture(scratch_);
  picturePixels.release();
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 red = 255, green = 255, blue = 255, alpha = 255;
  SDL_GetTextureBlendMode(tex, &blend);
  SDL_GetTextureColorMod(tex, &red, &green, &blue);
  SDL_GetTextureAlphaMod(tex, &alpha);
  SDL_SetTextureBlendMode(scratch_, blend);
  SDL_SetTextureColorMod(scratch_, red, green, blue);
  SDL_SetTextureAlphaMod(scratch_, alpha);
  const SDL_Rect to{int(shown.x), int(shown.y), w, h};
  SDL_RenderCopy(r, scratch_, &part, &to);
}

Matrix SdlCanvas::drawnPlacement(const BitmapData& image, const Rectangle& source, const Matrix& m,
                                 const ColorTransform& /*ct*/, bool smooth) const {
  // The same choice of path as `drawImage`: only the software renderer's upright copy is snapped.
  if (!software_ || source.isEmpty() || !inPicture(source, image)) return m;
  std::optional<CopyPlacement> place;
  if (upright(m)) {
    // Upright and unmirrored, the common case, without the turn's trigonometry.
    place = uprightInWholePixels(m, source.width, source.height);
  } else if (wholePixels(source, image)) {
    place = copyPlacement(m, source.width, source.height, software_, smooth);
  }
  if (!place || place->degrees != 0 || place->flipHorizontal || place->flipVertical) return m;
  // Its rectangle is in whole pixels.
  return {place->width / source.width, 0, 0, place->height / source.height, place->x, place->y};
}

std::optional<Rectangle> SdlCanvas::coverPlacement(const BitmapData& image, const Rectangle& source, const Matrix& m,
                                                   const ColorTransform& ct) const {
  // The same path as `drawImage`'s upright copy, with a vertex alpha of 255.
  if (!software_ || !ct.isModulation() || source.isEmpty() || !wholePixels(source, image)) return std::nullopt;
  if (std::lround(std::clamp(ct.alphaMultiplier, 0.0, 1.0) * 255) < 255) return std::nullopt;
  if (upright(m)) {
    // Unscaled only: a scaled copy's sampling, smoothed or not, is not exact enough to trust.
    CopyPlacement place = uprightInWholePixels(m, source.width, source.height);
    if (place.width != float(source.width) || place.height != float(source.height)) return std::nullopt;
    return Rectangle{place.x, place.y, place.width, place.height};
  }
  // Mirrored, unscaled and opaque throughout, it hides its whole rectangle whichever way it faces.
  if (!image.opaque()) return std::nullopt;
  std::optional<CopyPlacement> place = copyPlacement(m, source.width, source.height, true, false);
  if (!place || place->degrees != 0 || place->width != float(source.width) || place->height != float(source.height)) {
    return std::nullopt;
  }
  return Rectangle{place->x, place->y, place->width, place->height};
}

std::optional<SdlCanvas::CopyPlacement> SdlCanvas::copyPlacement(const Matrix& m, double width, double height,
                                                                  bool software, bool smooth) {
  double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(m.tx) && std::isfinite(m.ty))) {
    return std::nullopt;
  }
  if (std::abs(m.a * m.c + m.b * m.d) > kSkewTolerance * sx * sy) return std::nullopt;
  // m = turn · mirror · scale. A mirrored picture flips along the axis that keeps the turn within a quarter.
  bool flipH = false, flipV = false;
  double radians = std::atan2(m.b, m.a);
  if (m.determinant() < 0) {
    if (m.a >= 0) {
      flipV = true;
    } else {
      flipH = true;
      radians = std::atan2(-m.b, -m.a);
    }
  }
  double degrees = radians * (180 / std::numbers::pi);
  double quarters = std::round(degrees / 90);
  bool quarter = std::abs(degrees - quarters * 90) < kQuarterSnapDegrees;
  if (quarter) degrees = quarters * 90 + 0.0;  // + 0.0 makes -0 a plain 0
  double w = sx * width, h = sy * height;

  if (degrees == 0 && !flipH && !flipV) {
    // Upright: the rectangle between the corners as the triangles would have them, so both agree.
    Point far = m.transformPoint({width, height});
    if (software) {
      // The software renderer truncates the corner and the size apart: a size of 299.99997 (the
      // difference of two float corners) would squeeze a 300 pixel picture by one in a scaled
      // blit. Given whole pixels, it keeps them.
      return uprightInWholePixels(m, width, height);
    }
    float x0 = float(m.tx), y0 = float(m.ty);
    return CopyPlacement{x0, y0, float(far.x) - x0, float(far.y) - y0, 0, 0, 0, false, false};
  }
  Turn t = turnOf(degrees, quarter);
  if (!software) {
    // Mirroring happens inside the rectangle, so its corner is where the mirrored edge lands.
    double kx = flipH ? w : 0, ky = flipV ? h : 0;
    return CopyPlacement{float(m.tx - (t.cs * kx - t.sn * ky)), float(m.ty - (t.sn * kx + t.cs * ky)), float(w),
                         float(h), degrees, 0, 0, flipH, flipV};
  }
  // The software renderer scales to whole pixels, truncates the rectangle's corner (as it does for
  // the triangles' corners) and turns in scratch surfaces of the picture's full size.
  double wi = std::round(w), hi = std::round(h);
  if (wi < 1 || hi < 1 || wi * hi > kMaxCopyPixels) return std::nullopt;
  double tx = std::trunc(m.tx), ty = std::trunc(m.ty);
  double kx = flipH ? wi : 0, ky = flipV ? hi : 0;
  if (quarter) {
    // A quarter turn is an exact reordering of the pixels about the rectangle's corner.
    return CopyPlacement{float(tx - (t.cs * kx - t.sn * ky)), float(ty - (t.sn * kx + t.cs * ky)), float(wi),
                         float(hi), degrees, 0, 0, flipH, flipV};
  }
  // Any other turn maps a device pixel centre p to q = R⁻¹(p − corner − c) + c in the rectangle and
  // takes the pixel at floor(q − ½), half a pixel off a nearest pick; smoothed, it blends from there
  // (right) but mirrors the pixel index after the blend's base is chosen (a pixel off). The picture
  // shows right when q = R⁻¹(p − t) + h + k (k: the mirrored size, h: that offset), so
  // (R − I)·c = R·(h + k) − (t − corner). The corner is the whole pixel that keeps the right side, and
  // so c, smallest.
  double hx = smooth ? (flipH ? 1 : 0) : 0.5, hy = smooth ? (flipV ? 1 : 0) : 0.5;
  double vx = t.cs * (hx + kx) - t.sn * (hy + ky), vy = t.sn * (hx + kx) + t.cs * (hy + ky);
  double nx = vx - std::round(vx), ny = vy - std::round(vy);
  double det = 2 - 2 * t.cs;
  double cx = ((t.cs - 1) * nx + t.sn * ny) / det, cy = (-t.sn * nx + (t.cs - 1) * ny) / det;
  if (!(std::abs(cx) <= kMaxCentre && std::abs(cy) <= kMaxCentre)) return std::nullopt;
  return CopyPlacement{float(tx - std::round(vx)), float(ty - std::round(vy)), float(wi), float(hi), degrees,
                       float(cx), float(cy), flipH, flipV};
}

double SdlCanvas::rasterScale(const Matrix& m) {
  double s = m.maxScale();
  if (!(s > 0)) return 0;
  return std::min(std::ceil(s * 4) / 4, kMaxRasterScale);
}

bool SdlCanvas::fillSolid(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
  if (m.b != 0 || m.c != 0 || !ct.isModulation()) return false;
  std::optional<Graphics::SolidRect> solid = g.solidRect(segment);
  if (!solid) return false;
  Rectangle d = m.transformRect(solid->rect);
  // Edges between pixels would be blended by the raster.
  auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e9; };
  if (!whole(d.x) || !whole(d.y) || !whole(d.width) || !whole(d.height)) return false;
  // As the raster drawn with a vertex colour would come out: the fill's 8-bit channels scaled by it.
  auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  auto scaled = [&](int shift, double mod) { return Uint8(int((solid->color >> shift) & 0xFF) * c(mod) / 255); };
  int alpha = c(solid->alpha) * c(ct.alphaMultiplier) / 255;
  if (alpha <= 0 || d.width <= 0 || d.height <= 0) return true;
  SDL_Renderer* r = device_.renderer();
  SDL_SetRenderDrawBlendMode(r, alpha >= 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, scaled(16, ct.redMultiplier), scaled(8, ct.greenMultiplier), scaled(0, ct.blueMultiplier),
                         Uint8(alpha));
  SDL_Rect fill{int(d.x), int(d.y), int(d.width), int(d.height)};
  SDL_RenderFillRect(r, &fill);
  return true;
}

void SdlCanvas::drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
  // A plain rectangle of colour is filled: blending a raster with a vertex colour costs several times more.
  if (fillSolid(g, segment, m, ct)) return;
  double s = rasterScale(m);
  if (s <= 0) return;
  // Raster pixels to the device; its inverse tells which raster pixels can show through the clip.
  Matrix toDevice = m * Matrix::scaling(1 / s, 1 / s);
  if (!(std::isfinite(toDevice.determinant()) && toDevice.determinant() != 0)) return;
  Rectangle view = clips_.empty() ? deviceBounds() : clips_.back();
  const Graphics::Raster& r = g.raster(segment, s, toDevice.inverted().transformRect(view));
  if (!r.image) return;
  Matrix placed = toDevice * Matrix::translation(r.originX, r.originY);
  drawImage(*r.image, r.image->rect(), placed, ct, true);
}

void SdlCanvas::pushClip(const Rectangle& r, const Matrix& m) {
  Rectangle device = m.transformRect(r);
  Rectangle outer = clips_.empty() ? deviceBounds() : clips_.back();
  // A clip that is not a finite rectangle limits nothing more, as the noting canvas takes it
  // (`DamageCanvas::pushClip`); its edges never become ints.
  if (!(std::isfinite(device.x) && std::isfinite(device.y) && std::isfinite(device.width) &&
        std::isfinite(device.height))) {
    device = outer;
  }
  // Whole pixels: the clip covers every pixel the rectangle touches.
  double l = std::floor(device.x), t = std::floor(device.y);
  Rectangle snapped{l, t, std::ceil(device.right()) - l, std::ceil(device.bottom()) - t};
  clips_.push_back(snapped.intersection(outer));
  applyClip();
}

void SdlCanvas::popClip() {
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

void SdlCanvas::applyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(device_.renderer(), nullptr);
    return;
  }
  const Rectangle& c = clips_.back();
  SDL_Rect rect{int(c.x), int(c.y), int(c.width), int(c.height)};
  // An empty clip must still clip everything; SDL treats a zero-size rectangle as "no clip".
  if (rect.w <= 0 || rect.h <= 0) rect = {-1, -1, 1, 1};
  SDL_RenderSetClipRect(device_.renderer(), &rect);
}

}  // namespace orv::platform
