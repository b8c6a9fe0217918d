#pragma once

#include <string>

#include "framework/FrameRoutine.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The tutorial hint bubble. Invisible until `show`; then, after `delay` seconds of unpaused time,
/// it drifts in beside its target (an item uid or a stage point) on the side `align` names, with
/// an arrow towards it, and asks the overlay ("context.hintBlockScreen") for a hole over the
/// target. A freezing hint (the default) pauses the game, marks the level's tutorial pause and
/// waits for a click on the overlay; any other shows its close button and, with a `duration`,
/// hides itself after that much unpaused time. `hide` fades it out, hides the overlay and resumes
/// the game when the hint was shown, and in any case ends the hint for good: it never shows again.
///
/// Registered as "tests.orvathil.mapItems.Hint".
class Hint : public display::Element {
  ORV_CLASS(Hint, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Hint> create(const Value& params);

  /// Pixels between the target point and the bubble's anchor.
  static constexpr int MARGIN = 60;

  /// Whether the hint stops the game while shown and waits for a click on the overlay.
  bool freeze = true;
  Value uid;
  std::string zLayer = "hints";

 private:
  /// Takes the hint's own parameters into its fields and answers its text key.
  Value readParams(const Value& params);
  void show();
  void appear();
  void hide();
  void onPaused(const Value& paused);
  void own(Ref<FrameRoutine> routine);

  Value align_;
  Value target_;
  rt::Point hShift_;
  Value size_;
  bool noMove_ = false;
  bool noFade_ = false;
  double duration_ = 0;
  double delay_ = 0;

  Ref<FrameRoutine> pending_;
  closures::HookRef clickHook_;
  bool done_ = false;
  // Shown from the moment of its appearance, whatever its alpha has reached: a click in the very
  // first frame still undoes the pause and the overlay.
  bool shown_ = false;
};

}  // namespace orv::game::mapItems
