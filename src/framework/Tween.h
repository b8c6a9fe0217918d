#pragma once

#include "runtime/Enum.h"
#include "runtime/Value.h"

namespace orv {

using rt::Value;

/// An animated value: written to a key of an entity that carries the `Realtime` trait, it starts an
/// animation of that key instead of being stored. Values of the enumeration "Tween":
///
/// | case | arguments | meaning |
/// |---|---|---|
/// | `To` | target, params | from the key's current value to the target |
/// | `FromTo` | from, to, params | from the given start value to the target |
/// | `Now` | value | the value at once, no animation |
/// | `Sequence` | sequence, params | a sequence for consumers that understand it (animated clips); not animated |
///
/// target, from, to and value may be function values, called with the entity when the animation
/// starts. params is a record (or null) with the keys "delay", "duration", "rate", "period",
/// "easing", "start" and "complete"; the whole record also reaches the easing equation, which reads
/// its own shape keys ("period", "amplitude", "overshoot") from it.
///
///     element->call("alpha", Tween::To(0, rt::record({{"duration", 0.5}, {"easing", "easeOutQuad"}})));
class Tween {
 public:
  enum class Case { To = 0, FromTo = 1, Now = 2, Sequence = 3 };

  Tween() = delete;

  /// The enumeration, registered by the path "Tween".
  static const rt::EnumInfo& info();

  static Value To(Value target, Value params = Value());
  static Value FromTo(Value from, Value to, Value params = Value());
  static Value Now(Value value);
  static Value Sequence(Value sequence, Value params = Value());

  /// True when the value is a `Tween`.
  [[nodiscard]] static bool is(const Value& v);
  /// The case of a `Tween` value; throws "Not a Tween" for any other value.
  [[nodiscard]] static Case caseOf(const Value& v);
  /// The parameter record of a `To`, `FromTo` or `Sequence` (null for `Now` and for non-tweens).
  [[nodiscard]] static Value params(const Value& v);
  /// The same tween with another parameter record; a `Now` is answered unchanged.
  [[nodiscard]] static Value withParams(const Value& v, Value params);
};

}  // namespace orv
