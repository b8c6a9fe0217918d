#pragma once

#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace orv::platform {

/// A 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
///
/// The operations that change the matrix in place (`scale`, `rotate`, `translate`, `concat`) append
/// their transform: it is applied after the one the matrix already holds.
struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  [[nodiscard]] static Matrix translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  [[nodiscard]] static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  /// Scale, then rotation (radians), then translation: the placement of a display object.
  [[nodiscard]] static Matrix box(double sx, double sy, double radians, double dx, double dy);

  void identity() { *this = Matrix{}; }
  void scale(double sx, double sy);
  /// Appends a rotation by `radians`, clockwise on screen (y points down).
  void rotate(double radians);
  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }
  /// Appends `m`: the result first applies this matrix, then `m`.
  void concat(const Matrix& m);
  /// Replaces the matrix by its inverse; a singular matrix becomes the zero scale at the origin.
  void invert();
  [[nodiscard]] Matrix inverted() const {
    Matrix m = *this;
    m.invert();
    return m;
  }
  [[nodiscard]] Matrix clone() const { return *this; }

  [[nodiscard]] Point transformPoint(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// The transform without its translation.
  [[nodiscard]] Point deltaTransformPoint(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  /// The axis-aligned bounds of the transformed rectangle.
  [[nodiscard]] Rectangle transformRect(const Rectangle& r) const;

  [[nodiscard]] double determinant() const { return a * d - b * c; }
  /// The larger of the two axis scales; how much a unit length can grow at most (rotation aside).
  [[nodiscard]] double maxScale() const;
  /// True when the matrix keeps axis-aligned rectangles axis-aligned (no rotation or skew).
  [[nodiscard]] bool axisAligned() const { return b == 0 && c == 0; }

  /// Composition: `(m * n)` applies `n` first, then `m`.
  friend Matrix operator*(const Matrix& m, const Matrix& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace orv::platform
