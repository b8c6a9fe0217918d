/*
 * Defines the enumeration on the first call of `info` and builds its values by case index; the
 * number beside each name there is its count of parameters.
 */
#include "framework/display/Alignment.h"

#include "runtime/Registry.h"

namespace orv::display {

const rt::EnumInfo& Alignment::info() {
  // The rules table makes its pivots from these cases.
  static const rt::EnumInfo& e = rt::defineEnum("display.Alignment", {{"Center", 0}, {"H", 1}, {"V", 1}, {"B", 2}});
  return e;
}

Value Alignment::Center() { return info().make(0); }
Value Alignment::H(Value h) { return info().make(1, {std::move(h)}); }
Value Alignment::V(Value v) { return info().make(2, {std::move(v)}); }
Value Alignment::B(Value h, Value v) { return info().make(3, {std::move(h), std::move(v)}); }

bool Alignment::is(const Value& v) {
  auto* e = v.enumValue();
  // Compares the addresses of the definitions, so a value of another enumeration is refused even
  // if its case index matches.
  return e && &e->info() == &info();
}

}  // namespace orv::display
