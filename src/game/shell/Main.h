#pragma once

#include <string>
#include <vector>

#include "framework/closures/IHook.h"
#include "game/shell/LoadingScreenControl.h"
#include "game/player/ProfileManager.h"
#include "platform/display/Sprite.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace orv::rt {
class Registry;
}  // namespace orv::rt

namespace orv::game {

using rt::Ref;
using rt::Value;

/// The game controller. Its construction fills the global context, in a fixed order, with every
/// loader, table, sound player, the player data, the input layers and the loading-screen events,
/// then shows the loading screen and starts the start-up sequence behind it: the fonts, the
/// localisation table and the story description together, then the interface components and the
/// map layers, one job of "loadingThread" each, and the final step that creates the level.
///
/// Every component is made by its class path; a class that is not registered stops the start
/// before anything is defined (`checkClasses`).
///
/// Ownership: the controller keeps the sprite the layers live under, the profile manager and the
/// loading-screen control for the whole run, and the construction chain while it runs; everything
/// else is held by the context.
class Main : public rt::Object {
  ORV_CLASS(Main, rt::Object)

 public:
  /// Builds the controller on the content folder `path` (with its trailing "/"). Throws what a
  /// step throws; the start-up sequence goes on in later frames.
  static Ref<Main> make(const std::string& path);
  /// Drops the construction chain if it is still running.
  ~Main() override;

  /// The text of a key of the localisation table (`localisation::loc`).
  static Value loc(const Value& key);

  /// The names of the task pictures, in the order of the context list "taskIcons"; a level's task
  /// names one of them as its icon.
  [[nodiscard]] static const std::vector<std::string>& taskIcons();

  /// The classes of the components, of the loading screen and of the level, each once, in the
  /// order they are built.
  [[nodiscard]] static std::vector<std::string> requiredClasses();
  /// Throws "The game cannot start: class <path> is not registered" for the first class of
  /// `requiredClasses` that `registry` lacks.
  static void checkClasses(const rt::Registry& registry);

  /// The root of the input layers; the shell puts it on the stage.
  [[nodiscard]] const Ref<platform::Sprite>& sprite() const { return sprite_; }
  [[nodiscard]] const Ref<ProfileManager>& profiles() const { return profiles_; }
  [[nodiscard]] const Ref<LoadingScreenControl>& loadingScreen() const { return loading_; }

 private:
  void construct(const std::string& path);
  void defineTables();
  void defineLayers();

  Ref<platform::Sprite> sprite_;
  Ref<ProfileManager> profiles_;
  Ref<LoadingScreenControl> loading_;
  /// The construction groups and the final step, while they run.
  closures::HookRef construction_;
};

}  // namespace orv::game
