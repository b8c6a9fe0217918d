#include "app/ApplicationMain.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/Context.h"
#include "framework/closures/Call.h"
#include "game/Package.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/EnvGuard.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

extern char** environ;

namespace orv::app {
namespace {

namespace fs = std::filesystem;
using platform::Files;
using rt::Value;

using orv::test::EnvGuard;

using orv::test::buildDir;
using orv::test::contentRoot;

Value ctx(const char* path) { return Context::lookup(rt::Sym(path)); }

// A store whose only player "abc" plays in a window (configuration 0, profile 1).
const std::string kWindowedStore =
    "lwy12:mvscore.CRUDy6:Update:3y6:configzby14:currentProfilecy16:mvscore.ModelRefy2:idi1y5:modely7:profilegy6:"
    "scoresby3:abci2hhwR0R1:3R7i1by4:nameR9y23:noTimeLimitModeProgresslzzzhy18:normalModeProgressli2zzhy18:"
    "expertModeProgresslzzzhy11:soundVolumed0.5y11:musicVolumei1y10:fullScreenfy12:gameplayModey10:normalModehh";

/// The shell on a headless program, with $APPDATA in a temporary folder.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("APPDATA", appData.path());
    env.set("SystemRoot", std::nullopt);
    fresh();
  }
  /// A new program: one that has been asked to close stays so.
  void fresh() {
    program.reset();
    program = std::make_unique<orv::test::Headless>(
        Program::Headless{.packages = {&game::registerPackage, &ApplicationMain::registerPackage}});
  }
  void TearDown() override { program.reset(); }

  [[nodiscard]] std::string userFolder() const { return appData / "Tessavor/Orvathil"; }
  /// Frames until the flow has entered its first screen.
  void toFirstScreen() {
    for (int i = 0; i < 60 * 60 && ctx("interfaceController.state").isNull(); ++i) program->frames(1);
    ASSERT_FALSE(ctx("interfaceController.state").isNull()) << "the flow never started";
  }
  /// Runs the shell with `loop` as its frames; answers the exit code and what went to standard error.
  std::pair<int, std::string> runShell(const std::function<void()>& loop) {
    orv::test::TraceCapture traces;  // the trace would mix with the error text
    ::testing::internal::CaptureStderr();
    int code = ApplicationMain::runShell(program->object(), contentRoot(), loop);
    return {code, ::testing::internal::GetCapturedStderr()};
  }

  platform::test::TempFolder appData;
  EnvGuard env;
  std::unique_ptr<orv::test::Headless> program;
};

