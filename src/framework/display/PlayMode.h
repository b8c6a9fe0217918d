#pragma once

#include "runtime/Enum.h"

namespace orv::display {

using rt::Value;

/// What an animated clip shows. Values of the enumeration "display.PlayMode", in this index order:
///
/// | case | arguments | meaning |
/// |---|---|---|
/// | `Frame` | key, index | one frame; a negative index counts from the end (−1 is the last frame) |
/// | `Loop` | key | the whole set in a loop |
/// | `Frames` | key, tween | the frame index animated by a `Tween` |
///
/// A null key means the clip's current `frameSet`.
class PlayMode {
 public:
  enum class Case { Frame = 0, Loop = 1, Frames = 2 };

  PlayMode() = delete;

  static const rt::EnumInfo& info();
  static Value Frame(Value key, Value index);
  static Value Loop(Value key);
  static Value Frames(Value key, Value tween);
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::display
