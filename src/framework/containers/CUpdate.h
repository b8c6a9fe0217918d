#pragma once

#include "runtime/Enum.h"

namespace orv::containers {

using rt::Value;

/// Change notice of an observable collection: `Append`(items), `Remove`(items),
/// `AppendRemove`(appended, removed), `Apply`(data), `ApplyRearrange`(data, order).
class CUpdate {
 public:
  enum class Case { Append = 0, Remove = 1, AppendRemove = 2, Apply = 3, ApplyRearrange = 4 };
  static const rt::EnumInfo& info();
  static Value Append(Value items) { return info().make(0, {std::move(items)}); }
  static Value Remove(Value items) { return info().make(1, {std::move(items)}); }
  static Value AppendRemove(Value appended, Value removed) {
    return info().make(2, {std::move(appended), std::move(removed)});
  }
  static Value Apply(Value data) { return info().make(3, {std::move(data)}); }
  static Value ApplyRearrange(Value data, Value order) { return info().make(4, {std::move(data), std::move(order)}); }
  /// True when `v` is a change notice.
  static bool is(const Value& v) {
    auto* e = v.enumValue();
    return e && &e->info() == &info();
  }
};

/// The kind of one level of a `Hierarchy`: `List` (bottom only), `Hash` or `IntHash`.
class ContainerMode {
 public:
  enum class Case { List = 0, Hash = 1, IntHash = 2 };
  static const rt::EnumInfo& info();
  static Value List() { return info().make(0); }
  static Value Hash() { return info().make(1); }
  static Value IntHash() { return info().make(2); }
};

}  // namespace orv::containers
