#pragma once

#include <cstdint>
#include <optional>

#include "game/player/Profile.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Letterbox.h"
#include "platform/display/Stage.h"

namespace orv::game {

/// Places the game's root in the window and follows the window's display state.
///
/// On every stage resize it letterboxes the 1024 × 768 root into the window (`platform::Letterbox`;
/// a window with no area keeps the last placement), tells the input layers, and publishes the
/// display state as the context value "currentFullScreenState", so that a player made at any time
/// takes the state the window really is in. The state the window starts in is published on
/// construction, and the program's own switch (`setFullScreen`) publishes the state it leaves.
///
/// A state that comes from the program's own switch or resize must not be taken for the user's
/// choice: it is published as the program's own (`publishingOwnState`), and only when it differs
/// from the last one, which the players leave alone. A switch the window system refused is the
/// exception: the window stayed as it was, and that state is published as a fact the player
/// records, so a refused full screen is neither shown nor stored as the player's choice.
///
/// A window system may report the size of the program's own switch at once or only later through
/// its event queue. So the switch stays pending after `setFullScreen` returns when no resize came
/// during the call: the next resize in the requested state is still the program's own. A resize in
/// another state (the user left full screen through the window system) is the user's and ends the
/// pending switch, and so does the time limit, so a switch that changed no size cannot hide a later
/// user resize.
class ScreenFit {
 public:
  /// Seconds a switch that has not produced its resize yet stays pending.
  static constexpr double kPendingFor = 2.0;

  /// Follows the stage's resizes until destroyed; places `root` and publishes the state at once.
  ScreenFit(platform::Stage& stage, rt::Ref<platform::DisplayObject> root);
  ~ScreenFit();
  ScreenFit(const ScreenFit&) = delete;
  ScreenFit& operator=(const ScreenFit&) = delete;

  /// Writes "currentFullScreenState" from the stage's display state. A start runs it before any
  /// player is made: a new player takes that value as its choice, and no resize may have come yet.
  /// `own`: the state comes from the program, not the user; it is written only when it changed.
  static void publishState(const platform::Stage& stage, bool own = false);
  /// Whether the state being written now is the program's own, which no player records.
  [[nodiscard]] static bool publishingOwnState() { return Profile::displayStateIsProgramsOwn(); }
  /// Switches the window to full screen (interactive) or back to normal.
  void setFullScreen(bool on);
  /// Runs on every stage resize: publishes the state unless the resize is the program's own, then
  /// places the root and tells the input layers.
  void onResize();

  [[nodiscard]] const platform::Letterbox& letterbox() const { return letterbox_; }
  /// Whether a switch of the program's own still waits for its resize.
  [[nodiscard]] bool switchPending() const { return pending_.has_value(); }
  /// Whether the next resize is the program's own: inside a switch, a switch still pending, or
  /// held so by `setOwnResize`.
  [[nodiscard]] bool ownResize() const { return switching_ || held_ || pending_.has_value(); }
  /// True: every resize is the program's own until set false. False also ends a pending switch.
  void setOwnResize(bool own);

 private:
  void place();


  platform::Stage& stage_;
  rt::Ref<platform::DisplayObject> root_;
  uint64_t listener_ = 0;
  platform::Letterbox letterbox_;
  bool switching_ = false;  // inside the stage's display-state call
  bool resizedWhileSwitching_ = false;
  bool held_ = false;
  std::optional<platform::StageDisplayState> pending_;
  double pendingUntil_ = 0;  // program clock seconds
};

}  // namespace orv::game
