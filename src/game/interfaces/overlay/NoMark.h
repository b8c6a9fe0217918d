#pragma once

#include "framework/display/Clip.h"

namespace orv::game::interfaces {

using rt::Value;

/// The refusal sign ("tests.orvathil.interfaces.NoMark"), one for the whole run, registered as
/// "noMark" inside "jobMarks".
class NoMark : public display::Clip {
  ORV_CLASS(NoMark, display::Clip)

 public:
  void construct(const Value& params) override;

  /// With a point: plays the sign once there and hides it 0.3 s of frame time after its last
  /// frame; a new show drops that pending hide. Null hides it.
  virtual void show(const Value& pos);
};

}  // namespace orv::game::interfaces
