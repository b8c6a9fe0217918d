#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace orv::rt {

/// Creates an instance of the class of `path` from one parameter record, the way descriptions name
/// a class; throws "No such class: " + path.
Value createByPath(std::string_view path, const Value& params);

}  // namespace orv::rt
