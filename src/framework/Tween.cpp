/*
 * Builds values of the "Tween" enumeration and takes them apart again. The constructors hand a
 * case index and an argument list to the one registered enumeration, and a value is recognised by
 * comparing the address of its enumeration with that same object. The parameter record is the last
 * argument of the cases that have one, so reading or replacing it depends on the case.
 */
#include "Tween.h"

#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace orv {

const rt::EnumInfo& Tween::info() {
  // The order must match `Case`: the constructors pass these positions as literals, and `caseOf`
  // casts an index straight back.
  static const rt::EnumInfo& e = rt::defineEnum("Tween", {{"To", 2}, {"FromTo", 3}, {"Now", 1}, {"Sequence", 2}});
  return e;
}

Value Tween::To(Value target, Value params) { return info().make(0, {std::move(target), std::move(params)}); }

Value Tween::FromTo(Value from, Value to, Value params) {
  return info().make(1, {std::move(from), std::move(to), std::move(params)});
}

Value Tween::Now(Value value) { return info().make(2, {std::move(value)}); }

Value Tween::Sequence(Value sequence, Value params) {
  return info().make(3, {std::move(sequence), std::move(params)});
}

bool Tween::is(const Value& v) {
  rt::EnumValue* e = v.enumValue();
  return e && &e->info() == &info();
}

Tween::Case Tween::caseOf(const Value& v) {
  if (!is(v)) throw rt::Error("Not a Tween");
  return static_cast<Case>(v.enumValue()->index());
}

Value Tween::params(const Value& v) {
  if (!is(v)) return {};
  switch (caseOf(v)) {
    case Case::To:
    case Case::Sequence:
      return v.enumValue()->arg(1);
    case Case::FromTo:
      return v.enumValue()->arg(2);
    case Case::Now:
      break;
  }
  return {};
}

Value Tween::withParams(const Value& v, Value params) {
  if (!is(v)) return v;
  const auto& a = v.enumValue()->args();
  switch (caseOf(v)) {
    case Case::To:
      return To(a[0], std::move(params));
    case Case::FromTo:
      return FromTo(a[0], a[1], std::move(params));
    case Case::Sequence:
      return Sequence(a[0], std::move(params));
    case Case::Now:
      break;
  }
  return v;
}

}  // namespace orv
