#pragma once

#include <span>

#include "runtime/Value.h"

namespace orv::rt {

/// An object of type T to fill again, from `slots` (kept by one owner for this): the first slot
/// that holds a T nothing else holds, strongly or weakly, emptied with its `clearKeepingRoom()` where it has one, else
/// its `clear()`; else the first empty slot, given
/// a new one from `make`; else (every one is held elsewhere) the first slot, given a new one. So an
/// owner that hands out the same kind of list again and again makes none while its last ones were
/// let go of, and a list someone kept stays as they got it. Several slots let a list still held
/// for a while (by a routine not yet reused, say) sit out a turn without a new one each time.
///
/// `make` answers a `Ref` to a new T. The caller fills the answer; it lives in its slot.
template <class T, class Make>
T& reuseLone(std::span<Value> slots, Make&& make) {
  Value* empty = nullptr;
  for (Value& slot : slots) {
    if (auto* kept = slot.as<T>(); kept && kept->heldOnlyBy(1)) {
      if constexpr (requires { kept->clearKeepingRoom(); }) {
        kept->clearKeepingRoom();
      } else {
        kept->clear();
      }
      return *kept;
    }
    if (slot.isNull() && !empty) empty = &slot;
  }
  Value& target = empty ? *empty : slots.front();
  auto made = make();
  T& fresh = *made;
  target = Value(std::move(made));
  return fresh;
}

/// `reuseLone` with a single slot.
template <class T, class Make>
T& reuseLone(Value& slot, Make&& make) {
  return reuseLone<T>(std::span<Value>(&slot, 1), std::forward<Make>(make));
}

}  // namespace orv::rt
