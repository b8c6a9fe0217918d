#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/closures/IHook.h"
#include "game/shell/Heartbeat.h"
#include "game/shell/Main.h"
#include "game/shell/ScreenFit.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"
#include "runtime/Object.h"

namespace orv::game {

/// The root of everything the game draws, and the part of the shell that prepares the process.
///
/// Construction makes the per-user folder ("profileFolder"), keeps the game to one instance per
/// user (`Heartbeat`; a second start ends here with code 0) and runs the graphics-chip test
/// ("g31_33"). Once its sprite is on the stage it publishes "gpu", "appActive" and "appHasFocus",
/// follows the window's activation and focus, letterboxes the 1024 × 768 root into the window
/// (`ScreenFit`), carries the frame routines' clip, follows "currentProfile.fullScreen" and builds
/// the game controller under its sprite. The context event "exit" closes the program 0.1 s later.
///
/// `close` is what every ending runs (the window closed, "exit", an error nothing caught): a pending
/// profile save is written and the heartbeat is cleared, so a restart at once is not taken for a
/// second instance.
///
/// Ownership: the entry point holds the shell; the stage holds its sprite; the context's handlers
/// hold the shell weakly.
class MainCPP : public rt::Object {
  ORV_CLASS(MainCPP, rt::Object)

 public:
  /// Seconds from a full-screen choice to the switch, and from "exit" to the close.
  static constexpr double kDelay = 0.1;

  /// Creates the shell on the content folder `path` (with its trailing "/") and puts its sprite on
  /// `stage`. Throws "Could not create directory:<path>" when the per-user folder cannot be made.
  static Ref<MainCPP> main(platform::Stage& stage, const std::string& path = "./content/");
  /// The construction alone (the sprite is not on a stage yet).
  static Ref<MainCPP> make(const std::string& path);
  ~MainCPP() override;

  /// The graphics-chip test: whether one of the chip's driver files is in the "SysWOW64" folder under
  /// $SystemRoot (under `path` when it is not set). Defines "g31_33" and traces "IG >> " with it.
  static bool checkIfG31_33(const std::string& path);

  /// Writes a pending profile save and clears the heartbeat; trouble is traced, never thrown. Safe to
  /// run more than once.
  void close();

  /// The single-instance test: takes the heartbeat, ending the process with code 0 when another
  /// instance runs. A shell that holds its heartbeat already does nothing.
  void testIfAlreadyRunning();
  /// Whether the next stage resize is the program's own, not the user's (`ScreenFit::ownResize`).
  [[nodiscard]] bool ownResize() const;
  /// True: stage resizes are the program's own until set false (see `ScreenFit::setOwnResize`).
  void setOwnResize(bool own);
  /// The stage's resize: places the root and publishes the display state (nothing before the
  /// sprite is on the stage).
  void onResize();

  [[nodiscard]] const Ref<platform::Sprite>& sprite() const { return sprite_; }
  /// The game controller, once the sprite is on the stage.
  [[nodiscard]] const Ref<Main>& controller() const { return main_; }
  [[nodiscard]] ScreenFit* screenFit() const { return fit_ ? fit_.get() : nullptr; }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  void construct(const std::string& path);
  void onAddedToStage();
  void listen(platform::EventType type, const char* key, bool value);

  std::string path_;
  bool ownResize_ = false;
  Ref<platform::Sprite> sprite_;
  std::shared_ptr<Heartbeat> heartbeat_;
  Ref<platform::Stage> stage_;
  std::vector<platform::ListenerId> stageListeners_;
  std::unique_ptr<ScreenFit> fit_;
  Ref<Main> main_;
  closures::HookRef fullScreenWatch_;
};

}  // namespace orv::game
