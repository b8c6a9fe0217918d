#pragma once

#include <string_view>

#include "platform/events/EventType.h"

namespace orv::platform {

class EventDispatcher;

/// An event on its way through the display list. The dispatcher fills in `target` and
/// `currentTarget`; both are valid only while the event is being dispatched.
class Event {
 public:
  explicit Event(EventType type, bool bubbles = false) : type_(type), bubbles_(bubbles) {}
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;
  virtual ~Event() = default;

  [[nodiscard]] EventType type() const { return type_; }
  [[nodiscard]] std::string_view typeName() const { return type_.name(); }
  /// Whether the event travels from its target up through the target's ancestors.
  [[nodiscard]] bool bubbles() const { return bubbles_; }
  /// The object the event was dispatched to.
  [[nodiscard]] EventDispatcher* target() const { return target_; }
  /// The object whose listeners are being called now (the target or one of its ancestors).
  [[nodiscard]] EventDispatcher* currentTarget() const { return currentTarget_; }

  /// No further object receives the event; the remaining listeners of the current one still do.
  void stopPropagation() { stopped_ = true; }
  /// No further listener receives the event, not even on the current object.
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  [[nodiscard]] bool propagationStopped() const { return stopped_; }
  [[nodiscard]] bool immediatePropagationStopped() const { return stoppedNow_; }

  /// The event as its concrete kind; throws when it is another kind.
  template <class E>
  [[nodiscard]] E& as() {
    return dynamic_cast<E&>(*this);
  }

 private:
  friend class EventDispatcher;
  friend class DisplayObject;

  EventType type_;
  bool bubbles_;
  bool stopped_ = false;
  bool stoppedNow_ = false;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
};

}  // namespace orv::platform
