#pragma once

#include "runtime/Enum.h"

namespace orv::mvscore {

using rt::Value;

/// The change messages services exchange, registered as "mvscore.CRUD": `Create`(model key,
/// data), `Read`(model key, id), `Update`(model key, id, data), `Delete`(model key, id).
class CRUD {
 public:
  enum class Case { Create = 0, Read = 1, Update = 2, Delete = 3 };
  static const rt::EnumInfo& info();

  static Value Create(Value model, Value data) { return info().make(0, {std::move(model), std::move(data)}); }
  static Value Read(Value model, Value id) { return info().make(1, {std::move(model), std::move(id)}); }
  static Value Update(Value model, Value id, Value data) {
    return info().make(2, {std::move(model), std::move(id), std::move(data)});
  }
  static Value Delete(Value model, Value id) { return info().make(3, {std::move(model), std::move(id)}); }

  /// True when `v` is a message of this enumeration.
  static bool is(const Value& v) {
    auto* e = v.enumValue();
    return e && &e->info() == &info();
  }
  /// The case of a message; call only when `is(v)`.
  static Case caseOf(const Value& v) { return static_cast<Case>(v.enumValue()->index()); }
  /// Argument `i` of a message (null past its arguments).
  static const Value& arg(const Value& v, size_t i) { return v.enumValue()->arg(i); }
};

}  // namespace orv::mvscore
