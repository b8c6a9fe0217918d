#include "game/shell/Heartbeat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TempFolder.h"
#include "platform/io/System.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

constexpr int kRunning = 3;  // a child's code for "started and kept running"

std::string formatted(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", seconds);
  return text;
}

/// Runs `body` in a forked child of this test process and answers the child's exit code. In the
/// child the program's exit ends the process at once with its code, as the real exit would.
int inChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    platform::System::setExitHook([](int code) { ::_exit(code); });
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HeartbeatTest : public test::TimedTest {
 protected:
  [[nodiscard]] std::string file() const { return folder / "ts.txt"; }
  [[nodiscard]] std::string heartbeat() const {
    std::ifstream in(file());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeHeartbeat(const std::string& text) const { std::ofstream(file()) << text; }
  /// A start in a child: `kRunning` when it started, 0 when it gave way.
  int startInChild() const {
    return inChild([this] {
      auto h = Heartbeat::startOrExit(folder.path());
      return h ? kRunning : 1;
    });
  }
  static double now() { return platform::System::time(); }

  platform::test::TempFolder folder;
};

TEST_F(HeartbeatTest, AYoungHeartbeatEndsTheStartAndAnyOtherLetsItRun) {
  struct Case {
    const char* name;
    std::string content;
    int code;
  };
  const Case cases[] = {
      {"written 2 s ago", formatted(now() - 2), 0},
      {"written just now", formatted(now()), 0},
      {"written 3.5 s ago", formatted(now() - 3.5), kRunning},
      {"written 4 s ago", formatted(now() - 4), kRunning},
      {"no number", "abc", kRunning},
      {"empty", "", kRunning},
      {"ahead of the clock", formatted(now() + 60), kRunning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeHeartbeat(c.content);
    EXPECT_EQ(startInChild(), c.code);
    // A start writes its heartbeat at once; one that gave way leaves the other's alone.
    EXPECT_EQ(heartbeat(), c.code == kRunning ? formatted(now()) : c.content);
  }
}

TEST_F(HeartbeatTest, NoHeartbeatStartsAndWritesOneAtOnce) {
  EXPECT_EQ(startInChild(), kRunning);
  EXPECT_EQ(heartbeat(), formatted(now()));
}

TEST_F(HeartbeatTest, ReadsTheNumberAtTheStartOfTheText) {
  struct Case {
    const char* text;
    double value;  // NaN: no number
  };
  const Case cases[] = {
      {"1767225600", 1767225600}, {"1767225600\n", 1767225600}, {"12.5xyz", 12.5}, {" 7", 7},
      {"abc", NAN},               {"", NAN},                    {"-", NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = Heartbeat::parse(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(v));
    } else {
      EXPECT_EQ(v, c.value);
    }
  }
  EXPECT_FALSE(Heartbeat::isFresh(NAN, 100));
}

TEST_F(HeartbeatTest, RewritesEveryIntervalOnTheProgramTimers) {
  auto h = Heartbeat::start(folder.path());
  ASSERT_TRUE(h);
  double t0 = now();
  EXPECT_EQ(heartbeat(), formatted(t0));
  program->advance(2.4);
  EXPECT_EQ(heartbeat(), formatted(t0));
  program->advance(0.1);
  EXPECT_EQ(heartbeat(), formatted(t0 + 2.5));
  program->advance(2.5);
  EXPECT_EQ(heartbeat(), formatted(t0 + 5));
}

TEST_F(HeartbeatTest, ANormalCloseClearsTheHeartbeatSoAQuickRestartRuns) {
  EXPECT_EQ(inChild([this] {
              auto h = Heartbeat::startOrExit(folder.path());
              program->advance(1);
              h->stop();
              return kRunning;
            }),
            kRunning);
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(startInChild(), kRunning);
}

TEST_F(HeartbeatTest, TheLockKeepsASecondStartOutWhenTheTimeCannotTell) {
  // The first instance runs until told to finish; the second comes while the first one's heartbeat
  // looks stale to it (its clock is ahead), so only the lock can stop it.
  int ready[2], finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  pid_t first = ::fork();
  if (first == 0) {
    auto h = Heartbeat::start(folder.path());
    char c = h ? 'r' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(finish[0], &c, 1);
    ::_exit(h ? kRunning : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'r');
  program->clock.advanceBy(60);
  EXPECT_EQ(startInChild(), 0);
  (void)!::write(finish[1], "x", 1);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), kRunning);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
  // With the first instance gone, the lock is free again.
  EXPECT_EQ(startInChild(), kRunning);
}

TEST_F(HeartbeatTest, TwoStartsAtTheSameMomentLeaveOneRunning) {
  // Both children wait at a gate, start together, report whether they run, and stay until told to end.
  int gate[2], report[2], finish[2];
  ASSERT_EQ(::pipe(gate), 0);
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(finish), 0);
  pid_t children[2];
  for (pid_t& child : children) {
    child = ::fork();
    if (child == 0) {
      // Only the parent writes these; a parent that stops early then ends the child's wait.
      ::close(gate[1]);
      ::close(finish[1]);
      char c = 0;
      (void)!::read(gate[0], &c, 1);
      auto h = Heartbeat::start(folder.path());
      c = h ? 'r' : 'n';
      (void)!::write(report[1], &c, 1);
      (void)!::read(finish[0], &c, 1);
      ::_exit(h ? kRunning : 0);
    }
  }
  (void)!::write(gate[1], "gg", 2);
  int running = 0;
  for (int i = 0; i < 2; ++i) {
    char c = 0;
    ASSERT_EQ(::read(report[0], &c, 1), 1);
    running += c == 'r';
  }
  EXPECT_EQ(running, 1);
  (void)!::write(finish[1], "xx", 2);
  for (pid_t child : children) ::waitpid(child, nullptr, 0);
  for (int fd : {gate[0], gate[1], report[0], report[1], finish[0], finish[1]}) ::close(fd);
}

