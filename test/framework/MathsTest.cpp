/*
 * Pins down the numeric, geometric and random helpers of Maths with tables of inputs and exact
 * results, concentrating on limits: integer extremes, NaN, infinity, zero-length lines and empty
 * lists. Many helpers are checked twice, by direct call and by name through the reflected class,
 * where arguments arrive as dynamic values and null stands for an omitted one. The random helpers
 * share one process-wide draw source, which the fixture replaces with a queue of chosen numbers
 * and puts back after each test.
 */
#include "framework/Maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <set>

#include "runtime/Angles.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv {
namespace {

using rt::kPi;
// NaN compares unequal to itself, so results expected to be NaN are checked with std::isnan and
// not with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Feeds exact draws to the dice, then restores the generator.
class MathsTest : public ::testing::Test {
 protected:
  // The installed source captures the fixture and Maths keeps it in static state, so it has to be
  // removed before the fixture is destroyed.
  void TearDown() override { Maths::setRandomSource(nullptr); }
  // Replaces whatever is left in the queue and installs a source that hands out its values in
  // order. Queue at least as many numbers as the code under test will draw, because the source
  // does not check for an empty queue.
  void draws(std::initializer_list<double> values) {
    queue_.assign(values);
    Maths::setRandomSource([this] {
      double v = queue_.front();
      queue_.pop_front();
      return v;
    });
  }
  std::deque<double> queue_;
};

Value statics() { return Maths::staticClass().value(); }
// Calls a static member the way a script would, by its name and with boxed arguments. This covers
// argument conversion and the defaults that a null selects, which a direct call bypasses.
Value byName(const char* name, std::vector<Value> args) { return rt::callField(statics(), name, args); }

TEST_F(MathsTest, CyclicIncrementWrapsAnyStep) {
  struct Case {
    int i, step, n, expected;
  };
  // The step may be negative or larger than the cycle: from 1, a step of 9 in a cycle of 4 counts
  // as 1 and gives 2, and from 0 a step of -9 counts as -1 and gives 3. In the last row the index
  // itself is not reduced: the step becomes 3, and 3 less one cycle of 4 leaves the index minus 1.
  const Case cases[] = {
      {3, 2, 4, 1},   {0, -1, 4, 3},  {1, 9, 4, 2},   {2, 0, 4, 2},   {1, 4, 4, 1},   {1, 8, 4, 1},
      {3, -4, 4, 3},  {0, -9, 4, 3},  {0, 1, 30, 1},  {29, 1, 30, 0}, {0, 1, 1, 0},
      {2147483647, 2147483647, 4, 2147483647 - 1},  // step reduced to 3, the sum computed without overflow
  };
  for (const Case& c : cases)
    EXPECT_EQ(Maths::cyclicIncrement(c.i, c.step, c.n), c.expected) << c.i << " " << c.step << " " << c.n;
  // A cycle of length zero has no valid index, so it must be an error and not a division by zero.
  EXPECT_THROW((void)Maths::cyclicIncrement(0, 1, 0), rt::Error);
  EXPECT_EQ(byName("cyclicIncrement", {3, 2, 4}).intValue(), 1);
}

TEST_F(MathsTest, AnglesAreNormalisedAndShortened) {
  struct Case {
    double in, normalized, shortened;
  };
  // Normalising keeps 360 as it is and brings 720 down to 360, while -360 and -720 come up to 0,
  // so both ends of the range occur. Shortening moves the raw angle by at most one turn: from 180
  // upwards it subtracts 360, from -180 downwards it adds 360. So 725 becomes 365, not 5, and 180
  // and -180 swap signs.
  const Case cases[] = {
      {-30, 330, -30},  {360, 360, 0},   {-360, 0, 0},     {725, 5, 365},    {720, 360, 360}, {-720, 0, -360},
      {-725, 355, -365}, {190, 190, -170}, {-190, 170, 170}, {179, 179, 179}, {180, 180, -180}, {-180, 180, 180},
      {270, 270, -90},  {540, 180, 180}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Maths::normalized360(c.in), c.normalized) << c.in;
    EXPECT_DOUBLE_EQ(Maths::short360(c.in), c.shortened) << c.in;
  }
  // Equality treats 0 and -0 as the same, so the sign bit is looked at separately.
  EXPECT_FALSE(std::signbit(Maths::normalized360(-720)));
  // Huge and infinite angles end (no stepping by 360 for ever).
  EXPECT_GE(Maths::normalized360(1e300), 0);
  EXPECT_LE(Maths::normalized360(-1e300), 360);
  EXPECT_TRUE(std::isnan(Maths::normalized360(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(Maths::normalized360(kNaN)));
}

TEST_F(MathsTest, AnglesAreClockwiseFromUp) {
  struct Case {
    Point v;
    double angle;
  };
  // The y axis points down, so (0, -1) is up and has angle 0, right is a quarter turn and left is
  // minus a quarter turn.
  const Case cases[] = {{{0, -1}, 0}, {{1, 0}, kPi / 2}, {{0, 1}, kPi}, {{-1, 0}, -kPi / 2}, {{1, -1}, kPi / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(Value(c.v)));
    // Trigonometric results carry rounding error, so they are compared within a tolerance and not
    // exactly.
    EXPECT_NEAR(Maths::angle(c.v), c.angle, 1e-12);
    // `vector` is the inverse: a unit vector at that angle points the same way.
    Point back = Maths::vector(c.v.length(), c.angle);
    EXPECT_NEAR(back.x, c.v.x, 1e-12);
    EXPECT_NEAR(back.y, c.v.y, 1e-12);
  }
  Point turned = Maths::rotate({0, -1}, kPi / 2);  // a quarter turn clockwise: up becomes right
  EXPECT_NEAR(turned.x, 1, 1e-12);
  EXPECT_NEAR(turned.y, 0, 1e-12);
  EXPECT_EQ(Maths::sign(-3), -1);
  EXPECT_EQ(Maths::sign(0.5), 1);
  // NaN is neither above nor below zero, and the sign must still be a usable integer.
  EXPECT_EQ(Maths::sign(kNaN), 0);
  EXPECT_DOUBLE_EQ(Maths::toRAD() * Maths::toDEG(), 1);
}

// The extremes are where negating or subtracting overflows: the lowest int has no positive
// counterpart, and lowest minus highest does not fit, so min and max cannot be built on a
// difference.
TEST_F(MathsTest, IntHelpersCoverTheWholeIntRange) {
  constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
  EXPECT_EQ(Maths::abs(-4), 4);
  EXPECT_EQ(Maths::abs(highest), highest);
  EXPECT_EQ(Maths::abs(-highest), highest);
  EXPECT_EQ(Maths::abs(lowest), lowest);  // wraps like a 32-bit Int
  EXPECT_EQ(byName("abs", {lowest}).intValue(), lowest);
  EXPECT_EQ(Maths::min(lowest, highest), lowest);
  EXPECT_EQ(Maths::max(lowest, highest), highest);
}

// By default the quotient goes up to the next whole number: 7 / 5 is 1.4, taken as 2, giving 10.
// With false it goes to the closest one, 1, giving 5. Up means towards positive infinity, so -7 /
// 5 is -1.4, taken as -1, giving -5.
TEST_F(MathsTest, RoundToNearestRoundsTheQuotient) {
  EXPECT_EQ(Maths::roundToNearest(7, 5), 10);
  EXPECT_EQ(Maths::roundToNearest(7, 5, false), 5);
  EXPECT_EQ(Maths::roundToNearest(7, 5, true), 10);
  EXPECT_EQ(Maths::roundToNearest(-7, 5), -5);
  EXPECT_EQ(Maths::roundToNearest(0.3, 0.25), 0.5);
  EXPECT_EQ(Maths::roundToNearest(1e300, 1), 2147483647);  // the quotient is held in an Int
  EXPECT_EQ(Maths::roundToNearest(kNaN, 1), 0);
  // The null third argument selects the default, so the result is 10 as in the direct call without
  // it.
  EXPECT_EQ(byName("roundToNearest", {7, 5, Value()}).floatValue(), 10);
  EXPECT_EQ(byName("roundToNearest", {7, 5, false}).floatValue(), 5);
}

// With the default ratio the two projections undo each other. With a ratio of 3 passed to both
// they do not, and the test fixes that behaviour too, so making them inverse for other ratios
// would be a visible change.
TEST_F(MathsTest, IsometricProjectionRoundTripsForRatioTwoOnly) {
  const Point points[] = {{10, 0}, {0, 10}, {-3.5, 7.25}, {100, 40}};
  for (Point p : points) {
    SCOPED_TRACE(toString(Value(p)));
    Point back = Maths::isoScreenToSpace(Maths::isoSpaceToScreen(p));
    EXPECT_DOUBLE_EQ(back.x, p.x);
    EXPECT_DOUBLE_EQ(back.y, p.y);
    Point skewed = Maths::isoScreenToSpace(Maths::isoSpaceToScreen(p, 3), 3);
    EXPECT_FALSE(skewed == p);
  }
  EXPECT_EQ(Maths::isoSpaceToScreen({10, 0}), (Point{10, 5}));
  EXPECT_EQ(byName("isoSpaceToScreen", {Point{10, 0}, Value()}).pointValue(), (Point{10, 5}));
  EXPECT_EQ(byName("isoScreenToSpace", {Point{10, 5}}).pointValue(), (Point{10, 0}));
}

TEST_F(MathsTest, PointsAndRectangles) {
  EXPECT_EQ(Maths::scaled({1, -2}, 3), (Point{3, -6}));
  EXPECT_EQ(Maths::pairProduct({2, 3}, {4, 5}), (Point{8, 15}));
  EXPECT_EQ(Maths::middlePoint({0, 0}, {3, 5}), (Point{1.5, 2.5}));
  EXPECT_EQ(Maths::normalized({3, 4}), (Point{0.6, 0.8}));
  // A zero vector has no direction; the result is NaN and not an error, so callers have to allow
  // for it.
  EXPECT_TRUE(std::isnan(Maths::normalized({0, 0}).x));
  EXPECT_DOUBLE_EQ(Maths::pointToLine({0, 5}, {-1, 0}, {1, 0}), 5);
  // Equal end points define no line, and the distance is NaN.
  EXPECT_TRUE(std::isnan(Maths::pointToLine({0, 5}, {1, 1}, {1, 1})));
  Value pair = Maths::pointPair(Value(Point{1.5, -2}));
  EXPECT_EQ(toString(pair), "[1.5,-2]");
  // A null point counts as the origin.
  EXPECT_EQ(toString(Maths::pointPair(Value())), "[0,0]");

  // The arguments are a centre and half extents, and a plain number serves for both axes. Centre
  // (10, 20) with 5 gives the corner (5, 15) and a size of 10 by 10; centre 4 with (1, 2) gives
  // the corner (3, 2) and a size of 2 by 4.
  platform::Rectangle r = Maths::rect(Value(Point{10, 20}), Value(5));
  EXPECT_EQ(r, (platform::Rectangle{5, 15, 10, 10}));
  EXPECT_EQ(Maths::rect(Value(4), Value(Point{1, 2})), (platform::Rectangle{3, 2, 2, 4}));

  Value box = byName("rect", {Point{50, 25}, Point{50, 25}});  // (0, 0, 100, 50)
  EXPECT_EQ(Maths::boxed(Value(150), box).floatValue(), 100);  // a number is clamped horizontally only
  EXPECT_EQ(Maths::boxed(Value(-1), box).floatValue(), 0);
  EXPECT_EQ(Maths::boxed(Value(Point{150, 80}), box).pointValue(), (Point{100, 50}));
  EXPECT_EQ(Maths::boxed(Value(Point{-5, 10}), box).pointValue(), (Point{0, 10}));
  // Without a box the point comes back unchanged.
  EXPECT_EQ(Maths::boxed(Value(Point{7, 8}), Value()).pointValue(), (Point{7, 8}));
  // The axes are clamped independently: the NaN passes through on x while y is still limited from
  // 80 to 50.
  Point nan = Maths::boxed(Value(Point{kNaN, 80}), box).pointValue();
  EXPECT_TRUE(std::isnan(nan.x));
  EXPECT_EQ(nan.y, 50);
}

// A path is the sum of the distances between neighbours, so 10, 4, 6 measures 6 + 2 = 8. A list
// with fewer than two items has no length, and a value that is not a list is an error.
TEST_F(MathsTest, PathLength) {
  EXPECT_EQ(Maths::pathLength(rt::array({0, 100})), 100);
  EXPECT_EQ(Maths::pathLength(rt::array({10, 4, 6})), 8);
  EXPECT_EQ(Maths::pathLength(rt::array({Point{0, 0}, Point{3, 4}})), 5);
  // Records by the later item's keys; a key missing before counts as 0.
  EXPECT_EQ(Maths::pathLength(rt::array({rt::record({{"x", 1}}), rt::record({{"x", 4}, {"y", 4}})})), 5);
  // The later item has just an x, so the point's y is ignored and the distance is 4 - 1 = 3.
  EXPECT_EQ(Maths::pathLength(rt::array({Point{1, 1}, rt::record({{"x", 4}})})), 3);
  EXPECT_EQ(Maths::pathLength(rt::array({Value(), 100})), 0);  // nothing to measure from
  EXPECT_EQ(Maths::pathLength(rt::array({5})), 0);
  EXPECT_EQ(Maths::pathLength(rt::array()), 0);
  EXPECT_THROW((void)Maths::pathLength(Value(3)), rt::Error);
}

TEST_F(MathsTest, BezierArcs) {
  Point s{0, 0}, e{10, 0}, c1{5, 10};
  // With one control point the curve is quadratic: halfway, each coordinate is (start + 2 control
  // + end) / 4, so x is (0 + 10 + 10) / 4 = 5 and y is 20 / 4 = 5.
  EXPECT_EQ(Maths::bezierArcPoint(0.5, s, e, c1), (Point{5, 5}));
  EXPECT_EQ(Maths::bezierArcPoint(0, s, e, c1), s);
  EXPECT_EQ(Maths::bezierArcPoint(1, s, e, c1), e);
  Point c2{10, 10};
  Point cubic = Maths::bezierArcPoint(0.5, s, e, c1, c2);  // (P0 + 3 P1 + 3 P2 + P3) / 8
  EXPECT_DOUBLE_EQ(cubic.x, (0 + 15 + 30 + 10) / 8.0);
  EXPECT_DOUBLE_EQ(cubic.y, (0 + 30 + 30 + 0) / 8.0);

  // The count is of inner points, spaced evenly and without the two ends: n points lie at i / (n +
  // 1). One point is therefore at 0.5, and the third of three at 0.75.
  Value one = Maths::bezierArcPoints(1, s, e, c1);
  ASSERT_EQ(one.array()->size(), 1u);
  EXPECT_EQ(one.array()->get(0).pointValue(), Maths::bezierArcPoint(0.5, s, e, c1));
  EXPECT_EQ(Maths::bezierArcPoints(3, s, e, c1).array()->get(2).pointValue(), Maths::bezierArcPoint(0.75, s, e, c1));
  EXPECT_EQ(Maths::bezierArcPoints(0, s, e, c1).array()->size(), 0u);

  // A straight curve measures its chord, quadratic or cubic.
  EXPECT_DOUBLE_EQ(Maths::bezierArcLength({0, 0}, {30, 40}, {15, 20}), 50);
  // Both control points lie on the chord, one tenth and nine tenths along it, so the curve is
  // straight though its parameter does not advance evenly.
  EXPECT_NEAR(Maths::bezierArcLength({0, 0}, {30, 40}, {3, 4}, Point{27, 36}), 50, 1e-9);
  // A quarter-circle-like arc is longer than its chord and close to the arc's length.
  double arc = Maths::bezierArcLength({100, 0}, {0, 100}, {100, 55.228}, Point{55.228, 100});
  EXPECT_NEAR(arc, 100 * kPi / 2, 0.1);
}

TEST_F(MathsTest, SubdivisionComesInOrderAndAlwaysEnds) {
  std::vector<std::pair<Point, Point>> pieces;
  // A null test selects the built-in rule for when to split.
  Maths::subdivideBezierArc([&](Point a, Point b) { pieces.emplace_back(a, b); }, nullptr, {0, 0}, {100, 0},
                            {50, 80});
  ASSERT_GT(pieces.size(), 1u);
  EXPECT_EQ(pieces.front().first, (Point{0, 0}));
  EXPECT_EQ(pieces.back().second, (Point{100, 0}));
  // Each piece must start exactly where the previous one ended, so that a drawn curve has no gaps.
  // Exact comparison works because both pieces use the same computed point.
  for (size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].first, pieces[i - 1].second);

  // A test that always splits stops at the finest level.
  size_t count = 0;
  Maths::subdivideBezierArc([&](Point, Point) { ++count; }, [](double, double) { return true; }, {0, 0}, {1, 0},
                            {0.5, 1});
  // Each level doubles the number of pieces, so splitting everywhere gives two to the power of the
  // level limit.
  EXPECT_EQ(count, size_t{1} << Maths::kMaxSubdivision);

  // By name: the test's answer splits only when it equals 1.
  int calls = 0;
  Value segment = rt::fn([&calls](Point, Point) { ++calls; });
  // The answer "yes" does not equal 1, so the whole arc is reported as one segment.
  byName("subdivideBezierArc", {segment, rt::fn([](double, double) { return Value("yes"); }), Point{0, 0},
                                Point{10, 0}, Point{5, 10}, Value()});
  EXPECT_EQ(calls, 1);
  calls = 0;
  int depth = 0;
  // The first question is answered with 1 and the later ones with 0: the arc is split once and
  // neither half again, which makes two segments.
  byName("subdivideBezierArc", {segment, rt::fn([&depth](double, double) { return Value(depth++ < 1 ? 1 : 0); }),
                                Point{0, 0}, Point{10, 0}, Point{5, 10}, Value()});
  EXPECT_EQ(calls, 2);
}

TEST_F(MathsTest, DiceWithExactDraws) {
  Value weights = rt::array({0, 3, 1});
  draws({0.8});
  EXPECT_EQ(Maths::dice(weights), 2);  // 0.8 × 4 = 3.2 lies beyond the running sum 3
  // The chosen index is the first positive weight whose running sum reaches draw × total. A draw
  // of 0.0 is already reached by the sum 0 at index 0, yet must give 1, because weight 0 can never
  // be chosen.
  draws({0.0, 0.74, 0.75, 0.999});
  EXPECT_EQ(Maths::dice(weights), 1);
  EXPECT_EQ(Maths::dice(weights), 1);
  EXPECT_EQ(Maths::dice(weights), 1);  // 0.75 × 4 = 3 is reached by index 1's sum
  EXPECT_EQ(Maths::dice(weights), 2);
  draws({0.5});
  // Negative and NaN weights count as nothing, so the total is 2 and index 3 takes the whole
  // range.
  EXPECT_EQ(Maths::dice(rt::array({-1, kNaN, 0, 2})), 3);
  // The one queued draw has been used, so this result has to come without drawing.
  EXPECT_EQ(Maths::dice(rt::array({0, -2})), 0);  // no positive weight
  draws({0.99, 0.5});
  // A whole number n means n equal faces numbered from 0: 0.99 × 6 is 5.94, cut to 5, and 0.5 × 6
  // is 3. The values that follow are not whole numbers or lists, and give 0 without a draw.
  EXPECT_EQ(Maths::dice(Value(6)), 5);
  EXPECT_EQ(Maths::dice(Value(6.0)), 3);  // an integral Float counts as an Int
  EXPECT_EQ(Maths::dice(Value("6")), 0);
  EXPECT_EQ(Maths::dice(Value(2.5)), 0);
  EXPECT_EQ(Maths::dice(Value()), 0);

  draws({0.25, 0.5, 0.75});
  // The draw 0.25 becomes 2 × 0.25 - 1 = -0.5 and scales y to -50; the draw 0.5 becomes 0 for x.
  // Swapping the order of the two draws would change each seeded result.
  Value p = Maths::randomPoint(Value(Point{10, 100}));  // y drawn first, each in [-1, 1)
  EXPECT_EQ(p.pointValue(), (Point{0, -50}));
  // With false the range is not mirrored around zero: 0.75 × 8 = 6.
  EXPECT_EQ(Maths::randomPoint(Value(8), false).floatValue(), 6);
}

// The same seed must reproduce the same mixed sequence of plain and weighted throws.
TEST_F(MathsTest, DiceWithAFixedSeedRepeat) {
  auto run = [] {
    Maths::seed(1234);
    std::vector<int> out;
    for (int i = 0; i < 50; ++i) out.push_back(Maths::dice(Value(6)));
    for (int i = 0; i < 20; ++i) out.push_back(Maths::dice(rt::array({1, 0, 2.5, 0.5})));
    return out;
  };
  std::vector<int> first = run();
  EXPECT_EQ(run(), first);
  // The first 50 entries are the plain throws. That all six faces show up depends on the seed, so
  // a change to the generator may need another seed here.
  std::set<int> faces(first.begin(), first.begin() + 50);
  EXPECT_EQ(faces, (std::set<int>{0, 1, 2, 3, 4, 5}));
  for (size_t i = 50; i < first.size(); ++i) EXPECT_NE(first[i], 1);  // weight 0 never comes up
  Maths::seed(99);
  double r = Maths::random();
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 1);
}

