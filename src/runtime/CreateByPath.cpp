/*
 * Creates an object through the registry, with params as its single argument.
 */
#include "runtime/CreateByPath.h"

#include "runtime/Registry.h"

namespace orv::rt {

Value createByPath(std::string_view path, const Value& params) {
  return Value(Registry::instance().create(path, Args(&params, 1)));
}

}  // namespace orv::rt
