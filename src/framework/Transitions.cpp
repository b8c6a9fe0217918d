/*
 * Maps elapsed time to an eased value with plain arithmetic, keeping no state between calls, so a
 * caller may sample any moment in any order. Each family supplies In, Out and InOut curves, and
 * its OutIn curve is composed from the first two by one shared template. Elastic and Back also
 * take their shape from the parameter record, read afresh on each call. One constant list of names
 * and function pointers feeds both the hash table behind the lookup by name and the statics of the
 * runtime class, so the two agree on which equations exist. The table and the class are built on
 * first use and then kept.
 */
#include "Transitions.h"

#include <cmath>
#include <unordered_map>

#include "Dynamo.h"
#include "runtime/Angles.h"
#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace orv {

namespace {

using rt::kPi;

/// A shape parameter: absent (or null) gives the default; anything present is read as a number.
double shape(const Value& params, Sym key, double dflt) {
  // Only absence gives the default: an explicit 0 comes back as 0, and callers that cannot use 0
  // must test for it themselves, as `elastic` does.
  if (params.isNull()) return dflt;
  Value v = Dynamo::get(params, key);
  if (v.isNull()) return dflt;
  return v.isNumber() ? v.floatValue() : rt::numericValue(v);
}

// The families whose equations reach b + c at t = d exactly in real arithmetic answer b + c there
// in floating point too, so a tween that ends on its target leaves the key exactly on it.

/// The OutIn composition: out to the midpoint, then in from it.
template <Transitions::Equation Out, Transitions::Equation In, bool ExactEnd>
double outIn(double t, double b, double c, double d, const Value& p) {
  // Without this line the In half would answer (b + c / 2) + c / 2, whose rounding can differ from
  // b + c. Expo passes false and so keeps its own end, b + 0.9995 c.
  if (ExactEnd && t == d) return b + c;
  // Each half runs over the full d at double speed with half the change. Quad with b = 0, c = 10,
  // d = 4: t = 1 gives Out(2, 0, 5, 4) = 3.75, and t = 3 gives In(2, 5, 5, 4) = 6.25. At t = d / 2
  // the In half starts at 0 and answers the midpoint exactly.
  if (t < d / 2) return Out(t * 2, b, c / 2, d, p);
  return In(t * 2 - d, b + c / 2, c / 2, d, p);
}

// The wave that `elastic` settles for one call. Period and phase shift are in the unit of t and d,
// the amplitude in the unit of c.
struct Elastic {
  double p;  // period
  double a;  // amplitude
  double s;  // phase shift
};

// Chooses s so that a sin(2 pi s / p) = c, which is what makes the wave meet the target in the In
// form and leave the start in the Out form. With c = 10, d = 1 and factor 0.3 the defaults are p =
// 0.3, a = 10, s = 0.075; an amplitude of 20 gives s = 0.025.
Elastic elastic(double c, double d, const Value& params, double periodFactor) {
  Elastic e;
  e.p = shape(params, ORV_SYM("period"), d * periodFactor);
  // A period that is not a positive finite number would divide the wave by zero (or infinity):
  // read it as not given. The tween engine's own "period" is often 0.
  if (!(e.p > 0) || !std::isfinite(e.p)) e.p = d * periodFactor;
  e.a = shape(params, ORV_SYM("amplitude"), 0);
  // A swing smaller than the change could not span it, and c / a would leave the range of asin.
  // The fallback takes c with its sign, so a falling tween gets a negative amplitude; asin(1) is
  // then a quarter of the period.
  if (e.a == 0 || e.a < std::abs(c)) {
    e.a = c;
    e.s = e.p / 4;
  } else {
    // Here a is at least |c| and above 0, so the quotient lies within -1 to 1.
    e.s = e.p / (2 * kPi) * std::asin(c / e.a);
  }
  return e;
}

// An overshoot of 0 is honoured and turns the Back curves into the plain cubic ones.
double overshoot(const Value& params) { return shape(params, ORV_SYM("overshoot"), 1.70158); }

}  // namespace

