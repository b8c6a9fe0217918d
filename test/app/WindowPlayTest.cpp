// The game's executable played through its real window on a virtual X screen, driven only by
// synthetic pointer and key events from outside the process: a first start, a new player, a
// difficulty, the first level's hints clicked away and the level won by the clicks of its generated
// solution, the quit through the game's own menu, and a second start that finds the player and the
// result again.
//
// Where to click comes from the screens' layout code (noted at each place) and, on the map, from the
// level file; every wait polls the window's pixels for the change the step should make. Each step
// leaves a screenshot in <build>/window-play/, so a failure shows where the game stood.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/services/Storage.h"
#include "game/Package.h"
#include "platform/TempFolder.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Letterbox.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/Unserializer.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace orv::app {
namespace {

namespace fs = std::filesystem;
using platform::Files;
using Clock = std::chrono::steady_clock;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

using orv::test::buildDir;

/// A rectangle in the game's 1024 x 768 layout.
struct Box {
  double x, y, w, h;
  static Box around(double cx, double cy, double w, double h) { return {cx - w / 2, cy - h / 2, w, h}; }
};

/// A process started with the environment given, its output appended to `log`.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
          int keepFd = -1) {
    std::vector<std::string> vars = env;
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    (void)keepFd;  // inherited as it is: the pipe is made without close-on-exec
    if (posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  /// The exit code once the process ended within `seconds` (-1: a signal ended it); nothing while
  /// it runs.
  std::optional<int> waitFor(double seconds) {
    if (ended_) return code_;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    do {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
      }
      pause(0.05);
    } while (Clock::now() < until);
    return std::nullopt;
  }
  void stop() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGTERM);
      if (!waitFor(10)) ::kill(pid_, SIGKILL);
      waitFor(10);
    }
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int code_ = 0;
};

/// The environment of this process with `set` put in (NAME=value), replacing what it names.
std::vector<std::string> environment(const std::vector<std::string>& set) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string v(*e);
    bool replaced = false;
    for (const std::string& s : set) replaced = replaced || v.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
    if (!replaced) vars.push_back(v);
  }
  vars.insert(vars.end(), set.begin(), set.end());
  return vars;
}

/// A virtual X screen of its own, without a window manager, by default the size of the game's
/// window. There a full-screen switch (a new player's choice) is carried out by nobody: the window
/// keeps its size, which on a larger screen is not the screen's. It does not reset when its last
/// client leaves: between the two starts nobody is connected, and a resetting server refuses
/// connections for a moment.
class VirtualScreen {
 public:
  explicit VirtualScreen(const std::string& log, const std::string& size = "1024x768") {
    int fds[2];
    if (::pipe(fds) != 0) return;
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24",
                                 "-nolisten", "tcp", "-noreset"},
        environment({}), log, fds[1]);
    ::close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    const auto until = Clock::now() + std::chrono::seconds(30);
    pollfd p{fds[0], POLLIN, 0};
    while (Clock::now() < until && (number.empty() || number.back() != '\n')) {
      if (::poll(&p, 1, 200) <= 0) continue;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty() && number.back() == '\n') display_ = ":" + number.substr(0, number.size() - 1);
  }
  ~VirtualScreen() {
    if (server_) server_->stop();
  }
  /// ":N", or empty when the server did not start.
  [[nodiscard]] const std::string& display() const { return display_; }

 private:
  std::unique_ptr<Process> server_;
  std::string display_;
};

