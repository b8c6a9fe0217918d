#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv::platform {

/// Process-level services: time, environment, exit, the error box and the per-user data folder.
class System {
 public:
  /// Seconds since the Unix epoch, from the program's clock (`platform::clock()`), so a manual
  /// clock moves it in tests.
  [[nodiscard]] static double time();

  /// The environment variable's value, or nothing when it is not set.
  [[nodiscard]] static std::optional<std::string> env(const std::string& name);

  /// Ends the process with `code` after flushing standard output and error. A test can install an
  /// exit hook that throws instead, to observe the exit without ending the test program.
  [[noreturn]] static void exit(int code);
  /// Installs the hook `exit` runs first (null restores the real exit); answers the previous one.
  /// A hook that returns still lets the process end.
  static std::function<void(int)> setExitHook(std::function<void(int)> hook);

  /// Writes "Error: <text>" to standard error, then, unless headless, shows a modal box with the
  /// caption "Error", the text and one OK button, owned by no window, and waits for its OK (no box
  /// shows without a display). It is the program's last word: SIGTERM and SIGINT get their default
  /// action back first, so they still end a program whose loop no longer runs behind the box, and
  /// the box's own process ends with the program, however the program ends.
  static void showError(std::string_view text);
  /// Headless runs (offscreen back end, tests) print errors instead of opening boxes.
  static void setHeadless(bool headless);
  [[nodiscard]] static bool headless();

  /// What the program says of itself to the desktop: its maker, the application's file name, its
  /// reverse-domain package identifier and its version. The back ends show the file name where a
  /// desktop names an application (the window's class, the sound server's name for its stream).
  struct PackageInfo {
    std::string company;
    std::string file;
    std::string identifier;
    std::string version;
  };
  /// Records the package data; the entry point hands it over once, before it asks for the window.
  static void setPackageInfo(std::string company, std::string file, std::string identifier, std::string version);
  /// The package data handed over; all empty before (the libraries then name the program themselves).
  [[nodiscard]] static const PackageInfo& packageInfo();

  /// The root of per-user application data: $APPDATA when it is set and not empty; otherwise the
  /// Linux home of application data, $XDG_DATA_HOME when it is an absolute path, else
  /// $HOME/.local/share. Player data therefore never lands in the read-only content folder.
  [[nodiscard]] static std::string appDataRoot();
};

}  // namespace orv::platform
