#include "platform/events/EventDispatcher.h"

#include <algorithm>
#include <cassert>

namespace orv::platform {

namespace {
ListenerId nextListenerId = 1;
std::vector<EventDispatcher*> frameListeningNow;
}  // namespace

EventDispatcher::~EventDispatcher() {
  if (frameListeners_ > 0) countFrameListener(events::enterFrame, -static_cast<int>(frameListeners_));
}

const std::vector<EventDispatcher*>& EventDispatcher::frameListening() { return frameListeningNow; }

void EventDispatcher::countFrameListener(EventType type, int by) {
  if (type != events::enterFrame) return;
  const bool had = frameListeners_ > 0;
  frameListeners_ = static_cast<uint32_t>(static_cast<int>(frameListeners_) + by);
  if (!had && frameListeners_ > 0) {
    frameSlot_ = static_cast<int32_t>(frameListeningNow.size());
    frameListeningNow.push_back(this);
  } else if (had && frameListeners_ == 0) {
    // Swap-remove: the set keeps no order.
    EventDispatcher* last = frameListeningNow.back();
    frameListeningNow[static_cast<size_t>(frameSlot_)] = last;
    last->frameSlot_ = frameSlot_;
    frameListeningNow.pop_back();
    frameSlot_ = -1;
  }
}

void EventDispatcher::reserveListeners(size_t n) {
  entries_.reserve(n);
  pending_.reserve(n);
}

ListenerId EventDispatcher::on(EventType type, Listener fn) {
  ListenerId id = nextListenerId++;
  (dispatching_ ? pending_ : entries_).push_back(Entry{id, type, true, false, std::move(fn)});
  countFrameListener(type, 1);
  return id;
}

EventDispatcher::Entry* EventDispatcher::find(ListenerId id) {
  // Both lists stay in order of ids: entries are appended as they are made, and a dispatch's
  // pending ones, newer than any before them, join at the end.
  for (auto* list : {&entries_, &pending_}) {
    auto at = std::lower_bound(list->begin(), list->end(), id, [](const Entry& e, ListenerId i) { return e.id < i; });
    if (at != list->end() && at->id == id) return at->alive ? &*at : nullptr;
  }
  return nullptr;
}

void EventDispatcher::off(ListenerId id) {
  Entry* e = find(id);
  if (!e) return;
  // The function itself may be running right now; it is destroyed once the dispatch is over.
  e->alive = false;
  hasDead_ = true;
  countFrameListener(e->type, -1);
  if (!dispatching_) settle();
}

void EventDispatcher::hold(ListenerId id, bool held) {
  if (Entry* e = find(id)) e->held = held;
}

void EventDispatcher::offAll() {
  for (auto* list : {&entries_, &pending_}) {
    for (Entry& e : *list) {
      if (!e.alive) continue;
      e.alive = false;
      hasDead_ = true;
      countFrameListener(e.type, -1);
    }
  }
  if (!dispatching_) settle();
}

bool EventDispatcher::hasListener(EventType type) const {
  auto live = [type](const Entry& e) { return e.alive && e.type == type; };
  return std::any_of(entries_.begin(), entries_.end(), live) || std::any_of(pending_.begin(), pending_.end(), live);
}

void EventDispatcher::dispatchEvent(Event& e) {
  rt::Ref<EventDispatcher> keep(this);
  e.target_ = this;
  notify(e);
}

void EventDispatcher::notify(Event& e) {
  struct Guard {
    EventDispatcher& d;
    ~Guard() {
      if (--d.dispatching_ == 0) d.settle();
    }
  };
  e.currentTarget_ = this;
  ++dispatching_;
  Guard guard{*this};
  // Entries appended by listeners go to `pending_`, so this size is the set of this dispatch.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& en = entries_[i];
    if (!en.alive || en.held || en.type != e.type()) continue;
    en.fn(e);
    if (e.immediatePropagationStopped()) break;
  }
}

void EventDispatcher::settle() {
  if (hasDead_) {
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
    std::erase_if(pending_, [](const Entry& e) { return !e.alive; });
    hasDead_ = false;
  }
  if (!pending_.empty()) {
    for (Entry& e : pending_) entries_.push_back(std::move(e));
    pending_.clear();
    // `find` searches by id: ids are handed out rising and entries only ever appended.
    assert(std::is_sorted(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; }));
  }
}

}  // namespace orv::platform
