#pragma once

#include "platform/events/Event.h"
#include "runtime/Value.h"

namespace orv::platform {

/// An engine event as a record for dynamic code: `type`, `target`, `currentTarget` and, for
/// pointer and key events, their fields under the engine's names (stageX, stageY, localX, localY,
/// delta, buttonDown, keyCode, charCode, ctrlKey, altKey, shiftKey), and a request's `status`.
rt::Value eventValue(Event& e);

}  // namespace orv::platform
