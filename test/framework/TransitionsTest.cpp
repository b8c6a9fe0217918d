/*
 * Checks the easing equations of Transitions, each called as f(t, b, c, d, params): elapsed time,
 * start value, change, duration and optional shape settings. They are reached through find, by
 * name through evaluate and progress, as direct static calls, and through the reflected class.
 * Sweeps over allNames and kSpans cover the rules that hold for whole groups of curves, chiefly
 * where they start, meet in the middle and end. Tables and single calls then pin values in between
 * and the effect of period, amplitude and overshoot.
 */
#include "framework/Transitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Error.h"
#include "runtime/Reflect.h"

namespace orv {
namespace {

const char* const kFamilies[] = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Elastic", "Back", "Bounce"};
const char* const kForms[] = {"In", "Out", "InOut", "OutIn"};

// The list holds "none" plus 10 families times 4 forms, 41 names in all. The form goes before the
// family, as in easeInOutQuad. A family added to kFamilies brings four names, so the counts 41 and
// 43 checked below must grow with it.
std::vector<std::string> allNames() {
  std::vector<std::string> names{"none"};
  for (const char* f : kFamilies)
    for (const char* form : kForms) names.push_back(std::string("ease") + form + f);
  return names;
}

// b is the start, c the change and d the duration, so a span ends at b + c, not at c: {3, -7, 0.7}
// runs from 3 down to -4.
struct Span {
  double b, c, d;
};
// Spans whose sums round: 0.1 + 0.2 is not 0.3, so an equation that computes its end lands off it.
const Span kSpans[] = {{0, 100, 1}, {0.1, 0.2, 0.3}, {-5, 12.5, 2}, {3, -7, 0.7}, {0, 1, 1}};

TEST(TransitionsTest, EveryEquationStartsAndEndsExactly) {
  auto names = allNames();
  ASSERT_EQ(names.size(), 41u);
  for (const auto& name : names) {
    auto f = Transitions::find(Sym(name));
    // A fatal check, because the pointer is called right below.
    ASSERT_NE(f, nullptr) << name;
    for (const Span& s : kSpans) {
      EXPECT_EQ(f(0, s.b, s.c, s.d, Value()), s.b) << name << " at 0, span " << s.b << "+" << s.c;
      double end = f(s.d, s.b, s.c, s.d, Value());
      // The two Expo names that finish with an In curve miss the target. For b = 0, c = 100
      // easeInExpo ends at 99.9; easeOutInExpo does so only over its second half, 50 + 50 * 0.999
      // = 99.95.
      if (name == "easeInExpo") {
        EXPECT_DOUBLE_EQ(end, s.b + s.c * 0.999) << name;  // the In form stops 0.1 % short
      } else if (name == "easeOutInExpo") {
        EXPECT_DOUBLE_EQ(end, s.b + s.c / 2 + s.c / 2 * 0.999) << name;
      } else {
        // The expected end is the same double sum, rounding included: for 0.1 and 0.2 it is the
        // rounded result of the addition, not the literal 0.3.
        EXPECT_EQ(end, s.b + s.c) << name << " at d, span " << s.b << "+" << s.c;
      }
    }
  }
}

TEST(TransitionsTest, OutInFormsPassTheMidpointExactly) {
  for (const char* family : kFamilies) {
    auto f = Transitions::find(Sym(std::string("easeOutIn") + family));
    // Both halves meet at d / 2, so this catches a jump or a rounding error at the join.
    for (const Span& s : kSpans) EXPECT_EQ(f(s.d / 2, s.b, s.c, s.d, Value()), s.b + s.c / 2) << family;
    // Out to the midpoint, then in: at a quarter the Out form of half the change has run half its time.
    auto out = Transitions::find(Sym(std::string("easeOut") + family));
    EXPECT_DOUBLE_EQ(f(0.25, 0, 100, 1, Value()), out(0.5, 0, 50, 1, Value())) << family;
  }
}

TEST(TransitionsTest, ValuesMatchTheReferenceCurves) {
  // (0.25, 0, 1, 1) and, for the InOut forms' second half, (0.75, 0, 1, 1), from the reference formulas.
  struct Case {
    const char* name;
    double t, expected;
  };
  // A symmetric InOut curve gives values at 0.25 and 0.75 that add up to 1, as with 0.125 and
  // 0.875 for Quad. The Expo pair adds up to 0.9999921875, so its second value can't be derived
  // from its first.
  const Case cases[] = {
      {"easeInQuad", 0.25, 0.0625},
      {"easeOutQuad", 0.25, 0.4375},
      {"easeInOutQuad", 0.25, 0.125},
      {"easeInOutQuad", 0.75, 0.875},
      {"easeInCubic", 0.25, 0.015625},
      {"easeOutCubic", 0.25, 0.578125},
      {"easeInOutCubic", 0.25, 0.0625},
      {"easeInOutCubic", 0.75, 0.9375},
      {"easeInQuart", 0.25, 0.00390625},
      {"easeOutQuart", 0.25, 0.68359375},
      {"easeInOutQuart", 0.25, 0.03125},
      {"easeInQuint", 0.25, 0.0009765625},
      {"easeOutQuint", 0.25, 0.7626953125},
      {"easeInOutQuint", 0.25, 0.015625},
      {"easeInSine", 0.25, 0.076120467488713262},
      {"easeOutSine", 0.25, 0.38268343236508978},
      {"easeInOutSine", 0.25, 0.14644660940672621},
      {"easeInExpo", 0.25, 0.0045242717280199029},
      {"easeOutExpo", 0.25, 0.82404652800806644},
      {"easeInOutExpo", 0.25, 0.015125},
      {"easeInOutExpo", 0.75, 0.98486718749999991},
      {"easeInCirc", 0.25, 0.031754163448145745},
      {"easeOutCirc", 0.25, 0.66143782776614768},
      {"easeInOutCirc", 0.25, 0.066987298107780702},
      {"easeInOutCirc", 0.75, 0.9330127018922193},
      {"easeInElastic", 0.25, -0.0055242717280199029},
      {"easeOutElastic", 0.25, 0.91161165235168151},
      {"easeInOutElastic", 0.25, 0.011969444423734025},
      {"easeInOutElastic", 0.75, 0.98803055557626596},
      {"easeInBack", 0.25, -0.064136562500000008},
      {"easeOutBack", 0.25, 0.81740968750000009},
      {"easeInOutBack", 0.25, -0.099681843749999999},
      {"easeInOutBack", 0.75, 1.09968184375},
      {"easeInBounce", 0.25, 0.02734375},
      {"easeOutBounce", 0.25, 0.47265625},
      {"easeInOutBounce", 0.25, 0.1171875},
      {"easeInOutBounce", 0.75, 0.8828125},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Transitions::evaluate(c.name, c.t, 0, 1, 1), c.expected, 1e-12) << c.name << " at " << c.t;
}

TEST(TransitionsTest, SpecialValues) {
  EXPECT_EQ(Transitions::progress("none", 0.25), 0.25);
  // progress takes only a time fraction and runs the curve from 0 to 1: 0.5 squared is 0.25.
  EXPECT_EQ(Transitions::progress("easeInQuad", 0.5), 0.25);
  // The curve is slightly above 100 just before the end, so the exact 100 at t = d has to hold
  // even though the neighbouring values overshoot.
  EXPECT_EQ(Transitions::easeOutExpo(1, 0, 100, 1), 100);
  EXPECT_NEAR(Transitions::easeOutExpo(0.999, 0, 100, 1), 100.0016, 1e-4);  // just past the target
  EXPECT_GT(Transitions::easeOutExpo(0.999, 0, 100, 1), 100);
  EXPECT_DOUBLE_EQ(Transitions::easeInExpo(1, 0, 100, 1), 99.9);
}

TEST(TransitionsTest, ShapeParametersComeFromTheParamsRecord) {
  // Elastic: the default period is 0.3 d (0.45 d for InOut); a given period overrides it.
  Value p06 = rt::record({{"period", 0.6}});
  Value p03 = rt::record({{"period", 0.3}});
  Value p09 = rt::record({{"period", 0.9}});
  // With d = 2 the defaults are 0.3 * 2 = 0.6 and 0.45 * 2 = 0.9, so p06 and p09 must change
  // nothing. The times lie on both sides of 1, where the InOut curve switches halves.
  for (double t : {0.3, 0.7, 1.1, 1.6}) {
    EXPECT_EQ(Transitions::easeInElastic(t, 0, 100, 2), Transitions::easeInElastic(t, 0, 100, 2, p06)) << t;
    EXPECT_EQ(Transitions::easeOutElastic(t, 0, 100, 2), Transitions::easeOutElastic(t, 0, 100, 2, p06)) << t;
    // 0.45 d and 0.9 differ in their last bits.
    EXPECT_NEAR(Transitions::easeInOutElastic(t, 0, 100, 2), Transitions::easeInOutElastic(t, 0, 100, 2, p09), 1e-9) << t;
  }
  // Without this check the equalities above would also pass if the period were ignored altogether.
  EXPECT_NE(Transitions::easeInElastic(1.1, 0, 100, 2), Transitions::easeInElastic(1.1, 0, 100, 2, p03));
  // A period that is not a positive finite number counts as not given (the tween's own period is often 0).
  for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
    Value p = rt::record({{"period", bad}});
    for (double t : {0.3, 1.1, 1.6}) {
      // Exact equality also rejects a NaN result, since NaN equals nothing, itself included.
      EXPECT_EQ(Transitions::easeInElastic(t, 0, 100, 2, p), Transitions::easeInElastic(t, 0, 100, 2)) << bad;
      EXPECT_EQ(Transitions::easeOutElastic(t, 0, 100, 2, p), Transitions::easeOutElastic(t, 0, 100, 2)) << bad;
      EXPECT_EQ(Transitions::easeInOutElastic(t, 0, 100, 2, p), Transitions::easeInOutElastic(t, 0, 100, 2)) << bad;
      EXPECT_EQ(Transitions::easeOutInElastic(t, 0, 100, 2, p), Transitions::easeOutInElastic(t, 0, 100, 2)) << bad;
    }
  }
  // An amplitude above the change makes a larger swing; one below it counts as the change.
  Value big = rt::record({{"amplitude", 300}});
  Value small = rt::record({{"amplitude", 10}});
  // The change is 100, so an amplitude of 10 falls back to 100 while 300 takes effect.
  EXPECT_EQ(Transitions::easeOutElastic(0.1, 0, 100, 1, small), Transitions::easeOutElastic(0.1, 0, 100, 1));
  EXPECT_NE(Transitions::easeOutElastic(0.1, 0, 100, 1, big), Transitions::easeOutElastic(0.1, 0, 100, 1));

