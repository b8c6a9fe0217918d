#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The arrow over the camp ("tests.orvathil.interfaces.CampMark"), one for the whole run,
/// registered as "campMark" inside "jobMarks". Its arrow stands still while "context.paused" holds.
class CampMark : public display::Element {
  ORV_CLASS(CampMark, display::Element)

 public:
  void construct(const Value& params) override;

  /// With a point: shows the mark there, bobs the arrow down and up 10 px six times (0.3 s legs),
  /// fades it out in 0.2 s and hides the mark, 3.8 s in all; a new show restarts from wherever
  /// the arrow stands. Null hides it.
  virtual void show(const Value& pos);
};

}  // namespace orv::game::interfaces