/// The window's pixels, 0xRRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  [[nodiscard]] uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  /// How many pixels of the box are of the labels' light cream (not the wooden buttons and faces).
  [[nodiscard]] int bright(const Box& b) const {
    int n = 0;
    forEach(b, [&](int x, int y) {
      const uint32_t p = at(x, y);
      n += (p >> 16 & 255) > 150 && (p >> 8 & 255) > 130;
    });
    return n;
  }
  /// The mean of the channels over the box, 0 to 255.
  [[nodiscard]] double light(const Box& b) const {
    double sum = 0;
    int n = 0;
    forEach(b, [&](int x, int y) {
      const uint32_t p = at(x, y);
      for (int s : {16, 8, 0}) sum += p >> s & 255;
      n += 3;
    });
    return n ? sum / n : 0;
  }
  /// The mean difference of the channels over the box, 0 to 255.
  [[nodiscard]] double difference(const Picture& other, const Box& b) const {
    if (other.width != width || other.height != height) return 255;
    double sum = 0;
    int n = 0;
    forEach(b, [&](int x, int y) {
      const uint32_t p = at(x, y), q = other.at(x, y);
      for (int s : {16, 8, 0}) sum += std::abs(static_cast<int>(p >> s & 255) - static_cast<int>(q >> s & 255));
      n += 3;
    });
    return n ? sum / n : 0;
  }
  /// The middles of the runs of bright columns in a band of rows, left to right; runs closer than
  /// `gap` join (the letters of one label).
  [[nodiscard]] std::vector<double> labels(const Box& band, int gap = 24) const {
    std::vector<double> middles;
    int first = -1, last = -1;
    for (int x = static_cast<int>(band.x); x < static_cast<int>(band.x + band.w) && x < width; ++x) {
      if (bright(Box{static_cast<double>(x), band.y, 1, band.h}) == 0) continue;
      if (first >= 0 && x - last > gap) {
        middles.push_back((first + last) / 2.0);
        first = -1;
      }
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0) middles.push_back((first + last) / 2.0);
    return middles;
  }
  void save(const std::string& path) const {
    if (pixels.empty()) return;
    auto image = rt::make<platform::BitmapData>(width, height, false);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image->setPixel(x, y, at(x, y));
    image->savePng(path);
  }

 private:
  void forEach(const Box& b, const std::function<void(int, int)>& f) const {
    const int x0 = std::max(0, static_cast<int>(b.x)), y0 = std::max(0, static_cast<int>(b.y));
    const int x1 = std::min(width, static_cast<int>(b.x + b.w)), y1 = std::min(height, static_cast<int>(b.y + b.h));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(x, y);
  }
};

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

/// The game's window seen and driven from outside, as a player's mouse and keyboard would: XTest
/// events go through the X server to whatever window is under the pointer.
class GameWindow {
 public:
  explicit GameWindow(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(ignoreXErrors);
  }
  ~GameWindow() {
    if (display_) XCloseDisplay(display_);
  }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  [[nodiscard]] bool connected() const { return display_ != nullptr; }

  /// Looks for the top-level window titled `title`; answers whether it is there and mapped.
  bool find(const char* title) {
    window_ = 0;
    ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return false;
    for (unsigned i = 0; i < count && !window_; ++i) {
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) && name) {
        if (std::string(name) == title) window_ = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    XWindowAttributes a;
    return window_ && XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
  }

  /// Gives the window the keyboard, as a window manager does for the window a player clicks.
  void focus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  [[nodiscard]] Picture capture() const {
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window_, &a)) return p;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        p.pixels[static_cast<size_t>(y) * a.width + x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
  }

  /// A point of the game's layout on the screen: the game letterboxes its 1024 x 768 root into the
  /// window (platform::Letterbox), and the window sits somewhere on the screen.
  [[nodiscard]] std::pair<int, int> onScreen(double x, double y) const {
    XWindowAttributes a;
    XGetWindowAttributes(display_, window_, &a);
    const rt::Point in = platform::Letterbox::fit(a.width, a.height).toWindow({x, y});
    int sx = 0, sy = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), static_cast<int>(std::lround(in.x)),
                          static_cast<int>(std::lround(in.y)), &sx, &sy, &child);
    return {sx, sy};
  }

  /// Moves the pointer there and lets the game see it hover before the press: a map item takes a
  /// click only once it knows it is under the pointer.
  void click(double x, double y) {
    const auto [sx, sy] = onScreen(x, y);
    XTestFakeMotionEvent(display_, -1, sx, sy, CurrentTime);
    XSync(display_, False);
    pause(0.3);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    pause(0.1);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    pause(0.1);
  }

  /// The pointer jumps there from the screen's corner and clicks at once, as touch screens, remote
  /// desktops and automation do: the move, the press and the release reach the game together.
  void jumpClick(double x, double y) {
    const auto [sx, sy] = onScreen(x, y);
    XTestFakeMotionEvent(display_, -1, 0, 0, CurrentTime);
    XSync(display_, False);
    pause(0.3);
    XTestFakeMotionEvent(display_, -1, sx, sy, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    pause(0.1);
  }

  void key(KeySym sym, bool shift = false) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    pause(0.05);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    XSync(display_, False);
    pause(0.1);
  }

  /// Types letters as a player does, a capital with Shift.
  void type(const std::string& text) {
    for (char c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
      key(XStringToKeysym(std::string(1, lower).c_str()), upper);
    }
  }

 private:
  Display* display_;
  ::Window window_ = 0;
};