TEST_F(ShellTest, EveryEndingWritesThePendingSaveAndClearsTheHeartbeat) {
  struct Case {
    const char* name;
    std::function<void(orv::test::Headless&)> end;
    int code;
    const char* error;  // expected on standard error; null: nothing
  } cases[] = {
      {"the window closes", [](orv::test::Headless& p) { p.backend->injectQuit(); }, 0, nullptr},
      {"the game asks to exit", [](orv::test::Headless&) { Context::call(ORV_SYM("exit"), Value(true)); }, 0, nullptr},
      {"an error in a timer callback",
       [](orv::test::Headless&) {
         closures::Call::delayed(Value(rt::fn([] { throw rt::Error(Value("Boom in a timer")); })), Value(0.05));
       },
       1, "Error: Boom in a timer\n"},
      {"an error in an event handler",
       [](orv::test::Headless& p) {
         Context::on(ORV_SYM("keyDown"), Value(rt::fn([](Value) { throw rt::Error(Value("Boom in a key handler")); })));
         p.backend->injectKeyDown(65);
       },
       1, "Error: Boom in a key handler\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::test::TempFolder folder;
    env.set("APPDATA", folder.path());
    std::string user = folder / "Tessavor/Orvathil";
    fresh();
    auto [code, errors] = runShell([&] {
      toFirstScreen();
      // A new player's save waits 0.5 s to be merged with later ones; the ending comes first.
      Context::call(ORV_SYM("newProfile"), Value("Ann"));
      ASSERT_FALSE(Files::exists(user + "/profiles.dat"));
      c.end(*program);
      for (int i = 0; i < 20 && !program->backend->closeRequested(); ++i) program->frames(1);
      EXPECT_TRUE(program->backend->closeRequested()) << "the program did not end";
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(errors, c.error ? c.error : "");
    ASSERT_TRUE(Files::exists(user + "/profiles.dat"));
    EXPECT_NE(Files::readText(user + "/profiles.dat").find("Ann"), std::string::npos);
    EXPECT_FALSE(Files::exists(user + "/ts.txt"));
  }
}

TEST_F(ShellTest, AnErrorWhileTheShellIsBuiltReachesTheErrorBox) {
  Files::writeText(appData / "Tessavor", "a file in the way");
  bool looped = false;
  auto [code, errors] = runShell([&] { looped = true; });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(errors, "Error: Could not create directory:" + appData / "Tessavor" + "\n");
  EXPECT_FALSE(looped);
}

TEST(ApplicationMain, GetAssetAnswersOnlyTheManifestsPathsAsWritten) {
  orv::test::Headless program;
  EXPECT_FALSE(ApplicationMain::getAsset("content/sound/altarZeusBoost.ogg").isNull());
  for (const char* other : {"content/sound/AltarZeusBoost.ogg", "sound/altarZeusBoost.ogg", "", "content/sound/"})
    EXPECT_TRUE(ApplicationMain::getAsset(other).isNull()) << other;
}

TEST(ApplicationMain, RefusesABadCommandLineWithItsUsage) {
  platform::test::TempFolder folder;
  Files::writeText(folder / "a-file", "");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--window"}, "unknown option \"--window\""},
      {{"--content"}, "--content needs a value"},
      {{"--content", "/nonexistent"}, "--content names no folder: /nonexistent"},
      {{"--headless", "--content", "/dev/null"}, "--content names no folder: /dev/null"},
      {{"--headless", "--limit", "soon"}, "--limit needs a positive number of seconds, not \"soon\""},
      {{"--headless", "--limit", "0"}, "--limit needs a positive number of seconds, not \"0\""},
      {{"--headless", "--limit", "inf"}, "--limit needs a positive number of seconds, not \"inf\""},
      {{"--headless", "--limit", "1e400"}, "--limit needs a positive number of seconds, not \"1e400\""},
      {{"--profile-folder", "/tmp"}, "--profile-folder and --limit go with --headless"},
      {{"--headless", "--profile-folder", folder / "missing"}, "--profile-folder " + (folder / "missing") + ": no such folder"},
      {{"--headless", "--profile-folder", folder / "a-file"}, "--profile-folder " + (folder / "a-file") + ": not a folder"},
  };
  for (const auto& c : cases) {
    std::ostringstream errors;
    EXPECT_EQ(ApplicationMain::run(c.args, errors), 2) << c.says;
    EXPECT_NE(errors.str().find(c.says), std::string::npos) << errors.str();
    EXPECT_NE(errors.str().find("Usage: orvathil"), std::string::npos);
  }
}

TEST(ApplicationMain, HeadlessPlaysTheStartOnTheGivenContent) {
  platform::test::TempFolder profiles, empty;
  const struct {
    std::string content;
    int code;
    const char* says;
  } cases[] = {
      {buildDir() + "/content", 0, ""},
      {empty.path(), 1, "Error: "},
  };
  for (const auto& c : cases) {
    orv::test::TraceCapture traces;
    std::ostringstream errors;
    EXPECT_EQ(ApplicationMain::run({"--headless", "--content", c.content, "--profile-folder", profiles.path()}, errors),
              c.code)
        << c.content << ": " << errors.str();
    EXPECT_EQ(errors.str().substr(0, std::string(c.says).size()), c.says) << c.content;
  }
}

// ---- The real executable in a window

/// The game's executable, started with $APPDATA in `appData`, the command line `args` and the
/// variables `env` ("NAME=value") set; its output goes to the file `output` names there.
class Game {
 public:
  explicit Game(const std::string& appData, std::vector<std::string> args = {}, std::vector<std::string> env = {},
                const std::string& output = "out.txt") {
    // A sanitized build's leak check scans the whole heap after the program has ended, which alone
    // takes longer than the close may; the shell's own ending is leak-checked in process above.
    env.push_back("APPDATA=" + appData);
    env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string v(*e);
      const bool replaced = std::any_of(env.begin(), env.end(), [&v](const std::string& set) {
        return v.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
      });
      if (!replaced) vars.push_back(v);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = buildDir() + "/orvathil";
    std::string out = appData + "/" + output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Game() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  void signal(int sig) const { ::kill(pid_, sig); }
  /// The exit code once the process has ended within `seconds`; nothing when it is still running,
  /// -1 when a signal ended it.
  std::optional<int> waitFor(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

/// What a command writes on its standard output.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

/// What `xwininfo` says of the window with that name; empty while there is none.
std::string windowInfo(const std::string& name) { return outputOf("xwininfo -name '" + name + "' 2>/dev/null"); }

/// What `xprop` says of one property of the window with that name.
std::string windowProperty(const std::string& name, const std::string& property) {
  return outputOf("xprop -name '" + name + "' " + property + " 2>/dev/null");
}

/// The processes `pid` started that are still running (not yet ended, or ended and not yet reaped).
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child = 0; in >> child;) out.push_back(child);
  return out;
}

/// Whether the process runs: it exists and has not ended (a zombie nobody reaps has ended).
bool running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

int infoValue(const std::string& info, const std::string& field) {
  size_t at = info.find(field + ": ");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + field.size() + 2);
}

/// Whether the real window can be tested; without a display it is skipped, unless
/// ORV_REQUIRE_DISPLAY=1 asks for one (CI runs under Xvfb).
bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  bool have = display && *display && std::system("command -v xwininfo >/dev/null 2>&1") == 0;
  const char* require = std::getenv("ORV_REQUIRE_DISPLAY");
  if (!have && require && std::string(require) == "1") ADD_FAILURE() << "a display with xwininfo is required";
  return have;
}

