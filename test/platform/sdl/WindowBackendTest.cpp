#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/TestScene.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/io/System.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/sdl/SoundMixerSdl.h"
#include "platform/sdl/WindowBackend.h"
#include "runtime/Error.h"
#include "support/EnvGuard.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers must not see.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace orv::platform {
namespace {

using testing::channelDistance;
using testing::hex;

/// Opens a real window; without a display the test is skipped, unless ORV_REQUIRE_DISPLAY=1 asks
/// for a display (CI runs under Xvfb), in which case it fails.
std::unique_ptr<sdl::WindowBackend> openWindow() {
  try {
    sdl::WindowOptions options;
    options.title = "Orvathil window test";
    options.width = testing::kSceneWidth;
    options.height = testing::kSceneHeight;
    return std::make_unique<sdl::WindowBackend>(options);
  } catch (const rt::Error& e) {
    const char* require = std::getenv("ORV_REQUIRE_DISPLAY");
    if (require && std::string(require) == "1") {
      ADD_FAILURE() << "a display is required: " << e.what();
    } else {
      GTEST_LOG_(INFO) << e.what();
    }
    return nullptr;
  }
}

/// The X11 class the window system knows the window by ("name/class" when they differ).
std::string windowClass(sdl::WindowBackend& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window.window(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return "";
  XClassHint hint{};
  if (XGetClassHint(info.info.x11.display, info.info.x11.window, &hint) == 0) return "";
  std::string name = hint.res_name ? hint.res_name : "", cls = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name == cls ? name : name + "/" + cls;
}

TEST(WindowBackend, DrawsTheSceneIntoARealWindowLikeTheOffscreenBackEnd) {
  auto window = openWindow();
  if (!window) {
    if (!HasFailure()) GTEST_SKIP() << "no display";
    return;
  }
  GTEST_LOG_(INFO) << "video driver " << window->videoDriver() << ", renderer " << window->rendererName();
  ASSERT_EQ(window->stage().stageWidth(), testing::kSceneWidth);
  testing::buildScene(window->stage());
  int frames = 0;
  window->stage().on(events::enterFrame, [&](Event&) { ++frames; });

  window->pumpEvents();
  window->dispatchEnterFrame();
  window->render();
  std::string path = testing::buildPath("window-screenshot.png");
  window->saveScreenshot(path);
  window->present();
  EXPECT_EQ(frames, 1);

  auto shot = BitmapData::load(path);
  ASSERT_EQ(shot->width(), testing::kSceneWidth);
  for (const auto& p : testing::sceneProbes()) {
    uint32_t c = shot->getPixel32(p.x, p.y) & 0xFFFFFF;
    EXPECT_LE(channelDistance(c, p.rgb), 4) << p.what << " on " << window->rendererName() << ": " << hex(c)
                                             << ", expected " << hex(p.rgb);
  }
  // The same display list through the offscreen back end: hardware renderers sample edges a little
  // differently, so only a few edge pixels may disagree.
  offscreen::OffscreenBackend offscreen(testing::kSceneWidth, testing::kSceneHeight);
  testing::buildScene(offscreen.stage());
  offscreen.render();
  auto reference = offscreen.capture();
  int off = 0;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) off += channelDistance(shot->getPixel32(x, y), reference->getPixel32(x, y)) > 24;
  }
  EXPECT_LT(off, shot->width() * shot->height() / 50) << "window and offscreen renders differ; see " << path;
}

TEST(WindowBackend, PumpsQueuedOsEventsThroughTheTranslation) {
  auto window = openWindow();
  if (!window) {
    if (!HasFailure()) GTEST_SKIP() << "no display";
    return;
  }
  window->pumpEvents();
  int escape = 0;
  window->stage().on(events::keyDown, [&](Event& e) { escape = e.as<KeyboardEvent>().keyCode; });
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window->window());
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  window->pumpEvents();
  EXPECT_EQ(escape, 27);
  EXPECT_TRUE(window->closeRequested());

  // A key press and the text it typed come as one event.
  std::vector<std::pair<int, int>> keys;
  window->stage().on(events::keyDown, [&](Event& e) {
    keys.emplace_back(e.as<KeyboardEvent>().keyCode, e.as<KeyboardEvent>().charCode);
  });
  key.key.keysym.sym = SDLK_a;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = key.key.windowID;
  text.text.text[0] = 'a';
  SDL_PushEvent(&text);
  window->pumpEvents();
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{65, 97}}));
}

// OpenGL rasterized on the CPU costs several times the CPU of SDL's own software renderer for the
// same picture: there the window takes the software renderer, unless a render driver was named.
TEST(WindowBackend, TakesTheSoftwareRendererOverOpenGlRasterizedOnTheCpu) {
  auto window = openWindow();
  if (!window) {
    if (!HasFailure()) GTEST_SKIP() << "no display";
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  auto named = openWindow();
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  ASSERT_TRUE(named);
  if (named->rendererName() != "opengl") GTEST_SKIP() << "no OpenGL here (" << named->rendererName() << ")";
  // The named renderer's context is the current one.
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  ASSERT_NE(getString, nullptr);
  const std::string gl = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  const bool cpu = gl.find("llvmpipe") != gl.npos || gl.find("softpipe") != gl.npos || gl.find("swrast") != gl.npos;
  if (cpu) {
    EXPECT_EQ(window->rendererName(), "software") << "OpenGL here is " << gl;
  } else {
    EXPECT_NE(window->rendererName(), "software") << "OpenGL here is " << gl;
  }
}

// The desktop shows an application by the name the program hands over as its package's file name:
// the window's class, and the name the sound server gives the game's stream. A name the user set for
// the library stays.
TEST(WindowBackend, TheWindowAndTheSoundAreNamedAfterThePackage) {
  orv::test::EnvGuard env;
  env.set("SDL_VIDEO_X11_WMCLASS", std::nullopt);
  env.set("SDL_APP_NAME", std::nullopt);
  env.set("SDL_AUDIODRIVER", "dummy");
  const System::PackageInfo before = System::packageInfo();
  System::setPackageInfo("Maker", "PackageTest", "org.example.packagetest", "2.0");
  auto window = openWindow();
  if (window) {
    if (window->videoDriver() == "x11") EXPECT_EQ(windowClass(*window), "PackageTest");
    window = nullptr;
    // A class the user asked the library for wins.
    env.set("SDL_VIDEO_X11_WMCLASS", "Chosen");
    window = openWindow();
    if (window && window->videoDriver() == "x11") EXPECT_EQ(windowClass(*window), "Chosen");
    window = nullptr;
  }
  try {
    SoundMixerSdl mixer;
  } catch (const rt::Error& e) {
    GTEST_LOG_(INFO) << e.what();
  }
  const char* app = SDL_GetHint(SDL_HINT_APP_NAME);
  EXPECT_STREQ(app ? app : "", "PackageTest");
  System::setPackageInfo(before.company, before.file, before.identifier, before.version);
  SDL_ResetHint(SDL_HINT_APP_NAME);
}

}  // namespace
}  // namespace orv::platform

// SDL's X11 start-up opens a D-Bus connection whose library keeps its memory until dbus_shutdown(),
// which SDL 2.26 never calls: that would read as a leak at exit. (The window back end keeps Mesa's
// driver loaded itself, for the same reason.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
