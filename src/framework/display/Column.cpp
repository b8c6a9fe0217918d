/*
 * Merges `vertical` over the caller's parameters and leaves the rest to `Row`.
 */
#include "framework/display/Column.h"

#include "framework/Dynamo.h"

namespace orv::display {

ORV_DEFINE_CLASS(Column, "display.Column") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Column>(rt::arg(a, 0))); });
}

void Column::construct(const Value& params) {
  static const Value vertical = rt::record({{"vertical", true}});
  // The later record wins the merge, so a caller's `vertical: false` has no effect here.
  Row::construct(Dynamo::m(params, vertical));
}

}  // namespace orv::display
