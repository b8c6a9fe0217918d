/*
 * Draws a display tree, parents before children and siblings from bottom to top, and leaves out
 * work whose result is known. An unchanged subtree reuses the damage calls of the last walk, what
 * lies before a cover of the whole canvas goes undrawn, and a filtered picture is kept in its
 * FilterCache. renderObject tries the reuse, renderShown places the object, and renderContent or
 * renderFiltered draws it with its children. Memo::start has to run before a renderer is built on
 * that memo, as the constructor reads the size of the last walk.
 */
#include "platform/display/DisplayRenderer.h"

#include <cairo.h>

#include <bit>
#include <cmath>

#include "platform/display/BitmapData.h"
#include "platform/display/CairoCanvas.h"
#include "platform/display/DamageCanvas.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FilterCache.h"
#include "platform/display/Fingerprint.h"
#include "platform/display/Pixels.h"

namespace orv::platform {

namespace {

// Larger filtered areas are drawn without their filters rather than eat memory.
constexpr int kMaxFilterSide = 4096;
// How many siblings of the last walk a child is looked for among: a child added, removed or moved
// costs a walk of its subtree at most, not a search.
constexpr int kSiblingsLooked = 4;

void mixSubtree(Fingerprint& h, const DisplayObject& o) {
  h.mix(&o);
  h.mix(o.revision());
  h.mix(o.contentVersion());
  if (const DisplayObjectContainer* c = o.asContainer()) {
    for (const auto& kid : c->children()) mixSubtree(h, *kid);
  }
}

}  // namespace

void DisplayRenderer::Memo::start(uint64_t number, bool keep) {
  if (keep) {
    // The swap keeps the capacity of both lists. Without `keep`, `last` is left empty, so no
    // subtree of the coming walk finds a node to reuse.
    last.swap(now);
    lastWalk = walk;
  } else {
    last.clear();
  }
  now.clear();
  walk = number;
}

DisplayRenderer::DisplayRenderer(DamageCanvas& damage, Memo& memo)
    : canvas_(damage), damage_(&damage), memo_(&memo), lastEnd_(memo.last.size()) {}

void DisplayRenderer::renderContent(const DisplayObject& o, const Matrix& base, const ColorTransform& ct) {
  if (!hidden()) o.renderSelf(canvas_, base, ct);
  const DisplayObjectContainer* c = o.asContainer();
  if (!c) return;
  const uint64_t outerKey = parentKey_;
  if (memo_) {
    // What the children are placed by and clipped to, the same for all of them.
    Fingerprint key;
    key.mix(base);
    key.mix(ct);
    key.mix(damage_->currentClip());
    parentKey_ = key.h;
  }
  for (const auto& kid : c->children()) renderObject(*kid, base, ct);
  parentKey_ = outerKey;
}

void DisplayRenderer::renderObject(const DisplayObject& o, const Matrix& parentWorld, const ColorTransform& parentCt) {
  if (!o.visible() || o.alpha() <= 0) return;
  if (!memo_) {
    renderShown(o, parentWorld, parentCt);
    return;
  }
  // Everything from above that decides what the subtree draws. Past the cover, or without one, the
  // cover plays no part.
  Fingerprint key{parentKey_};
  key.mix(hidden() ? cover_ : nullptr);
  // Gives 0 outside a search, 2 in a search below something that cannot cover, and 3 where a cover
  // may still be found.
  key.mix(uint64_t(searching_) << 1 | uint64_t(searching_ && coverable_));
  const size_t was = lastNode(o);
  if (was != kNoNode && reuse(was, key.h)) return;

  std::vector<Memo::Node>& now = memo_->now;
  const size_t at = now.size();
  now.push_back({&o, key.h, 0, uint32_t(damage_->callCount()), 0, nullptr, false, true});
  const size_t outerAt = lastAt_, outerEnd = lastEnd_;
  // Nodes lie in walk order and `end` is one past the last descendant, so this window holds just
  // the object's own subtree. An object without a node gets an empty window.
  lastAt_ = was != kNoNode ? was + 1 : 0;
  lastEnd_ = was != kNoNode ? memo_->last[was].end : 0;
  const DisplayObject* outerFound = found_;
  // Cleared so that the node records a cover from its own subtree alone; an earlier find comes
  // back below if there is none.
  found_ = nullptr;
  const bool outerReusable = reusable_;
  // A filter here or on a descendant walked below bars the node from reuse, and the flag passes up
  // to the ancestors.
  reusable_ = o.filters().empty();
  renderShown(o, parentWorld, parentCt);
  Memo::Node& node = now[at];
  node.end = uint32_t(now.size());
  node.callsEnd = uint32_t(damage_->callCount());
  node.found = found_;
  node.reachedCover = coverReached_;
  node.reusable = reusable_;
  if (!found_) found_ = outerFound;
  reusable_ = outerReusable && reusable_;
  lastAt_ = outerAt;
  lastEnd_ = outerEnd;
}

size_t DisplayRenderer::lastNode(const DisplayObject& o) {
  const std::vector<Memo::Node>& last = memo_->last;
  size_t at = lastAt_;
  // `end` leads from one sibling to the next. With A, B, C last time and A, X, B now, X is not
  // found and `lastAt_` stays on B, so B matches at once. Only addresses are compared, since an
  // old node's object may be gone.
  for (int look = 0; look < kSiblingsLooked && at < lastEnd_; ++look, at = last[at].end) {
    if (last[at].object == &o) {
      lastAt_ = last[at].end;
      return at;
    }
  }
  return kNoNode;
}

bool DisplayRenderer::reuse(size_t at, uint64_t key) {
  const std::vector<Memo::Node>& last = memo_->last;
  const Memo::Node& node = last[at];
  // The key tells of changes from above, changedIn() of those in the subtree. A new object at the
  // address of an old one fails too, as its number is larger than the last walk's.
  if (node.key != key || !node.reusable || node.object->changedIn() > memo_->lastWalk) return false;
  const size_t calls = damage_->callCount();
  if (!damage_->reuse(node.callsBegin, node.callsEnd)) return false;
  std::vector<Memo::Node>& now = memo_->now;
  const size_t nodes = now.size();
  for (size_t i = at; i < node.end; ++i) {
    Memo::Node& copy = now.emplace_back(last[i]);
    // Moves positions from the old lists to the new ones. A subtree with `end` 8 and calls 20 to
    // 26, copied from node 5 to node 3 and from call 20 to call 12, gets `end` 6 and calls 12 to
    // 18.
    copy.end = uint32_t(copy.end - at + nodes);
    copy.callsBegin = uint32_t(copy.callsBegin - node.callsBegin + calls);
    copy.callsEnd = uint32_t(copy.callsEnd - node.callsBegin + calls);
  }
  // Past the cover is a state that stays; a subtree met before the cover either reaches it or not.
  if (node.found) found_ = node.found;
  if (node.reachedCover) coverReached_ = true;
  return true;
}

void DisplayRenderer::renderShown(const DisplayObject& o, const Matrix& parentWorld, const ColorTransform& parentCt) {
  if (&o == cover_) coverReached_ = true;
  // A hidden subtree that is clipped or filtered as a whole cannot hold the cover.
  if (hidden() && (o.scrollRect() || !o.filters().empty())) return;
  ColorTransform fade;
  fade.alphaMultiplier = o.alpha();
  ColorTransform ct = ColorTransform::compose(parentCt, ColorTransform::compose(fade, o.colorTransform()));
  Matrix world = parentWorld * o.matrix();
  const bool outerCoverable = coverable_;
  if (searching_) {
    // Narrowed for the subtree and restored at the end for the siblings. A later find replaces an
    // earlier one, so the topmost cover is kept.
    coverable_ = coverable_ && canCover(o);
    if (coverable_ && coversCanvas(o, world)) found_ = &o;
  }
  const auto& scroll = o.scrollRect();
  if (scroll) {
    // The clip comes before the shift because it stays at the object's origin: for a scroll
    // rectangle (10, 20, 100, 50) it is (0, 0, 100, 50), and the content point (10, 20) lands on
    // its corner.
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

// Draws on the guess that `likely` still covers the canvas and looks for the real cover in the
// same walk. False means that what was left out went by another cover than the tree has now; a
// null guess holds when no cover is found.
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
  return o.coversArea(world, canvas_.deviceBounds());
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
  // Sized in doubles: an area too large (or not a number) is drawn without its filters before
  // anything becomes an int.
  double left = 0, top = 0, right = 0, bottom = 0;
  // Each filter works on the output of the one before, so the reaches add up: 4 and 6 to the left
  // make 10.
  for (const auto& f : o.filters()) {
    FilterReach r = f->reach();
    left += r.left;
    top += r.top;
    right += r.right;
    bottom += r.bottom;
  }
  Rectangle local = o.getBounds(&o);
  if (local.width <= 0 && local.height <= 0) return;
  Rectangle device = world.transformRect(local);
  double x0 = std::floor(device.x) - left, y0 = std::floor(device.y) - top;
  double x1 = std::ceil(device.right()) + right, y1 = std::ceil(device.bottom()) + bottom;
  if (!(x1 - x0 >= 1 && y1 - y0 >= 1 && x1 - x0 <= kMaxFilterSide && y1 - y0 <= kMaxFilterSide)) {
    renderContent(o, world, ct);
    return;
  }
  const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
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
  // The object's own revision and `ct` stay out of the key: a fade or a whole-pixel move raises
  // the revision, yet the same picture serves.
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
      // Calls renderContent, not renderObject, so that the object's own filters do not start this
      // over. The shift puts the picture's corner at (0, 0), and the colour stays neutral because
      // `ct` is applied when the picture is drawn.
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
