/*
 * Makes coordinate-system values from one shared enum description and recognises them by its
 * address.
 */
#include "framework/display/CSys.h"

#include "runtime/Registry.h"

namespace orv::display {

const rt::EnumInfo& CSys::info() {
  // The order must match the indices passed to `make` below: `Relative`, third, is 2.
  static const rt::EnumInfo& e = rt::defineEnum("display.CSys", {{"Global", 0}, {"Parent", 0}, {"Relative", 1}});
  return e;
}

Value CSys::Global() { return info().make(0); }
Value CSys::Parent() { return info().make(1); }
Value CSys::Relative(Value target) { return info().make(2, {std::move(target)}); }

bool CSys::is(const Value& v) {
  auto* e = v.enumValue();
  // A null `e` answers false.
  return e && &e->info() == &info();
}

}  // namespace orv::display
