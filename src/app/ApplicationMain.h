#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "framework/program/Program.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::app {

/// The program's entry point: opens the window, puts the shell (`game::MainCPP`) on its stage and
/// runs frames until the window closes. It is also the last line of error handling: an error that
/// nothing else catches, raised while the shell is built or in any event, timer or queued job of
/// the loop, ends here in the error box, and the process ends with code 1 (0 after a normal close).
/// On both paths a pending profile save is written and the heartbeat is cleared first.
class ApplicationMain {
 public:
  ApplicationMain() = delete;

  /// The program the game asks for: a 1024 × 768 resizable window titled "Orvathil", and the
  /// game's packages.
  [[nodiscard]] static Program::Windowed windowRequest();
  /// Frames per second the stage asks for.
  static constexpr double kFrameRate = 60.0;
  /// The package data `main` hands the platform before it asks for the window: the maker, the
  /// application's file name (the name a desktop shows for it), the package identifier and the
  /// version.
  static constexpr const char* kCompany = "Zubrik";
  static constexpr const char* kFile = "Orvathil";
  static constexpr const char* kPackageId = "com.zubrik.orvathil";
  static constexpr const char* kVersion = "1.0.0";

  /// Opens the window on the content folder `contentPath` (with its trailing "/") and runs the game
  /// until it is closed; answers the exit code. A window that cannot be opened is an error like any
  /// other.
  static int main(const std::string& contentPath);

  /// Builds the shell on `program`'s stage and runs `loop` (frames until the program is asked to
  /// close); answers 0 after a normal end and 1 after an error that escaped, whose text goes to the
  /// error box (`platform::System::showError`) once the shell has closed.
  static int runShell(Program& program, const std::string& contentPath, const std::function<void()>& loop);

  /// The engine's sound for one of the packaged-sound manifest's paths ("content/sound/…ogg", the
  /// whole path, case-sensitive); null for any other name.
  [[nodiscard]] static rt::Value getAsset(const std::string& name);

  /// The command line: `[--content DIR] [--headless [--profile-folder DIR] [--limit SECONDS]]`.
  /// Windowed by default; `--headless` plays the start without a window (`game::runHeadlessStart`).
  /// Answers the exit code; a bad command line is 2, with the usage on `errors`.
  static int run(const std::vector<std::string>& args, std::ostream& errors);

  /// The content next to the executable when there is one, else "./content/".
  [[nodiscard]] static std::string defaultContent();

  /// Registers the class for reflection (`main`, `getAsset`).
  static const rt::ClassInfo& staticClass();
  /// The package registration the program runs at start.
  static void registerPackage();
};

}  // namespace orv::app