  // Back: no overshoot is a plain cubic ease out, which never passes the target.
  Value none = rt::record({{"overshoot", 0}});
  // Records whether the default overshoot exceeds 100 at one of the 21 sample times. This proves
  // that an explicit overshoot of 0 is kept apart from one that is not given.
  bool swingsPast = false;
  for (int i = 0; i <= 20; ++i) {
    double t = i / 20.0;
    EXPECT_NEAR(Transitions::easeOutBack(t, 0, 100, 1, none), Transitions::easeOutCubic(t, 0, 100, 1), 1e-9) << t;
    EXPECT_LE(Transitions::easeOutBack(t, 0, 100, 1, none), 100);
    swingsPast = swingsPast || Transitions::easeOutBack(t, 0, 100, 1) > 100;
  }
  EXPECT_TRUE(swingsPast);
}

TEST(TransitionsTest, EveryEquationIsAStaticByName) {
  Value cls = Transitions::staticClass().value();
  Value params = rt::record({{"overshoot", 2.5}});
  for (const auto& name : allNames()) {
    // The arguments mix Float and Int values, as a caller by name may pass them; the result must
    // still be a Float equal to that of evaluate.
    Value r = rt::callField(cls, Sym(name), std::vector<Value>{0.4, 10, 30, 2, params});
    ASSERT_TRUE(r.isFloat()) << name;
    EXPECT_EQ(r.floatValue(), Transitions::evaluate(Sym(name), 0.4, 10, 30, 2, params)) << name;
  }
  EXPECT_EQ(rt::callField(cls, "progress", std::vector<Value>{"easeInQuad", 0.5}).floatValue(), 0.25);
  // Halfway through, 2 + 4 * 1 / 2 = 4. The result is read as a Float although each number passed
  // is an Int.
  EXPECT_EQ(rt::callField(cls, "evaluate", std::vector<Value>{"none", 1, 2, 4, 2}).floatValue(), 4);
  // 41 equations plus progress and evaluate.
  EXPECT_EQ(Transitions::staticClass().staticNames().size(), 43u);
}

TEST(TransitionsTest, AnUnknownNameIsAnError) {
  // find reports an unknown name with a null pointer, whereas evaluate and progress throw.
  EXPECT_EQ(Transitions::find("easeSideways"), nullptr);
  EXPECT_EQ(Transitions::find(Sym()), nullptr);
  EXPECT_THROW(Transitions::evaluate("easeSideways", 0.5, 0, 1, 1), rt::Error);
  EXPECT_THROW(Transitions::progress("", 0.5), rt::Error);
}

}  // namespace
}  // namespace orv
