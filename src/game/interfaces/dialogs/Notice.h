#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// A message the player acknowledges ("tests.orvathil.interfaces.Notice"): the confirmation
/// dialog's look with the creation parameter `title` in its header and a single OK button, over a
/// pane that dims its layer a little and takes every click on it, so the screen below waits.
///
/// `tell` asks for the notice; `message` holds its text (shown at once, wrapped within 500 pixels
/// and centred line by line). A notice asked for shows while "context.paused" is true: never over
/// a level being played, which it waits for to pause or end; it hides again when play resumes and
/// comes back at the next pause. OK puts it away until it is asked for again.
class Notice : public display::Element {
  ORV_CLASS(Notice, display::Element)

 public:
  void construct(const Value& params) override;

  /// How much the pane darkens the screen below.
  static constexpr double kPaneAlpha = 0.3;

  /// Whether the notice has been asked for and not yet acknowledged.
  [[nodiscard]] bool waiting() const { return waiting_; }

 private:
  /// Shows the notice exactly while it is waiting and no level is being played.
  void refresh();

  bool waiting_ = false;
};

}  // namespace orv::game::interfaces
