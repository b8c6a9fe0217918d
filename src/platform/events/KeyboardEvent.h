#pragma once

#include "platform/events/Event.h"

namespace orv::platform {

/// A key press or release. `keyCode` names the key (Escape 27, Enter 13, letters 65..90, digits
/// 48..57, arrows 37..40); `charCode` is the character the key types with the current modifiers, or 0.
/// Both are set on the press and on the release.
class KeyboardEvent : public Event {
 public:
  explicit KeyboardEvent(EventType type) : Event(type, true) {}

  int keyCode = 0;
  int charCode = 0;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

}  // namespace orv::platform