TEST_F(MathsTest, AnotherDiceThrowDiffersWhenItCanAndAlwaysEnds) {
  Maths::seed(7);
  // A null previous outcome counts as 0, which is why 0 must not come back.
  for (int i = 0; i < 200; ++i) EXPECT_NE(Maths::anotherDiceThrow(Value(4), Value()), 0);
  for (int i = 0; i < 50; ++i) EXPECT_NE(Maths::anotherDiceThrow(rt::array({1, 1, 1}), Value(2)), 2);
  EXPECT_EQ(Maths::anotherDiceThrow(Value(1), Value(0)), 0);
  EXPECT_EQ(Maths::anotherDiceThrow(rt::array({5}), Value(0)), 0);
  // No other outcome exists: the only one comes back instead of throwing for ever.
  EXPECT_EQ(Maths::anotherDiceThrow(Value(0), Value(0)), 0);
  EXPECT_EQ(Maths::anotherDiceThrow(Value("x"), Value()), 0);
  EXPECT_EQ(Maths::anotherDiceThrow(rt::array({0, 2, 0}), Value(1)), 1);
  EXPECT_EQ(Maths::anotherDiceThrow(rt::array({0, 0}), Value(0)), 0);
  // A draw source stuck on the previous outcome still ends, on another outcome.
  Maths::setRandomSource([] { return 0.0; });
  // A draw of 0.0 lands on index 0 because its tiny weight is still positive. Index 1 has weight
  // 0, so the other outcome has to be 2.
  EXPECT_EQ(Maths::anotherDiceThrow(rt::array({1e-300, 0, 1}), Value(0)), 2);
  EXPECT_EQ(Maths::anotherDiceThrow(Value(3), Value(0)), 1);
  EXPECT_EQ(byName("anotherDiceThrow", {Value(3), Value()}).intValue(), 1);
}

