// A press, its release and the click they make act on what lies under their own position, in the
// frame they arrive in, whatever the last hover search saw: a jump of the pointer and a press in one
// batch of input (touch screens, pen tablets, remote desktops and automation send exactly that), or a
// press with no move before it. Checked through the offscreen back end, through the window back end's
// translation of SDL's events, and through a real window's event queue.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Button.h"
#include "framework/display/ui/Layer.h"
#include "framework/program/Program.h"
#include "platform/display/Sprite.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/WindowBackend.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::display::test {
namespace {

using Lines = std::vector<std::string>;
using rt::Point;
using ui::Layer;

enum class Step { Move, Down, Up };
struct PointerStep {
  Step step;
  double x, y;
};

/// Two buttons side by side in one input layer, "left" at (0, 0) and "right" at (200, 0), both
/// 100 x 100, with what the pointer does to them logged in order.
class TwoButtons {
 public:
  explicit TwoButtons(platform::Stage& stage) : root_(rt::make<platform::Sprite>()) {
    stage.addChild(root_.get());
    layer_ = Entity::create<ui::Layer>(rt::record({{"name", "gameLayer"}}));
    Layer::init(Value(root_), rt::array({Value(layer_)}), Value());
    left = box("left", {0, 0});
    right = box("right", {200, 0});
  }

  [[nodiscard]] bool registered() const { return layer_->tileCount() == 2; }
  static std::string stateOf(const Ref<Element>& e) { return toString(e->lookup(Sym("state"))); }

  Ref<Element> left, right;
  Lines log;

 private:
  Ref<Element> box(const char* name, Point pos) {
    auto e = Entity::create<Element>(rt::record({{"name", name},
                                                 {"pos", Value(pos)},
                                                 {"dimensions", Value(Point{100, 100})},
                                                 {"traits", rt::array({Value(Entity::create<ui::Button>())})}}));
    auto& g = static_cast<platform::Sprite*>(e->display())->graphics();
    g.beginFill(0x808080);
    g.drawRect(0, 0, 100, 100);
    g.endFill();
    layer_->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(e)})));
    for (const char* key : {"mouseOver", "mouseOut", "mouseDown", "mouseUp", "click"}) {
      const std::string label = std::string(name) + ":" + key;
      e->on(Sym(key), Value(rt::fn([this, label](Value) { log.push_back(label); })));
    }
    return e;
  }

  rt::Ref<platform::Sprite> root_;
  Ref<ui::Layer> layer_;
};

/// Each batch arrives while the pointer hovers the left button, handled in an earlier frame, and
/// is followed by one frame.
struct BatchCase {
  const char* name;
  std::vector<PointerStep> batch;
  Lines expected;
  const char* leftState;
  const char* rightState;
};

const BatchCase kBatches[] = {
    {"the pointer jumps and clicks at once",
     {{Step::Move, 250, 50}, {Step::Down, 250, 50}, {Step::Up, 250, 50}},
     {"left:mouseOut", "right:mouseOver", "right:mouseDown", "right:mouseUp", "right:click"},
     "up",
     "over"},
    {"a click with no move before it",
     {{Step::Down, 250, 50}, {Step::Up, 250, 50}},
     {"left:mouseOut", "right:mouseOver", "right:mouseDown", "right:mouseUp", "right:click"},
     "up",
     "over"},
    {"a press over one button and its release over the other",
     {{Step::Down, 250, 50}, {Step::Up, 50, 50}},
     {"left:mouseOut", "right:mouseOver", "right:mouseDown", "right:mouseOut", "left:mouseOver", "left:mouseUp"},
     "over",
     "up"},
    {"a press where the pointer already stood",
     {{Step::Down, 50, 50}, {Step::Up, 50, 50}},
     {"left:mouseDown", "left:mouseUp", "left:click"},
     "over",
     "up"},
    {"a press on empty ground after a jump",
     {{Step::Move, 150, 50}, {Step::Down, 150, 50}, {Step::Up, 150, 50}},
     {"left:mouseOut"},
     "up",
     "up"},
};

