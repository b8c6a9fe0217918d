#pragma once

#include "runtime/Enum.h"

namespace orv::resources {

using rt::Value;

/// The cached value of a resource whose file is missing: the enumeration "resources.EAbsent" with
/// the single case `Absent` (index 0). Loader callbacks receive null in its place.
class EAbsent {
 public:
  EAbsent() = delete;

  static const rt::EnumInfo& info();
  static Value Absent();
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::resources
