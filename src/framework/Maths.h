#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/display/Rectangle.h"
#include "runtime/ClassInfo.h"
#include "runtime/Point.h"
#include "runtime/Value.h"

namespace orv {

using rt::Point;
using rt::Value;

/// Numbers, angles, vectors, rectangles, Bézier arcs, the isometric projection and dice, shared by
/// the whole program and reachable by name as statics of the class "Maths".
///
/// Screen conventions: y grows downwards, so a positive angle turns clockwise, and angle 0 points up
/// along (0, -1). Angles are in radians unless a name says degrees.
///
/// Rectangles: in C++ a `platform::Rectangle`; by name, a holder with x, y, width and height (`rect`
/// answers a record of those four).
///
/// Random draws come from one program-wide uniform source in [0, 1), seeded from the system unless
/// `seed` fixes it; `setRandomSource` replaces it (tests feed exact draws).
class Maths {
 public:
  Maths() = delete;

  /// Degrees to radians (pi / 180) and back (180 / pi); writable by name, each run starting from
  /// the true ratios.
  [[nodiscard]] static double& toRAD();
  [[nodiscard]] static double& toDEG();

  // ---- Numbers

  [[nodiscard]] static int min(int a, int b) { return a < b ? a : b; }
  [[nodiscard]] static int max(int a, int b) { return b < a ? a : b; }
  // Negated in unsigned arithmetic: the lowest Int wraps to itself, as a 32-bit Int does, instead
  // of overflowing.
  [[nodiscard]] static int abs(int a) { return a < 0 ? static_cast<int>(0u - static_cast<unsigned>(a)) : a; }
  /// -1, 0 or 1; 0 for NaN.
  [[nodiscard]] static int sign(double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
  /// x rounded to a multiple of step: up (the default) with ceil, down with floor. The quotient is
  /// rounded and truncated to a 32-bit integer before it is multiplied back (saturating; NaN gives 0).
  [[nodiscard]] static double roundToNearest(double x, double step, std::optional<bool> up = std::nullopt);
  /// (i + step) wrapped into 0 … n − 1 for 0 ≤ i < n; a step of any size wraps. Throws for n ≤ 0.
  [[nodiscard]] static int cyclicIncrement(int i, int step, int n);

  // ---- Angles

  /// An angle in degrees brought into [0, 360]: 360 stays 360, -360 gives 0, 725 gives 5.
  [[nodiscard]] static double normalized360(double degrees);
  /// The same angle in degrees as a turn of at most 180 either way; removes one turn only
  /// (270 gives -90, 540 gives 180, 180 gives -180).
  [[nodiscard]] static double short360(double degrees);
  /// The clockwise angle from up to v, in (-pi, pi].
  [[nodiscard]] static double angle(Point v);
  /// The vector of that length pointing at that angle.
  [[nodiscard]] static Point vector(double length, double angle);
  /// p turned clockwise by angle around the origin.
  [[nodiscard]] static Point rotate(Point p, double angle);

  // ---- Points and rectangles

  [[nodiscard]] static Point scaled(Point p, double k) { return {k * p.x, k * p.y}; }
  /// p divided by its length; NaN coordinates for (0, 0).
  [[nodiscard]] static Point normalized(Point p);
  [[nodiscard]] static Point pairProduct(Point p, Point q) { return {p.x * q.x, p.y * q.y}; }
  [[nodiscard]] static Point middlePoint(Point p, Point q) { return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5}; }
  /// [p.x, p.y] as an array of two Floats; [0, 0] for null.
  [[nodiscard]] static Value pointPair(const Value& p);
  /// Distance from p to the infinite line through a and b; NaN when a = b.
  [[nodiscard]] static double pointToLine(Point p, Point a, Point b);
  /// The rectangle of that centre and half size; a number stands for the same value on both axes.
  [[nodiscard]] static platform::Rectangle rect(const Value& center, const Value& half);
  /// A point clamped into the box on both axes; NaN coordinates stay NaN.
  [[nodiscard]] static Point boxed(Point p, const platform::Rectangle& box);
  /// A point clamped into the box, any other value read as a number and clamped into the box's
  /// horizontal range only; a null box answers the value unchanged.
  [[nodiscard]] static Value boxed(const Value& value, const Value& box);
  /// Map space to screen: (x − y, (x + y) / ratio).
  [[nodiscard]] static Point isoSpaceToScreen(Point p, double ratio = 2);
  /// Screen to map space: (x / ratio + y, y − x / ratio); the inverse of `isoSpaceToScreen` for ratio 2 only.
  [[nodiscard]] static Point isoScreenToSpace(Point p, double ratio = 2);
  /// Length of a path through its items: numbers by their differences, anything else as maps of
  /// numbers (`Dynamo.toHash`; a point gives x and y) by the straight-line distance over the later
  /// item's keys, a key missing in the earlier item counting as 0 and a value that is no number as 0.
  /// An empty path, or one of one item, has length 0.
  [[nodiscard]] static double pathLength(const Value& path);

  // ---- Bézier arcs: quadratic without control2, cubic with it; the end point comes second.

  [[nodiscard]] static Point bezierArcPoint(double t, Point start, Point end, Point control1,
                                            std::optional<Point> control2 = std::nullopt);
  /// count points at t = i / (count + 1), i = 1 … count (the end points excluded), as an array.
  [[nodiscard]] static Value bezierArcPoints(int count, Point start, Point end, Point control1,
                                             std::optional<Point> control2 = std::nullopt);
  using SegmentFn = std::function<void(Point a, Point b)>;
  /// Decides whether a piece is split, from its length through its midpoint and its chord.
  using SplitTest = std::function<bool(double sum, double chord)>;
  /// Halves the parameter interval recursively while `test` says so (default: sum / chord > 1.05)
  /// and calls `segment` once per piece, in order from start to end. Pieces are never split below
  /// 2^-20 of the curve, so a test that always says yes still ends.
  static void subdivideBezierArc(const SegmentFn& segment, const SplitTest& test, Point start, Point end,
                                 Point control1, std::optional<Point> control2 = std::nullopt);
  /// The length of the curve, to within pieces of one unit or 1 % bend.
  [[nodiscard]] static double bezierArcLength(Point start, Point end, Point control1,
                                              std::optional<Point> control2 = std::nullopt);

  /// The deepest split of `subdivideBezierArc`.
  static constexpr int kMaxSubdivision = 20;

  // ---- Random

  /// An array of weights: a random index, each positive weight chosen in proportion to its size
  /// (0 when none is positive). An integer n: a random value in 0 … n − 1. Anything else: 0.
  [[nodiscard]] static int dice(const Value& x);
  /// A `dice` result other than previous (null counts as 0) whenever x offers one; when x offers no
  /// other outcome, its only outcome. Always ends.
  [[nodiscard]] static int anotherDiceThrow(const Value& x, const Value& previous = Value());
  /// x scaled by a draw per axis (y drawn first): in [-1, 1) when symmetric is null or true, in [0, 1)
  /// when false. A number gets one draw.
  [[nodiscard]] static Value randomPoint(const Value& x, const Value& symmetric = Value());

  /// One uniform draw in [0, 1).
  static double random();
  /// Restarts the program's generator from a fixed seed (and drops a source set by `setRandomSource`).
  static void seed(uint64_t seed);
  /// Replaces the generator by a function answering draws in [0, 1); an empty function restores it.
  static void setRandomSource(std::function<double()> source);

  /// The class "Maths": every member above that the game names, as statics.
  static const rt::ClassInfo& staticClass();
};

}  // namespace orv
