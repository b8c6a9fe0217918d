#include "platform/display/DamageCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayChanges.h"
#include "platform/display/Fingerprint.h"
#include "platform/display/Graphics.h"

namespace orv::platform {

namespace {

// Smoothing, anti-aliased edges and the renderer's rounding of corners reach past the exact area.
constexpr double kMargin = 2;
// Above this many areas they are merged into their bounds at once rather than pair by pair.
constexpr size_t kMaxPairwise = 48;

/// The whole pixels `r` touches.
Rectangle wholePixels(const Rectangle& r) {
  double l = std::floor(r.x), t = std::floor(r.y);
  return {l, t, std::ceil(r.right()) - l, std::ceil(r.bottom()) - t};
}

double area(const Rectangle& r) { return r.isEmpty() ? 0 : r.width * r.height; }

// An area cut into more pieces than this by covers keeps the rest: merging them back costs more than
// the few pixels they leave out.
constexpr size_t kMaxPieces = 8;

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
  if (!note(d.h, m.transformRect(shown)) || !screen_) return;
  if (std::optional<Rectangle> placed = screen_->coverPlacement(image, source, m, ct)) {
    covers_.push_back({draws_.size() - 1, &image, source, *placed, currentClip()});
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
  for (const Call& c : calls_) {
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
  for (const Cover& cover : covers_) {
    if (change.now != kNone && cover.draw <= change.now) continue;
    const size_t was = kept_[cover.draw];
    if (was == kNone || (change.before != kNone && was <= change.before)) continue;
    Rectangle reach = cover.placed.intersection(cover.clip);
    bool touches = false;
    for (const Rectangle& piece : pieces_) touches = touches || piece.intersects(reach);
    if (!touches) continue;
    hiddenBy(cover);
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

void DamageCanvas::hiddenBy(const Cover& cover) {
  hidden_.clear();
  const Rectangle& src = cover.source;
  const Rectangle& to = cover.placed;
  // Screens give covers as unscaled copies: picture pixels map one to one.
  if (src.isEmpty() || to.width != src.width || to.height != src.height) return;
  const Rectangle bounds = to.intersection(cover.clip);
  for (const Rectangle& opaque : cover.image->opaqueAreas()) {
    Rectangle in = opaque.intersection(src);
    if (in.isEmpty()) continue;
    Rectangle device = Rectangle{to.x + in.x - src.x, to.y + in.y - src.y, in.width, in.height}.intersection(bounds);
    if (!device.isEmpty()) hidden_.push_back(device);
  }
}

void DamageCanvas::mergeAreas(size_t maxAreas, std::vector<Rectangle>& areas) {
  if (areas.empty()) return;
  if (areas.size() > kMaxPairwise || maxAreas <= 1) {
    Rectangle all;
    for (const Rectangle& r : areas) all = all.unionWith(r);
    areas.assign(1, all);
    return;
  }
  // Overlapping areas are always merged (drawing them apart draws the overlap twice); beyond that
  // the pair whose merge adds the least area goes first, until few enough are left.
  for (;;) {
    size_t bestI = 0, bestJ = 0;
    double bestCost = 0;
    bool found = false;
    for (size_t i = 0; i < areas.size(); ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        double cost = areas[i].intersects(areas[j])
                          ? -1
                          : area(areas[i].unionWith(areas[j])) - area(areas[i]) - area(areas[j]);
        if (!found || cost < bestCost) {
          bestI = i;
          bestJ = j;
          bestCost = cost;
          found = true;
        }
      }
    }
    if (!found || (bestCost >= 0 && areas.size() <= maxAreas)) return;
    areas[bestI] = areas[bestI].unionWith(areas[bestJ]);
    areas[bestJ] = areas.back();
    areas.pop_back();
  }
}

}  // namespace orv::platform
