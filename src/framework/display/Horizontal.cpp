#include "framework/display/Horizontal.h"

#include "runtime/Registry.h"

namespace orv::display {

const rt::EnumInfo& Horizontal::info() {
  // The rules table names these cases, so they and their order must stay exactly these.
  static const rt::EnumInfo& e = rt::defineEnum(
      "display.Horizontal", {{"HCenter", 0}, {"Left", 0}, {"Right", 0}, {"A", 1}, {"R", 1}, {"Z", 1}});
  return e;
}

Value Horizontal::HCenter() { return info().make(0); }
Value Horizontal::Left() { return info().make(1); }
Value Horizontal::Right() { return info().make(2); }
Value Horizontal::A(Value v) { return info().make(3, {std::move(v)}); }
Value Horizontal::R(Value r) { return info().make(4, {std::move(r)}); }
Value Horizontal::Z(Value v) { return info().make(5, {std::move(v)}); }

bool Horizontal::is(const Value& v) {
  auto* e = v.enumValue();
  return e && &e->info() == &info();
}

}  // namespace orv::display
