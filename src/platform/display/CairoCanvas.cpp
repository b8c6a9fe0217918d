#include "platform/display/CairoCanvas.h"

#include <cairo.h>

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"

namespace orv::platform {

namespace {

void setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
}

/// Whether cairo takes the matrix. One it cannot invert (scale 0, as a pop-in starts, or a NaN) would
/// put the context into an error state for good: everything after it would draw nothing.
bool drawable(const Matrix& m) {
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  return cairo_matrix_invert(&cm) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

CairoCanvas::CairoCanvas(cairo_surface_t* target, int width, int height)
    : cr_(cairo_create(target)), target_(target), width_(width), height_(height) {}

CairoCanvas::~CairoCanvas() {
  cairo_destroy(cr_);
  cairo_surface_flush(target_);
}

void CairoCanvas::clipTo(const Rectangle& r) {
  cairo_identity_matrix(cr_);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_clip(cr_);
}

void CairoCanvas::drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m,
                            const ColorTransform& ct, bool smooth) {
  if (source.isEmpty() || !drawable(m)) return;
  // Alpha alone is painted through; anything else needs the transformed picture.
  bool alphaOnly = ct.redMultiplier == 1 && ct.greenMultiplier == 1 && ct.blueMultiplier == 1 &&
                   ct.redOffset == 0 && ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0 &&
                   ct.alphaMultiplier <= 1;
  double alpha = alphaOnly ? ct.alphaMultiplier : 1.0;
  if (alpha <= 0) return;
  const BitmapData& pic = alphaOnly ? image : image.transformed(ct);
  cairo_surface_t* surface = pic.cairoSurface();
  if (!surface) return;
  cairo_save(cr_);
  setMatrix(cr_, m);
  cairo_rectangle(cr_, 0, 0, source.width, source.height);
  cairo_clip(cr_);
  cairo_set_source_surface(cr_, surface, -source.x, -source.y);
  cairo_pattern_set_filter(cairo_get_source(cr_), (smooth || forceSmooth_) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Smoothed edges keep their colour instead of fading into the transparent outside of the picture.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  if (alpha >= 1) {
    cairo_paint(cr_);
  } else {
    cairo_paint_with_alpha(cr_, alpha);
  }
  cairo_restore(cr_);
}

void CairoCanvas::drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
  if (!drawable(m)) return;
  cairo_save(cr_);
  setMatrix(cr_, m);
  g.replay(cr_, segment, ct, forceSmooth_);
  cairo_restore(cr_);
}

void CairoCanvas::pushClip(const Rectangle& r, const Matrix& m) {
  cairo_save(cr_);
  if (drawable(m)) {
    setMatrix(cr_, m);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_identity_matrix(cr_);
  } else {
    cairo_new_path(cr_);  // a flattened window shows nothing
  }
  cairo_clip(cr_);
}

void CairoCanvas::popClip() { cairo_restore(cr_); }

}  // namespace orv::platform