TEST_F(HeartbeatTest, AnUnwritableHeartbeatIsTracedAndTheGameRuns) {
  std::filesystem::create_directory(file());  // a folder where the file should be
  test::TraceCapture traces;
  auto h = Heartbeat::start(folder.path());
  ASSERT_TRUE(h);
  auto failures = [&] {
    return std::count_if(traces.lines.begin(), traces.lines.end(),
                         [](const std::string& l) { return l.rfind("HEARTBEAT >> ", 0) == 0; });
  };
  auto atStart = failures();
  EXPECT_GE(atStart, 1);
  program->advance(2.5);
  EXPECT_EQ(failures(), atStart + 1);

  // Once the way is clear again the next beat writes the time as ever, and leaves nothing behind.
  std::filesystem::remove(file());
  program->advance(2.5);
  EXPECT_EQ(failures(), atStart + 1);
  EXPECT_EQ(heartbeat(), formatted(now()));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ts.txt", "ts.txt.lock"}));
  h->stop();
}

// A heartbeat that is no regular file is never replaced: through a link to a device, a start as root
// would replace the device for every program of the machine. The game runs all the same, and nothing
// is made beside the file or where its link leads. (A FIFO or socket of the test's own stands in
// for the device.)
TEST_F(HeartbeatTest, AHeartbeatThatIsNoRegularFileIsLeftAsItIs) {
  const struct {
    const char* name;
    const char* link;  // where "ts.txt" leads; null: "ts.txt" is the thing itself
    bool socket;       // else a FIFO
  } cases[] = {
      {"a FIFO", nullptr, false},
      {"a link to a FIFO", "elsewhere/fifo", false},
      {"a link to a socket", "elsewhere/socket", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::test::TempFolder player;
    std::filesystem::create_directory(player / "elsewhere");
    const std::string thing = c.link ? player / c.link : player / "ts.txt";
    if (c.socket) {
      ASSERT_TRUE(platform::test::TempFolder::makeSocket(thing));
    } else {
      ASSERT_EQ(::mkfifo(thing.c_str(), 0600), 0);
    }
    if (c.link) ASSERT_EQ(::symlink(c.link, (player / "ts.txt").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(thing.c_str(), &before), 0);
    const auto elsewhere = platform::test::TempFolder::entriesOf(player / "elsewhere");

    test::TraceCapture traces;
    auto h = Heartbeat::start(player.path());
    ASSERT_TRUE(h);
    program->advance(2.5);
    const std::string refused = "HEARTBEAT >> Can't write file " + (player / "ts.txt") + ": ";
    EXPECT_EQ(std::count_if(traces.lines.begin(), traces.lines.end(),
                            [&](const std::string& l) { return l.rfind(refused, 0) == 0; }),
              2);
    struct stat after {};
    ASSERT_EQ(::lstat(thing.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "replaced";
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(player.entries(), (std::vector<std::string>{"elsewhere", "ts.txt", "ts.txt.lock"}));
    EXPECT_EQ(platform::test::TempFolder::entriesOf(player / "elsewhere"), elsewhere);

    // Closing takes away a heartbeat it wrote, not what refused every beat.
    h->stop();
    struct stat closed {};
    ASSERT_EQ(::lstat(thing.c_str(), &closed), 0) << "removed on close";
    EXPECT_EQ(closed.st_ino, before.st_ino) << "replaced on close";
    EXPECT_EQ(player.entries(), (std::vector<std::string>{"elsewhere", "ts.txt", "ts.txt.lock"}));
  }
}

}  // namespace
}  // namespace orv::game
