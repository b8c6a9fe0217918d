/*
 * Describes a creation request to the runtime, so that it can be built from positional arguments
 * and its fields reached by name.
 */
#include "framework/mvscore/ModelRequest.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(ModelRequest, "mvscore.ModelRequest") {
  c.field("model", &ModelRequest::model).field("data", &ModelRequest::data).field("extraData", &ModelRequest::extraData);
  c.constructor([](rt::Args a) {
    return Ref<Object>(rt::make<ModelRequest>(rt::arg(a, 0), rt::arg(a, 1), rt::arg(a, 2)));
  });
}

}  // namespace orv::mvscore
