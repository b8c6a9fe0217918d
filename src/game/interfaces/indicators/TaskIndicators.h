#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The column of the five main-task panels ("tests.orvathil.interfaces.TaskIndicators"):
/// `SingleTaskIndicator`s "indicator0" to "indicator4" at y 30, 90, ..., 270. `hideAll` hides
/// every panel, shown or not.
class TaskIndicators : public display::Element {
  ORV_CLASS(TaskIndicators, display::Element)

 public:
  static constexpr int kPanels = 5;

  void construct(const Value& params) override;

 private:
  void hideAll();
};

}  // namespace orv::game::interfaces
