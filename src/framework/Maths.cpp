/*
 * Number, angle, point, curve and random helpers, with the table that registers them for dynamic
 * callers. The plain functions do the work; the lambdas at the end turn loose values, nulls
 * included, into the optionals and callbacks these take. Curve splitting and arc length share one
 * recursive bisection over `bezierArcPoint`. The dice and random points draw through
 * `Maths::random`, so a seed or a replacement source governs them, and the order of draws matters.
 */
#include "Maths.h"

#include <cmath>
#include <limits>
#include <random>

#include "Dynamo.h"
#include "runtime/Angles.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Run.h"

namespace orv {

namespace {

using rt::kPi;

/// A value read as a number: numbers as themselves, anything else by its numeric value.
double num(const Value& v) { return v.isNumber() ? v.floatValue() : rt::numericValue(v); }

/// A field of a map of numbers: only numbers count, anything else is 0.
double field(const Value& map, Sym key) {
  if (rt::Dict* d = map.dict()) {
    const Value* v = d->find(key);
    if (v && v->isNumber()) return v->floatValue();
  }
  return 0;
}

// Truncates toward zero and pins larger values to the int32_t limits, because converting an
// out-of-range or NaN double to an integer is undefined in C++.
int32_t saturatingInt(double q) {
  if (std::isnan(q)) return 0;
  if (q >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (q <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(q);
}

/// Whether a number is an integer that fits an Int (dice treats such a Float like an Int).
bool integral(const Value& v, int32_t& out) {
  if (v.isInt()) {
    out = v.intValue();
    return true;
  }
  if (!v.isFloat()) return false;
  double f = v.floatValue();
  // The negated equality also rejects NaN; infinities equal their own floor and are stopped by the
  // range tests. So 3.0 passes as 3, while 2.5 fails and leaves `out` untouched.
  if (!(std::floor(f) == f) || f < std::numeric_limits<int32_t>::min() || f > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(f);
  return true;
}

Point pointOrNumber(const Value& v) {
  if (v.isNumber()) return {v.floatValue(), v.floatValue()};
  return rt::Conv<Point>::from(v);
}

std::optional<Point> optionalPoint(const Value& v) {
  if (v.isNull()) return std::nullopt;
  return rt::Conv<Point>::from(v);
}

/// The rectangle a holder describes by x, y, width and height.
platform::Rectangle rectangleOf(const Value& box) {
  return {num(Dynamo::get(box, ORV_SYM("x"))), num(Dynamo::get(box, ORV_SYM("y"))),
          num(Dynamo::get(box, ORV_SYM("width"))), num(Dynamo::get(box, ORV_SYM("height")))};
}

Value rectangleValue(const platform::Rectangle& r) {
  return rt::record({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}

/// Clamps like max(lo, min(hi, v)), but a NaN stays NaN.
double clamp(double v, double lo, double hi) {
  if (std::isnan(v)) return v;
  // `lo` is applied last, so it wins when the limits cross: 5 held between 10 and 0 gives 10.
  double m = hi < v ? hi : v;
  return m < lo ? lo : m;
}

struct RandomState {
  std::mt19937_64 generator{std::random_device{}()};
  std::function<double()> source;
};

rt::RunLocal<RandomState> theRandomState;

struct Ratios {
  double toRAD = 0.017453292519943295;
  double toDEG = 57.29577951308232;
};

rt::RunLocal<Ratios> theRatios;

RandomState& randomState() { return *theRandomState; }

/// The outcomes `dice` of x can give, when there are few enough to list; used only to tell whether
/// another throw can differ from a previous result.
bool hasOtherOutcome(const Value& x, int previous) {
  if (rt::Array* a = x.array()) {
    for (size_t i = 0; i < a->size(); ++i) {
      double w = a->items()[i].floatValue();
      if (w > 0 && static_cast<int>(i) != previous) return true;
    }
    return false;  // no positive weight: always 0, or only `previous` can come up
  }
  int32_t n = 0;
  if (!integral(x, n)) return previous != 0;  // always 0
  if (n > 0) return n > 1 || previous != 0;
  // floor(r × n) for n ≤ 0 gives n … 0.
  return n < 0 || previous != 0;
}

/// An outcome of `dice` of x other than previous, picked without drawing (x must offer one).
int otherOutcome(const Value& x, int previous) {
  if (rt::Array* a = x.array()) {
    size_t n = a->size();
    for (size_t k = 1; k <= n; ++k) {
      // The search starts just after `previous` and wraps, so weights {5, 0, 1} with previous 0
      // pass over index 1 and answer 2.
      size_t i = (static_cast<size_t>(previous < 0 ? 0 : previous) + k) % n;
      if (a->items()[i].floatValue() > 0 && static_cast<int>(i) != previous) return static_cast<int>(i);
    }
    return 0;
  }
  int32_t n = 0;
  if (!integral(x, n)) return 0;
  if (n > 0) return previous >= 0 && previous < n ? (previous + 1) % n : 0;
  return previous == 0 ? n : 0;  // floor(r × n) for n < 0 gives n … 0
}

// Bisects the parameter range, not the control points, so neighbouring pieces share exactly the
// same end point. The first half is finished before the second, which delivers segments in order
// from start to end. At `kMaxSubdivision` the piece is emitted without asking the test, which
// bounds the recursion.
void subdivide(const Maths::SegmentFn& segment, const Maths::SplitTest& test, Point s, Point e, Point c1,
               std::optional<Point> c2, double t0, double t1, int depth) {
  Point a = Maths::bezierArcPoint(t0, s, e, c1, c2);
  Point b = Maths::bezierArcPoint(t1, s, e, c1, c2);
  double mid = (t0 + t1) * 0.5;
  if (depth < Maths::kMaxSubdivision) {
    Point m = Maths::bezierArcPoint(mid, s, e, c1, c2);
    double sum = rt::distance(a, m) + rt::distance(m, b);
    double chord = rt::distance(a, b);
    // By default a way through the midpoint of 10.6 against a chord of 10 splits, and 10.4 does
    // not. Coinciding ends with a nonzero sum divide to infinity and split; 0 / 0 is NaN and does
    // not.
    bool split = test ? test(sum, chord) : sum / chord > 1.05;
    if (split) {
      subdivide(segment, test, s, e, c1, c2, t0, mid, depth + 1);
      subdivide(segment, test, s, e, c1, c2, mid, t1, depth + 1);
      return;
    }
  }
  segment(a, b);
}

}  // namespace

// ---- Numbers

double Maths::roundToNearest(double x, double step, std::optional<bool> up) {
  double q = x / step;
  // Without a direction this rounds up, not to the closer multiple: 11 in steps of 5 has q = 2.2,
  // hence 15, or 10 when `up` is false.
  q = up.value_or(true) ? std::ceil(q) : std::floor(q);
  return step * saturatingInt(q);
}

// Expects i in 0 … n − 1: the step is reduced below n, so one correction by n is enough. For n =
// 5, i = 3 with step 4 makes 7, then 2; i = 1 with step −7 makes 1 − 2 = −1, then 4.
int Maths::cyclicIncrement(int i, int step, int n) {
  if (n <= 0) throw rt::Error("cyclicIncrement needs a positive count");
  if (step == 0) return i;
  // 64-bit sums: i + step must not overflow for any Int arguments.
  int64_t r;
  if (step > 0) {
    int64_t s = step >= n ? step % n : step;
    if (s == 0) return i;
    r = int64_t{i} + s;
    if (r >= n) r -= n;
  } else {
    // Widened before negating, since the lowest Int has no positive counterpart.
    int64_t d = -int64_t{step};
    if (d >= n) d %= n;
    r = int64_t{i} - d;
    if (r < 0) r += n;
  }
  return static_cast<int>(r);
}

// ---- Angles

double Maths::normalized360(double degrees) {
  // The remainder, not repeated steps of 360: the same results, and no endless loop for huge or
  // infinite angles.
  double a = degrees;
  if (a > 360) {
    a = std::fmod(a, 360);
    // Whole turns above 360 end on 360 rather than 0, so 720 becomes 360.
    if (a == 0) a = 360;
  } else if (a < -360) {
    a = std::fmod(a, 360);
    if (a == 0) a = 0;  // -720 ends on 0, not -0
  }
  // −450 arrives as the remainder −90 and ends on 270; −360 arrives untouched and becomes 0.
  if (a < 0) a += 360;
  return a;
}

// Takes off a single turn, so it gives the short way round for angles within one turn: 270 becomes
// −90 and −270 becomes 90. Exactly 180 changes sign, to −180.
double Maths::short360(double degrees) {
  if (std::abs(degrees) < 180) return degrees;
  return (std::abs(degrees) - 360) * sign(degrees);
}

// In radians, 0 along negative y and growing towards positive x: (0, −1) gives 0 and (1, 0) gives
// π/2. `vector` follows the same convention, so the two must change together.
double Maths::angle(Point v) { return -std::atan2(-v.x, -v.y); }

Point Maths::vector(double length, double angle) {
  return {length * std::cos(angle - kPi / 2), length * std::sin(angle - kPi / 2)};
}

Point Maths::rotate(Point p, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// ---- Points and rectangles

Point Maths::normalized(Point p) {
  double l = p.length();
  return {p.x / l, p.y / l};
}

Value Maths::pointPair(const Value& p) {
  if (p.isNull()) return rt::array({0.0, 0.0});
  Point q = rt::Conv<Point>::from(p);
  return rt::array({q.x, q.y});
}

// The cross product is twice the area of the triangle p, a, b; dividing by its base leaves the
// height. It measures to the endless line, not the segment, and a and b must differ. For (0, 3)
// against (0, 0)–(4, 0): 12 / 4 = 3.
double Maths::pointToLine(Point p, Point a, Point b) {
  return std::abs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / rt::distance(a, b);
}

platform::Rectangle Maths::rect(const Value& center, const Value& half) {
  Point c = pointOrNumber(center);
  Point h = pointOrNumber(half);
  return {c.x - h.x, c.y - h.y, 2 * h.x, 2 * h.y};
}

Point Maths::boxed(Point p, const platform::Rectangle& box) {
  return {clamp(p.x, box.left(), box.right()), clamp(p.y, box.top(), box.bottom())};
}

Value Maths::boxed(const Value& value, const Value& box) {
  if (box.isNull()) return value;
  platform::Rectangle r = rectangleOf(box);
  if (value.isPoint()) return Value(boxed(value.pointValue(), r));
  // Anything but a point is limited along x only; the box's y and height play no part.
  return Value(clamp(num(value), r.left(), r.right()));
}

Point Maths::isoSpaceToScreen(Point p, double ratio) { return {p.x - p.y, (p.x + p.y) / ratio}; }

// At ratio 2, the registered default, this undoes `isoSpaceToScreen`: (3, 1) goes to (2, 2) on
// screen and comes back as (3, 1).
Point Maths::isoScreenToSpace(Point p, double ratio) { return {p.x / ratio + p.y, p.y - p.x / ratio}; }

double Maths::pathLength(const Value& path) {
  std::vector<Value> items = rt::itemsOf(path);
  if (items.size() < 2) return 0;
  double total = 0;
  // The first item decides how the whole path is read: numbers as positions on one axis, anything
  // else as maps of coordinates.
  if (items[0].isNumber()) {
    for (size_t i = 1; i < items.size(); ++i) total += std::abs(num(items[i]) - num(items[i - 1]));
    return total;
  }
  Value previous = Dynamo::toHash(items[0]);
  for (size_t i = 1; i < items.size(); ++i) {
    Value current = Dynamo::toHash(items[i]);
    double sum = 0;
    if (rt::Dict* d = current.dict()) {
      // The current item's keys set the dimensions: one missing from the previous item counts
      // there as 0, and one found only in the previous item is ignored. From {x: 0, y: 0} to {x:
      // 3, y: 4} adds √25 = 5.
      for (const auto& e : d->entries()) {
        double diff = field(current, e.key) - field(previous, e.key);
        sum += diff * diff;
      }
    }
    total += std::sqrt(sum);
    previous = current;
  }
  return total;
}

// ---- Bézier arcs

Point Maths::bezierArcPoint(double t, Point start, Point end, Point control1, std::optional<Point> control2) {
  if (!control2) {
    // start + t (t (end − start) + 2 (1 − t)(control1 − start))
    return {start.x + t * (t * (end.x - start.x) + 2 * (1 - t) * (control1.x - start.x)),
            start.y + t * (t * (end.y - start.y) + 2 * (1 - t) * (control1.y - start.y))};
  }
  Point p0 = start, p1 = control1, p2 = *control2, p3 = end;
  auto axis = [t](double a0, double a1, double a2, double a3) {
    // The cubic regrouped by powers of t. At t = 0 only a0 is left; at t = 1 the other terms
    // cancel and leave a3.
    return a0 + 3 * t * (a1 - a0) + 3 * t * t * (a0 - 2 * a1 + a2) + t * t * t * (a3 - a0 + 3 * a1 - 3 * a2);
  };
  return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

Value Maths::bezierArcPoints(int count, Point start, Point end, Point control1, std::optional<Point> control2) {
  auto out = rt::Array::make();
  for (int i = 1; i <= count; ++i) {
    // Dividing by count + 1 keeps both ends out: count 3 gives t = 0.25, 0.5 and 0.75.
    double t = static_cast<double>(i) / (count + 1);
    out->push(Value(bezierArcPoint(t, start, end, control1, control2)));
  }
  return Value(out);
}

void Maths::subdivideBezierArc(const SegmentFn& segment, const SplitTest& test, Point start, Point end,
                               Point control1, std::optional<Point> control2) {
  subdivide(segment, test, start, end, control1, control2, 0, 1, 0);
}

// Adds up chords, so a curved arc comes out slightly short. Pieces split while the way through the
// midpoint exceeds 1 unit or is over 1% longer than the chord, until the depth limit, so long arcs
// cost more.
double Maths::bezierArcLength(Point start, Point end, Point control1, std::optional<Point> control2) {
  double total = 0;
  subdivideBezierArc([&total](Point a, Point b) { total += rt::distance(a, b); },
                     [](double sum, double chord) { return sum > 1 || sum / chord > 1.01; }, start, end, control1,
                     control2);
  return total;
}

// ---- Random

double Maths::random() {
  RandomState& s = randomState();
  if (s.source) return s.source();
  // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
  // below 1, which keeps `dice` of a positive n below n.
  return static_cast<double>(s.generator() >> 11) * 0x1.0p-53;
}

void Maths::seed(uint64_t seed) {
  RandomState& s = randomState();
  s.generator.seed(seed);
  // A replacement source left in place would keep overriding the generator, and the seed would
  // have no effect.
  s.source = nullptr;
}

void Maths::setRandomSource(std::function<double()> source) { randomState().source = std::move(source); }

int Maths::dice(const Value& x) {
  if (rt::Array* a = x.array()) {
    // Running sums of the positive weights; 0, negative and NaN weights take no part. Two passes
    // add the same weights in the same order, so the second meets the first's sums exactly.
    double total = 0;
    int last = -1;
    for (size_t i = 0; i < a->size(); ++i) {
      double w = a->items()[i].floatValue();
      if (!(w > 0)) continue;
      total += w;
      last = static_cast<int>(i);
    }
    if (last < 0) return 0;
    // With weights {1, 0, 3} the total is 4; a draw of 0.5 sets the target at 2, the sums run 1,
    // then 4, and index 2 is answered.
    double target = random() * total;
    double sum = 0;
    for (size_t i = 0; i < a->size(); ++i) {
      double w = a->items()[i].floatValue();
      if (!(w > 0)) continue;
      sum += w;
      if (sum >= target) return static_cast<int>(i);
    }
    // Reached when no sum meets the target, as with a source that returns more than 1.
    return last;
  }
  int32_t n = 0;
  // For n = 6 a draw of 0.5 gives 3. A fractional or non-numeric x gives 0 without drawing, so it
  // does not advance the sequence.
  if (integral(x, n)) return static_cast<int>(std::floor(random() * n));
  return 0;
}

int Maths::anotherDiceThrow(const Value& x, const Value& previous) {
  int result = dice(x);
  int32_t n = 0;
  if ((integral(x, n) && n == 1) || (x.isArray() && x.array()->size() == 1)) return result;
  // A null `previous` counts as 0, so a first throw of 0 is thrown again.
  int prev = previous.isNull() ? 0 : saturatingInt(num(previous));
  if (result != prev) return result;
  // Throwing again until the result differs never ends when nothing else can come up.
  if (!hasOtherOutcome(x, prev)) return result;
  for (int tries = 0; tries < 64; ++tries) {
    result = dice(x);
    if (result != prev) return result;
  }
  // Weights so lopsided that 64 throws kept landing on previous: take another outcome outright.
  return otherOutcome(x, prev);
}

Value Maths::randomPoint(const Value& x, const Value& symmetric) {
  bool sym = symmetric.isNull() || toBool(symmetric);
  auto draw = [sym] {
    double r = random();
    return sym ? 2 * r - 1 : r;
  };
  if (x.isPoint()) {
    Point p = x.pointValue();
    // y is drawn before x; swapping the two would change the points a given seed produces.
    double dy = draw();
    double dx = draw();
    return Value(Point{p.x * dx, p.y * dy});
  }
  return Value(num(x) * draw());
}

double& Maths::toRAD() { return theRatios->toRAD; }
double& Maths::toDEG() { return theRatios->toDEG; }

// ---- Registration

const rt::ClassInfo& Maths::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("Maths", [](rt::StaticsBuilder& c) {
    using V = const Value&;
    c.staticFieldAt("toRAD", []() -> double& { return toRAD(); })
        .staticFieldAt("toDEG", []() -> double& { return toDEG(); })
        .staticMethod("min", [](int a, int b) { return min(a, b); })
        .staticMethod("max", [](int a, int b) { return max(a, b); })
        .staticMethod("abs", [](int a) { return abs(a); })
        .staticMethod("sign", [](double x) { return sign(x); })
        .staticMethod("roundToNearest",
                      [](double x, double step, V up) {
                        return roundToNearest(x, step, up.isNull() ? std::nullopt : std::optional<bool>(toBool(up)));
                      })
        .staticMethod("cyclicIncrement", [](int i, int step, int n) { return cyclicIncrement(i, step, n); })
        .staticMethod("normalized360", [](double a) { return normalized360(a); })
        .staticMethod("short360", [](double a) { return short360(a); })
        .staticMethod("angle", [](Point v) { return angle(v); })
        .staticMethod("vector", [](double length, double a) { return vector(length, a); })
        .staticMethod("rotate", [](Point p, double a) { return rotate(p, a); })
        .staticMethod("scaled", [](Point p, double k) { return scaled(p, k); })
        .staticMethod("normalized", [](Point p) { return normalized(p); })
        .staticMethod("pairProduct", [](Point p, Point q) { return pairProduct(p, q); })
        .staticMethod("middlePoint", [](Point p, Point q) { return middlePoint(p, q); })
        .staticMethod("pointPair", [](V p) { return pointPair(p); })
        .staticMethod("pointToLine", [](Point p, Point a, Point b) { return pointToLine(p, a, b); })
        .staticMethod("rect", [](V center, V half) { return rectangleValue(rect(center, half)); })
        .staticMethod("boxed", [](V value, V box) { return boxed(value, box); })
        .staticMethod("isoSpaceToScreen",
                      [](Point p, V ratio) { return isoSpaceToScreen(p, ratio.isNull() ? 2 : num(ratio)); })
        .staticMethod("isoScreenToSpace",
                      [](Point p, V ratio) { return isoScreenToSpace(p, ratio.isNull() ? 2 : num(ratio)); })
        .staticMethod("pathLength", [](V path) { return pathLength(path); })
        .staticMethod("bezierArcPoint",
                      [](double t, Point s, Point e, Point c1, V c2) { return bezierArcPoint(t, s, e, c1, optionalPoint(c2)); })
        .staticMethod("bezierArcPoints",
                      [](int n, Point s, Point e, Point c1, V c2) { return bezierArcPoints(n, s, e, c1, optionalPoint(c2)); })
        .staticMethod("subdivideBezierArc",
                      [](V segment, V test, Point s, Point e, Point c1, V c2) {
                        // Stays empty when `test` is no function, which makes `subdivide` fall
                        // back on its own ratio.
                        SplitTest split;
                        if (test.isFunction()) {
                          split = [test](double sum, double chord) {
                            Value answer = test(sum, chord);
                            // Only an answer equal to 1 splits.
                            return answer.isBool() ? answer.boolValue() : (answer.isNumber() && answer.floatValue() == 1);
                          };
                        }
                        subdivideBezierArc([segment](Point a, Point b) { segment(Value(a), Value(b)); }, split, s, e, c1,
                                           optionalPoint(c2));
                      })
        .staticMethod("bezierArcLength",
                      [](Point s, Point e, Point c1, V c2) { return bezierArcLength(s, e, c1, optionalPoint(c2)); })
        .staticMethod("dice", [](V x) { return dice(x); })
        .staticMethod("anotherDiceThrow", [](V x, V previous) { return anotherDiceThrow(x, previous); })
        .staticMethod("randomPoint", [](V x, V symmetric) { return randomPoint(x, symmetric); });
  });
  return info;
}

}  // namespace orv
