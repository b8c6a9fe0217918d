#include "platform/sdl/SdlCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/RenderDevice.h"

namespace orv::platform {

namespace {
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr double kMaxRasterScale = 8;
}  // namespace

SdlCanvas::SdlCanvas(RenderDevice& device, int width, int height) : device_(device), width_(width), height_(height) {}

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

double SdlCanvas::rasterScale(const Matrix& m) {
  double s = m.maxScale();
  if (!(s > 0)) return 0;
  return std::min(std::ceil(s * 4) / 4, kMaxRasterScale);
}

void SdlCanvas::drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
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