/// The player record the game wrote: its mode and its progress in that mode.
struct StoredPlayer {
  std::string mode;
  std::vector<int> progress;
};

std::optional<StoredPlayer> storedPlayer(const std::string& store, const std::string& name) {
  if (!Files::exists(store)) return std::nullopt;
  orv::test::Headless program(Program::Headless{.packages = {&game::registerPackage}});
  rt::Value list;
  try {
    list = platform::Unserializer::run(Files::readText(store), services::Storage::types(), "profiles.dat");
  } catch (const std::exception&) {
    return std::nullopt;  // caught mid-write; the next poll reads it whole
  }
  std::optional<StoredPlayer> found;
  rt::forEachItem(list, [&](const rt::Value& entry) {
    rt::EnumValue* e = entry.enumValue();
    if (!e || toString(e->arg(0)) != "profile") return;
    const rt::Value fields = e->arg(2);
    if (toString(Dynamo::get(fields, ORV_SYM("name"))) != name) return;
    StoredPlayer p;
    p.mode = toString(Dynamo::get(fields, ORV_SYM("gameplayMode")));
    rt::forEachItem(Dynamo::get(fields, rt::Sym(p.mode + "Progress")), [&](const rt::Value& v) {
      p.progress.push_back(v.isNumber() ? static_cast<int>(rt::numericValue(v)) : -1);
    });
    found = p;
  });
  return found;
}

/// A click of the level's generated solution, with the place of its item.
struct SolutionClick {
  std::string uid, job;
  double at = 0, done = 0;
  double x = 0, y = 0;
};

struct LevelPlan {
  std::map<std::string, int> results;
  std::vector<SolutionClick> clicks;
};

/// The first level's solution, each click placed where the level file puts its item (the map is
/// laid out in the root's own pixels).
LevelPlan readPlan(const std::string& content, const std::string& level) {
  LevelPlan plan;
  const std::string solutionFile = content + "/solutions/" + level + ".json";
  const std::string mapFile = content + "/maps/" + level + ".json";
  const rt::Value solution = platform::Json::parse(Files::readText(solutionFile), solutionFile);
  const rt::Value map = platform::Json::parse(Files::readText(mapFile), mapFile);
  std::map<std::string, std::pair<double, double>> places;
  rt::forEachItem(Dynamo::get(map, ORV_SYM("items")), [&](const rt::Value& item) {
    const rt::Value uid = Dynamo::get(item, ORV_SYM("uid"));
    const auto& pos = rt::itemsOf(Dynamo::get(item, ORV_SYM("fPos")));
    if (uid.isString() && pos.size() == 2) places[uid.str()] = {rt::numericValue(pos[0]), rt::numericValue(pos[1])};
  });
  Dynamo::iterate(Dynamo::get(solution, ORV_SYM("results")),
                  [&](rt::Sym mode, const rt::Value& r) { plan.results[mode.str()] = static_cast<int>(rt::numericValue(r)); });
  rt::forEachItem(Dynamo::get(solution, ORV_SYM("clicks")), [&](const rt::Value& c) {
    SolutionClick click;
    click.uid = toString(Dynamo::get(c, ORV_SYM("uid")));
    click.job = toString(Dynamo::get(c, ORV_SYM("job")));
    click.at = rt::numericValue(Dynamo::get(c, ORV_SYM("at")));
    click.done = rt::numericValue(Dynamo::get(c, ORV_SYM("done")));
    const auto place = places.find(click.uid);
    if (place == places.end()) throw std::runtime_error(mapFile + ": no item " + click.uid + " of the solution");
    click.x = place->second.first;
    click.y = place->second.second;
    plan.clicks.push_back(click);
  });
  return plan;
}

