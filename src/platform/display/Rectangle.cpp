/*
 * Combines rectangles by comparing their edges and converting the result back to corner and size.
 */
#include "platform/display/Rectangle.h"

#include <algorithm>

namespace orv::platform {

bool Rectangle::containsRect(const Rectangle& r) const {
  if (r.isEmpty()) return false;
  return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
  double l = std::max(x, r.x);
  double t = std::max(y, r.y);
  double rr = std::min(right(), r.right());
  double b = std::min(bottom(), r.bottom());
  // Touching edges share no area: 0..10 and 10..20 give l = rr = 10, hence the empty result.
  if (rr <= l || b <= t) return {};
  return {l, t, rr - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
  if (isEmpty()) return r;
  if (r.isEmpty()) return *this;
  double l = std::min(x, r.x);
  double t = std::min(y, r.y);
  return {l, t, std::max(right(), r.right()) - l, std::max(bottom(), r.bottom()) - t};
}

// Negative amounts shrink: width 10 with dx = -6 becomes -2, which isEmpty counts as empty.
void Rectangle::inflate(double dx, double dy) {
  x -= dx;
  y -= dy;
  width += 2 * dx;
  height += 2 * dy;
}

}  // namespace orv::platform
