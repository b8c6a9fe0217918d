#pragma once

#include <cmath>

namespace orv::rt {

/// A 2D point or size in stage pixels; held inline by `Value`, so points are compared and copied by value.
struct Point {
  double x = 0;
  double y = 0;

  [[nodiscard]] Point add(Point o) const { return {x + o.x, y + o.y}; }
  [[nodiscard]] Point subtract(Point o) const { return {x - o.x, y - o.y}; }
  [[nodiscard]] double length() const { return std::hypot(x, y); }
  [[nodiscard]] bool equals(Point o) const { return x == o.x && y == o.y; }
  [[nodiscard]] Point clone() const { return *this; }
  /// Scales the point so that its length becomes `len` (no change for the zero vector).
  [[nodiscard]] Point normalized(double len) const {
    double l = length();
    return l == 0 ? *this : Point{x * len / l, y * len / l};
  }
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }

  friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
  friend Point operator+(Point a, Point b) { return a.add(b); }
  friend Point operator-(Point a, Point b) { return a.subtract(b); }
  friend Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
};

/// Distance between two points.
inline double distance(Point a, Point b) { return (a - b).length(); }

}  // namespace orv::rt
