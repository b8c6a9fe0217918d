#include "platform/io/System.h"

#include <SDL.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/time/Clock.h"

namespace orv::platform {

namespace {
std::function<void(int)> exitHook;
bool headlessMode = false;
System::PackageInfo package;

// The process that shows an error box, while it does; 0 otherwise.
std::atomic<pid_t> boxParent{0};

// Runs in every child process at its fork: the box's own process asks to be ended with the one that
// shows the box. A parent already gone by then is not waited for.
void endWithTheParent() {
  const pid_t parent = boxParent.load();
  if (parent == 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
}

std::optional<std::string> nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}
}  // namespace

double System::time() { return clock().wallSeconds(); }

std::optional<std::string> System::env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void System::exit(int code) {
  if (exitHook) exitHook(code);
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

std::function<void(int)> System::setExitHook(std::function<void(int)> hook) {
  return std::exchange(exitHook, std::move(hook));
}

void System::showError(std::string_view text) {
  std::string message(text);
  // On the terminal first, where a player's report finds it, whether a box shows it or not.
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  std::fflush(stderr);
  // The box waits in its own loop, where the window system's quit event (all that a handler like
  // SDL's makes of SIGTERM and SIGINT) is never read: the default action ends the program instead.
  // Whatever had to be saved was saved before the box.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  if (headlessMode) return;
  // SDL shows the box from a process of its own and waits for it; that process ends with this one,
  // however this one ends, so no box is left behind a game that is gone.
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &endWithTheParent); });
  boxParent.store(::getpid());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), nullptr);
  boxParent.store(0);
}

void System::setHeadless(bool headless) { headlessMode = headless; }

bool System::headless() { return headlessMode; }

void System::setPackageInfo(std::string company, std::string file, std::string identifier, std::string version) {
  package = {std::move(company), std::move(file), std::move(identifier), std::move(version)};
}

const System::PackageInfo& System::packageInfo() { return package; }

std::string System::appDataRoot() {
  if (auto appData = nonEmptyEnv("APPDATA")) return *appData;
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and must be ignored.
  if (auto xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg && xdg->front() == '/') return *xdg;
  std::optional<std::string> home = nonEmptyEnv("HOME");
  if (!home) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  return (home ? *home : std::string(".")) + "/.local/share";
}

}  // namespace orv::platform
