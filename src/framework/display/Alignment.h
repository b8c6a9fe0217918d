#pragma once

#include "runtime/Enum.h"

namespace orv::display {

using rt::Value;

/// A point of a rectangle. Values of the enumeration "display.Alignment", in this index order:
/// `Center` (the middle), `H`(Horizontal h) (x by h, y from a fallback point), `V`(Vertical v)
/// (y by v, x from the fallback) and `B`(Horizontal h, Vertical v). `Spatial::align` resolves them.
class Alignment {
 public:
  enum class Case { Center = 0, H = 1, V = 2, B = 3 };

  Alignment() = delete;

  static const rt::EnumInfo& info();
  static Value Center();
  static Value H(Value h);
  static Value V(Value v);
  static Value B(Value h, Value v);
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::display