// The end tests matter even for a straight line, since c * t / d may round away from c at t = d.
// The start test comes first, so t = 0 answers b before any division.
double Transitions::none(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  return c * t / d + b;
}

// ---- Quad

double Transitions::easeInQuad(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  return c * u * u + b;
}

double Transitions::easeOutQuad(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  // Halfway through, -c * 0.5 * (0.5 - 2) gives 0.75 c.
  return -c * u * (u - 2) + b;
}

double Transitions::easeInOutQuad(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / (d / 2);
  if (u < 1) return c / 2 * u * u + b;
  // The second half measures from the midpoint, so v runs from 0 to 1 and the value from c / 2 to
  // c. With t = 3 and d = 4, u = 1.5 and v = 0.5, giving b + 0.875 c.
  double v = u - 1;
  return -c / 2 * (v * (v - 2) - 1) + b;
}

double Transitions::easeOutInQuad(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutQuad, easeInQuad, true>(t, b, c, d, p);
}

// ---- Cubic

double Transitions::easeInCubic(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  return c * u * u * u + b;
}

double Transitions::easeOutCubic(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // v runs from -1 to 0, so the cube rises from -1 to 0 and the added 1 lifts it to the range 0 to
  // 1.
  double v = t / d - 1;
  return c * (v * v * v + 1) + b;
}

double Transitions::easeInOutCubic(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / (d / 2);
  if (u < 1) return c / 2 * u * u * u + b;
  // Unlike the Quad form, this half measures back from the end: v runs from -1 to 0, and v = -1
  // gives c / 2, where the first half stops.
  double v = u - 2;
  return c / 2 * (v * v * v + 2) + b;
}

double Transitions::easeOutInCubic(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutCubic, easeInCubic, true>(t, b, c, d, p);
}

// ---- Quart

double Transitions::easeInQuart(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  return c * u * u * u * u + b;
}

double Transitions::easeOutQuart(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double v = t / d - 1;
  // An even power loses the sign of v, so the curve is flipped with -c and -1, where the odd
  // powers of Cubic and Quint use c and +1.
  return -c * (v * v * v * v - 1) + b;
}

double Transitions::easeInOutQuart(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / (d / 2);
  if (u < 1) return c / 2 * u * u * u * u + b;
  double v = u - 2;
  // Flipped for the same reason as in `easeOutQuart`; at v = -1 the bracket is -1 and the value c
  // / 2.
  return -c / 2 * (v * v * v * v - 2) + b;
}

double Transitions::easeOutInQuart(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutQuart, easeInQuart, true>(t, b, c, d, p);
}

// ---- Quint

double Transitions::easeInQuint(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  return c * u * u * u * u * u + b;
}

double Transitions::easeOutQuint(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double v = t / d - 1;
  return c * (v * v * v * v * v + 1) + b;
}

double Transitions::easeInOutQuint(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / (d / 2);
  if (u < 1) return c / 2 * u * u * u * u * u + b;
  // The odd power keeps the sign of v, so the bracket climbs from 1 to 2 and the value from c / 2
  // to c.
  double v = u - 2;
  return c / 2 * (v * v * v * v * v + 2) + b;
}

double Transitions::easeOutInQuint(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutQuint, easeInQuint, true>(t, b, c, d, p);
}

// ---- Sine

double Transitions::easeInSine(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // The cosine of the floating-point pi / 2 is not exactly 0, so the end test above is what puts
  // the last value on the target.
  return -c * std::cos(t / d * (kPi / 2)) + c + b;
}

double Transitions::easeOutSine(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  return c * std::sin(t / d * (kPi / 2)) + b;
}

