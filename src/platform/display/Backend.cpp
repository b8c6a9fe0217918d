#include "platform/display/Backend.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/display/DisplayRenderer.h"
#include "platform/sdl/Keyboard.h"
#include "runtime/Error.h"

namespace orv::platform {

Backend::Backend() : stage_(rt::make<Stage>()) { stage_->setHost(this); }

Backend::~Backend() {
  stage_->setHost(nullptr);
  // Textures die with the renderer; pictures notice through the device's serial.
  canvas_.reset();
  device_.reset();
}

void Backend::attachDevice(std::unique_ptr<RenderDevice> device) {
  canvas_.reset();
  device_ = std::move(device);
  if (!device_) return;
  Point size = drawableSize();
  canvas_ = std::make_unique<SdlCanvas>(*device_, static_cast<int>(size.x), static_cast<int>(size.y));
  stage_->resize(static_cast<int>(size.x), static_cast<int>(size.y));
}

std::string Backend::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(device_->renderer(), &info) != 0) return "unknown";
  return info.name;
}

void Backend::render() {
  SDL_Renderer* r = device_->renderer();
  Point size = drawableSize();
  canvas_->begin(static_cast<int>(size.x), static_cast<int>(size.y));
  uint32_t c = stage_->color();
  SDL_SetRenderDrawColor(r, Uint8(c >> 16), Uint8(c >> 8), Uint8(c), 255);
  SDL_RenderClear(r);
  DisplayRenderer(*canvas_).renderContent(*stage_, Matrix{}, ColorTransform{});
}

rt::Ref<BitmapData> Backend::capture() const {
  Point size = drawableSize();
  auto shot = rt::make<BitmapData>(static_cast<int>(size.x), static_cast<int>(size.y), false, 0xFF000000);
  auto& px = shot->mutablePixels();
  if (SDL_RenderReadPixels(device_->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), shot->width() * 4) != 0) {
    throw rt::Error(std::string("Cannot read the frame back (") + SDL_GetError() + ")");
  }
  // The back buffer's alpha means nothing on screen.
  for (uint32_t& p : px) p |= 0xFF000000;
  shot->markChanged();
  return shot;
}

void Backend::saveScreenshot(const std::string& path) const { capture()->savePng(path); }

KeyModifiers Backend::modifiers() const {
  return {(mods_ & KMOD_SHIFT) != 0, (mods_ & KMOD_CTRL) != 0, (mods_ & KMOD_ALT) != 0};
}

void Backend::handleEvent(const SDL_Event& e) {
  Stage& stage = *stage_;
  switch (e.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_MOUSEMOTION:
      stage.pointerMove(toStage(e.motion.x, e.motion.y), modifiers());
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT     ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                   : e.button.button == SDL_BUTTON_RIGHT  ? 3
                                                          : 0;
      if (button) stage.pointerButton(toStage(e.button.x, e.button.y), button, e.type == SDL_MOUSEBUTTONDOWN, modifiers());
      break;
    }
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches) stage.pointerWheel(notches, modifiers());
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      mods_ = e.key.keysym.mod;
      const SDL_Keysym& k = e.key.keysym;
      KeyModifiers m = modifiers();
      stage.keyEvent(e.type == SDL_KEYDOWN, Keyboard::keyCode(k.sym, k.scancode),
                     Keyboard::charCode(k.sym, k.scancode, m.shift, (k.mod & KMOD_CAPS) != 0), m);
      break;
    }
    case SDL_TEXTINPUT:
      stage.textInput(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          windowResized(e.window.data1, e.window.data2);
          refreshDisplayState();
          Point size = drawableSize();
          stage.resize(static_cast<int>(size.x), static_cast<int>(size.y));
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          stage.setWindowActive(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          stage.setWindowActive(false);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          stage.pointerLeave();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

namespace {

int whole(double v) { return static_cast<int>(std::lround(v)); }

SDL_Event windowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

}  // namespace

void Backend::injectPointerMove(double x, double y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = whole(x);
  e.motion.y = whole(y);
  handleEvent(e);
}

void Backend::injectPointerDown(double x, double y, int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = Uint8(button == 2 ? SDL_BUTTON_MIDDLE : button == 3 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = whole(x);
  e.button.y = whole(y);
  handleEvent(e);
}

void Backend::injectPointerUp(double x, double y, int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = Uint8(button == 2 ? SDL_BUTTON_MIDDLE : button == 3 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
  e.button.state = SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = whole(x);
  e.button.y = whole(y);
  handleEvent(e);
}

void Backend::injectWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  handleEvent(e);
}

void Backend::injectPointerLeave() { handleEvent(windowEvent(SDL_WINDOWEVENT_LEAVE)); }

void Backend::injectKeyDown(SDL_Keycode key, uint16_t mods, bool repeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;
  e.key.keysym.mod = mods;
  handleEvent(e);
}

void Backend::injectKeyUp(SDL_Keycode key, uint16_t mods) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;
  e.key.keysym.mod = mods;
  handleEvent(e);
}

void Backend::injectTextInput(const std::string& utf8) {
  // SDL delivers text in pieces that fit its event; split the same way, on character boundaries.
  size_t at = 0;
  while (at < utf8.size()) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    size_t n = std::min(utf8.size() - at, sizeof(e.text.text) - 1);
    while (n > 0 && at + n < utf8.size() && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
    std::memcpy(e.text.text, utf8.data() + at, n);
    e.text.text[n] = '\0';
    handleEvent(e);
    at += n;
  }
}

void Backend::injectFocus(bool gained) {
  handleEvent(windowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST));
}

void Backend::injectResize(int width, int height) { handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, width, height)); }

void Backend::injectQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  handleEvent(e);
}

}  // namespace orv::platform
