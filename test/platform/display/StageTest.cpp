/*
 * Checks how a window's size, pointer and focus reach the stage. The Letterbox tests compare the
 * fitted scale and offsets with worked values, then send pointer positions through a backend and
 * expect the same logical point from the event and from the helper. The StageEvents tests record
 * stage events in order of arrival while the window is resized, switched to full screen or loses
 * focus, so both the number and the order of events count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/display/Letterbox.h"
#include "platform/events/MouseEvent.h"
#include "platform/display/Sprite.h"
#include "platform/offscreen/OffscreenBackend.h"

namespace orv::platform {
namespace {

struct LetterboxCase {
  const char* name;
  double width, height;
  double scale, x, y;
};

TEST(Letterbox, FitsTheLogicalStageByHeightOrWidthAndCentresIt) {
  // The scale is the smaller of width / 1024 and height / 768, and each offset is half of what
  // remains. For 1920 × 1080 that is min(1.875, 1.40625); 1024 * 1.40625 = 1440, leaving (1920 -
  // 1440) / 2 = 240. Sizes that are zero, NaN or infinite give scale 1 and no offset.
  const LetterboxCase cases[] = {
      {"the logical size", 1024, 768, 1, 0, 0},
      {"wider: bars left and right", 1920, 1080, 1.40625, 240, 0},
      {"square: bars above and below", 1000, 1000, 0.9765625, 0, 125},
      {"smaller, same shape", 800, 600, 0.78125, 0, 0},
      {"twice as wide", 2048, 768, 1, 512, 0},
      {"twice as tall", 1024, 1536, 1, 0, 384},
      {"one pixel wider: half-pixel bars", 1025, 768, 1, 0.5, 0},
      {"minimised", 0, 0, 1, 0, 0},  // the caller keeps its last letterbox
      {"no height", 640, 0, 1, 0, 0},
      {"no width", std::nan(""), 768, 1, 0, 0},
      {"endless width", HUGE_VAL, 768, 1, 0, 0},
      {"endless height", 1024, HUGE_VAL, 1, 0, 0},
      {"endless both ways", HUGE_VAL, HUGE_VAL, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Letterbox lb = Letterbox::fit(c.width, c.height);
    EXPECT_DOUBLE_EQ(lb.scale, c.scale);
    EXPECT_DOUBLE_EQ(lb.x, c.x);
    EXPECT_DOUBLE_EQ(lb.y, c.y);
  }
}

struct PointerCase {
  const char* name;
  int windowWidth, windowHeight;
  double pointerX, pointerY;  // window pixels
  double logicalX, logicalY;
};

TEST(Letterbox, PointerPositionsMapBackToLogicalCoordinates) {
  // The logical point is (pointer - offset) / scale: in the wide window x = 1680 gives (1680 -
  // 240) / 1.40625 = 1024.
  const PointerCase cases[] = {
      {"logical size, centre", 1024, 768, 512, 384, 512, 384},
      {"wide window, top left of the stage", 1920, 1080, 240, 0, 0, 0},
      {"wide window, centre", 1920, 1080, 960, 540, 512, 384},
      {"wide window, bottom right of the stage", 1920, 1080, 1680, 1080, 1024, 768},
      {"square window, top centre of the stage", 1000, 1000, 500, 125, 512, 0},
      {"square window, bottom left of the stage", 1000, 1000, 0, 875, 0, 768},
      {"smaller window, centre", 800, 600, 400, 300, 512, 384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offscreen::OffscreenBackend backend(c.windowWidth, c.windowHeight);
    Stage& stage = backend.stage();
    // The stage reports window pixels, not the logical size; the letterbox below is computed from
    // them.
    ASSERT_EQ(stage.stageWidth(), c.windowWidth);
    // The program's root, placed the way the shell places it, with a logical-size target.
    auto root = rt::make<Sprite>();
    Letterbox lb = Letterbox::fit(stage.stageWidth(), stage.stageHeight());
    root->setScaleX(lb.scale);
    root->setScaleY(lb.scale);
    root->setX(lb.x);
    root->setY(lb.y);
    root->graphics().beginFill(0);
    // Half a unit larger than the logical stage, so that a pointer exactly on the right or bottom
    // edge, such as (1024, 768), still lands on the root.
    root->graphics().drawRect(0, 0, 1024.5, 768.5);
    stage.addChild(root);
    MouseEvent seen(events::mouseMove);
    root->on(events::mouseMove, [&](Event& e) { seen = e.as<MouseEvent>(); });
    backend.injectPointerMove(c.pointerX, c.pointerY);
    EXPECT_NEAR(seen.localX, c.logicalX, 1e-9);
    EXPECT_NEAR(seen.localY, c.logicalY, 1e-9);
    Point viaHelper = lb.toLogical({c.pointerX, c.pointerY});
    EXPECT_NEAR(viaHelper.x, c.logicalX, 1e-9);
    EXPECT_NEAR(viaHelper.y, c.logicalY, 1e-9);
    Point there = lb.toWindow(viaHelper);
    EXPECT_NEAR(there.x, c.pointerX, 1e-9);
  }
}

class StageEvents : public ::testing::Test {
 protected:
  // The window starts at 1024 × 768; the second pair is the size it takes in full screen.
  StageEvents() : backend(1024, 768, 1920, 1080) {
    for (EventType t : {events::resize, events::activate, events::deactivate, events::focusIn, events::focusOut}) {
      backend.stage().on(t, [this](Event& e) {
        // The size is read while the event is being sent, so the log also shows that the stage
        // already has its new size when listeners run.
        log.push_back(std::string(e.typeName()) + (e.type() == events::resize ? " " + size() : ""));
      });
    }
  }
  std::string size() {
    return std::to_string(backend.stage().stageWidth()) + "x" + std::to_string(backend.stage().stageHeight());
  }
  offscreen::OffscreenBackend backend;
  std::vector<std::string> log;
};

TEST_F(StageEvents, ResizeIsSentOnceForEachRealChange) {
  backend.injectResize(800, 600);
  backend.injectResize(800, 600);
  backend.injectResize(0, 0);  // minimised
  backend.injectResize(640, 0);
  // The repeated size and the two sizes with a zero in them add no entry, and the frame rendered
  // afterwards is still 800 wide.
  EXPECT_EQ(log, (std::vector<std::string>{"resize 800x600"}));
  backend.render();
  EXPECT_EQ(backend.capture()->width(), 800);
}

TEST_F(StageEvents, FullScreenResizesBeforeTheCallReturns) {
  StageDisplayState stateDuringResize = StageDisplayState::Normal;
  backend.stage().on(events::resize, [&](Event&) { stateDuringResize = backend.stage().displayState(); });
  backend.stage().setDisplayState(StageDisplayState::FullScreenInteractive);
  // Checked straight after the call, with nothing injected in between: the resize must come from
  // setDisplayState itself, with the new state already readable in the listener.
  EXPECT_EQ(log, (std::vector<std::string>{"resize 1920x1080"}));
  EXPECT_EQ(stateDuringResize, StageDisplayState::FullScreenInteractive);
  EXPECT_EQ(displayStateName(backend.stage().displayState()), "fullScreenInteractive");
  // The window system's own report of the same size comes later and adds nothing.
  backend.injectResize(1920, 1080);
  EXPECT_EQ(log.size(), 1u);
  backend.stage().setDisplayState(StageDisplayState::Normal);
  // Leaving full screen brings back the size the window had before.
  EXPECT_EQ(log.back(), "resize 1024x768");
}

TEST_F(StageEvents, WindowFocusBecomesActivationAndFocusEvents) {
  backend.injectFocus(false);
  backend.injectFocus(false);
  backend.injectFocus(true);
  // The second loss of focus adds nothing. Focus goes before deactivation and returns after
  // activation.
  EXPECT_EQ(log, (std::vector<std::string>{"focusOut", "deactivate", "activate", "focusIn"}));
}

TEST_F(StageEvents, CloseRequestsEndTheLoop) {
  EXPECT_FALSE(backend.closeRequested());
  backend.stage().close();
  EXPECT_TRUE(backend.closeRequested());
  // Needs its own backend, because the first one already reports a close request and would hide a
  // quit that had no effect.
  offscreen::OffscreenBackend other(10, 10);
  other.injectQuit();
  EXPECT_TRUE(other.closeRequested());
}

}  // namespace
}  // namespace orv::platform
