#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "IEvents.h"
#include "framework/closures/Call.h"

namespace orv {

using rt::Ref;
using rt::Sym;
using rt::Value;

/// The record of one registration: the listener and whether it runs once. It is itself the hook of
/// the registration; dropping it clears the listener, and the next emit of its event unlinks it.
class ListenerWrapper : public closures::Call {
  ORV_CLASS(ListenerWrapper, closures::Call)

 public:
  ListenerWrapper(Value listener, bool runsOnce) : Call(std::move(listener)), once(runsOnce) {}
  bool once;
};

/// Named events with listeners in registration order.
///
/// An emit walks the listeners of its event in order; a listener dropped before the walk reaches it
/// is not called; a once-listener is dropped before it is called; a listener registered during the
/// walk is called in the same walk unless the listener that registered it was the last one.
class Events : public rt::Object, public IEvents {
  ORV_CLASS(Events, rt::Object)

 public:
  closures::HookRef on(Sym name, const Value& listener, bool once = false) override;
  /// Calls the live listeners of `name` with `data`; answers how many were called.
  int emit(Sym name, const Value& data);
  /// Drops every registration; the registry can be used again afterwards.
  void drop();
  /// True when the event has at least one live listener.
  [[nodiscard]] bool hasListeners(Sym name) const;
  /// The registrations as a map from event name (in text order) to a linked list of its live
  /// listener wrappers, in order; null when nothing listens. Built on each call.
  [[nodiscard]] Value listeners() const;
  /// Replaces every registration with those of such a map (null: none). Each list may hold only
  /// listener wrappers: any other item is refused, and the registry is left as it was. Wrappers
  /// left out are not dropped; they are simply no longer called from here.
  void setListeners(const Value& byName);

 private:
  struct ListenerList : rt::Object {
    std::vector<Ref<ListenerWrapper>> items;
    int walking = 0;  // emits in progress over this list
    bool hasDead = false;
    size_t compactAt = 8;  // registrations dropped without an emit are swept when the list doubles
    void compact();
  };
  /// The filter bits of every event that has had a list since the last `drop`: most emits and
  /// checks are of names nobody listens to, and this answers them without the map.
  [[nodiscard]] bool mayListen(Sym name) const { return (named_ & name.filterBit()) != 0; }
  std::unordered_map<const rt::SymData*, Ref<ListenerList>> lists_;
  uint64_t named_ = 0;
};

}  // namespace orv
