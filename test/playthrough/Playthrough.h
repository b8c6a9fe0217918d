#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/Entity.h"
#include "framework/display/Element.h"
#include "game/shell/MainCPP.h"
#include "platform/TempFolder.h"
#include "platform/display/BitmapData.h"
#include "playthrough/EventLog.h"
#include "runtime/Value.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game::mapItems {
class Hint;
}

namespace orv::game::playthrough {

struct PlaythroughOptions {
  /// The seed of the program's random source.
  uint64_t seed = 1;
  /// The generated content folder; empty: "content" in the build folder.
  std::string content;
  /// Level files played in the place of a level of the table: level name -> file.
  std::map<std::string, std::string> maps;
  /// The player the run creates.
  std::string player = "Tester";
};

/// The whole game started headless, the way a player would meet it, for scripted play.
///
/// Construction starts the shell on an offscreen stage with the offscreen mixer, a manual clock
/// moved in frames of exactly 1/60 s (engine timers fall due in the same steps), the random source
/// seeded, a fresh per-user folder and a copy of the content folder's layout (links, so that a
/// level file can be swapped in), then plays frames until the first loading screen has gone.
/// `enterLevel` takes a new player through the screens' own events to a level, and the script steps
/// move the pointer over the stage as a player's mouse would: every click on an item goes through
/// the input layers' hit test.
///
/// One run at a time (one program exists at a time).
class Playthrough {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit Playthrough(PlaythroughOptions options = {});
  ~Playthrough();
  Playthrough(const Playthrough&) = delete;
  Playthrough& operator=(const Playthrough&) = delete;

  /// Creates the player, picks `mode` ("normalMode", "expertMode", "noTimeLimitMode"), opens the
  /// level picker (or stays there, after `quitLevel` in that mode), picks `level` (a name of the
  /// level table) and presses the start button once the level is built. Throws `rt::Error` when a
  /// step does not get through, naming it. The level's values, items and workers are recorded in
  /// `log()` from here on.
  void enterLevel(const std::string& level, const std::string& mode);
  /// Takes the game from a finished level's statistics back to the main menu, the way a player
  /// continues to the level picker and leaves it, so that the next `enterLevel` (in any mode) plays
  /// on the same started game. The log and the result start afresh with the next level. Throws
  /// `rt::Error` when a step does not get through.
  void leaveLevel();
  /// Leaves the level being played, unfinished, through its menu back to the level picker, where
  /// the next `enterLevel` in the same mode picks its level (in another mode it goes by the main
  /// menu), on the same started game. The log starts afresh with the next level. Throws `rt::Error`
  /// when a step does not get through.
  void quitLevel();

  /// Moves the pointer over the item with `uid` until the item takes it as hovered. Fails the
  /// running test (answers false) when no point of the item does.
  bool hover(const std::string& uid);
  /// `hover`, then a press and a release of the button there.
  bool click(const std::string& uid);
  /// Moves the pointer to `at` on the 1024 x 768 stage (the window's letterboxed picture) and lets
  /// the game see it there.
  void moveTo(rt::Point at);
  /// A press and a release of the button where the pointer is.
  void press();
  /// Moves the pointer to a point of the window (not the 1024 x 768 stage; see `inWindow`) and runs
  /// the input layers' hover search there at once, as the next frame would, without playing it: the
  /// pictures stand still while a test walks the pointer over them.
  void pointAt(rt::Point windowPoint);
  /// A press and a release where the pointer is, without playing a frame.
  void tap();
  /// Where a point of the 1024 x 768 stage lies in the window, and back.
  [[nodiscard]] rt::Point inWindow(rt::Point stagePoint) const;
  [[nodiscard]] rt::Point onStage(rt::Point windowPoint) const;
  /// Whether a tutorial hint is up: its overlay darkens the stage and takes every click.
  [[nodiscard]] static bool hintShown();
  /// The level's hint that is showing (drawn at some strength), or null.
  [[nodiscard]] static mapItems::Hint* showingHint();
  /// Clicks a hint away as a player does once it is read: a press and a release on its overlay,
  /// away from the hole over what the hint shows. Answers whether the overlay went.
  bool readHint();
  /// Plays frames until `condition` holds, at most `maxFrames`; answers whether it held.
  bool waitUntil(const std::function<bool()>& condition, int maxFrames);
  void frames(int n);
  /// Plays the frames of `seconds` of game time (rounded to whole frames).
  void seconds(double seconds);
  /// The stage as the player sees it now, drawn offscreen.
  [[nodiscard]] rt::Ref<platform::BitmapData> screenshot();
  /// Success when the context value at `path` equals `expected` (the game's own equality).
  ::testing::AssertionResult expect(const std::string& path, const rt::Value& expected);

  /// The value at a context path ("level.level.materials", "currentProfile.normalModeProgress").
  [[nodiscard]] static rt::Value value(const std::string& path);
  /// The map item published under `uid`; throws when there is none.
  [[nodiscard]] static display::Element& item(const std::string& uid);
  /// Frames played since the level started (0 before `enterLevel` is done).
  [[nodiscard]] int frame() const { return started_ ? frame_ - startFrame_ : 0; }
  /// The result the level reported to the profile, once it did.
  [[nodiscard]] std::optional<int> result() const { return result_; }
  [[nodiscard]] EventLog& log() { return *log_; }
  /// The per-user folder the profile store is written to.
  [[nodiscard]] std::string profileFolder() const;
  /// What the stage shows now: the display list drawn afresh into the back buffer and read back.
  [[nodiscard]] rt::Ref<platform::BitmapData> capture() const {
    program_->backend->render();
    return program_->backend->capture();
  }

 private:
  void step(int n);
  /// Writes a context key the way a screen reports a choice, and lets a frame pass.
  void report(const std::string& path, const rt::Value& value);
  void state(const char* wanted, const std::string& during);
  void watchLevel();
  /// After a level is left: the log and the result start afresh with the next level.
  void forgetLevel();

  PlaythroughOptions options_;
  orv::test::TraceCapture quiet_;
  platform::test::TempFolder appData_;
  platform::test::TempFolder content_;
  std::unique_ptr<orv::test::Headless> program_;
  Ref<MainCPP> shell_;
  std::unique_ptr<EventLog> log_;
  std::optional<int> result_;
  rt::Point pointer_;
  int frame_ = 0;
  int startFrame_ = 0;
  bool started_ = false;
};

}  // namespace orv::game::playthrough
