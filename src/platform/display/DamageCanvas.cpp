#include "platform/display/DamageCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/display/AreaCanvas.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayChanges.h"
#include "platform/display/Fingerprint.h"
#include "platform/display/Graphics.h"

namespace orv::platform {

namespace {

// Smoothing, anti-aliased edges and the renderer's rounding of corners reach past the exact area.
constexpr double kMargin = 2;
// The finest grid the edges of too many areas are moved out to, in device pixels.
constexpr double kFirstGrid = 8;

/// The whole pixels `r` touches.
Rectangle wholePixels(const Rectangle& r) {
  double l = std::floor(r.x), t = std::floor(r.y);
  return {l, t, std::ceil(r.right()) - l, std::ceil(r.bottom()) - t};
}

// An area cut into more pieces than this by covers keeps the rest: a picture with a few holes in it
// (an island map over a sea) cuts a change below it into a few dozen.
constexpr size_t kMaxPieces = 64;

/// Appends what of `from` lies outside `hole` to `out`: at most four rectangles, apart.
void subtract(const Rectangle& from, const Rectangle& hole, std::vector<Rectangle>& out) {
  Rectangle cut = from.intersection(hole);
  if (cut.isEmpty()) {
    out.push_back(from);
    return;
  }
  if (cut.y > from.y) out.push_back({from.x, from.y, from.width, cut.y - from.y});
  if (cut.bottom() < from.bottom()) out.push_back({from.x, cut.bottom(), from.width, from.bottom() - cut.bottom()});
  if (cut.x > from.x) out.push_back({from.x, cut.y, cut.x - from.x, cut.height});
  if (cut.right() < from.right()) out.push_back({cut.right(), cut.y, from.right() - cut.right(), cut.height});
}

}  // namespace

void DamageCanvas::keepLast() {
  calls_.swap(lastCalls_);
  draws_.swap(lastDraws_);
  covers_.swap(lastCovers_);
  lastUnbounded_ = unbounded_;
  picturesChanged_ = DisplayChanges::pictures() != picturesWalked_;
}

void DamageCanvas::walked() { picturesWalked_ = DisplayChanges::pictures(); }

void DamageCanvas::begin(int width, int height) {
  device_ = {0, 0, double(width), double(height)};
  clips_.clear();
  draws_.clear();
  covers_.clear();
  calls_.clear();
  unbounded_ = false;
}

bool DamageCanvas::note(uint64_t digest, const Rectangle& deviceArea) {
  if (!(std::isfinite(deviceArea.x) && std::isfinite(deviceArea.y) && std::isfinite(deviceArea.width) &&
        std::isfinite(deviceArea.height))) {
    unbounded_ = true;
    return false;
  }
  Rectangle grown{deviceArea.x - kMargin, deviceArea.y - kMargin, deviceArea.width + 2 * kMargin,
                  deviceArea.height + 2 * kMargin};
  Rectangle visible = wholePixels(grown).intersection(currentClip());
  if (visible.isEmpty()) return false;
  Fingerprint d;
  d.mix(digest);
  // The clip decides what shows of the call, so a changed clip is a changed call.
  if (!clips_.empty()) d.mix(clips_.back());
  draws_.push_back({d.h, visible});
  calls_.back().draw = static_cast<uint32_t>(draws_.size() - 1);
  return true;
}

void DamageCanvas::drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m,
                             const ColorTransform& ct, bool smooth) {
  calls_.push_back({Call::Kind::Image, smooth, 0, &image, nullptr, source, m, ct, image.version()});
  if (source.isEmpty() || image.width() == 0 || ct.alphaMultiplier <= 0) return;
  Fingerprint d;
  d.mix(&image);
  d.mix(image.version());
  d.mix(source);
  d.mix(screen_ ? screen_->drawnPlacement(image, source, m, ct, smooth) : m);
  d.mix(ct);
  d.mix(uint64_t(smooth));
  // Fully transparent pixels of a picture copied as it is change nothing, unless a colour change
  // gives them some alpha. (Scaled and smoothed, its edge pixels blend into the next ones.)
  Rectangle shown{0, 0, source.width, source.height};
  if (ct.isModulation() && m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
    Rectangle visible = image.visibleBounds().intersection(source);
    if (visible.isEmpty()) return;
    shown = {visible.x - source.x, visible.y - source.y, visible.width, visible.height};
  }
  // A picture without a large opaque area hides nothing worth cutting out.
  if (!note(d.h, m.transformRect(shown)) || !screen_ || image.opaqueAreas().empty()) return;
  if (std::optional<Rectangle> placed = screen_->coverPlacement(image, source, m, ct)) {
    covers_.push_back({draws_.size() - 1, &image, source, *placed, placed->intersection(currentClip())});
    calls_.back().cover = static_cast<uint32_t>(covers_.size() - 1);
  }
}

