#include "platform/display/DisplayRenderer.h"

#include <cairo.h>

#include <bit>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/CairoCanvas.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FilterCache.h"
#include "platform/display/Fingerprint.h"
#include "platform/display/Pixels.h"

namespace orv::platform {

namespace {

// Larger filtered areas are drawn without their filters rather than eat memory.
constexpr int kMaxFilterSide = 4096;

void mixSubtree(Fingerprint& h, const DisplayObject& o) {
  h.mix(&o);
  h.mix(o.revision());
  h.mix(o.contentVersion());
  if (const DisplayObjectContainer* c = o.asContainer()) {
    for (const auto& kid : c->children()) mixSubtree(h, *kid);
  }
}

}  // namespace

void DisplayRenderer::renderContent(const DisplayObject& o, const Matrix& base, const ColorTransform& ct) {
  if (!hidden()) o.renderSelf(canvas_, base, ct);
  if (const DisplayObjectContainer* c = o.asContainer()) {
    for (const auto& kid : c->children()) renderObject(*kid, base, ct);
  }
}

void DisplayRenderer::renderObject(const DisplayObject& o, const Matrix& parentWorld, const ColorTransform& parentCt) {
  if (!o.visible() || o.alpha() <= 0) return;
  if (&o == cover_) coverReached_ = true;
  // A hidden subtree that is clipped or filtered as a whole cannot hold the cover.
  if (hidden() && (o.scrollRect() || !o.filters().empty())) return;
  ColorTransform fade;
  fade.alphaMultiplier = o.alpha();
  ColorTransform ct = ColorTransform::compose(parentCt, ColorTransform::compose(fade, o.colorTransform()));
  Matrix world = parentWorld * o.matrix();
  const bool outerCoverable = coverable_;
  if (searching_) {
    coverable_ = coverable_ && canCover(o);
    if (coverable_ && coversCanvas(o, world)) found_ = &o;
  }
  const auto& scroll = o.scrollRect();
  if (scroll) {
    canvas_.pushClip({0, 0, scroll->width, scroll->height}, world);
    world = world * Matrix::translation(-scroll->x, -scroll->y);
  }
  if (o.filters().empty()) {
    renderContent(o, world, ct);
  } else {
    renderFiltered(o, world, ct);
  }
  if (scroll) canvas_.popClip();
  coverable_ = outerCoverable;
}

bool DisplayRenderer::skipCovered(const DisplayObject& root) {
  cover_ = nullptr;
  coverReached_ = false;
  if (const DisplayObjectContainer* c = root.asContainer()) {
    for (const auto& kid : c->children()) findCover(*kid, Matrix{});
  }
  return cover_ != nullptr;
}

bool DisplayRenderer::renderCheckingCover(const DisplayObject& root, const DisplayObject* likely) {
  skipCoveredBy(likely);
  searching_ = true;
  coverable_ = true;
  found_ = nullptr;
  renderContent(root, Matrix{}, ColorTransform{});
  searching_ = false;
  return found_ == likely;
}

bool DisplayRenderer::canCover(const DisplayObject& o) {
  // Anything less than full opacity lets what is behind show through, all the way down; so may a
  // colour change with offsets.
  const ColorTransform& own = o.colorTransform();
  return !o.scrollRect() && o.filters().empty() && o.alpha() >= 1 && own.isModulation() && own.alphaMultiplier >= 1;
}

bool DisplayRenderer::coversCanvas(const DisplayObject& o, const Matrix& world) const {
  if (o.asContainer()) return false;
  const auto* bitmap = dynamic_cast<const Bitmap*>(&o);
  const BitmapData* data = bitmap ? bitmap->bitmapData() : nullptr;
  // Upright and unmirrored, so the picture is a rectangle holding every pixel centre of the canvas.
  return data && data->opaque() && world.b == 0 && world.c == 0 && world.a > 0 && world.d > 0 &&
         world.transformRect(data->rect()).containsRect(canvas_.deviceBounds());
}

void DisplayRenderer::findCover(const DisplayObject& o, const Matrix& parentWorld) {
  if (!o.visible() || o.alpha() <= 0 || !canCover(o)) return;
  Matrix world = parentWorld * o.matrix();
  if (coversCanvas(o, world)) cover_ = &o;
  if (const DisplayObjectContainer* c = o.asContainer()) {
    for (const auto& kid : c->children()) findCover(*kid, world);
  }
}

void DisplayRenderer::renderFiltered(const DisplayObject& o, const Matrix& world, const ColorTransform& ct) {
  FilterReach reach;
  for (const auto& f : o.filters()) {
    FilterReach r = f->reach();
    reach.left += r.left;
    reach.top += r.top;
    reach.right += r.right;
    reach.bottom += r.bottom;
  }
  Rectangle local = o.getBounds(&o);
  if (local.width <= 0 && local.height <= 0) return;
  Rectangle device = world.transformRect(local);
  double x0 = std::floor(device.x) - reach.left, y0 = std::floor(device.y) - reach.top;
  double x1 = std::ceil(device.right()) + reach.right, y1 = std::ceil(device.bottom()) + reach.bottom;
  int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  if (w < 1 || h < 1 || w > kMaxFilterSide || h > kMaxFilterSide) {
    renderContent(o, world, ct);
    return;
  }
  // Whole-pixel moves keep the picture: the key holds the transform without its whole-pixel translation.
  double baseX = std::floor(world.tx), baseY = std::floor(world.ty);
  Fingerprint key;
  key.mix(world.a);
  key.mix(world.b);
  key.mix(world.c);
  key.mix(world.d);
  key.mix(world.tx - baseX);
  key.mix(world.ty - baseY);
  key.mix(x0 - baseX);
  key.mix(y0 - baseY);
  key.mix(uint64_t(w) << 32 | uint64_t(h));
  for (const auto& f : o.filters()) key.mix(f.get());
  key.mix(o.contentVersion());
  if (const DisplayObjectContainer* c = o.asContainer()) {
    for (const auto& kid : c->children()) mixSubtree(key, *kid);
  }

  FilterCache& cache = o.filterCache();
  if (!cache.image || cache.signature != key.h) {
    FilterImage& img = cache.work;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * size_t(h), 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, w * 4);
    {
      CairoCanvas cpu(surface, w, h);
      DisplayRenderer(cpu).renderContent(o, Matrix::translation(-x0, -y0) * world, ColorTransform{});
    }
    cairo_surface_destroy(surface);
    for (const auto& f : o.filters()) f->apply(img);
    if (!cache.image || cache.image->width() != w || cache.image->height() != h) {
      cache.image = rt::make<BitmapData>(w, h, true, 0);
    }
    auto& px = cache.image->mutablePixels();
    for (size_t i = 0; i < px.size(); ++i) px[i] = pixels::unpremultiply(img.pixels[i]);
    cache.image->markChanged();
    cache.signature = key.h;
    cache.offsetX = x0 - baseX;
    cache.offsetY = y0 - baseY;
  }
  canvas_.drawImage(*cache.image, cache.image->rect(), Matrix::translation(baseX + cache.offsetX, baseY + cache.offsetY),
                    ct, false);
}

}  // namespace orv::platform