TEST(GameWindow, WithoutASoundCardOpensTheWindowKeepsOneInstanceAndClosesWithCodeZero) {
  if (!haveDisplay()) {
    if (!::testing::Test::HasFailure()) GTEST_SKIP() << "no display";
    return;
  }
  platform::test::TempFolder appData;
  std::string user = appData / "Tessavor/Orvathil";
  fs::create_directories(user);
  // A player who plays in a window: the window keeps the size it was created with.
  Files::writeText(user + "/profiles.dat", kWindowedStore);

  // As on a machine without a sound card, on any machine: ALSA is asked for a card that is not there.
  Game game(appData.path(), {}, {"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"});
  ASSERT_TRUE(game.started());
  std::string info;
  // Polled gently: Xvfb refuses connections made in quick succession.
  for (int i = 0; i < 240 && info.empty(); ++i) {
    ASSERT_FALSE(game.waitFor(0.25).has_value()) << "the game ended early:\n" << Files::readText(appData / "out.txt");
    info = windowInfo("Orvathil");
  }
  ASSERT_FALSE(info.empty()) << "no window titled \"Orvathil\"";
  EXPECT_EQ(infoValue(info, "Width"), 1024) << info;
  EXPECT_EQ(infoValue(info, "Height"), 768) << info;
  // The desktop knows the window by the game's name, not by the library's.
  EXPECT_NE(windowProperty("Orvathil", "WM_CLASS").find("\"Orvathil\", \"Orvathil\""), std::string::npos)
      << windowProperty("Orvathil", "WM_CLASS");
  // The shell comes on the stage once the window exists.
  for (int i = 0; i < 400 && !Files::exists(user + "/ts.txt"); ++i) ASSERT_FALSE(game.waitFor(0.05).has_value());
  ASSERT_TRUE(Files::exists(user + "/ts.txt"));

  // A second start while the game runs gives way at once.
  {
    Game second(appData.path(), {}, {}, "second.txt");
    EXPECT_EQ(second.waitFor(30), std::optional<int>(0));
  }

  // SIGTERM reaches the game as the window system's quit event. The wait only bounds a hang: the
  // sanitized build tears a whole started game down, which takes seconds on a busy machine.
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitFor(20.0), std::optional<int>(0)) << Files::readText(appData / "out.txt");
  EXPECT_FALSE(Files::exists(user + "/ts.txt"));

  // Without sound the game says so once, in its own words, and the sound library's lines (a dozen
  // per attempt, which read as errors) stay off the terminal.
  const std::string out = Files::readText(appData / "out.txt");
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
  const std::string said = "the game runs without sound";
  const size_t at = out.find(said);
  EXPECT_NE(at, std::string::npos) << out;
  if (at != std::string::npos) EXPECT_EQ(out.find(said, at + 1), std::string::npos) << "said more than once:\n" << out;
}

TEST(GameWindow, SigtermEndsTheGameWhileTheErrorBoxShows) {
  if (!haveDisplay()) {
    if (!::testing::Test::HasFailure()) GTEST_SKIP() << "no display";
    return;
  }
  platform::test::TempFolder appData, empty;
  // Content with nothing in it: the start fails, and the box waits for its OK.
  Game game(appData.path(), {"--content", empty.path()});
  ASSERT_TRUE(game.started());
  std::string info;
  for (int i = 0; i < 240 && info.empty(); ++i) {
    ASSERT_FALSE(game.waitFor(0.25).has_value()) << "the game ended early:\n" << Files::readText(appData / "out.txt");
    info = windowInfo("Error");
  }
  ASSERT_FALSE(info.empty()) << "no error box";
  // The text is where a bug report finds it, while the box waits for its OK.
  const std::string out = Files::readText(appData / "out.txt");
  EXPECT_NE(out.find("Error: Missing picture of the game's content: " + empty.path()), std::string::npos) << out;
  // The box is a process of its own; it goes with the game, window and all.
  const std::vector<pid_t> box = childrenOf(game.pid());
  EXPECT_FALSE(box.empty()) << "the box has no process of its own";
  game.signal(SIGTERM);
  EXPECT_TRUE(game.waitFor(20.0).has_value()) << "the game outlived SIGTERM behind its error box";
  for (int i = 0; i < 100 && !windowInfo("Error").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(windowInfo("Error"), "") << "the box outlived the game";
  for (pid_t p : box) EXPECT_FALSE(running(p)) << "the box's process " << p << " outlived the game";
}

}  // namespace
}  // namespace orv::app
