#pragma once

namespace orv::platform {

/// Modifier keys held during an input event.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

}  // namespace orv::platform
