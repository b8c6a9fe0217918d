#pragma once

#include "runtime/Enum.h"
#include "runtime/Value.h"

namespace orv {

using rt::Value;

/// A guard's verdict: `Valid` (accept as given), `Constrained`(value, reason) (accept, but store
/// value instead) or `Invalid`(reason) (refuse). Verdicts are values of the enumeration "GResult".
class GResult {
 public:
  enum class Case { Valid = 0, Constrained = 1, Invalid = 2 };

  static const rt::EnumInfo& info();
  /// The shared `Valid` verdict.
  static const Value& Valid();
  static Value Constrained(Value value, Value reason);
  static Value Invalid(Value reason);

  /// The case of a verdict; a null answer counts as `Valid`. Anything that is no verdict throws
  /// "Guard must answer a GResult".
  static Case caseOf(const Value& verdict);
  /// The value of a `Constrained` verdict.
  static const Value& value(const Value& verdict);
  /// The reason of a `Constrained` or `Invalid` verdict (null for `Valid`).
  static Value reason(const Value& verdict);
};

}  // namespace orv