// ---- Where the screens put what a player clicks, in the 1024 x 768 layout

// MainMenu: its buttons at fixed positions.
constexpr double kPlay[2] = {520, 485};
constexpr double kExit[2] = {880, 635};
// The dialogs are centred on the root and lay out from their back picture: NewPlayer and
// ConfirmationDialog on "interface/dialogBack" (600 x 380), PickDifficulty on
// "interface/optionsBack" (560 x 440). The button row sits 66 above the back's bottom edge;
// PickDifficulty's rows start at 30 % of the back's height and 20 % of its width, 60 apart, each
// label 20 right of its radio box.
constexpr double kCentre[2] = {512, 384};
constexpr double kDialogBack[2] = {600, 380};
constexpr double kOptionsBack[2] = {560, 440};
const Box kNameField = Box::around(kCentre[0], kCentre[1], 220, 20);
double buttonRow(const double (&back)[2]) { return kCentre[1] + back[1] / 2 - 66; }
double difficultyRow(int i) { return kCentre[1] - kOptionsBack[1] / 2 + 0.3 * kOptionsBack[1] + 60 * i; }
double difficultyLabelX() { return kCentre[0] - kOptionsBack[0] / 2 + 0.2 * kOptionsBack[0] + 20 + 40; }
// GameplayModes::names(): the row of each mode.
constexpr int kNoTimeLimitRow = 0;
// LevelPicker: the first route's origin (-45, 40) plus the first two marks' places (100, 200) and
// (90, 260); the menu button's label starts 40 from the left edge at the top.
constexpr double kFirstMark[2] = {55, 240};
const Box kSecondMark = Box::around(45, 305, 30, 30);
constexpr double kPickerMenu[2] = {83, 18};
// StoryViewer: the next-page button 40 from the right edge at the top.
constexpr double kStoryNext[2] = {947, 18};
// The level's start button and LevelStatistics' continue button (150 + 70 below the centre).
constexpr double kStart[2] = {512, 384};
constexpr double kContinue[2] = {512, 604};

/// A place of a screen that shows a colour of the generated pictures only while that screen is up.
struct Probe {
  double x, y;
  uint32_t rgb;
  const char* what;
};
// The dialogs' wooden face, at two places inside every dialog back (the loading screen's sky
// comes close at one of them).
constexpr Probe kDialogFace{300, 300, 0x795E44, "a dialog"};
constexpr Probe kDialogFaceLow{700, 450, 0x684D32, "a dialog"};
// Above the smaller dialogs, only PickDifficulty's face.
constexpr Probe kDifficultyFace{250, 180, 0x83694F, "the difficulty dialog"};
// The main menu's grass left of the play button's plaque, undimmed (no dialog over it).
constexpr Probe kMenuGrass{410, 485, 0x57923F, "the main menu"};
// The level picker's laurel at the top.
constexpr Probe kPickerLaurel{470, 20, 0x8AB04A, "the level picker"};
// The story book's page: its dark leather beside the first page's picture and text.
constexpr Probe kStoryPage{800, 600, 0x1C2435, "the story book"};
// The level's start button and LevelStatistics' continue button.
constexpr Probe kStartButton{580, 372, 0x7C6248, "the level's start button"};
constexpr Probe kContinueButton{512, 604, 0x6E543B, "the result's continue button"};

bool shows(const Picture& p, const Probe& probe);
bool dialogShows(const Picture& p) { return shows(p, kDialogFace) && shows(p, kDialogFaceLow); }

bool shows(const Picture& p, const Probe& probe) {
  if (p.pixels.empty()) return false;
  // A 3 x 3 patch's mean: a single pixel may fall on an edge of the picture's grain.
  int sum[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const uint32_t c = p.at(static_cast<int>(probe.x) + dx, static_cast<int>(probe.y) + dy);
      sum[0] += static_cast<int>(c >> 16 & 255);
      sum[1] += static_cast<int>(c >> 8 & 255);
      sum[2] += static_cast<int>(c & 255);
    }
  const int want[3] = {static_cast<int>(probe.rgb >> 16 & 255), static_cast<int>(probe.rgb >> 8 & 255),
                       static_cast<int>(probe.rgb & 255)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(sum[i] / 9 - want[i]) > 24) return false;
  return true;
}

