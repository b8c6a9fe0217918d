#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// A member of an indicator row (`AltarIndicator`, `ResourceIndicator`): the row fields `active`,
/// `headPos`, `tailPos` and `step` that `rowMemberWires` moves it by, and the hint it shows over one
/// of its children while active.
///
/// Ownership: the hint's hook, until the pointer leaves or the member is dropped.
class IndicatorRowMember : public display::Element {
 public:
  /// Drops the hint it shows, then the element.
  void drop() override;

  [[nodiscard]] bool active() const { return active_; }
  [[nodiscard]] double headPos() const { return headPos_; }
  [[nodiscard]] double tailPos() const { return tailPos_; }

  /// Lists the row fields on the builder of a member class.
  template <class T>
  static void describeRow(rt::ClassBuilder<T>& c) {
    c.field("active", &IndicatorRowMember::active_)
        .field("tailPos", &IndicatorRowMember::tailPos_)
        .field("headPos", &IndicatorRowMember::headPos_)
        .field("step", &IndicatorRowMember::step_);
  }

 protected:
  /// Puts the row fields back to their start: inactive at 0, taking `step` pixels when active.
  void resetRow(double step);
  /// Shows `text` as a hint `offset` from child `anchor`, in place of any shown; nothing while
  /// inactive or without that child.
  void showHint(rt::Sym anchor, rt::Point offset, const Value& text);
  void hideHint();

  bool active_ = false;
  double tailPos_ = 0;
  double headPos_ = 0;
  double step_ = 0;

 private:
  HookRef hintHook_;
};

}  // namespace orv::game::interfaces
