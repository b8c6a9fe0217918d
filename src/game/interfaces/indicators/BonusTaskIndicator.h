#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The bonus-task panel ("tests.orvathil.interfaces.BonusTaskIndicator"): the golden wool's icon
/// and its count on a panel at the left edge, visible from the start with "0/3".
///
/// `show` and `done` as the main-task panel's (the record's message and task item do nothing
/// here; `show` also hides the cross and shows the count again). "over" slides the body 10 pixels
/// right; "fulfilled" disables the button, slides 20 right and flashes, and enables it again
/// about 1.05 s later. When the level's bonus time runs out the panel enters "cancelled": the
/// count hides and the cross plays once, until the next `show`; later progress leaves it there.
class BonusTaskIndicator : public display::Element {
  ORV_CLASS(BonusTaskIndicator, display::Element)

 public:
  void construct(const Value& params) override;

  [[nodiscard]] int actualCount() const { return actualCount_; }
  [[nodiscard]] int targetCount() const { return targetCount_; }

 private:
  void show(const Value& record);
  void done(const Value& flag);

  int actualCount_ = 0;
  int targetCount_ = 0;
};

}  // namespace orv::game::interfaces
