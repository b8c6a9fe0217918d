#include "game/shell/ScreenFit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RefusingHost.h"
#include "framework/Context.h"
#include "platform/display/Sprite.h"
#include "platform/sdl/WindowBackend.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using platform::Point;
using platform::StageDisplayState;

/// A window system that switches the display state only later, through its event queue
/// (`deliver`), and meanwhile answers the old size, as X11 may.
class LateSizeHost : public platform::StageHost {
 public:
  LateSizeHost(platform::Stage& stage, platform::StageHost& real) : stage_(stage), real_(real) {}
  Point applyDisplayState(StageDisplayState state) override {
    late_ = state;
    return {static_cast<double>(stage_.stageWidth()), static_cast<double>(stage_.stageHeight())};
  }
  void setTextInput(bool active) override { real_.setTextInput(active); }
  void requestClose() override { real_.requestClose(); }
  /// The last switch happens and its size event arrives.
  void deliver() {
    if (!late_) return;
    Point size = real_.applyDisplayState(*late_);
    late_.reset();
    stage_.resize(static_cast<int>(size.x), static_cast<int>(size.y));
  }

 private:
  platform::Stage& stage_;
  platform::StageHost& real_;
  std::optional<StageDisplayState> late_;
};

using orv::test::RefusingHost;

/// The root on the offscreen stage (1024 × 768 window, 1920 × 1080 screen), with every write of
/// "currentFullScreenState" recorded, and whether it was the program's own.
class ScreenFitTest : public test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    Context::on(ORV_SYM("currentFullScreenState"), Value(rt::fn([this](Value v) {
                  published.push_back(v.boolValue());
                  own.push_back(ScreenFit::publishingOwnState());
                })));
    root = rt::make<platform::Sprite>();
    program->stage().addChild(root);
    fit.emplace(program->stage(), root);
    published.clear();  // the start state (see below)
    own.clear();
  }
  void TearDown() override {
    fit.reset();
    program->stage().setHost(program->backend);
    TimedTest::TearDown();
  }
  void expectPlaced(double scale, double x, double y) const {
    EXPECT_DOUBLE_EQ(root->scaleX(), scale);
    EXPECT_DOUBLE_EQ(root->scaleY(), scale);
    EXPECT_DOUBLE_EQ(root->x(), x);
    EXPECT_DOUBLE_EQ(root->y(), y);
  }

  rt::Ref<platform::Sprite> root;
  std::optional<ScreenFit> fit;
  std::vector<bool> published;
  std::vector<bool> own;
};

TEST_F(ScreenFitTest, TheStateTheWindowStartsInIsKnownAtOnce) {
  // A player made before any resize takes this state as the choice to store.
  for (StageDisplayState state : {StageDisplayState::Normal, StageDisplayState::FullScreenInteractive}) {
    SCOPED_TRACE(std::string(platform::displayStateName(state)));
    fit.reset();
    Context::call(ORV_SYM("currentFullScreenState"), Value());
    program->stage().noteDisplayState(state);
    published.clear();
    fit.emplace(program->stage(), root);
    EXPECT_EQ(published, std::vector<bool>{state == StageDisplayState::FullScreenInteractive});
  }
  program->stage().noteDisplayState(StageDisplayState::Normal);
}

