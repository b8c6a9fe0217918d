#include "platform/display/DamageCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/display/BitmapData.h"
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

}  // namespace

void DamageCanvas::begin(int width, int height) {
  width_ = width;
  height_ = height;
  clips_.clear();
  draws_.clear();
  unbounded_ = false;
}

void DamageCanvas::note(uint64_t digest, const Rectangle& deviceArea) {
  if (!(std::isfinite(deviceArea.x) && std::isfinite(deviceArea.y) && std::isfinite(deviceArea.width) &&
        std::isfinite(deviceArea.height))) {
    unbounded_ = true;
    return;
  }
  Rectangle grown{deviceArea.x - kMargin, deviceArea.y - kMargin, deviceArea.width + 2 * kMargin,
                  deviceArea.height + 2 * kMargin};
  Rectangle visible = wholePixels(grown).intersection(clips_.empty() ? deviceBounds() : clips_.back());
  if (visible.isEmpty()) return;
  Fingerprint d;
  d.mix(digest);
  // The clip decides what shows of the call, so a changed clip is a changed call.
  if (!clips_.empty()) d.mix(clips_.back());
  draws_.push_back({d.h, visible});
}

void DamageCanvas::drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m,
                             const ColorTransform& ct, bool smooth) {
  if (source.isEmpty() || image.width() == 0 || ct.alphaMultiplier <= 0) return;
  Fingerprint d;
  d.mix(&image);
  d.mix(image.version());
  d.mix(source);
  d.mix(screen_ ? screen_->drawnPlacement(image, source, m, ct, smooth) : m);
  d.mix(ct);
  d.mix(uint64_t(smooth));
  note(d.h, m.transformRect({0, 0, source.width, source.height}));
}

void DamageCanvas::drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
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
  // As the screen canvas clips: every whole pixel the rectangle touches, within the current clip.
  Rectangle outer = clips_.empty() ? deviceBounds() : clips_.back();
  Rectangle device = m.transformRect(r);
  if (!(std::isfinite(device.x) && std::isfinite(device.y) && std::isfinite(device.width) &&
        std::isfinite(device.height))) {
    unbounded_ = true;
    device = outer;
  }
  clips_.push_back(wholePixels(device).intersection(outer));
}

void DamageCanvas::popClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void DamageCanvas::changedAreas(const std::vector<Draw>& before, size_t maxAreas, std::vector<Rectangle>& out) {
  out.clear();
  order_.clear();
  for (size_t i = 0; i < before.size(); ++i) order_.emplace_back(before[i].digest, i);
  std::sort(order_.begin(), order_.end());
  used_.assign(before.size(), 0);
  // A call both frames make, found in drawing order: one that comes back in the order of the earlier
  // frame lies over or under something it did not before, so its area is drawn again.
  size_t latest = 0;
  bool any = false;
  for (const Draw& now : draws_) {
    auto it = std::lower_bound(order_.begin(), order_.end(), std::pair<uint64_t, size_t>(now.digest, 0));
    while (it != order_.end() && it->first == now.digest && used_[it->second]) ++it;
    if (it == order_.end() || it->first != now.digest) {
      out.push_back(now.area);
      continue;
    }
    used_[it->second] = 1;
    if (any && it->second < latest) {
      out.push_back(now.area);
    } else {
      latest = it->second;
      any = true;
    }
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (!used_[i]) out.push_back(before[i].area);
  }
  mergeAreas(maxAreas, out);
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
