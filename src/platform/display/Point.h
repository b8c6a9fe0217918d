#pragma once

#include "runtime/Point.h"

namespace orv::platform {

/// The display list's point is the runtime's inline point, so points travel through dynamic values unboxed.
using Point = rt::Point;

}  // namespace orv::platform