void DamageCanvas::drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
  calls_.push_back({Call::Kind::Vector, false, segment, nullptr, &g, {}, m, ct, g.version()});
  std::optional<Rectangle> bounds = g.segmentBounds(segment, true);
  if (!bounds || ct.alphaMultiplier <= 0) return;
  Fingerprint d;
  d.mix(&g);
  d.mix(g.version());
  d.mix(uint64_t(segment));
  d.mix(m);
  d.mix(ct);
  // A raster pixel is at most a device pixel (the margin), whatever the scale.
  note(d.h, m.transformRect(*bounds));
}

void DamageCanvas::pushClip(const Rectangle& r, const Matrix& m) {
  calls_.push_back({Call::Kind::PushClip, false, 0, nullptr, nullptr, r, m, {}});
  // As the screen canvas clips: every whole pixel the rectangle touches, within the current clip.
  Rectangle outer = currentClip();
  Rectangle device = m.transformRect(r);
  if (!(std::isfinite(device.x) && std::isfinite(device.y) && std::isfinite(device.width) &&
        std::isfinite(device.height))) {
    unbounded_ = true;
    device = outer;
  }
  clips_.push_back(wholePixels(device).intersection(outer));
}

void DamageCanvas::popClip() {
  calls_.push_back({Call::Kind::PopClip, false, 0, nullptr, nullptr, {}, {}, {}});
  if (!clips_.empty()) clips_.pop_back();
}

bool DamageCanvas::reuse(size_t begin, size_t end) {
  if (lastUnbounded_ || end > lastCalls_.size() || begin > end) return false;
  for (size_t i = begin; picturesChanged_ && i < end; ++i) {
    const Call& c = lastCalls_[i];
    if (c.kind == Call::Kind::Image && c.image->version() != c.version) return false;
  }
  for (size_t i = begin; i < end; ++i) {
    Call& c = calls_.emplace_back(lastCalls_[i]);
    if (c.draw == kNoIndex) continue;
    draws_.push_back(lastDraws_[c.draw]);
    c.draw = static_cast<uint32_t>(draws_.size() - 1);
    if (c.cover == kNoIndex) continue;
    Cover& cover = covers_.emplace_back(lastCovers_[c.cover]);
    cover.draw = draws_.size() - 1;
    c.cover = static_cast<uint32_t>(covers_.size() - 1);
  }
  return true;
}

void DamageCanvas::replay(Canvas& target) const {
  replayCalls(target, [](size_t) {});
}

void DamageCanvas::replay(AreaCanvas& target) const {
  replayCalls(target, [&target](size_t call) { target.atCall(call); });
}

template <typename Told>
void DamageCanvas::replayCalls(Canvas& target, Told told) const {
  for (size_t i = 0; i < calls_.size(); ++i) {
    const Call& c = calls_[i];
    told(i);
    switch (c.kind) {
      case Call::Kind::Image:
        target.drawImage(*c.image, c.rect, c.m, c.ct, c.smooth);
        break;
      case Call::Kind::Vector:
        target.drawVector(*c.graphics, c.segment, c.m, c.ct);
        break;
      case Call::Kind::PushClip:
        target.pushClip(c.rect, c.m);
        break;
      case Call::Kind::PopClip:
        target.popClip();
        break;
    }
  }
}

void DamageCanvas::changedAreas(const std::vector<Draw>& before, size_t maxAreas, std::vector<Rectangle>& out) {
  out.clear();
  changes_.clear();
  order_.clear();
  for (size_t i = 0; i < before.size(); ++i) order_.emplace_back(before[i].digest, i);
  std::sort(order_.begin(), order_.end());
  used_.assign(before.size(), 0);
  kept_.assign(draws_.size(), kNone);
  // A call both frames make, found in drawing order: one that comes back in the order of the earlier
  // frame lies over or under something it did not before, so its area is drawn again. The calls kept
  // in order are in the same order in both frames.
  size_t latest = 0;
  bool any = false;
  for (size_t i = 0; i < draws_.size(); ++i) {
    const Draw& now = draws_[i];
    auto it = std::lower_bound(order_.begin(), order_.end(), std::pair<uint64_t, size_t>(now.digest, 0));
    while (it != order_.end() && it->first == now.digest && used_[it->second]) ++it;
    if (it == order_.end() || it->first != now.digest) {
      changes_.push_back({now.area, i, kNone});
      continue;
    }
    used_[it->second] = 1;
    if (any && it->second < latest) {
      changes_.push_back({now.area, i, it->second});
    } else {
      latest = it->second;
      any = true;
      kept_[i] = it->second;
    }
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (!used_[i]) changes_.push_back({before[i].area, kNone, i});
  }
  for (const Change& change : changes_) uncovered(change, out);
  mergeAreas(maxAreas, out);
}

