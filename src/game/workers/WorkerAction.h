#pragma once

#include "runtime/Enum.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

/// The orders a worker carries out one after another (`Worker::order`). Registered as the
/// enumeration "tests.orvathil.WorkerAction":
///
/// | case | arguments |
/// |---|---|
/// | `Play` | mode (String or null: hidden), facing (an entity to turn to, a direction name, or null: the viewer), duration in seconds (≤ 0: until the next orders) |
/// | `WalkTo` | mode, target item (keys "pos", "access", "mapBinding"), complete (a function or null), job mark (a hook or null) |
/// | `Reset` | node to stand on, hidden |
/// | `Busy` | flag |
/// | `Delay` | seconds (≤ 0 or null: 0.1) |
class WorkerAction {
 public:
  enum class Case { Play = 0, WalkTo = 1, Reset = 2, Busy = 3, Delay = 4 };

  WorkerAction() = delete;

  static const rt::EnumInfo& info();
  static Value Play(Value mode, Value facing, Value duration);
  static Value WalkTo(Value mode, Value target, Value complete = Value(), Value jobMark = Value());
  static Value Reset(Value node);
  static Value Busy(Value busy);
  static Value Delay(Value seconds);
  [[nodiscard]] static bool is(const Value& v);
};

}  // namespace orv::game