class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_ = buildDir() + "/window-play";
    fs::remove_all(shots_);
    fs::create_directories(shots_);
  }
  void TearDown() override {
    // The window's connection and the game go before the screen they live on.
    window_.reset();
    game_.reset();
    screen_.reset();
  }

  /// Polls the window until `holds` answers true for its picture, at most `seconds`.
  bool waitFor(const std::function<bool(const Picture&)>& holds, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    do {
      last_ = window_->capture();
      if (!last_.pixels.empty() && holds(last_)) return true;
      if (game_ && game_->waitFor(0.25).has_value()) return false;  // the game ended
    } while (Clock::now() < until);
    return false;
  }
  bool waitFor(const Probe& probe, bool shown, double seconds) {
    return waitFor([&](const Picture& p) { return shows(p, probe) == shown; }, seconds);
  }
  /// Clicks until the probe's screen goes (a button may take clicks only once its screen has
  /// faded in); at most three clicks, `seconds` apart. `jump`: each click comes with the pointer's
  /// move to the place, with no hover before it.
  bool clickAway(double x, double y, const Probe& probe, double seconds = 10, bool jump = false) {
    for (int i = 0; i < 3; ++i) {
      if (jump) {
        window_->jumpClick(x, y);
      } else {
        window_->click(x, y);
      }
      if (waitFor(probe, false, seconds)) return true;
    }
    return false;
  }
  /// Saves the window as the next step's screenshot.
  void shot(const std::string& name) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", ++shotCount_);
    window_->capture().save(shots_ + "/" + number + name + ".png");
  }
  std::string gameLog() const { return Files::exists(log_) ? Files::readText(log_) : std::string(); }

  /// Starts the game on the screen with $APPDATA in `appData` and waits for its window.
  ::testing::AssertionResult start(const std::string& appData, const std::string& run) {
    window_.reset();
    log_ = shots_ + "/game-" + run + ".txt";
    // A sanitized build's leak check scans the whole heap after the program has ended, which alone
    // takes longer than a close may; the shell's own ending is leak-checked in process elsewhere.
    game_ = std::make_unique<Process>(std::vector<std::string>{buildDir() + "/orvathil"},
                                      environment({"DISPLAY=" + screen_->display(), "APPDATA=" + appData,
                                                   "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}),
                                      log_);
    if (!game_->started()) return ::testing::AssertionFailure() << run << ": the game's executable did not start";
    window_ = std::make_unique<GameWindow>(screen_->display());
    for (int i = 0; i < 20 && !window_->connected(); ++i) {
      pause(0.25);
      window_ = std::make_unique<GameWindow>(screen_->display());
    }
    if (!window_->connected()) return ::testing::AssertionFailure() << run << ": no connection to " << screen_->display();
    for (int i = 0; i < 240; ++i) {
      if (game_->waitFor(0.25).has_value())
        return ::testing::AssertionFailure() << run << ": the game ended before its window showed:\n" << gameLog();
      if (window_->find("Orvathil")) {
        window_->focus();
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure() << run << ": no window titled \"Orvathil\" within 60 s";
  }

  /// From the main menu: the exit button, then the confirmation's OK (the left of its two buttons,
  /// found on the screen: the row is centred and each button is as wide as its label); the game
  /// must end with code 0.
  ::testing::AssertionResult quit(const std::string& run) {
    window_->click(kExit[0], kExit[1]);
    // Inside the back's frame, whose light edge would count as a label.
    const Box row{kCentre[0] - kDialogBack[0] / 2 + 20, buttonRow(kDialogBack) - 10, kDialogBack[0] - 40, 20};
    if (!waitFor([&](const Picture& p) { return dialogShows(p) && p.labels(row).size() == 2; }, 30)) {
      shot(run + "-no-confirmation");
      return ::testing::AssertionFailure() << run << ": no confirmation with two buttons after the exit button";
    }
    shot(run + "-confirm-quit");
    window_->click(last_.labels(row).front(), buttonRow(kDialogBack));
    const std::optional<int> code = game_->waitFor(60);
    if (!code) return ::testing::AssertionFailure() << run << ": the game did not end within 60 s of its quit";
    if (*code != 0)
      return ::testing::AssertionFailure() << run << ": the game ended with " << *code << ":\n" << gameLog();
    return ::testing::AssertionSuccess();
  }

  /// The picker's menu button, back to the main menu.
  ::testing::AssertionResult pickerToMainMenu(const std::string& run) {
    if (!clickAway(kPickerMenu[0], kPickerMenu[1], kPickerLaurel))
      return ::testing::AssertionFailure() << run << ": the picker's menu button does nothing";
    if (!waitFor(kMenuGrass, true, 30)) return ::testing::AssertionFailure() << run << ": no main menu after the picker";
    shot(run + "-main-menu");
    return ::testing::AssertionSuccess();
  }

  std::string shots_;
  std::string log_;
  std::unique_ptr<VirtualScreen> screen_;
  std::unique_ptr<Process> game_;
  std::unique_ptr<GameWindow> window_;
  Picture last_;
  int shotCount_ = 0;
};

/// Whether the game's window can be driven here; without Xvfb it is skipped, unless
/// ORV_REQUIRE_DISPLAY=1 asks for it (CI).
bool haveXvfb() {
  const bool have = std::system("command -v Xvfb >/dev/null 2>&1") == 0;
  const char* require = std::getenv("ORV_REQUIRE_DISPLAY");
  if (!have && require && std::string(require) == "1") ADD_FAILURE() << "Xvfb is required";
  return have;
}

// A screen larger than the window and no window manager to carry out a new player's full-screen
// switch: the game must lay out for, and take clicks through, the window it really has.
TEST_F(WindowPlay, AFirstStartOnALargerScreenWithoutAWindowManagerTakesClicksWhereItDraws) {
  if (!haveXvfb()) {
    if (!HasFailure()) GTEST_SKIP() << "no Xvfb";
    return;
  }
  screen_ = std::make_unique<VirtualScreen>(shots_ + "/xvfb.txt", "1280x1024");
  ASSERT_FALSE(screen_->display().empty()) << "Xvfb did not start:\n" << Files::readText(shots_ + "/xvfb.txt");
  platform::test::TempFolder appData;
  ASSERT_TRUE(start(appData.path(), "large"));
  const bool dialog = waitFor([](const Picture& p) { return dialogShows(p) && !shows(p, kDifficultyFace); }, 120);
  if (!dialog) shot("large-no-dialog");
  ASSERT_TRUE(dialog) << "larger screen: no dialog for a new player where the window shows it";
  pause(1);
  shot("large-new-player");
  window_->key(XK_Return);
  ASSERT_TRUE(waitFor(kDifficultyFace, true, 30)) << "larger screen: the difficulty dialog did not follow";
  pause(0.5);
  shot("large-difficulty");
  // The pointer jumps onto the button and clicks at once, as a touch screen does.
  ASSERT_TRUE(clickAway(kCentre[0], buttonRow(kOptionsBack), kDifficultyFace, 10, true))
      << "larger screen: the difficulty's OK does not take a click that comes with the pointer's move";
  ASSERT_TRUE(waitFor(kMenuGrass, true, 30)) << "larger screen: no main menu after the dialogs";
  shot("large-main-menu");
  ASSERT_TRUE(quit("large"));
}

TEST_F(WindowPlay, AFirstStartPlaysTheFirstLevelToItsResultAndTheNextStartFindsIt) {
  if (!haveXvfb()) {
    if (!HasFailure()) GTEST_SKIP() << "no Xvfb";
    return;
  }
  const LevelPlan plan = readPlan(buildDir() + "/content", "levelO0");
  // No time limit: a slow machine's frames cannot cost the level.
  const std::string mode = "noTimeLimitMode";
  ASSERT_TRUE(plan.results.count(mode));
  ASSERT_FALSE(plan.clicks.empty());

  screen_ = std::make_unique<VirtualScreen>(shots_ + "/xvfb.txt");
  ASSERT_FALSE(screen_->display().empty()) << "Xvfb did not start:\n" << Files::readText(shots_ + "/xvfb.txt");
  platform::test::TempFolder appData;
  const std::string store = appData / "Tessavor/Orvathil/profiles.dat";
  auto storedTester = [&](const std::function<bool(const StoredPlayer&)>& done) {
    std::optional<StoredPlayer> p;
    for (int i = 0; i < 60 && !(p && done(*p)); ++i) {
      pause(0.25);
      p = storedPlayer(store, "Tester");
    }
    return p;
  };

  // First start on an empty per-user folder: the new player's dialog over the main menu, without
  // any input meanwhile.
  ASSERT_TRUE(start(appData.path(), "first"));
  ASSERT_TRUE(waitFor([](const Picture& p) { return dialogShows(p) && !shows(p, kDifficultyFace); }, 120))
      << "first start: no dialog for a new player";
  pause(1);
  shot("first-new-player");

  // The field opens on a default name with the caret at its end: erased, then the name typed.
  const Picture before = window_->capture();
  for (int i = 0; i < 16; ++i) window_->key(XK_BackSpace);
  window_->type("Tester");
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.difference(before, kNameField) > 2; }, 10))
      << "new player: typing changed nothing in the name field";
  shot("first-name-typed");
  window_->key(XK_Return);

  ASSERT_TRUE(waitFor(kDifficultyFace, true, 30)) << "difficulty: the dialog did not follow the new player";
  pause(0.5);
  shot("first-difficulty");
  window_->click(difficultyLabelX(), difficultyRow(kNoTimeLimitRow));
  ASSERT_TRUE(clickAway(kCentre[0], buttonRow(kOptionsBack), kDifficultyFace)) << "difficulty: OK does nothing";
  std::optional<StoredPlayer> player = storedTester([&](const StoredPlayer& p) { return p.mode == mode; });
  ASSERT_TRUE(player.has_value()) << "difficulty: no player \"Tester\" in " << store;
  ASSERT_EQ(player->mode, mode) << "difficulty: the picked mode is not stored";
  ASSERT_TRUE(waitFor(kMenuGrass, true, 30)) << "difficulty: no main menu after the dialog";
  shot("first-main-menu");

  // The level picker, the first level and, before it, the story book with something new.
  ASSERT_TRUE(clickAway(kPlay[0], kPlay[1], kMenuGrass)) << "main menu: the play button does nothing";
  ASSERT_TRUE(waitFor(kPickerLaurel, true, 30)) << "main menu: no level picker after the play button";
  pause(1);
  const Picture picker = window_->capture();
  shot("first-level-picker");
  ASSERT_TRUE(clickAway(kFirstMark[0], kFirstMark[1], kPickerLaurel)) << "level picker: the first mark does nothing";
  ASSERT_TRUE(waitFor(kStoryPage, true, 30)) << "story: the book did not open for the new story";
  for (int page = 1; page <= 12 && shows(last_, kStoryPage); ++page) {
    pause(0.5);
    shot("first-story-page-" + std::to_string(page));
    const Picture shown = window_->capture();
    // A page takes clicks once it has settled, which a loaded machine may not have reached yet: a
    // click that turned nothing is repeated, as a player would.
    bool turned = false;
    for (int attempt = 0; attempt < 3 && !turned; ++attempt) {
      window_->click(kStoryNext[0], kStoryNext[1]);
      turned = waitFor([&](const Picture& p) { return p.difference(shown, Box{0, 60, 1024, 708}) > 2; }, 10);
    }
    ASSERT_TRUE(turned) << "story: the next-page button did nothing";
    pause(0.5);
    last_ = window_->capture();
  }

  // The level is built under its start button.
  ASSERT_TRUE(waitFor(kStartButton, true, 120)) << "level: no start button";
  pause(1);
  shot("first-level-start");
  const Picture underStart = window_->capture();
  ASSERT_TRUE(clickAway(kStart[0], kStart[1], kStartButton)) << "level: the start button does nothing";

  // The level's hints, one after another from its start: each darkens the stage (more than the
  // start screen's shade) but for a hole over what it shows, and a click anywhere takes it away,
  // for the next one or the game.
  const Box topBar{300, 8, 400, 28};
  auto darkened = [&](const Picture& p) { return p.light(topBar) < 0.75 * underStart.light(topBar); };
  int hints = 0;
  while (waitFor(darkened, 10)) {
    pause(0.8);
    shot("first-hint-" + std::to_string(++hints));
    const Picture held = window_->capture();
    window_->click(kCentre[0], 740);
    ASSERT_TRUE(waitFor([&](const Picture& p) { return p.difference(held, Box{0, 0, 1024, 768}) > 2; }, 10))
        << "hint " << hints << ": a click does not take it away";
  }
  EXPECT_GE(hints, 6) << "the first level shows a new player what to click";
  const Picture opening = window_->capture();
  const auto started = Clock::now();
  shot("first-level-playing");

  // The solution's clicks at their times (the map is laid out in the root's pixels, so an item is
  // clicked where the level file puts it). A click that needs earlier work done first waits until
  // the items of that work have settled on a new look (cleared, repaired), however slow the machine;
  // a boost leaves its building looking as it did, and nothing waits for it.
  auto settled = [&](const SolutionClick& c) {
    const Box b = Box::around(c.x, c.y, 70, 50);
    for (int i = 0; i < 200; ++i) {
      const Picture a = window_->capture();
      pause(0.75);
      const Picture z = window_->capture();
      if (z.difference(opening, b) > 8 && z.difference(a, b) < 1) return true;
    }
    return false;
  };
  for (size_t i = 0; i < plan.clicks.size(); ++i) {
    const SolutionClick& c = plan.clicks[i];
    for (size_t j = 0; j < i; ++j) {
      if (plan.clicks[j].done > c.at || plan.clicks[j].job == "boost") continue;
      ASSERT_TRUE(settled(plan.clicks[j])) << "level: " << plan.clicks[j].uid << " never settled";
    }
    const double since = std::chrono::duration<double>(Clock::now() - started).count();
    if (since < c.at) pause(c.at - since);
    window_->click(c.x, c.y);
    shot("first-clicked-" + c.uid);
  }

  // The result screen, and the result in the store.
  ASSERT_TRUE(waitFor(kContinueButton, true, 180)) << "level: no result screen";
  pause(1);
  shot("first-level-result");
  player = storedTester([](const StoredPlayer& p) { return !p.progress.empty() && p.progress[0] > 0; });
  ASSERT_TRUE(player && !player->progress.empty()) << "level: no progress stored";
  EXPECT_EQ(player->progress[0], plan.results.at(mode)) << "level: the stored result";

  // Back to the picker, which now shows the second level's mark, then the main menu and the quit.
  ASSERT_TRUE(clickAway(kContinue[0], kContinue[1], kContinueButton)) << "result: the continue button does nothing";
  ASSERT_TRUE(waitFor(kPickerLaurel, true, 30)) << "result: no level picker after the continue button";
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.difference(picker, kSecondMark) > 20; }, 10))
      << "result: the picker does not show the second level open";
  shot("first-level-picker-after");
  ASSERT_TRUE(pickerToMainMenu("first"));
  ASSERT_TRUE(quit("first"));

  // The second start on the same folder: no dialog for a new player, the main menu at once, and the
  // picker with the first level won.
  ASSERT_TRUE(start(appData.path(), "second"));
  ASSERT_TRUE(waitFor(kMenuGrass, true, 120)) << "second start: no main menu";
  pause(1);
  shot("second-main-menu");
  EXPECT_FALSE(dialogShows(window_->capture())) << "second start: a dialog asks for a new player again";
  ASSERT_TRUE(clickAway(kPlay[0], kPlay[1], kMenuGrass)) << "second start: the play button does nothing";
  ASSERT_TRUE(waitFor(kPickerLaurel, true, 30)) << "second start: no level picker";
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.difference(picker, kSecondMark) > 20; }, 10))
      << "second start: the picker does not show the won level's result";
  shot("second-level-picker");
  ASSERT_TRUE(pickerToMainMenu("second"));
  ASSERT_TRUE(quit("second"));
  player = storedTester([](const StoredPlayer&) { return true; });
  ASSERT_TRUE(player && !player->progress.empty());
  EXPECT_EQ(player->progress[0], plan.results.at(mode)) << "the result is lost after the second start";
}

}  // namespace
}  // namespace orv::app
