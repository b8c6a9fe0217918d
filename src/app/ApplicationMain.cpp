/*
 * Turns the command line into one of two ways of running the game and gives back the process's
 * exit code. The arguments are checked from left to right, and a refusal prints the reason with
 * the usage text and ends with 2. A windowed run then builds the program and its stage and hands
 * both to the shell runner, which starts the game, runs the loop and closes the shell. A headless
 * run passes its options to the game's own headless start and never opens the window here.
 */
#include "app/ApplicationMain.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <ostream>
#include <string>

#include "framework/nme/installer/Assets.h"
#include "game/shell/HeadlessStart.h"
#include "game/shell/MainCPP.h"
#include "game/Package.h"
#include "platform/io/Files.h"
#include "platform/io/System.h"
#include "runtime/Error.h"

namespace orv::app {

namespace {

// Printed with each refusal and for --help, so it has to change together with the parsing in
// run(). The 60 seconds are plain text here; the value used comes from HeadlessStartOptions.
const char* const kUsage =
    "Usage: orvathil [--content DIR] [--headless [--profile-folder DIR] [--limit SECONDS]]\n"
    "  --content DIR         the content folder (default: the content next to the program)\n"
    "  --headless            play the start without a window and end once the loading screen has gone\n"
    "  --profile-folder DIR  headless: the existing folder the profile store lives in (default: the content folder)\n"
    "  --limit SECONDS       headless: how long the start may take (default 60)\n";

// An empty path becomes "/", the root folder, so callers rule out empty text first.
std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

Program::Windowed ApplicationMain::windowRequest() {
  Program::Windowed request;
  request.window.title = "Orvathil";
  request.window.width = 1024;
  request.window.height = 768;
  request.window.resizable = true;
  request.window.accelerated = true;
  request.packages = {&game::registerPackage, &registerPackage};
  return request;
}

int ApplicationMain::main(const std::string& contentPath) {
  try {
    // Before the window: the desktop names the window and the game's sound by it.
    platform::System::setPackageInfo(kCompany, kFile, kPackageId, kVersion);
    // Lives inside the try block, so an exception that leaves the block destroys the program
    // before a handler below shows its box.
    Program program(windowRequest());
    platform::Stage& stage = program.stage();
    stage.setFrameRate(kFrameRate);
    stage.setColor(0x000000);
    stage.setAlign("TOP_LEFT");
    stage.setScaleMode("NO_SCALE");
    return runShell(program, contentPath, [&program] { program.run(); });
  } catch (const rt::Error& e) {
    platform::System::showError(toString(e.value()));
  } catch (const std::exception& e) {
    platform::System::showError(e.what());
  }
  return 1;
}

// Needs a program that outlives the call. A failure in the start or the loop is only noted at
// first, so that the shell is closed on both the good and the bad way out. If the start itself
// throws, `shell` is still null and there is nothing to close. An exception from close() is not
// caught here and goes to the caller.
int ApplicationMain::runShell(Program& program, const std::string& contentPath, const std::function<void()>& loop) {
  rt::Ref<game::MainCPP> shell;
  std::string failure;
  bool failed = false;
  try {
    shell = game::MainCPP::main(program.stage(), contentPath);
    loop();
  } catch (const rt::Error& e) {
    failed = true;
    failure = toString(e.value());
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  }
  // The player's data reaches the disk before the box waits for its OK.
  if (shell) shell->close();
  shell = nullptr;
  if (!failed) return 0;
  platform::System::showError(failure);
  return 1;
}

// An unknown name gives a null value; the name is checked before a sound is asked for.
rt::Value ApplicationMain::getAsset(const std::string& name) {
  if (nme::installer::Assets::getResourceName(name).isNull()) return {};
  return rt::Value(nme::installer::Assets::getSound(name));
}

std::string ApplicationMain::defaultContent() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A link that can't be read, or no "content" folder beside the program, leads to the fallback,
  // which depends on the current directory.
  if (!ec) {
    std::filesystem::path next = exe.parent_path() / "content";
    if (std::filesystem::is_directory(next, ec)) return withSlash(next.string());
  }
  return "./content/";
}

int ApplicationMain::run(const std::vector<std::string>& args, std::ostream& errors) {
  std::string content;
  bool headless = false;
  game::HeadlessStartOptions start;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's own index on, so the value is not read again as an option. Whatever follows
    // is taken: "--content --headless" names a folder "--headless".
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--headless") {
      headless = true;
    } else if (a == "--content" || a == "--profile-folder" || a == "--limit") {
      const std::string* v = value();
      if (!v || v->empty()) {
        errors << "orvathil: " << a << " needs a value\n" << kUsage;
        return 2;
      }
      if (a == "--content") {
        content = withSlash(*v);
        // The folder is the fault, not the first file the game would miss in it.
        if (!platform::Files::isDirectory(content)) {
          errors << "orvathil: --content names no folder: " << *v << "\n" << kUsage;
          return 2;
        }
      } else if (a == "--profile-folder") {
        start.profileFolder = *v;
      } else {
        char* end = nullptr;
        // `end` stops at the first character that is no part of the number: "60s" leaves it at "s"
        // and "abc" at "a", and both are refused. NaN fails the test for being above zero.
        start.limit = std::strtod(v->c_str(), &end);
        // An infinite limit (or one beyond the doubles) would let a start that hangs run for ever.
        if (*end != '\0' || !(start.limit > 0) || !std::isfinite(start.limit)) {
          errors << "orvathil: --limit needs a positive number of seconds, not \"" << *v << "\"\n" << kUsage;
          return 2;
        }
      }
    } else if (a == "--help" || a == "-h") {
      errors << kUsage;
      return 0;
    } else {
      errors << "orvathil: unknown option \"" << a << "\"\n" << kUsage;
      return 2;
    }
  }
  if (content.empty()) content = defaultContent();
  if (!headless) {
    // The limit counts as given when it differs from the default.
    if (!start.profileFolder.empty() || start.limit != game::HeadlessStartOptions{}.limit) {
      errors << "orvathil: --profile-folder and --limit go with --headless\n" << kUsage;
      return 2;
    }
    return main(content);
  }
  if (!start.profileFolder.empty()) {
    // A folder named by hand is not made: a mistyped name would leave the store where no one looks.
    std::error_code ec;
    // With the error code a missing path does not throw; its status then picks between the two
    // messages.
    const auto status = std::filesystem::status(start.profileFolder, ec);
    if (!std::filesystem::is_directory(status)) {
      errors << "orvathil: --profile-folder " << start.profileFolder << ": "
             << (std::filesystem::exists(status) ? "not a folder" : "no such folder") << "\n"
             << kUsage;
      return 2;
    }
  }
  start.contentPath = content;
  return game::runHeadlessStart(start, errors);
}

// The class is defined on the first call and the same info is returned afterwards.
const rt::ClassInfo& ApplicationMain::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("ApplicationMain", [](rt::StaticsBuilder& c) {
    c.staticMethod("main", [] { return ApplicationMain::main(defaultContent()); })
        .staticMethod("getAsset", [](std::string name) { return ApplicationMain::getAsset(name); });
  });
  return info;
}

void ApplicationMain::registerPackage() { staticClass(); }

}  // namespace orv::app