// Names are looked up as strings, so renaming or forgetting a registration would not fail to
// compile; this list is what catches it.
TEST_F(MathsTest, EveryMemberIsReachableByName) {
  const char* names[] = {"min",           "max",          "abs",           "sign",        "roundToNearest",
                         "cyclicIncrement", "normalized360", "short360",     "angle",       "vector",
                         "rotate",        "scaled",       "normalized",    "pairProduct", "middlePoint",
                         "pointPair",     "pointToLine",  "rect",          "boxed",       "isoSpaceToScreen",
                         "isoScreenToSpace", "pathLength", "bezierArcPoint", "bezierArcPoints",
                         "subdivideBezierArc", "bezierArcLength", "dice", "anotherDiceThrow", "randomPoint",
                         "toRAD",         "toDEG"};
  for (const char* n : names) EXPECT_TRUE(rt::hasField(statics(), n)) << n;
  EXPECT_EQ(byName("min", {3, -2}).intValue(), -2);
  EXPECT_EQ(byName("max", {3, -2}).intValue(), 3);
  EXPECT_EQ(byName("abs", {-4}).intValue(), 4);
  // A record with x and y is accepted where a point is expected.
  EXPECT_DOUBLE_EQ(byName("angle", {rt::record({{"x", 1}, {"y", 0}})}).floatValue(), kPi / 2);
  EXPECT_DOUBLE_EQ(byName("bezierArcLength", {Point{0, 0}, Point{30, 40}, Point{15, 20}, Value()}).floatValue(), 50);
  // The constants are writable by name; no program runs here, so the process's run gets it back.
  const double saved = Maths::toRAD();
  rt::setField(statics(), "toRAD", Value(1.0));
  EXPECT_EQ(Maths::toRAD(), 1.0);
  Maths::toRAD() = saved;
}

}  // namespace
}  // namespace orv
