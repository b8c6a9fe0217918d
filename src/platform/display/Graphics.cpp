/*
 * Records drawing commands in flat arrays and later replays them: shapes are rasterised through
 * cairo, tiles go to the canvas as image draws. Prims sit in groups that share one fill, and
 * groups or tile runs sit in segments, whose order is the paint order. Links between the arrays
 * are indices, with -1 for none, so entries stay in place until clear empties everything together.
 * Each recording call ends in markChanged, whose new version makes cached bounds and rasters
 * stale. Bounds, hit tests and cover tests read the same arrays as the drawing does.
 */
#include "platform/display/Graphics.h"

#include <cairo.h>

#include <algorithm>

#include "platform/display/BitmapData.h"
#include "platform/display/Canvas.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Pixels.h"
#include "platform/display/Tilesheet.h"
#include "runtime/Angles.h"

namespace orv::platform {

namespace {

using rt::kPi;
// A curve is flattened into this many equal steps of its parameter, whatever its size.
constexpr int kCurveSteps = 16;
// A raster never grows past this many pixels a side, whatever the scale.
constexpr double kMaxRasterSide = 8192;
// Segments up to this many pixels a side are rasterised whole; larger ones only around what shows.
constexpr double kWholeRasterSide = 2048;
// How far around the part that shows a large segment's raster reaches.
constexpr double kRasterSlack = 256;

double channel(uint32_t rgb, int shift) { return double((rgb >> shift) & 0xFF) / 255.0; }

// Projects p onto the line and clamps the result to the segment, so a point past an end is
// measured to that end, and a segment of no length counts as its start. For p (5, 3) and a segment
// from (0, 0) to (4, 0), t is 1.25, clamped to 1, and the distance is hypot(1, 3), about 3.16.
double segmentDistance(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

cairo_matrix_t cairoMatrix(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

/// Whether cairo takes `m`: a pattern placed by a matrix without an inverse (a picture fill placed
/// by a flattened matrix) would put the context into an error state for good.
bool cairoTakes(const Matrix& m) {
  // The inversion writes its result into its argument, so it works on a copy.
  cairo_matrix_t cm = cairoMatrix(m);
  return cairo_matrix_invert(&cm) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

Graphics::Graphics() = default;
Graphics::Graphics(DisplayObject* owner) : owner_(owner) {}
Graphics::~Graphics() = default;

// bounds and raster compare version_ with the version they cached, so any change to the arrays
// must end here or they keep answering for the old drawing.
void Graphics::markChanged() {
  version_ = DisplayChanges::stamp();
  DisplayChanges::note();
  if (owner_) owner_->markChanged();
}

void Graphics::clear() {
  prims_.clear();
  points_.clear();
  fills_.clear();
  lines_.clear();
  groups_.clear();
  tileRuns_.clear();
  tileData_.clear();
  segments_.clear();
  // These are indices into the arrays just emptied, so none may survive; the current fill and line
  // style are therefore lost as well. rasters_ keeps its entries, which the new version makes
  // raster redo.
  currentFill_ = currentLine_ = openGroup_ = openPath_ = -1;
  pen_ = {};
  markChanged();
}

// A thickness that is not a number turns lines off, while zero or less is stored as 0, which
// replay draws as a hairline. The path ends first because a path takes its line when lineTo opens
// it. The open group is left alone, so shapes with different lines can still share one fill.
void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting) {
  endPath();
  if (std::isnan(thickness)) {
    currentLine_ = -1;
  } else {
    lines_.push_back({std::max(0.0, thickness), color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)});
    currentLine_ = static_cast<int>(lines_.size()) - 1;
  }
  markChanged();
}

void Graphics::beginFill(uint32_t color, double alpha) {
  endPath();
  fills_.push_back({false, color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0), nullptr, {}, false, false});
  currentFill_ = static_cast<int>(fills_.size()) - 1;
  // The next prim must open a new group to get this fill; those already recorded keep the fill of
  // their group.
  openGroup_ = -1;
  markChanged();
}

void Graphics::beginBitmapFill(const rt::Ref<BitmapData>& bitmap, const Matrix* matrix, bool repeat, bool smooth) {
  endPath();
  // The matrix is copied, so the caller's pointer need not outlive the call. With a null bitmap
  // the fill is recorded but replay paints nothing for it.
  fills_.push_back({true, 0, 1, bitmap, matrix ? *matrix : Matrix{}, repeat, smooth});
  currentFill_ = static_cast<int>(fills_.size()) - 1;
  openGroup_ = -1;
  markChanged();
}

void Graphics::endFill() {
  endPath();
  // With no fill active the open group is kept, so a repeated endFill does not split shapes that
  // have only lines into more groups.
  if (currentFill_ >= 0) {
    currentFill_ = -1;
    openGroup_ = -1;
  }
  markChanged();
}

// Only the pen moves: a moveTo that no line follows leaves no prim behind.
void Graphics::moveTo(double x, double y) {
  endPath();
  pen_ = {x, y};
  markChanged();
}

void Graphics::lineTo(double x, double y) {
  // The first line after a break opens a path whose points start with the pen position, so count
  // begins at 1 and is 2 once this call ends. A path's points must lie side by side in points_,
  // since readers walk count entries from first; only this method appends there.
  if (openPath_ < 0) {
    addPrim({PrimKind::Path, currentLine_, 0, 0, 0, 0, 0, 0, static_cast<uint32_t>(points_.size()), 1});
    points_.push_back(pen_);
    openPath_ = static_cast<int>(prims_.size()) - 1;
  }
  points_.push_back({x, y});
  ++prims_[static_cast<size_t>(openPath_)].count;
  pen_ = {x, y};
  markChanged();
}

void Graphics::curveTo(double cx, double cy, double x, double y) {
  // The start is copied because each lineTo moves pen_. From (0, 0) with control point (8, 16) to
  // (16, 0), step 8 has t = 0.5 and gives (8, 8); the last step has u = 0 and lands on the end
  // point.
  Point a = pen_;
  for (int i = 1; i <= kCurveSteps; ++i) {
    double t = double(i) / kCurveSteps, u = 1 - t;
    lineTo(u * u * a.x + 2 * u * t * cx + t * t * x, u * u * a.y + 2 * u * t * cy + t * t * y);
  }
}

// Groups are opened only when a prim arrives, so a beginFill with nothing drawn after it leaves
// none. A new group joins the last segment when that holds shapes and starts another after tiles.
// Rectangle, beginFill, rectangle, drawTiles, rectangle gives the segments shapes [0, 2), tiles
// [0, 1) and shapes [2, 3), the first and last counting groups, the middle one tile runs.
void Graphics::addPrim(const Prim& p) {
  if (openGroup_ < 0) {
    groups_.push_back({currentFill_, static_cast<uint32_t>(prims_.size()), static_cast<uint32_t>(prims_.size())});
    openGroup_ = static_cast<int>(groups_.size()) - 1;
    auto g = static_cast<uint32_t>(openGroup_);
    if (segments_.empty() || segments_.back().tiles) {
      segments_.push_back({false, g, g + 1});
    } else {
      segments_.back().end = g + 1;
    }
  }
  prims_.push_back(p);
  groups_[static_cast<size_t>(openGroup_)].primEnd = static_cast<uint32_t>(prims_.size());
}

void Graphics::drawRect(double x, double y, double width, double height) {
  endPath();
  addPrim({PrimKind::Rect, currentLine_, x, y, width, height, 0, 0, 0, 0});
  markChanged();
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
  if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
  // The arguments are whole corner widths and heights, halved here and limited to half a side: for
  // a width of 100, an ellipseWidth of 30 gives 15 and one of 300 gives 50. The negated test below
  // also sends radii that are not numbers to the plain rectangle.
  double rx = std::min(ellipseWidth / 2, std::abs(width) / 2), ry = std::min(ellipseHeight / 2, std::abs(height) / 2);
  if (!(rx > 0 && ry > 0)) {
    drawRect(x, y, width, height);
    return;
  }
  endPath();
  addPrim({PrimKind::RoundRect, currentLine_, x, y, width, height, rx, ry, 0, 0});
  markChanged();
}

void Graphics::drawCircle(double x, double y, double radius) { drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius); }

void Graphics::drawEllipse(double x, double y, double width, double height) {
  endPath();
  addPrim({PrimKind::Ellipse, currentLine_, x, y, width, height, width / 2, height / 2, 0, 0});
  markChanged();
}

void Graphics::drawTiles(const Tilesheet& sheet, std::span<const double> data, bool smooth, int flags) {
  endPath();
  // Closing the group makes shapes drawn later open a new one in a segment after these tiles, and
  // so paint over them. The numbers are copied, so data need not outlive the call.
  openGroup_ = -1;
  auto begin = static_cast<uint32_t>(tileData_.size());
  tileData_.insert(tileData_.end(), data.begin(), data.end());
  tileRuns_.push_back({rt::Ref<Tilesheet>(const_cast<Tilesheet*>(&sheet)), begin,
                       static_cast<uint32_t>(data.size()), flags, smooth});
  auto run = static_cast<uint32_t>(tileRuns_.size()) - 1;
  segments_.push_back({true, run, run + 1});
  markChanged();
}

// Each tile has x, y and an id, then what the flags add: scale, RGB and alpha together give 3 + 1
// + 3 + 1 = 8. forEachTile reads the extras in the order of this sum, so the two must change
// together.
size_t Graphics::tileStride(int flags) {
  return 3 + ((flags & TILE_SCALE) ? 1 : 0) + ((flags & TILE_ROTATION) ? 1 : 0) + ((flags & TILE_TRANS_2x2) ? 4 : 0) +
         ((flags & TILE_RGB) ? 3 : 0) + ((flags & TILE_ALPHA) ? 1 : 0);
}

// Hands f each tile's rectangle in the sheet, the matrix from that rectangle's own corner to this
// drawing's coordinates, and its colours. An incomplete tile at the end is ignored: with a stride
// of 4, ten numbers make two tiles.
template <class F>
void Graphics::forEachTile(const TileRun& run, F&& f) const {
  int flags = run.flags;
  size_t stride = tileStride(flags);
  const double* d = tileData_.data() + run.dataBegin;
  const Tilesheet& sheet = *run.sheet;
  for (size_t at = 0; at + stride <= run.dataCount; at += stride) {
    const double* t = d + at;
    double id = t[2];
    // The negated test also skips an id that is not a number. It must come before the cast, which
    // is undefined for values an int cannot hold.
    if (!(id >= 0 && id < sheet.tileCount())) continue;
    int tile = static_cast<int>(id);
    size_t k = 3;
    double scale = 1, rot = 0;
    Matrix m;
    if (flags & TILE_SCALE) scale = t[k++];
    if (flags & TILE_ROTATION) rot = t[k++];
    // A 2x2 matrix replaces scale and rotation; their numbers are still read above so that k stays
    // in step.
    if (flags & TILE_TRANS_2x2) {
      m = Matrix{t[k], t[k + 1], t[k + 2], t[k + 3], 0, 0};
      k += 4;
    } else if (rot == 0) {
      // Most tiles are not turned: no sine and cosine for them on every walk.
      m = Matrix::scaling(scale, scale);
    } else {
      m = Matrix::box(scale, scale, rot, 0, 0);
    }
    ColorTransform ct;
    if (flags & TILE_RGB) {
      ct.redMultiplier = t[k];
      ct.greenMultiplier = t[k + 1];
      ct.blueMultiplier = t[k + 2];
      k += 3;
    }
    if (flags & TILE_ALPHA) ct.alphaMultiplier = std::clamp(t[k++], 0.0, 1.0);
    Point c = sheet.tileCentre(tile);
    // The tile's centre lands on the given position, because the shift by -c applies before scale
    // and rotation. With centre (8, 8) and scale 2, the tile's corner lies 16 left of and 16 above
    // the position.
    m.tx = t[0];
    m.ty = t[1];
    f(sheet.tileRect(tile), m * Matrix::translation(-c.x, -c.y), ct);
  }
}

Rectangle Graphics::primBounds(const Prim& p) const {
  if (p.kind != PrimKind::Path) {
    // Negative sizes are turned round: x 10 with width -4 gives a left edge of 6 and a width of 4.
    return {std::min(p.x, p.x + p.w), std::min(p.y, p.y + p.h), std::abs(p.w), std::abs(p.h)};
  }
  double l = points_[p.first].x, t = points_[p.first].y, r = l, b = t;
  for (uint32_t i = p.first; i < p.first + p.count; ++i) {
    l = std::min(l, points_[i].x);
    r = std::max(r, points_[i].x);
    t = std::min(t, points_[i].y);
    b = std::max(b, points_[i].y);
  }
  return {l, t, r - l, b - t};
}

// Answers only for a segment of one group holding one rectangle, filled with a plain colour and
// with no line or one of alpha 0. Anything else gives no value, even if it would look the same.
std::optional<Graphics::SolidRect> Graphics::solidRect(size_t segment) const {
  const Segment& s = segments_[segment];
  if (s.tiles || s.end != s.begin + 1) return std::nullopt;
  const Group& g = groups_[s.begin];
  if (g.fill < 0 || g.primEnd != g.primBegin + 1) return std::nullopt;
  const Fill& f = fills_[size_t(g.fill)];
  const Prim& p = prims_[g.primBegin];
  if (f.bitmap || p.kind != PrimKind::Rect) return std::nullopt;
  if (p.line >= 0 && lines_[size_t(p.line)].alpha > 0) return std::nullopt;
  return SolidRect{primBounds(p), f.color, f.alpha};
}

std::optional<Rectangle> Graphics::segmentBounds(size_t segment, bool strokes) const {
  const Segment& s = segments_[segment];
  std::optional<Rectangle> out;
  // Zero-size shapes (a horizontal line) still count, so union by edges rather than `unionWith`.
  auto add = [&out](Rectangle r) {
    if (!out) {
      out = r;
      return;
    }
    double l = std::min(out->x, r.x), t = std::min(out->y, r.y);
    double rr = std::max(out->right(), r.right()), bb = std::max(out->bottom(), r.bottom());
    out = Rectangle{l, t, rr - l, bb - t};
  };
  if (s.tiles) {
    for (uint32_t i = s.begin; i < s.end; ++i) {
      forEachTile(tileRuns_[i], [&](const Rectangle& r, const Matrix& m, const ColorTransform&) {
        add(m.transformRect({0, 0, r.width, r.height}));
      });
    }
    return out;
  }
  for (uint32_t g = s.begin; g < s.end; ++g) {
    for (uint32_t i = groups_[g].primBegin; i < groups_[g].primEnd; ++i) {
      const Prim& p = prims_[i];
      if (p.kind == PrimKind::Path && p.count < 2) continue;
      Rectangle r = primBounds(p);
      if (strokes && p.line >= 0) {
        // A line lies half on each side of its edge, so thickness 5 grows the bounds by 2.5; lines
        // thinner than 1 count as 1.
        double half = std::max(lines_[size_t(p.line)].thickness, 1.0) / 2;
        r.inflate(half, half);
      }
      add(r);
    }
  }
  return out;
}

std::optional<Rectangle> Graphics::bounds(bool strokes) const {
  // Both answers are worked out together, index 0 without strokes and index 1 with them, and serve
  // every call until version_ changes. An empty drawing leaves both without a value.
  if (boundsVersion_ != version_) {
    for (int k = 0; k < 2; ++k) {
      bounds_[k].reset();
      for (size_t s = 0; s < segments_.size(); ++s) {
        auto b = segmentBounds(s, k == 1);
        if (!b) continue;
        if (!bounds_[k]) {
          bounds_[k] = b;
        } else {
          double l = std::min(bounds_[k]->x, b->x), t = std::min(bounds_[k]->y, b->y);
          double r = std::max(bounds_[k]->right(), b->right()), bb = std::max(bounds_[k]->bottom(), b->bottom());
          bounds_[k] = Rectangle{l, t, r - l, bb - t};
        }
      }
    }
    boundsVersion_ = version_;
  }
  return bounds_[strokes ? 1 : 0];
}

bool Graphics::primContains(const Prim& p, Point q) const {
  switch (p.kind) {
    case PrimKind::Rect:
      return primBounds(p).containsPoint(q);
    case PrimKind::RoundRect: {
      Rectangle r = primBounds(p);
      if (!r.containsPoint(q)) return false;
      // Inside the rectangle; only the four corner squares need the ellipse test.
      double cx = std::clamp(q.x, r.x + p.rx, r.right() - p.rx);
      double cy = std::clamp(q.y, r.y + p.ry, r.bottom() - p.ry);
      // The clamped point is the nearest corner centre, or q itself along an axis where q is
      // between the centres. In a 100 by 100 rectangle at the origin with radii of 10, (3, 3)
      // gives 0.49 + 0.49 = 0.98 and is inside, while (2, 2) gives 1.28 and is outside.
      double dx = (q.x - cx) / p.rx, dy = (q.y - cy) / p.ry;
      return dx * dx + dy * dy <= 1;
    }
    case PrimKind::Ellipse: {
      if (p.rx == 0 || p.ry == 0) return false;
      double dx = (q.x - (p.x + p.rx)) / p.rx, dy = (q.y - (p.y + p.ry)) / p.ry;
      return dx * dx + dy * dy <= 1;
    }
    case PrimKind::Path: {
      // Each edge crossed by a ray to the right flips the answer, and starting j at the last point
      // closes the path as a fill does. An edge counts only when its ends lie on different sides
      // of q.y, which leaves out horizontal edges and so keeps the division from being by zero.
      bool inside = false;
      for (uint32_t i = 0, j = p.count - 1; i < p.count; j = i++) {
        Point a = points_[p.first + i], b = points_[p.first + j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
      }
      return inside;
    }
  }
  return false;
}

bool Graphics::primStrokeHit(const Prim& p, Point q) const {
  // The prim must have a line, since p.line is used as an index unchecked; hitTest tests it first.
  double half = std::max(lines_[size_t(p.line)].thickness, 1.0) / 2;
  if (p.kind == PrimKind::Path) {
    for (uint32_t i = p.first + 1; i < p.first + p.count; ++i) {
      if (segmentDistance(q, points_[i - 1], points_[i]) <= half) return true;
    }
    return false;
  }
  if (p.kind == PrimKind::Ellipse) {
    if (p.rx <= 0 || p.ry <= 0) return false;
    // An estimate: the point is scaled to the unit circle, and its gap from radius 1 is scaled
    // back by the smaller radius. It is exact for circles; with radii 20 and 10, a point 2 beyond
    // the right end measures 0.1 * 10 = 1.
    double dx = (q.x - (p.x + p.rx)) / p.rx, dy = (q.y - (p.y + p.ry)) / p.ry;
    return std::abs(std::hypot(dx, dy) - 1) * std::min(p.rx, p.ry) <= half;
  }
  // Rectangles: near an edge (rounded corners counted as square; close enough for picking).
  Rectangle r = primBounds(p);
  Point c[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
  for (int i = 0; i < 4; ++i) {
    if (segmentDistance(q, c[i], c[(i + 1) % 4]) <= half) return true;
  }
  return false;
}

bool Graphics::hitTest(Point q) const {
  for (const Segment& s : segments_) {
    if (s.tiles) {
      for (uint32_t i = s.begin; i < s.end; ++i) {
        bool hit = false;
        forEachTile(tileRuns_[i], [&](const Rectangle& r, const Matrix& m, const ColorTransform&) {
          // The point is taken back into the tile's own rectangle, all of which counts,
          // transparent pixels included. The walk cannot be stopped early, so hit spares the
          // remaining tiles the inversion.
          if (!hit) hit = Rectangle{0, 0, r.width, r.height}.containsPoint(m.inverted().transformPoint(q));
        });
        if (hit) return true;
      }
      continue;
    }
    for (uint32_t g = s.begin; g < s.end; ++g) {
      const Group& grp = groups_[g];
      if (grp.fill >= 0) {
        // Flipping per shape matches the even-odd rule replay fills with: a rectangle inside
        // another of the same group is a hole. The fill's alpha is not looked at, so an invisible
        // fill is still hit.
        bool inside = false;
        for (uint32_t i = grp.primBegin; i < grp.primEnd; ++i) {
          if (primContains(prims_[i], q)) inside = !inside;
        }
        if (inside) return true;
      }
      for (uint32_t i = grp.primBegin; i < grp.primEnd; ++i) {
        if (prims_[i].line >= 0 && primStrokeHit(prims_[i], q)) return true;
      }
    }
  }
  return false;
}

// True only for a drawing that is exactly one tile at full alpha whose picture hides the area;
// false means no more than that cover was not established. The flag stays false when the tile is
// skipped for its id, as the callback then never runs.
bool Graphics::covers(const Matrix& world, const Rectangle& area) const {
  if (segments_.size() != 1 || !segments_[0].tiles || tileRuns_.size() != 1) return false;
  const TileRun& run = tileRuns_[0];
  if (run.dataCount != tileStride(run.flags)) return false;
  bool covered = false;
  forEachTile(run, [&](const Rectangle& r, const Matrix& m, const ColorTransform& ct) {
    covered = ct.alphaMultiplier >= 1 && run.sheet->bitmapData().hides(r, world * m, area);
  });
  return covered;
}

// Segments are drawn in recorded order, so later ones lie on top. Shapes are passed on as this
// drawing plus a segment number, while tiles are placed and coloured here one at a time.
void Graphics::render(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const {
  for (size_t s = 0; s < segments_.size(); ++s) {
    const Segment& seg = segments_[s];
    if (!seg.tiles) {
      canvas.drawVector(*this, s, world, ct);
      continue;
    }
    for (uint32_t i = seg.begin; i < seg.end; ++i) {
      const TileRun& run = tileRuns_[i];
      forEachTile(run, [&](const Rectangle& r, const Matrix& m, const ColorTransform& tileCt) {
        canvas.drawImage(run.sheet->bitmapData(), r, world * m, ColorTransform::compose(ct, tileCt), run.smooth);
      });
    }
  }
}

void Graphics::addPrimPath(cairo_t* cr, const Prim& p, bool forFill) const {
  switch (p.kind) {
    case PrimKind::Rect:
      cairo_rectangle(cr, p.x, p.y, p.w, p.h);
      return;
    case PrimKind::RoundRect: {
      Rectangle r = primBounds(p);
      if (!(std::isfinite(p.rx) && std::isfinite(p.ry))) {
        // Cairo refuses to scale by a non-finite amount, and would stay in error afterwards.
        cairo_rectangle(cr, p.x, p.y, p.w, p.h);
        return;
      }
      // The quarter arc is built under a scale that is undone at once: the path survives
      // cairo_restore, and a later stroke keeps an even width. Corners run clockwise from the top
      // right, and cairo_arc joins each to the one before with a straight side.
      auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, p.rx, p.ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + kPi / 2);
        cairo_restore(cr);
      };
      cairo_new_sub_path(cr);
      corner(r.right() - p.rx, r.y + p.ry, -kPi / 2);
      corner(r.right() - p.rx, r.bottom() - p.ry, 0);
      corner(r.x + p.rx, r.bottom() - p.ry, kPi / 2);
      corner(r.x + p.rx, r.y + p.ry, kPi);
      cairo_close_path(cr);
      return;
    }
    case PrimKind::Ellipse:
      // Cairo refuses to scale or move by a non-finite amount, and would stay in error afterwards.
      if (!(p.rx > 0 && p.ry > 0 && std::isfinite(p.x + p.rx + p.y + p.ry))) return;
      // Without a new sub-path the arc would be joined by a line to the point the previous prim of
      // the group ended at.
      cairo_new_sub_path(cr);
      cairo_save(cr);
      cairo_translate(cr, p.x + p.rx, p.y + p.ry);
      cairo_scale(cr, p.rx, p.ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      cairo_close_path(cr);
      return;
    case PrimKind::Path:
      if (p.count < 2) return;
      cairo_move_to(cr, points_[p.first].x, points_[p.first].y);
      for (uint32_t i = p.first + 1; i < p.first + p.count; ++i) cairo_line_to(cr, points_[i].x, points_[i].y);
      // Strokes follow only the lines recorded, so a path that does not return to its start shows
      // no closing line.
      if (forFill) cairo_close_path(cr);
      return;
  }
}

void Graphics::replay(cairo_t* cr, size_t segment, const ColorTransform& ct, bool forceSmooth) const {
  const Segment& s = segments_[segment];
  if (s.tiles) return;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Offsets are on a scale of 255 and cairo's channels run from 0 to 1: a channel of 128 with
  // multiplier 0.5 and offset 51 gives 0.251 + 0.2 = 0.451.
  auto setColour = [&](uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, std::clamp(channel(rgb, 16) * ct.redMultiplier + ct.redOffset / 255, 0.0, 1.0),
                          std::clamp(channel(rgb, 8) * ct.greenMultiplier + ct.greenOffset / 255, 0.0, 1.0),
                          std::clamp(channel(rgb, 0) * ct.blueMultiplier + ct.blueOffset / 255, 0.0, 1.0),
                          std::clamp(alpha * ct.alphaMultiplier + ct.alphaOffset / 255, 0.0, 1.0));
  };
  for (uint32_t g = s.begin; g < s.end; ++g) {
    const Group& grp = groups_[g];
    if (grp.fill >= 0 && grp.primBegin < grp.primEnd) {
      const Fill& f = fills_[size_t(grp.fill)];
      cairo_new_path(cr);
      for (uint32_t i = grp.primBegin; i < grp.primEnd; ++i) addPrimPath(cr, prims_[i], true);
      if (!f.bitmap) {
        setColour(f.color, f.alpha);
        cairo_fill(cr);
      } else if (cairo_surface_t* surface =
                     f.image && cairoTakes(f.matrix.inverted()) ? f.image->transformed(ct).cairoSurface() : nullptr) {
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(surface);
        // A cairo pattern matrix maps from the drawing to the picture, the reverse of the fill's
        // matrix, hence the inverse.
        cairo_matrix_t pm = cairoMatrix(f.matrix.inverted());
        cairo_pattern_set_matrix(pat, &pm);
        cairo_pattern_set_extend(pat, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pat, (f.smooth || forceSmooth) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, pat);
        cairo_fill(cr);
        cairo_pattern_destroy(pat);
      } else {
        cairo_new_path(cr);
      }
    }
    // Lines are drawn after the group's whole fill, so no shape's fill covers the line of another
    // in the same group.
    for (uint32_t i = grp.primBegin; i < grp.primEnd; ++i) {
      const Prim& p = prims_[i];
      if (p.line < 0) continue;
      const Line& l = lines_[size_t(p.line)];
      cairo_new_path(cr);
      addPrimPath(cr, p, false);
      double width = l.thickness;
      if (width <= 0) {
        // A hairline is one device pixel whatever the scale.
        double ux = 1, uy = 0;
        // At scale 2 one device pixel is 0.5 units, which becomes the width.
        cairo_device_to_user_distance(cr, &ux, &uy);
        width = std::hypot(ux, uy);
      }
      cairo_set_line_width(cr, width);
      setColour(l.color, l.alpha);
      cairo_stroke(cr);
    }
  }
}

// Gives a picture of the segment at scale, with originX and originY placing its first pixel;
// window is in the same scaled coordinates. One raster is kept per segment, and a new version or
// scale discards its picture. Use the returned reference before calling again, since a later call
// may redraw the entry or grow rasters_.
const Graphics::Raster& Graphics::raster(size_t segment, double scale, const Rectangle& window) const {
  static const Raster kNothing;
  if (rasters_.size() < segments_.size()) rasters_.resize(segments_.size());
  Raster& r = rasters_[segment];
  if (r.version != version_ || r.scale != scale) {
    r.version = version_;
    r.scale = scale;
    r.image = nullptr;
    r.covered = r.whole = Rectangle{};
    auto b = segmentBounds(segment, true);
    if (b && scale > 0) {
      // One pixel of margin keeps antialiased edges whole.
      double x0 = std::floor(b->x * scale) - 1, y0 = std::floor(b->y * scale) - 1;
      double x1 = std::ceil(b->right() * scale) + 1, y1 = std::ceil(b->bottom() * scale) + 1;
      // Bounds from 1.2 to 3.6 at scale 2 become 2.4 to 7.2 and then, with the margin, 1 to 9. An
      // edge that is not finite leaves whole empty, and nothing is drawn.
      if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))
        r.whole = Rectangle{x0, y0, x1 - x0, y1 - y0};
    }
  }
  if (r.whole.isEmpty()) return kNothing;
  Rectangle need = r.whole;
  bool partial = need.width > kWholeRasterSide || need.height > kWholeRasterSide;
  if (partial) {
    double l = std::floor(window.x) - 1, t = std::floor(window.y) - 1;
    need = need.intersection({l, t, std::ceil(window.right()) + 1 - l, std::ceil(window.bottom()) + 1 - t});
    if (need.isEmpty()) return kNothing;
  }
  // A window from 0 to 500 needs -1 to 501 and is drawn from -257 to 757 where the shape reaches
  // that far, so moving it to 200 to 700 still finds its pixels here.
  if (r.image && r.covered.containsRect(need)) return r;

