#pragma once

#include "framework/display/Clip.h"

namespace orv::game::interfaces {

using rt::Value;

/// The tick at the point of an ordered job ("tests.orvathil.interfaces.JobMark"). Made by the job
/// marks' pool only; it joins "context.jobMarks" once, when made, and never leaves it.
///
/// Events: `show`(point) plays the tick once there and holds its last frame; `free` hides it. It
/// stays until its hook is dropped.
class JobMark : public display::Clip {
  ORV_CLASS(JobMark, display::Clip)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::interfaces
