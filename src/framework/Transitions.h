#pragma once

#include "runtime/ClassInfo.h"
#include "runtime/Value.h"

namespace orv {

using rt::Sym;
using rt::Value;

/// The easing equations that shape every tween, reachable by name ("Transitions.easeOutQuad").
///
/// Every equation takes (t, b, c, d, params): t the time since the start, b the start value, c the
/// change (target minus start), d the duration in the same unit as t, and an optional parameter
/// record from which some equations read a shape: "period" and "amplitude" (Elastic), "overshoot"
/// (Back). Each answers b at t = 0 and b + c at t = d, except the Expo forms, which land within
/// 0.1 % of the target (`easeInExpo` ends on b + 0.999 c). The OutIn form of a family eases out to
/// the midpoint and in again from there. A duration of 0 divides by zero; the tween engine never
/// passes one.
class Transitions {
 public:
  using Equation = double (*)(double t, double b, double c, double d, const Value& params);

  Transitions() = delete;

  /// The equation of that name, or null when there is none. Cheap: one hash lookup.
  [[nodiscard]] static Equation find(Sym name);
  /// The result of the named equation; a name that is none of them throws "Null function call".
  static double evaluate(Sym name, double t, double b, double c, double d, const Value& params = Value());
  /// The eased fraction of a linear fraction from 0 to 1: `evaluate`(name, ratio, 0, 1, 1).
  static double progress(Sym name, double ratio);

  /// Linear motion, c t / d + b.
  static double none(double t, double b, double c, double d, const Value& params = Value());

  static double easeInQuad(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutQuad(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutQuad(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInQuad(double t, double b, double c, double d, const Value& params = Value());

  static double easeInCubic(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutCubic(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutCubic(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInCubic(double t, double b, double c, double d, const Value& params = Value());

  static double easeInQuart(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutQuart(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutQuart(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInQuart(double t, double b, double c, double d, const Value& params = Value());

  static double easeInQuint(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutQuint(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutQuint(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInQuint(double t, double b, double c, double d, const Value& params = Value());

  static double easeInSine(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutSine(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutSine(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInSine(double t, double b, double c, double d, const Value& params = Value());

  static double easeInExpo(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutExpo(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutExpo(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInExpo(double t, double b, double c, double d, const Value& params = Value());

  static double easeInCirc(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutCirc(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutCirc(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInCirc(double t, double b, double c, double d, const Value& params = Value());

  /// Period: params "period", else 0.3 d (0.45 d for InOut); amplitude: params "amplitude"; an
  /// amplitude that is missing, 0 or below |c| becomes c.
  static double easeInElastic(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutElastic(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutElastic(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInElastic(double t, double b, double c, double d, const Value& params = Value());

  /// Overshoot: params "overshoot", else 1.70158 (times 1.525 in the InOut form).
  static double easeInBack(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutBack(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutBack(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInBack(double t, double b, double c, double d, const Value& params = Value());

  static double easeInBounce(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutBounce(double t, double b, double c, double d, const Value& params = Value());
  static double easeInOutBounce(double t, double b, double c, double d, const Value& params = Value());
  static double easeOutInBounce(double t, double b, double c, double d, const Value& params = Value());

  /// The class "Transitions": every equation, `evaluate` and `progress` as statics.
  static const rt::ClassInfo& staticClass();
};

}  // namespace orv