double Transitions::easeInOutSine(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // The cosine falls from 1 to -1 over the whole duration, so one expression covers both halves.
  return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double Transitions::easeOutInSine(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutSine, easeInSine, true>(t, b, c, d, p);
}

// ---- Expo: Penner's equations shifted by 0.1 %, so the In form never quite arrives.

double Transitions::easeInExpo(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  // The power starts at 2^-10, about 0.00098, and subtracting 0.001 c nearly cancels it, so the
  // curve leaves b without a visible jump. At t = d the power is 1 and the result b + 0.999 c.
  return c * std::pow(2, 10 * (t / d - 1)) + b - c * 0.001;
}

double Transitions::easeOutExpo(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // Just before the end the bracket reaches only about 0.99902; the factor 1.001 brings it close
  // to 1, so the exact end value is no visible step.
  return c * 1.001 * (1 - std::pow(2, -10 * t / d)) + b;
}

double Transitions::easeInOutExpo(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / (d / 2);
  // Both halves use half of the correction of the In and Out forms, because each covers half of
  // the change.
  if (u < 1) return c / 2 * std::pow(2, 10 * (u - 1)) + b - c * 0.0005;
  return c / 2 * 1.0005 * (2 - std::pow(2, -10 * (u - 1))) + b;
}

double Transitions::easeOutInExpo(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutExpo, easeInExpo, false>(t, b, c, d, p);
}

// ---- Circ

double Transitions::easeInCirc(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  // A quarter circle: t must not pass d, or the square root gets a negative argument and the
  // result is NaN.
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}

double Transitions::easeOutCirc(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double v = t / d - 1;
  return c * std::sqrt(1 - v * v) + b;
}

double Transitions::easeInOutCirc(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / (d / 2);
  if (u < 1) return -c / 2 * (std::sqrt(1 - u * u) - 1) + b;
  // v runs from -1 to 0, which keeps the root's argument within 0 to 1.
  double v = u - 2;
  return c / 2 * (std::sqrt(1 - v * v) + 1) + b;
}

double Transitions::easeOutInCirc(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutCirc, easeInCirc, true>(t, b, c, d, p);
}

// ---- Elastic

double Transitions::easeInElastic(double t, double b, double c, double d, const Value& params) {
  if (t == 0) return b;
  double u = t / d;
  if (u == 1) return b + c;
  Elastic e = elastic(c, d, params, 0.3);
  double v = u - 1;
  // At v = 0 the sine would be that of -2 pi s / p, making the product -c and the result b + c;
  // the power damps the wave towards the start.
  return -(e.a * std::pow(2, 10 * v) * std::sin((v * d - e.s) * (2 * kPi) / e.p)) + b;
}

double Transitions::easeOutElastic(double t, double b, double c, double d, const Value& params) {
  if (t == 0) return b;
  double u = t / d;
  if (u == 1) return b + c;
  Elastic e = elastic(c, d, params, 0.3);
  // The mirror of the In form: the wave starts near -c, which the added c cancels, and dies out
  // around the target.
  return e.a * std::pow(2, -10 * u) * std::sin((u * d - e.s) * (2 * kPi) / e.p) + c + b;
}

double Transitions::easeInOutElastic(double t, double b, double c, double d, const Value& params) {
  if (t == 0) return b;
  double u = t / (d / 2);
  if (u == 2) return b + c;
  // The wave is 1.5 times as long as in the single forms by default. At u = 1 both branches below
  // give b + c / 2, so the halves join.
  Elastic e = elastic(c, d, params, 0.3 * 1.5);
  double v = u - 1;
  double wave = std::sin((v * d - e.s) * (2 * kPi) / e.p);
  if (u < 1) return -0.5 * e.a * std::pow(2, 10 * v) * wave + b;
  return 0.5 * e.a * std::pow(2, -10 * v) * wave + c + b;
}

double Transitions::easeOutInElastic(double t, double b, double c, double d, const Value& p) {
  // Each half settles its wave with c / 2, so an amplitude counts from |c| / 2 upwards: with c =
  // 10, an amplitude of 8 is kept here but replaced in the other forms.
  return outIn<easeOutElastic, easeInElastic, true>(t, b, c, d, p);
}

// ---- Back

double Transitions::easeInBack(double t, double b, double c, double d, const Value& params) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double s = overshoot(params);
  double u = t / d;
  // Negative while u is below s / (s + 1), about 0.63 by default, so the value first backs away
  // from the target: at u = 0.5 it is b - 0.088 c.
  return c * u * u * ((s + 1) * u - s) + b;
}

