#pragma once

#include "platform/events/Event.h"

namespace orv::platform {

/// The status a request answered with, before its content arrives: an HTTP status, or 0 for a local
/// file, as engines report it.
class HTTPStatusEvent : public Event {
 public:
  HTTPStatusEvent(EventType type, int code) : Event(type), status(code) {}

  int status;
};

}  // namespace orv::platform
