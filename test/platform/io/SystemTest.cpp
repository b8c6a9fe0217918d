/*
 * Checks the process-level services: wall time, environment lookup, the data folder, exit and the
 * error box. Each test changes process-wide state, such as the clock, variables, the exit hook,
 * signal handlers or headless mode. That state has to be put back before the next test runs.
 */
#include "platform/io/System.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/time/Clock.h"
#include "support/EnvGuard.h"

namespace orv::platform {
namespace {

using orv::test::EnvGuard;

// Thrown by the exit hook to carry the code out of System::exit while the test process keeps
// running.
struct ExitCalled {
  int code;
};

TEST(System, TimeIsTheWallTimeOfTheProgramClock) {
  ManualClock manual(1767225600.0);
  setClock(&manual);
  manual.advanceBy(2.5);
  EXPECT_EQ(System::time(), 1767225602.5);
  // The installed clock is a local object, so it must be detached before it goes out of scope.
  setClock(nullptr);
}

TEST(System, EnvironmentVariablesAnswerNothingWhenUnset) {
  EnvGuard env;
  env.set("ORV_TEST_VAR", "value with spaces");
  EXPECT_EQ(System::env("ORV_TEST_VAR"), "value with spaces");
  // Set but empty must answer an empty string, distinct from the nullopt of an unset variable.
  env.set("ORV_TEST_VAR", "");
  EXPECT_EQ(System::env("ORV_TEST_VAR"), "");
  env.set("ORV_TEST_VAR", std::nullopt);
  EXPECT_EQ(System::env("ORV_TEST_VAR"), std::nullopt);
}

TEST(System, AppDataRootPrefersAppDataThenTheLinuxDataHome) {
  struct Case {
    const char* name;
    std::optional<std::string> appData, xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"APPDATA first", "/win/AppData/Roaming", "/xdg", "/home/p", "/win/AppData/Roaming"},
      {"empty APPDATA counts as unset", "", "/xdg", "/home/p", "/xdg"},
      {"XDG_DATA_HOME without APPDATA", std::nullopt, "/xdg/data", "/home/p", "/xdg/data"},
      {"relative XDG_DATA_HOME is ignored", std::nullopt, "relative/data", "/home/p", "/home/p/.local/share"},
      {"HOME alone", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard env;
    env.set("APPDATA", c.appData);
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    EXPECT_EQ(System::appDataRoot(), c.expected);
  }
}

TEST(System, ExitRunsTheHookWithTheCode) {
  auto previous = System::setExitHook([](int code) { throw ExitCalled{code}; });
  try {
    System::exit(3);
    // Reached only if exit comes back without the hook's exception.
    ADD_FAILURE() << "exit returned";
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.code, 3);
  }
  System::setExitHook(previous);
}

TEST(System, TheErrorBoxLeavesTerminationToTheDefaultAction) {
  // A handler like the window system's, which only queues a quit event no loop reads behind the box.
  auto queueQuit = [](int) {};
  // The unary plus turns the captureless lambda into the plain function pointer that signal
  // expects.
  for (int sig : {SIGTERM, SIGINT}) std::signal(sig, +queueQuit);
  System::setHeadless(true);
  ::testing::internal::CaptureStderr();
  System::showError("The start failed");
  (void)::testing::internal::GetCapturedStderr();
  System::setHeadless(false);
  // The default action must be in place after the call, not the handler installed above.
  for (int sig : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
    std::signal(sig, SIG_DFL);
  }
}

TEST(System, HeadlessErrorBoxGoesToStandardError) {
  System::setHeadless(true);
  ::testing::internal::CaptureStderr();
  System::showError("Could not create directory:/x/Tessavor");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Could not create directory:/x/Tessavor\n");
  System::setHeadless(false);
}

}  // namespace
}  // namespace orv::platform
