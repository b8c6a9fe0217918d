#pragma once

#include "platform/events/Event.h"

namespace orv::platform {

class DisplayObject;

/// A pointer event. Positions are in stage pixels (`stageX`, `stageY`) and in the target's own
/// coordinates (`localX`, `localY`); `delta` is the wheel movement in notches, positive away from the user.
class MouseEvent : public Event {
 public:
  /// Pointer events bubble; over/out of a single object (roll events) do not.
  explicit MouseEvent(EventType type, bool bubbles = true) : Event(type, bubbles) {}

  double stageX = 0;
  double stageY = 0;
  double localX = 0;
  double localY = 0;
  int delta = 0;
  bool buttonDown = false;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
  /// For over and out events: the object the pointer came from or went to (null for the stage or nothing).
  DisplayObject* relatedObject = nullptr;
};

}  // namespace orv::platform
