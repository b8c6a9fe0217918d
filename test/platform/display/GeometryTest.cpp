/*
 * Checks the arithmetic of the matrix, rectangle and colour transform value types with small cases
 * worked by hand. Each test builds its own values, so none depends on another or on a back end.
 * Order of composition is the main rule under test: `concat` applies its argument last, while a
 * product or `compose` applies its right-hand operand first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"
#include "runtime/Angles.h"

namespace orv::platform {
namespace {

using rt::kPi;

// Compares within 1e-9, as a turn by kPi / 2 leaves tiny remainders where the exact answer is 0.
void expectPoint(Point got, Point want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST(Matrix, OperationsAppendTheirTransform) {
  Matrix m;
  m.translate(10, 0);
  m.scale(2, 3);  // after the move, so the move is scaled too
  expectPoint(m.transformPoint({1, 1}), {22, 3}, "translate then scale");
  Matrix r;
  r.rotate(kPi / 2);  // clockwise on screen: x goes to y
  expectPoint(r.transformPoint({1, 0}), {0, 1}, "quarter turn");
  Matrix a = Matrix::translation(5, 0), b = Matrix::scaling(2, 2);
  Matrix ab = a;
  ab.concat(b);
  expectPoint(ab.transformPoint({1, 0}), {12, 0}, "concat applies the argument last");
  expectPoint((b * a).transformPoint({1, 0}), {12, 0}, "product applies the right operand first");
  Matrix box = Matrix::box(2, 3, kPi / 2, 7, 8);
  // Scaled to (2, 3), turned to (-3, 2), then moved by (7, 8): (4, 10).
  expectPoint(box.transformPoint({1, 1}), {7 - 3, 8 + 2}, "box");
  Matrix inv = box.inverted();
  expectPoint(inv.transformPoint(box.transformPoint({4, -5})), {4, -5}, "inverse");
  Matrix singular = Matrix::scaling(0, 1);
  singular.invert();
  EXPECT_EQ(singular.a, 0);
  // A square turned by 45 degrees spans 10 cos 45° + 10 sin 45°, about 14.14.
  EXPECT_NEAR(Matrix::box(1, 1, kPi / 4, 0, 0).transformRect({0, 0, 10, 10}).width, 10 * std::sqrt(2.0), 1e-9);
}

TEST(Rectangle, EdgesContainmentUnionAndIntersection) {
  Rectangle r{10, 20, 30, 40};
  EXPECT_EQ(r.right(), 40);
  EXPECT_EQ(r.bottom(), 60);
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_FALSE(r.contains(40, 30)) << "the right edge is outside";
  EXPECT_EQ(r.unionWith({0, 0, 5, 5}), (Rectangle{0, 0, 40, 60}));
  EXPECT_EQ(r.unionWith({}), r) << "an empty rectangle does not count";
  EXPECT_EQ(Rectangle{}.unionWith(r), r);
  // The overlap runs from the larger left and top, (30, 50), to the smaller right and bottom, (40,
  // 60).
  EXPECT_EQ(r.intersection({30, 50, 100, 100}), (Rectangle{30, 50, 10, 10}));
  EXPECT_TRUE(r.intersection({40, 0, 5, 5}).isEmpty());
  EXPECT_TRUE(r.containsRect({15, 25, 5, 5}));
  Rectangle moved = r;
  moved.offset(-10, -20);
  EXPECT_EQ(moved.topLeft(), (Point{0, 0}));
  moved.inflate(1, 2);
  EXPECT_EQ(moved, (Rectangle{-1, -2, 32, 44}));
}

TEST(ColorTransform, ComposesAndAppliesPerChannel) {
  ColorTransform brighten;
  brighten.redOffset = brighten.greenOffset = brighten.blueOffset = 127.5;
  // 127.5 rounds up to 128, or 0x80.
  EXPECT_EQ(brighten.apply(0xFF000000), 0xFF808080u);
  EXPECT_EQ(brighten.apply(0x80FFFFFF), 0x80FFFFFFu) << "clamped";
  ColorTransform half;
  half.alphaMultiplier = 0.5;
  half.redMultiplier = 0.5;
  ColorTransform both = ColorTransform::compose(half, brighten);  // brighten first
  // Red becomes 127.5 × 0.5 = 63.75, so 0x40; halving first would give 0x80.
  EXPECT_EQ(both.apply(0xFF000000), 0x80408080u);
  ColorTransform other = brighten;
  other.concat(half);
  EXPECT_EQ(other, both);
  EXPECT_TRUE(half.isModulation());
  EXPECT_FALSE(brighten.isModulation());
  ColorTransform tint;
  tint.setColor(0x102030);
  EXPECT_EQ(tint.apply(0xFFFFFFFF), 0xFF102030u);
  EXPECT_EQ(tint.color(), 0x102030u);
}

}  // namespace
}  // namespace orv::platform
