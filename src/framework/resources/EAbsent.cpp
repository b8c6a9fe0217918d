/*
 * Defines a one-case enumeration on first use and recognises its values by comparing info objects,
 * so null gives false.
 */
#include "framework/resources/EAbsent.h"

#include "runtime/Registry.h"

namespace orv::resources {

const rt::EnumInfo& EAbsent::info() {
  static const rt::EnumInfo& e = rt::defineEnum("resources.EAbsent", {{"Absent", 0}});
  return e;
}

Value EAbsent::Absent() { return info().make(0); }

bool EAbsent::is(const Value& v) {
  auto* e = v.enumValue();
  return e && &e->info() == &info();
}

}  // namespace orv::resources
