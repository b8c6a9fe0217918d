#include "platform/display/AreaCanvas.h"

#include <cmath>
#include <optional>

#include "platform/display/Graphics.h"

namespace orv::platform {

namespace {

// Smoothing and the screen canvas's rounding of placements reach past a call's exact area.
constexpr double kMargin = 2;

}  // namespace

template <typename Draw>
void AreaCanvas::eachArea(const Rectangle& deviceArea, Draw draw) {
  // A placement that is not finite cannot be bounded: every area gets the call.
  const bool bounded = std::isfinite(deviceArea.x) && std::isfinite(deviceArea.y) &&
                       std::isfinite(deviceArea.width) && std::isfinite(deviceArea.height);
  const Rectangle reach{deviceArea.x - kMargin, deviceArea.y - kMargin, deviceArea.width + 2 * kMargin,
                        deviceArea.height + 2 * kMargin};
  for (size_t i = 0; i < areas_.size(); ++i) {
    const Rectangle& area = areas_[i];
    // Ordered by their tops: the rest lie below the call.
    if (bounded && area.y >= reach.bottom()) break;
    if (bounded && !reach.intersects(area)) continue;
    if (firstShown_ && call_ < (*firstShown_)[i]) continue;
    target_.pushClip(area, Matrix{});
    draw();
    target_.popClip();
  }
}

void AreaCanvas::drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                           bool smooth) {
  if (source.isEmpty()) return;
  eachArea(m.transformRect({0, 0, source.width, source.height}),
           [&] { target_.drawImage(image, source, m, ct, smooth); });
}

void AreaCanvas::drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) {
  std::optional<Rectangle> bounds = g.segmentBounds(segment, true);
  if (!bounds) return;
  eachArea(m.transformRect(*bounds), [&] { target_.drawVector(g, segment, m, ct); });
}

}  // namespace orv::platform
