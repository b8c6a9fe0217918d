#include "framework/display/Vertical.h"

#include "runtime/Registry.h"

namespace orv::display {

const rt::EnumInfo& Vertical::info() {
  // The rules table names these cases, so they and their order must stay exactly these.
  static const rt::EnumInfo& e = rt::defineEnum(
      "display.Vertical", {{"VCenter", 0}, {"Top", 0}, {"Bottom", 0}, {"A", 1}, {"R", 1}, {"Z", 1}});
  return e;
}

Value Vertical::VCenter() { return info().make(0); }
Value Vertical::Top() { return info().make(1); }
Value Vertical::Bottom() { return info().make(2); }
Value Vertical::A(Value v) { return info().make(3, {std::move(v)}); }
Value Vertical::R(Value r) { return info().make(4, {std::move(r)}); }
Value Vertical::Z(Value v) { return info().make(5, {std::move(v)}); }

bool Vertical::is(const Value& v) {
  auto* e = v.enumValue();
  return e && &e->info() == &info();
}

}  // namespace orv::display
