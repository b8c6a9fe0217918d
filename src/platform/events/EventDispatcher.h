#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/events/Event.h"
#include "runtime/Object.h"

namespace orv::platform {

using Listener = std::function<void(Event&)>;
/// Names one registration; unique across the program, so removing with a stale id does nothing.
using ListenerId = uint64_t;

/// Something that holds event listeners.
///
/// Listeners of one type are called in registration order. A listener removed while an event is
/// being dispatched is skipped if its turn has not come; one added during a dispatch is first
/// called on the next dispatch. An exception thrown by a listener leaves the dispatch at once.
class EventDispatcher : public rt::Object {
 public:
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  ~EventDispatcher() override;

  /// Registers `fn` for events of `type`; the id removes it again.
  ListenerId on(EventType type, Listener fn);
  ListenerId on(std::string_view type, Listener fn) { return on(EventType::named(type), std::move(fn)); }
  /// Removes one listener; an unknown or already removed id does nothing.
  void off(ListenerId id);
  /// Removes every listener, keeping the room they took for later ones.
  void offAll();
  /// Makes room for `n` listeners at once (and as many added during a dispatch), so that adding
  /// that many makes nothing.
  void reserveListeners(size_t n);
  /// Holds one listener back from dispatches, or lets it be called again, keeping its place in the
  /// order: a listener with nothing to do for a while costs the dispatch no call. Held listeners
  /// still count as listening. An unknown or removed id does nothing. Cost: log n.
  void hold(ListenerId id, bool held);
  [[nodiscard]] bool hasListener(EventType type) const;
  [[nodiscard]] bool hasListener(std::string_view type) const { return hasListener(EventType::named(type)); }

  /// Sends `e` with this object as its target. Display objects pass bubbling events on to their ancestors.
  virtual void dispatchEvent(Event& e);

  /// Every dispatcher that has at least one enter-frame listener, in no particular order: the
  /// stage's broadcast looks only at these instead of walking the whole display list every frame.
  [[nodiscard]] static const std::vector<EventDispatcher*>& frameListening();

 protected:
  EventDispatcher() = default;
  /// Calls this object's listeners for `e`, with this object as the current target.
  void notify(Event& e);

 private:
  struct Entry {
    ListenerId id;
    EventType type;
    bool alive;
    bool held = false;
    Listener fn;
  };
  void settle();
  /// The entry of a live listener, or null.
  Entry* find(ListenerId id);
  void countFrameListener(EventType type, int by);

  std::vector<Entry> entries_;
  // Listeners added during a dispatch wait here, so that `entries_` never moves under a running listener.
  std::vector<Entry> pending_;
  uint32_t dispatching_ = 0;
  // Live enter-frame listeners, and this object's place in `frameListening()` while there are any.
  uint32_t frameListeners_ = 0;
  int32_t frameSlot_ = -1;
  bool hasDead_ = false;
};

}  // namespace orv::platform
