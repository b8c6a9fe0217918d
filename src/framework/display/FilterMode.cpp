/*
 * Registers the filter kinds as one runtime enumeration and makes and recognises its values.
 */
#include "framework/display/FilterMode.h"

#include "runtime/Registry.h"

namespace orv::display {

const rt::EnumInfo& FilterMode::info() {
  static const rt::EnumInfo& e = rt::defineEnum(
      "display.FilterMode", {{"Glow", 0}, {"InnerGlow", 0}, {"Blur", 0}, {"Shadow", 0}, {"InnerShadow", 0}});
  return e;
}

// Each index here is a position in the list above and must agree with `Case`, which
// `Filters::rebuild` switches on.
Value FilterMode::Glow() { return info().make(0); }
Value FilterMode::InnerGlow() { return info().make(1); }
Value FilterMode::Blur() { return info().make(2); }
Value FilterMode::Shadow() { return info().make(3); }
Value FilterMode::InnerShadow() { return info().make(4); }

bool FilterMode::is(const Value& v) {
  auto* e = v.enumValue();
  // A value of another enumeration fails even when its index matches.
  return e && &e->info() == &info();
}

}  // namespace orv::display
