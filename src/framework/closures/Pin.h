#pragma once

#include <limits>

#include "framework/closures/IHook.h"

namespace orv::closures {

/// A hook that holds a value (its load) and the routine that disposes of it; dropping the pin
/// disposes of the load once.
class Pin : public IHook {
  ORV_CLASS(Pin, IHook)

 public:
  /// A routine that is omitted, null or true becomes the default one: a hook load is dropped, an
  /// entity load is sent "drop". Any other non-function value disposes of nothing.
  explicit Pin(Value load, Value killRoutine = Value());
  static Ref<Pin> make(Value load, Value killRoutine = Value()) {
    return rt::make<Pin>(std::move(load), std::move(killRoutine));
  }

  bool dropped() override { return load.isNull(); }
  void drop() override;

  /// The innermost load of a chain of pins (null for null).
  static Value lookForLoad(const Value& pin);

  Value killRoutine;
  Value load;

 protected:
  bool disposed_ = false;
};

/// A pin with a use count: each user `add`s and later drops; the load goes with the last drop.
class LockPin : public Pin {
  ORV_CLASS(LockPin, Pin)

 public:
  using Pin::Pin;
  static Ref<LockPin> make(Value load, Value killRoutine = Value()) {
    return rt::make<LockPin>(std::move(load), std::move(killRoutine));
  }
  /// One more user, unless the pin is dropped. Past `kMostUsers` a user is refused: "A pin counts
  /// at most 2147483647 users".
  void add();
  void drop() override;
  /// The registered users.
  [[nodiscard]] int count() const { return count_; }
  /// Sets the number of registered users, never below 0: a count under 0 would keep the load for
  /// ever, however many drops. An Int is never above `kMostUsers`.
  void setCount(int count) { count_ = count > 0 ? count : 0; }
  /// The most users a pin counts: the largest Int.
  static constexpr int kMostUsers = std::numeric_limits<int>::max();

 private:
  int count_ = 0;
};

}  // namespace orv::closures