  Rectangle area = need;
  if (partial) {
    // Room to move: a shape scrolled by less than this is not redrawn.
    area.inflate(kRasterSlack, kRasterSlack);
    area = area.intersection(r.whole);
  }
  // The edges of area are whole numbers, so the cast drops nothing and only the cap can shorten a
  // side.
  int w = static_cast<int>(std::min(area.width, kMaxRasterSide));
  int h = static_cast<int>(std::min(area.height, kMaxRasterSide));
  if (!r.image || r.image->width() != w || r.image->height() != h) r.image = rt::make<BitmapData>(w, h, true, 0);
  // Cairo draws premultiplied pixels straight into the picture, which is then unpremultiplied in place:
  // no scratch buffer outlives the call.
  auto& px = r.image->mutablePixels();
  // A picture of the same size is used again and still holds its last drawing, which cairo would
  // paint over.
  std::fill(px.begin(), px.end(), 0u);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(surface);
  // Cairo applies the call made last first, so points are scaled and then shifted, putting the
  // corner of area at pixel (0, 0).
  cairo_translate(cr, -area.x, -area.y);
  cairo_scale(cr, scale, scale);
  // The cache is checked by version and scale but not by colours, so no colour transform may go
  // into the pixels.
  replay(cr, segment, ColorTransform{}, false);
  cairo_destroy(cr);
  // Cairo must be finished with the buffer before the loop below rewrites it.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  for (uint32_t& p : px) p = pixels::unpremultiply(p);
  r.image->markChanged();
  r.originX = area.x;
  r.originY = area.y;
  // Built from w and h rather than area, so that a picture cut by the cap does not claim pixels it
  // lacks.
  r.covered = Rectangle{area.x, area.y, double(w), double(h)};
  return r;
}

}  // namespace orv::platform
