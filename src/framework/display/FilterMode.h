#pragma once

#include "runtime/Enum.h"

namespace orv::display {

using rt::Value;

/// Which filter a `Filters` trait puts on its element. Values of the enumeration
/// "display.FilterMode", in this index order: `Glow`, `InnerGlow`, `Blur`, `Shadow`, `InnerShadow`.
class FilterMode {
 public:
  enum class Case { Glow = 0, InnerGlow = 1, Blur = 2, Shadow = 3, InnerShadow = 4 };

  FilterMode() = delete;

  static const rt::EnumInfo& info();
  static Value Glow();
  static Value InnerGlow();
  static Value Blur();
  static Value Shadow();
  static Value InnerShadow();
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::display
