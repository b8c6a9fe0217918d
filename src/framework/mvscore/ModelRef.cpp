/*
 * Makes a model key and id pair accessible by name and constructible in that order.
 */
#include "framework/mvscore/ModelRef.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(ModelRef, "mvscore.ModelRef") {
  c.field("id", &ModelRef::id).field("model", &ModelRef::model);
  c.constructor([](rt::Args a) {
    const Value& given = rt::arg(a, 0);
    // A null key becomes an empty string.
    return Ref<Object>(rt::make<ModelRef>(given.isNull() ? std::string() : rt::toString(given), rt::arg(a, 1).intValue()));
  });
}

}  // namespace orv::mvscore
