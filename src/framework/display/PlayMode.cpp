/*
 * Defines the play-mode enumeration on first use and builds its values by case index. `is`
 * compares the address of the enumeration's description, so a case of another enumeration with the
 * same index does not pass.
 */
#include "framework/display/PlayMode.h"

#include "runtime/Registry.h"

namespace orv::display {

const rt::EnumInfo& PlayMode::info() {
  // The numbers are argument counts. Each maker below must pass that many, under the index its
  // case has in this table.
  static const rt::EnumInfo& e = rt::defineEnum("display.PlayMode", {{"Frame", 2}, {"Loop", 1}, {"Frames", 2}});
  return e;
}

Value PlayMode::Frame(Value key, Value index) { return info().make(0, {std::move(key), std::move(index)}); }
Value PlayMode::Loop(Value key) { return info().make(1, {std::move(key)}); }
Value PlayMode::Frames(Value key, Value tween) { return info().make(2, {std::move(key), std::move(tween)}); }

bool PlayMode::is(const Value& v) {
  auto* e = v.enumValue();
  return e && &e->info() == &info();
}

}  // namespace orv::display