TEST_F(ScreenFitTest, AUserResizePlacesTheRootAndPublishesTheState) {
  struct Case {
    int width, height;
    double scale, x, y;
  };
  const Case cases[] = {
      {1920, 1080, 1.40625, 240, 0},
      {1000, 1000, 0.9765625, 0, 125},
      {800, 600, 0.78125, 0, 0},
      {1024, 768, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    published.clear();
    program->backend->injectResize(c.width, c.height);
    expectPlaced(c.scale, c.x, c.y);
    EXPECT_EQ(published, std::vector<bool>{false});
  }
  // A minimised window has no size to fit; the last placement stays.
  program->backend->injectResize(800, 600);
  program->backend->injectResize(0, 0);
  program->backend->injectResize(640, 0);
  expectPlaced(0.78125, 0, 0);
}

TEST_F(ScreenFitTest, TheProgramsOwnSwitchPublishesTheRealStateAsItsOwn) {
  // A player made after a switch takes the state the window is in; the players already there do
  // not take the switch for their user's choice. A refused switch is no switch of the program's:
  // the window a player sees stayed a window, and the player records that.
  enum class Host { SizeDuringTheSwitch, SizeLater, Refusing };
  struct Case {
    const char* name;
    Host host;
    std::vector<bool> published;  // by the switch into full screen and back
    std::vector<bool> own;
  };
  const Case cases[] = {
      {"size reported during the switch", Host::SizeDuringTheSwitch, {true, false}, {true, true}},
      {"size reported later", Host::SizeLater, {true, false}, {true, true}},
      {"the window stays a window", Host::Refusing, {false}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateSizeHost late(program->stage(), *program->backend);
    RefusingHost refusing(program->stage(), *program->backend);
    if (c.host == Host::SizeLater) program->stage().setHost(&late);
    if (c.host == Host::Refusing) program->stage().setHost(&refusing);
    published.clear();
    own.clear();

    fit->setFullScreen(true);
    const bool full = c.host != Host::Refusing;
    EXPECT_EQ(Context::lookup(ORV_SYM("currentFullScreenState")).boolValue(), full) << "before the size came";
    late.deliver();
    EXPECT_EQ(program->stage().displayState(),
              full ? StageDisplayState::FullScreenInteractive : StageDisplayState::Normal);
    if (full) expectPlaced(1.40625, 240, 0);
    EXPECT_EQ(Context::lookup(ORV_SYM("currentFullScreenState")).boolValue(), full);
    fit->setFullScreen(false);
    late.deliver();
    expectPlaced(1, 0, 0);
    EXPECT_FALSE(Context::lookup(ORV_SYM("currentFullScreenState")).boolValue());
    EXPECT_EQ(published, c.published);
    EXPECT_EQ(own, c.own);
    EXPECT_FALSE(fit->switchPending());

    // The user's own resize afterwards is reported as the user's.
    own.clear();
    program->backend->injectResize(800, 600);
    EXPECT_EQ(own, std::vector<bool>{false});
    EXPECT_FALSE(ScreenFit::publishingOwnState());
    program->backend->injectResize(1024, 768);
    program->stage().setHost(program->backend);
  }
}

TEST_F(ScreenFitTest, AUserSwitchWhileTheProgramsIsPendingIsReported) {
  LateSizeHost late(program->stage(), *program->backend);
  program->stage().setHost(&late);
  fit->setFullScreen(true);
  ASSERT_TRUE(fit->switchPending());
  // Before the size arrives, the user takes the window out of full screen through the window system.
  program->stage().noteDisplayState(StageDisplayState::Normal);
  program->stage().resize(1280, 720);
  // The switch said where it was going; the user's resize is the user's.
  EXPECT_EQ(published, (std::vector<bool>{true, false}));
  EXPECT_EQ(own, (std::vector<bool>{true, false}));
  EXPECT_FALSE(fit->switchPending());
}

TEST_F(ScreenFitTest, ASwitchWhoseSizeNeverComesStopsWaitingForIt) {
  LateSizeHost late(program->stage(), *program->backend);
  program->stage().setHost(&late);
  fit->setFullScreen(true);
  ASSERT_TRUE(fit->switchPending());
  program->advance(ScreenFit::kPendingFor + 0.5);
  // The window system's later resize in the same state is the user's now.
  program->stage().resize(1600, 900);
  EXPECT_EQ(published, (std::vector<bool>{true, true}));
  EXPECT_EQ(own, (std::vector<bool>{true, false}));
  expectPlaced(900.0 / 768, 200, 0);
}

TEST_F(ScreenFitTest, ARealWindowsSwitchesPublishItsRealStateAsTheProgramsOwnUnlessRefused) {
  std::unique_ptr<platform::sdl::WindowBackend> window;
  try {
    window = std::make_unique<platform::sdl::WindowBackend>(platform::sdl::WindowOptions{});
  } catch (const rt::Error& e) {
    const char* require = std::getenv("ORV_REQUIRE_DISPLAY");
    if (require && std::string(require) == "1") FAIL() << "a display is required: " << e.what();
    GTEST_SKIP() << "no display: " << e.what();
  }
  auto windowRoot = rt::make<platform::Sprite>();
  window->stage().addChild(windowRoot);
  ScreenFit windowFit(window->stage(), windowRoot);
  own.clear();  // the state the window starts in
  // The window system's size events come through the queue, some time after the switch.
  auto pump = [&] {
    for (int i = 0; i < 30; ++i) {
      window->pumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "into full screen" : "back to the window");
    own.clear();
    windowFit.setFullScreen(on);
    pump();
    // Without a window manager nobody carries a switch into full screen out: the window stays a
    // window and says so. Either way the root fits the size the window has.
    const StageDisplayState state = window->stage().displayState();
    EXPECT_TRUE(state == StageDisplayState::Normal || (on && state == StageDisplayState::FullScreenInteractive));
    platform::Letterbox expected =
        platform::Letterbox::fit(window->stage().stageWidth(), window->stage().stageHeight());
    EXPECT_DOUBLE_EQ(windowRoot->scaleX(), expected.scale);
    EXPECT_DOUBLE_EQ(windowRoot->x(), expected.x);
    EXPECT_EQ(Context::lookup(ORV_SYM("currentFullScreenState")).boolValue(),
              state == StageDisplayState::FullScreenInteractive);
    if (on && state == StageDisplayState::Normal) {
      EXPECT_EQ(own, std::vector<bool>{false}) << "the refusal was not published as the window's own state";
    } else {
      EXPECT_EQ(own, std::vector<bool>(own.size(), true)) << "a switch of the program's was taken for the user's";
    }
  }
}

}  // namespace
}  // namespace orv::game

// SDL's X11 start-up opens a D-Bus connection whose library keeps its memory until
// dbus_shutdown(), which SDL never calls; the window test would read it as a leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