void DamageCanvas::uncovered(const Change& change, std::vector<Rectangle>& out) {
  // A pixel under a cover's opaque pixel shows the cover and what is drawn over it, in both frames
  // when the cover kept its place in the order and the change lies under it in both. Whatever is
  // drawn over the cover and differs makes a change of its own, which this cover does not cut.
  pieces_.assign(1, change.area);
  // Covers are noted in drawing order: those drawn before the change are passed over at once.
  auto cover = covers_.begin();
  if (change.now != kNone) {
    cover = std::upper_bound(covers_.begin(), covers_.end(), change.now,
                             [](size_t now, const Cover& c) { return now < c.draw; });
  }
  for (; cover != covers_.end(); ++cover) {
    const Rectangle& reach = cover->reach;
    if (!reach.intersects(change.area)) continue;
    const size_t was = kept_[cover->draw];
    if (was == kNone || (change.before != kNone && was <= change.before)) continue;
    bool touches = pieces_.size() == 1;
    for (size_t i = 0; !touches && i < pieces_.size(); ++i) touches = pieces_[i].intersects(reach);
    if (!touches) continue;
    hiddenBy(*cover, change.area);
    for (const Rectangle& hole : hidden_) {
      cut_.clear();
      for (const Rectangle& piece : pieces_) subtract(piece, hole, cut_);
      if (cut_.size() > kMaxPieces) break;
      pieces_.swap(cut_);
      if (pieces_.empty()) return;
    }
  }
  out.insert(out.end(), pieces_.begin(), pieces_.end());
}

void DamageCanvas::firstShown(const std::vector<Rectangle>& areas, std::vector<size_t>& out) {
  out.assign(areas.size(), 0);
  if (covers_.empty()) return;
  // The call of each cover, as covers know their draw only.
  coverCalls_.resize(covers_.size());
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_[i].cover != kNoIndex) coverCalls_[calls_[i].cover] = i;
  }
  for (size_t a = 0; a < areas.size(); ++a) {
    // The covers from the last one back, each cutting what it hides out of what the later ones left:
    // the first to leave nothing is where the area's drawing starts.
    const Rectangle& area = areas[a];
    pieces_.assign(1, area);
    for (size_t c = covers_.size(); c-- > 0 && !pieces_.empty();) {
      if (!covers_[c].reach.intersects(area) || !cutHidden(covers_[c], area)) continue;
      if (pieces_.empty()) out[a] = coverCalls_[c];
    }
  }
}

bool DamageCanvas::cutHidden(const Cover& cover, const Rectangle& area) {
  hiddenBy(cover, area);
  for (const Rectangle& hole : hidden_) {
    cut_.clear();
    for (const Rectangle& piece : pieces_) subtract(piece, hole, cut_);
    if (cut_.size() > kMaxPieces) {
      // Too finely cut to follow: the area counts as showing what is below.
      pieces_.assign(1, area);
      return false;
    }
    pieces_.swap(cut_);
    if (pieces_.empty()) break;
  }
  return true;
}

