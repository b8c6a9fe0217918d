#include "platform/sdl/WindowBackend.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_LEAK_CHECKED 1
#endif
#if defined(ORV_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/io/System.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlEvents.h"
#include "runtime/Error.h"

// Last: with X11, Xlib defines macros (None, Bool, Status) that other headers must not see.
#include <SDL_syswm.h>

namespace orv::platform::sdl {

namespace {

/// How long a window manager gets to carry out a full-screen switch before it counts as refused.
constexpr Uint32 kSwitchWaitMs = 300;

/// The size the window system really gave the window, in window units. SDL takes a full-screen
/// switch for done at once and reports the desktop's size from then on; on X11 without a window
/// manager nobody carries the switch out, so the X server is asked.
SDL_Point systemWindowSize(SDL_Window* window) {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window, &size.x, &size.y);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  XWindowAttributes attributes;
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
    size = {attributes.width, attributes.height};
  }
#endif
  return size;
}

/// Whether the renderer's OpenGL is a rasterizer on the CPU (Mesa's llvmpipe, softpipe or swrast on
/// a machine without a graphics chip). Read while the renderer's context is current.
bool cpuRasterizer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::string_view(info.name).find("opengl") == std::string_view::npos) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kRendererName = 0x1F01;  // GL_RENDERER
  const unsigned char* name = getString ? getString(kRendererName) : nullptr;
  if (!name) return false;
  std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software Rasterizer") != n.npos ||
         n.find("swrast") != n.npos;
}

/// Under the leak checker, keeps every OpenGL driver module loaded until the process ends. Mesa's
/// driver keeps an allocation that only its own data reaches; once the renderer that loaded it is
/// gone the driver is unloaded, and the leak checker would count that allocation against us.
void keepGlDriversLoaded() {
#if defined(ORV_LEAK_CHECKED)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.ends_with("_dri.so")) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& options) {
  // The window's class, which a desktop shows the window under, is the application's file name
  // rather than the executable's, unless the user chose one; SDL reads it when the video starts.
  const std::string& file = System::packageInfo().file;
  if (!file.empty()) ::setenv("SDL_VIDEO_X11_WMCLASS", file.c_str(), 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw rt::Error(std::string("Cannot open a window: no display (") + SDL_GetError() + ")");
  }
  // Without a display SDL falls back to drivers that draw nowhere; a window nobody can see is no
  // window, unless the user asked for such a driver by name.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw rt::Error("Cannot open a window: no display (only the \"" + driver + "\" video driver is available)");
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw rt::Error("Cannot open a window (" + why + ")");
  }
  Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* renderer = nullptr;
  if (options.accelerated) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (renderer) keepGlDriversLoaded();
  // OpenGL rasterized on the CPU draws the same picture for five to seven times the CPU of SDL's
  // own software renderer, spread over its threads (bench_window): where nothing draws faster, the
  // software renderer is taken, unless the user named a render driver.
  if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && cpuRasterizer(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    // The window's pixels then go straight to the window system, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer) {
    renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    software_ = true;
  }
  if (!renderer) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw rt::Error("Cannot create a renderer for the window (" + why + ")");
  }
  auto device = std::make_unique<RenderDevice>(renderer);
  auto canvas = std::make_unique<SdlCanvas>(*device, 0, 0);  // sized as each frame begins
  attachDevice(std::move(device), std::move(canvas));
  // Text input is switched on only while an input field has the focus.
  SDL_StopTextInput();
}

WindowBackend::~WindowBackend() {
  detachDevice();
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowBackend::pumpEvents() { translateEvents(*this, [](SDL_Event& e) { return SDL_PollEvent(&e) != 0; }); }

void WindowBackend::present() { SDL_RenderPresent(device().renderer()); }

void WindowBackend::presentAreas(const std::vector<Rectangle>& areas) {
  if (!software_) {
    present();
    return;
  }
  // What presenting does on the software renderer, for the changed areas only.
  SDL_RenderFlush(device().renderer());
  updates_.clear();
  for (const Rectangle& a : areas) updates_.push_back({int(a.x), int(a.y), int(a.width), int(a.height)});
  if (SDL_UpdateWindowSurfaceRects(window_, updates_.data(), int(updates_.size())) != 0) present();
}

Point WindowBackend::drawableSize() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(device().renderer(), &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  return {double(w), double(h)};
}

Point WindowBackend::toStage(double x, double y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Point d = drawableSize();
  if (ww <= 0 || wh <= 0) return {x, y};
  return {x * d.x / ww, y * d.y / wh};
}

Point WindowBackend::applyDisplayState(StageDisplayState state) {
  Uint32 mode = state == StageDisplayState::Normal ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, mode);
  // Let the window system answer, so the size read below is the new one where it can be.
  SDL_PumpEvents();
  SDL_Point believed{0, 0};
  SDL_GetWindowSize(window_, &believed.x, &believed.y);
  SDL_Point real = systemWindowSize(window_);
  for (Uint32 start = SDL_GetTicks(); (real.x != believed.x || real.y != believed.y) &&
                                      SDL_GetTicks() - start < kSwitchWaitMs;) {
    SDL_Delay(5);
    SDL_PumpEvents();
    SDL_GetWindowSize(window_, &believed.x, &believed.y);
    real = systemWindowSize(window_);
  }
  if (real.x != believed.x || real.y != believed.y) {
    // Nobody carried the switch out: a window that stays windowed is told so, and SDL is given the
    // size the window has, which the renderer and the pointer mapping then follow.
    if (mode != 0) {
      SDL_SetWindowFullscreen(window_, 0);
      stage().noteDisplayState(StageDisplayState::Normal);
    }
    SDL_SetWindowSize(window_, real.x, real.y);
    SDL_PumpEvents();
  }
  return drawableSize();
}

void WindowBackend::refreshDisplayState() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  bool stageFull = stage().displayState() != StageDisplayState::Normal;
  if (full != stageFull) {
    stage().noteDisplayState(full ? StageDisplayState::FullScreenInteractive : StageDisplayState::Normal);
  }
}

void WindowBackend::setTextInput(bool active) {
  if (active) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

std::string WindowBackend::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

void WindowBackend::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

}  // namespace orv::platform::sdl
