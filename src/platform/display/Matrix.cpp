/*
 * Composes affine transforms by multiplying the new one on the left, and works out inverses and
 * bounds directly from the coefficients.
 */
#include "platform/display/Matrix.h"

#include <algorithm>
#include <cmath>

namespace orv::platform {

Matrix Matrix::box(double sx, double sy, double radians, double dx, double dy) {
  double cs = std::cos(radians);
  double sn = std::sin(radians);
  return {sx * cs, sx * sn, -sy * sn, sy * cs, dx, dy};
}

void Matrix::scale(double sx, double sy) { *this = scaling(sx, sy) * *this; }

void Matrix::rotate(double radians) {
  double cs = std::cos(radians);
  double sn = std::sin(radians);
  *this = Matrix{cs, sn, -sn, cs, 0, 0} * *this;
}

void Matrix::concat(const Matrix& m) { *this = m * *this; }

void Matrix::invert() {
  double det = determinant();
  if (det == 0) {
    *this = Matrix{0, 0, 0, 0, -tx, -ty};
    return;
  }
  Matrix r{d / det, -b / det, -c / det, a / det, 0, 0};
  // The translation is undone through the inverted linear part: scale 2 with tx 10 gives a = 0.5
  // and tx = -5, which takes 16 back to 3.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  *this = r;
}

Rectangle Matrix::transformRect(const Rectangle& r) const {
  // Rotation or a negative scale can make any corner the extreme one: a quarter turn takes a 4 × 2
  // rectangle at the origin to x from -2 to 0 and y from 0 to 4.
  Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}), transformPoint({r.right(), r.bottom()}),
                transformPoint({r.x, r.bottom()})};
  double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
  for (const Point& q : p) {
    l = std::min(l, q.x);
    t = std::min(t, q.y);
    rr = std::max(rr, q.x);
    bb = std::max(bb, q.y);
  }
  return {l, t, rr - l, bb - t};
}

double Matrix::maxScale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }

}  // namespace orv::platform