void DamageCanvas::hiddenBy(const Cover& cover, const Rectangle& within) {
  hidden_.clear();
  const Rectangle& src = cover.source;
  const Rectangle& to = cover.placed;
  // Screens give covers as unscaled copies: picture pixels map one to one.
  if (src.isEmpty() || to.width != src.width || to.height != src.height) return;
  const Rectangle bounds = cover.reach.intersection(within);
  if (bounds.isEmpty()) return;
  const double dx = to.x - src.x, dy = to.y - src.y;
  for (const Rectangle& opaque : cover.image->opaqueAreas()) {
    Rectangle device = Rectangle{opaque.x + dx, opaque.y + dy, opaque.width, opaque.height}.intersection(bounds);
    if (!device.isEmpty()) hidden_.push_back(device);
  }
  // The largest opaque rectangles miss what lies between holes (land around lakes, islands in a
  // sea): the picture's squares opaque throughout find it, along each row of squares.
  constexpr int kSide = BitmapData::kTileSide;
  const int firstCol = int(std::floor((bounds.x - dx) / kSide)), endCol = int(std::ceil((bounds.right() - dx) / kSide));
  const int firstRow = int(std::floor((bounds.y - dy) / kSide)), endRow = int(std::ceil((bounds.bottom() - dy) / kSide));
  for (int row = firstRow; row < endRow; ++row) {
    for (int col = firstCol; col < endCol;) {
      if (cover.image->tile(col, row) != BitmapData::Tile::Opaque) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < endCol && cover.image->tile(col, row) == BitmapData::Tile::Opaque) ++col;
      Rectangle run{start * kSide + dx, row * kSide + dy, double((col - start) * kSide), double(kSide)};
      run = run.intersection(bounds);
      if (!run.isEmpty()) hidden_.push_back(run);
    }
  }
}

void DamageCanvas::mergeAreas(size_t maxAreas, std::vector<Rectangle>& areas) {
  if (areas.empty()) return;
  Rectangle bounds;
  for (const Rectangle& r : areas) bounds = bounds.unionWith(r);
  if (maxAreas <= 1) {
    areas.assign(1, bounds);
    return;
  }
  // Kept for their room: every drawn frame merges its areas.
  thread_local std::vector<Rectangle> united, snapped;
  unite(areas, united);
  // Too many pieces cost more in calls than they save in pixels: their edges go out to a coarser
  // grid, where neighbours meet and join, until few enough are left. The union's own pieces are
  // snapped, not the areas it was made of: they cover the same snapped union, from far fewer
  // rectangles when many areas overlap (a twinkling star is an area of both frames).
  for (double grid = kFirstGrid; united.size() > maxAreas; grid *= 2) {
    if (grid >= std::max(bounds.width, bounds.height)) {
      areas.assign(1, bounds);
      return;
    }
    snapped.clear();
    for (const Rectangle& r : united) {
      const double left = std::floor(r.x / grid) * grid, top = std::floor(r.y / grid) * grid;
      snapped.push_back(Rectangle{left, top, std::ceil(r.right() / grid) * grid - left,
                                  std::ceil(r.bottom() / grid) * grid - top}
                            .intersection(bounds));
    }
    unite(snapped, united);
  }
  areas.assign(united.begin(), united.end());
}

void DamageCanvas::unite(const std::vector<Rectangle>& in, std::vector<Rectangle>& out) {
  thread_local std::vector<double> edges;
  thread_local std::vector<size_t> byTop, active, open, nowOpen;
  thread_local std::vector<std::pair<double, double>> spans;
  out.clear();
  edges.clear();
  byTop.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].isEmpty()) continue;
    edges.push_back(in[i].top());
    edges.push_back(in[i].bottom());
    byTop.push_back(i);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) { return in[a].y < in[b].y; });
  active.clear();
  open.clear();
  size_t next = 0;
  // Band by band between consecutive edges: the rectangles across the band give its spans, joined
  // where they meet; a span the band above had exactly, ending where this band starts, grows down.
  for (size_t band = 0; band + 1 < edges.size(); ++band) {
    const double top = edges[band], bottom = edges[band + 1];
    while (next < byTop.size() && in[byTop[next]].top() <= top) active.push_back(byTop[next++]);
    std::erase_if(active, [&](size_t i) { return in[i].bottom() <= top; });
    spans.clear();
    for (size_t i : active) spans.emplace_back(in[i].left(), in[i].right());
    std::sort(spans.begin(), spans.end());
    size_t joined = 0;
    for (size_t i = 1; i < spans.size(); ++i) {
      if (spans[i].first <= spans[joined].second) {
        spans[joined].second = std::max(spans[joined].second, spans[i].second);
      } else {
        spans[++joined] = spans[i];
      }
    }
    if (!spans.empty()) spans.resize(joined + 1);
    nowOpen.clear();
    size_t k = 0;
    for (const auto& [left, right] : spans) {
      while (k < open.size() && out[open[k]].x < left) ++k;
      if (k < open.size() && out[open[k]].x == left && out[open[k]].right() == right && out[open[k]].bottom() == top) {
        out[open[k]].height = bottom - out[open[k]].y;
        nowOpen.push_back(open[k]);
      } else {
        out.push_back({left, top, right - left, bottom - top});
        nowOpen.push_back(out.size() - 1);
      }
    }
    open.swap(nowOpen);
  }
}

}  // namespace orv::platform