double Transitions::easeOutBack(double t, double b, double c, double d, const Value& params) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double s = overshoot(params);
  double v = t / d - 1;
  // Mirrors the In form, passing the target and returning: at u = 0.5 the value is already b +
  // 1.088 c.
  return c * (v * v * ((s + 1) * v + s) + 1) + b;
}

double Transitions::easeInOutBack(double t, double b, double c, double d, const Value& params) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // The factor scales a given overshoot as well as the default: 2 becomes 3.05.
  double s = overshoot(params) * 1.525;
  double u = t / (d / 2);
  if (u < 1) return c / 2 * (u * u * ((s + 1) * u - s)) + b;
  double v = u - 2;
  return c / 2 * (v * v * ((s + 1) * v + s) + 2) + b;
}

double Transitions::easeOutInBack(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutBack, easeInBack, true>(t, b, c, d, p);
}

// ---- Bounce

double Transitions::easeOutBounce(double t, double b, double c, double d, const Value&) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double u = t / d;
  // Four parabolas of one curvature, 2.75 squared, meet at the target. The first is a fall from b
  // that arrives at u = 1 / 2.75; each later one is shifted to its own centre and raised so that
  // it touches c at its edges. At u = 0.5 the second applies: 0.75 + 7.5625 * 0.04545^2 gives
  // 0.765625 c.
  if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
  if (u < 2 / 2.75) {
    u -= 1.5 / 2.75;
    return c * (7.5625 * u * u + 0.75) + b;
  }
  if (u < 2.5 / 2.75) {
    u -= 2.25 / 2.75;
    return c * (7.5625 * u * u + 0.9375) + b;
  }
  u -= 2.625 / 2.75;
  return c * (7.5625 * u * u + 0.984375) + b;
}

double Transitions::easeInBounce(double t, double b, double c, double d, const Value& p) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // The Out form played backwards and subtracted from c. It runs from base 0 so that b is added
  // once; halfway it gives b + 0.234375 c.
  return c - easeOutBounce(d - t, 0, c, d, p) + b;
}

double Transitions::easeInOutBounce(double t, double b, double c, double d, const Value& p) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // The halves also run from base 0, because the factor 0.5 must scale the change only, not b.
  if (t < d / 2) return easeInBounce(t * 2, 0, c, d, p) * 0.5 + b;
  return easeOutBounce(t * 2 - d, 0, c, d, p) * 0.5 + c * 0.5 + b;
}

double Transitions::easeOutInBounce(double t, double b, double c, double d, const Value& p) {
  return outIn<easeOutBounce, easeInBounce, true>(t, b, c, d, p);
}

// ---- Lookup by name

