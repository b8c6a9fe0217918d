#pragma once

#include "runtime/Enum.h"

namespace orv::display {

using rt::Value;

/// A coordinate system in which a position or rotation is read or written. Values of the
/// enumeration "display.CSys", in this index order: `Global` (stage coordinates), `Parent` (the
/// object's own x, y and rotation; the default wherever a system is optional) and
/// `Relative`(target display object) (the target's local coordinates).
class CSys {
 public:
  enum class Case { Global = 0, Parent = 1, Relative = 2 };

  CSys() = delete;

  static const rt::EnumInfo& info();
  static Value Global();
  static Value Parent();
  static Value Relative(Value target);
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::display
