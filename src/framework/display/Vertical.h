#pragma once

#include "runtime/Enum.h"

namespace orv::display {

using rt::Value;

/// A position along the vertical axis of a span from lo (top) to hi (bottom). Values of the
/// enumeration "display.Vertical", in this index order:
///
/// | case | argument | position |
/// |---|---|---|
/// | `VCenter` | none | (lo + hi) × 0.5 |
/// | `Top` | none | lo |
/// | `Bottom` | none | hi |
/// | `A` | Float v | v, an absolute coordinate (lo is not added) |
/// | `R` | Float r | r × \|hi − lo\|, a fraction of the length (lo is not added) |
/// | `Z` | Float v | (hi − lo) − v, the length less v |
///
/// A null argument counts as 0. `Spatial::axis` applies the rule.
class Vertical {
 public:
  enum class Case { VCenter = 0, Top = 1, Bottom = 2, A = 3, R = 4, Z = 5 };

  Vertical() = delete;

  static const rt::EnumInfo& info();
  static Value VCenter();
  static Value Top();
  static Value Bottom();
  static Value A(Value v);
  static Value R(Value r);
  static Value Z(Value v);
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::display
