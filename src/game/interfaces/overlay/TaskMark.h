#pragma once

#include "framework/display/Clip.h"

namespace orv::game::interfaces {

using rt::Value;

/// The blue ellipse under an item of the hovered task ("tests.orvathil.interfaces.TaskMark"). Made
/// by the task marks' pool only; it joins "context.taskMarks" once, when made.
///
/// Events: `show`({pos, size}) places it and plays "gmBlue" + Size (size "small", "medium" or
/// "big", either case of the first letter); `free` hides it. It stays until its hook is dropped.
class TaskMark : public display::Clip {
  ORV_CLASS(TaskMark, display::Clip)

 public:
  void construct(const Value& params) override;

  /// The ellipse size name as last shown.
  Value size;
};

}  // namespace orv::game::interfaces
