#pragma once

#include <algorithm>

#include "platform/display/Point.h"

namespace orv::platform {

/// An axis-aligned rectangle in pixels: top-left corner and size. A rectangle with a width or height
/// of zero or less is empty; it contains no point and is ignored by `unionWith`.
struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  [[nodiscard]] double left() const { return x; }
  [[nodiscard]] double top() const { return y; }
  [[nodiscard]] double right() const { return x + width; }
  [[nodiscard]] double bottom() const { return y + height; }
  [[nodiscard]] Point topLeft() const { return {x, y}; }
  [[nodiscard]] Point bottomRight() const { return {right(), bottom()}; }
  [[nodiscard]] bool isEmpty() const { return !(width > 0 && height > 0); }

  /// Whether (px, py) lies inside; the left and top edges are inside, the right and bottom ones are not.
  [[nodiscard]] bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  [[nodiscard]] bool containsPoint(Point p) const { return contains(p.x, p.y); }
  [[nodiscard]] bool containsRect(const Rectangle& r) const;
  /// Whether the common area is not empty; what `intersection` answers, without making it.
  [[nodiscard]] bool intersects(const Rectangle& r) const {
    return std::min(right(), r.right()) > std::max(x, r.x) && std::min(bottom(), r.bottom()) > std::max(y, r.y);
  }
  /// The common area, or an empty rectangle at (0, 0).
  [[nodiscard]] Rectangle intersection(const Rectangle& r) const;
  /// The smallest rectangle holding both; an empty operand does not count.
  [[nodiscard]] Rectangle unionWith(const Rectangle& r) const;
  [[nodiscard]] Rectangle clone() const { return *this; }
  [[nodiscard]] bool equals(const Rectangle& r) const { return *this == r; }

  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  void offsetPoint(Point p) { offset(p.x, p.y); }
  /// Grows the rectangle by dx on the left and right and by dy on the top and bottom.
  void inflate(double dx, double dy);
  void setEmpty() { *this = Rectangle{}; }

  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

}  // namespace orv::platform
