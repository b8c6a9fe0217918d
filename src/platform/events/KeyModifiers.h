#pragma once

namespace orv::platform {

/// Modifier keys held during an input event, and whether caps lock is on (it changes only the
/// character a letter key types).
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
};

}  // namespace orv::platform
