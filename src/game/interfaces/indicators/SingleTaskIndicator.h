#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// One main-task panel ("tests.orvathil.interfaces.SingleTaskIndicator"): the task's icon, its
/// count "done/needed" and its message on a panel that is a button. Hidden until `show`.
///
/// `show`(record) makes it visible in state "up" with the tick hidden and applies the record
/// ({icon, taskItem, targetCount, actualCount, message}); `done`(true) shows the tick and plays it
/// once. States: "over" slides the body 20 pixels left (with the sound "buttonOver"), "focus" (a
/// click) 220; "fulfilled" (each step of progress) disables the button, slides out and flashes,
/// and enables it again about 1.55 s later. While hovered it names its `taskItem` in
/// "context.showTaskItems" (`showMarks`).
class SingleTaskIndicator : public display::Element {
  ORV_CLASS(SingleTaskIndicator, display::Element)

 public:
  void construct(const Value& params) override;

  /// Publishes the panel's `taskItem` in "context.showTaskItems" when `show`, else null.
  virtual void showMarks(bool show);

  [[nodiscard]] int actualCount() const { return actualCount_; }
  [[nodiscard]] int targetCount() const { return targetCount_; }

 private:
  void show(const Value& record);
  void done(const Value& flag);

  int actualCount_ = 0;
  int targetCount_ = 0;
  Value taskItem_;
};

}  // namespace orv::game::interfaces
