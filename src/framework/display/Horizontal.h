#pragma once

#include "runtime/Enum.h"

namespace orv::display {

using rt::Value;

/// A position along the horizontal axis of a span from lo (left) to hi (right). Values of the
/// enumeration "display.Horizontal", in this index order:
///
/// | case | argument | position |
/// |---|---|---|
/// | `HCenter` | none | (lo + hi) × 0.5 |
/// | `Left` | none | lo |
/// | `Right` | none | hi |
/// | `A` | Float v | v, an absolute coordinate (lo is not added) |
/// | `R` | Float r | r × \|hi − lo\|, a fraction of the length (lo is not added) |
/// | `Z` | Float v | (hi − lo) − v, the length less v |
///
/// A null argument counts as 0. `Spatial::axis` applies the rule.
class Horizontal {
 public:
  enum class Case { HCenter = 0, Left = 1, Right = 2, A = 3, R = 4, Z = 5 };

  Horizontal() = delete;

  static const rt::EnumInfo& info();
  static Value HCenter();
  static Value Left();
  static Value Right();
  static Value A(Value v);
  static Value R(Value r);
  static Value Z(Value v);
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::display