SDL_Event sdlEvent(const PointerStep& s, Uint32 windowId = 0) {
  SDL_Event e{};
  if (s.step == Step::Move) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = static_cast<Sint32>(s.x);
    e.motion.y = static_cast<Sint32>(s.y);
    return e;
  }
  e.type = s.step == Step::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = windowId;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = s.step == Step::Down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(s.x);
  e.button.y = static_cast<Sint32>(s.y);
  return e;
}

void inject(platform::Backend& backend, const PointerStep& s) {
  switch (s.step) {
    case Step::Move:
      backend.injectPointerMove(s.x, s.y);
      break;
    case Step::Down:
      backend.injectPointerDown(s.x, s.y);
      break;
    case Step::Up:
      backend.injectPointerUp(s.x, s.y);
      break;
  }
}

TEST(LayerPress, ABatchOfPointerInputActsWhereEachPressAndReleaseHappen) {
  enum class Route { Injected, SdlTranslation };
  for (Route route : {Route::Injected, Route::SdlTranslation}) {
    for (const BatchCase& c : kBatches) {
      SCOPED_TRACE(std::string(route == Route::Injected ? "injected: " : "SDL events: ") + c.name);
      orv::test::Headless program;
      TwoButtons scene(program.stage());
      program.advance(0.1);  // the buttons' tiles
      ASSERT_TRUE(scene.registered());
      program.backend->injectPointerMove(50, 50);
      program.frames(1);
      ASSERT_EQ(TwoButtons::stateOf(scene.left), "over");
      scene.log.clear();

      if (route == Route::Injected) {
        for (const PointerStep& s : c.batch) inject(*program.backend, s);
      } else {
        size_t at = 0;
        platform::sdl::translateEvents(*program.backend, [&](SDL_Event& e) {
          if (at == c.batch.size()) return false;
          e = sdlEvent(c.batch[at++]);
          return true;
        });
      }
      EXPECT_EQ(scene.log, c.expected) << "as the batch arrived";
      program.frames(1);
      EXPECT_EQ(scene.log, c.expected) << "after its frame";
      EXPECT_EQ(TwoButtons::stateOf(scene.left), c.leftState);
      EXPECT_EQ(TwoButtons::stateOf(scene.right), c.rightState);
    }
  }
}

TEST(LayerPress, ABatchInARealWindowsQueueActsWhereEachPressAndReleaseHappen) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::sdl::WindowOptions window;
  window.title = "Orvathil press test";
  window.hidden = true;
  window.width = 400;
  window.height = 200;
  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(Program::Windowed{.window = window, .packages = {}});
  } catch (const rt::Error& e) {
    const char* require = std::getenv("ORV_REQUIRE_DISPLAY");
    if (require && std::string(require) == "1") FAIL() << "a display is required: " << e.what();
    GTEST_SKIP() << "no display: " << e.what();
  }
  auto& backend = static_cast<platform::sdl::WindowBackend&>(program->backend());
  const Uint32 id = SDL_GetWindowID(backend.window());
  auto push = [id](const PointerStep& s) {
    SDL_Event e = sdlEvent(s, id);
    SDL_PushEvent(&e);
  };
  TwoButtons scene(program->stage());
  // The buttons take their tiles after a short delay of the system clock.
  for (int i = 0; i < 200 && !scene.registered(); ++i) {
    program->frame();
    SDL_Delay(5);
  }
  ASSERT_TRUE(scene.registered());
  // One window for every case (a virtual screen refuses many quick connections): each starts with
  // the pointer over the left button.
  for (const BatchCase& c : kBatches) {
    SCOPED_TRACE(c.name);
    push({Step::Move, 50, 50});
    program->frame();
    ASSERT_EQ(TwoButtons::stateOf(scene.left), "over");
    scene.log.clear();
    for (const PointerStep& s : c.batch) push(s);
    program->frame();
    EXPECT_EQ(scene.log, c.expected);
    EXPECT_EQ(TwoButtons::stateOf(scene.left), c.leftState);
    EXPECT_EQ(TwoButtons::stateOf(scene.right), c.rightState);
  }
}

}  // namespace
}  // namespace orv::display::test