namespace {

struct NamedEquation {
  const char* name;
  Transitions::Equation f;
};

// An equation missing from this list can still be called from C++ but is found neither by `find`
// nor on the runtime class. The names are what scripts and tween parameters spell, so renaming one
// breaks them.
constexpr NamedEquation kEquations[] = {
    {"none", &Transitions::none},
    {"easeInQuad", &Transitions::easeInQuad},
    {"easeOutQuad", &Transitions::easeOutQuad},
    {"easeInOutQuad", &Transitions::easeInOutQuad},
    {"easeOutInQuad", &Transitions::easeOutInQuad},
    {"easeInCubic", &Transitions::easeInCubic},
    {"easeOutCubic", &Transitions::easeOutCubic},
    {"easeInOutCubic", &Transitions::easeInOutCubic},
    {"easeOutInCubic", &Transitions::easeOutInCubic},
    {"easeInQuart", &Transitions::easeInQuart},
    {"easeOutQuart", &Transitions::easeOutQuart},
    {"easeInOutQuart", &Transitions::easeInOutQuart},
    {"easeOutInQuart", &Transitions::easeOutInQuart},
    {"easeInQuint", &Transitions::easeInQuint},
    {"easeOutQuint", &Transitions::easeOutQuint},
    {"easeInOutQuint", &Transitions::easeInOutQuint},
    {"easeOutInQuint", &Transitions::easeOutInQuint},
    {"easeInSine", &Transitions::easeInSine},
    {"easeOutSine", &Transitions::easeOutSine},
    {"easeInOutSine", &Transitions::easeInOutSine},
    {"easeOutInSine", &Transitions::easeOutInSine},
    {"easeInExpo", &Transitions::easeInExpo},
    {"easeOutExpo", &Transitions::easeOutExpo},
    {"easeInOutExpo", &Transitions::easeInOutExpo},
    {"easeOutInExpo", &Transitions::easeOutInExpo},
    {"easeInCirc", &Transitions::easeInCirc},
    {"easeOutCirc", &Transitions::easeOutCirc},
    {"easeInOutCirc", &Transitions::easeInOutCirc},
    {"easeOutInCirc", &Transitions::easeOutInCirc},
    {"easeInElastic", &Transitions::easeInElastic},
    {"easeOutElastic", &Transitions::easeOutElastic},
    {"easeInOutElastic", &Transitions::easeInOutElastic},
    {"easeOutInElastic", &Transitions::easeOutInElastic},
    {"easeInBack", &Transitions::easeInBack},
    {"easeOutBack", &Transitions::easeOutBack},
    {"easeInOutBack", &Transitions::easeInOutBack},
    {"easeOutInBack", &Transitions::easeOutInBack},
    {"easeInBounce", &Transitions::easeInBounce},
    {"easeOutBounce", &Transitions::easeOutBounce},
    {"easeInOutBounce", &Transitions::easeInOutBounce},
    {"easeOutInBounce", &Transitions::easeOutInBounce},
};

// Built on the first call and deliberately not freed, so lookups stay valid even while other
// statics are destroyed at exit.
const std::unordered_map<Sym, Transitions::Equation>& table() {
  static const auto* t = [] {
    auto* m = new std::unordered_map<Sym, Transitions::Equation>();
    for (const auto& e : kEquations) m->emplace(Sym(e.name), e.f);
    return m;
  }();
  return *t;
}

}  // namespace

// The pointer stays valid for the whole run, so a caller may look a name up once and keep it.
Transitions::Equation Transitions::find(Sym name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : it->second;
}

double Transitions::evaluate(Sym name, double t, double b, double c, double d, const Value& params) {
  Equation f = find(name);
  // The same failure as calling a static that the class does not have.
  if (!f) throw rt::Error("Null function call");
  return f(t, b, c, d, params);
}

double Transitions::progress(Sym name, double ratio) { return evaluate(name, ratio, 0, 1, 1); }

const rt::ClassInfo& Transitions::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("Transitions", [](rt::StaticsBuilder& c) {
    for (const auto& e : kEquations) {
      // The lambda captures this pointer by value, so it does not depend on the loop variable
      // afterwards.
      Equation f = e.f;
      c.staticMethod(e.name, [f](double t, double b, double cc, double d, Value p) { return f(t, b, cc, d, p); });
    }
    c.staticMethod("evaluate", [](Sym name, double t, double b, double cc, double d, Value p) {
       return evaluate(name, t, b, cc, d, p);
     }).staticMethod("progress", [](Sym name, double ratio) { return progress(name, ratio); });
  });
  return info;
}

}  // namespace orv
