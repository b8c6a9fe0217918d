/*
 * Turns SDL events into calls on a `Backend`, which is the only place their effect goes; nothing
 * is kept between calls. `translateEvents` pulls events from its source and decides what to merge,
 * then passes each remaining one to `translateEvent`, which switches on the type. Key presses from
 * both paths meet in `translateKeyDown`, so they get the same key code and modifiers whether or
 * not text came with them.
 */
#include "platform/sdl/SdlEvents.h"

#include "platform/display/Backend.h"
#include "platform/sdl/Keyboard.h"

namespace orv::platform::sdl {

namespace {

KeyModifiers modifiers(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CAPS) != 0};
}

// 0 stands for a button that is not passed on; `translateEvent` drops the event on it.
int button(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_RIGHT:
      return 3;
    default:
      return 0;
  }
}

void translateWindowEvent(Backend& backend, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      backend.injectResize(e.data1, e.data2);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      backend.injectFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      backend.injectFocus(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      backend.injectExpose();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      backend.injectPointerLeave();
      break;
    default:
      break;
  }
}

// `typed` may be null, for a press with no text; the back end then gets an empty string.
void translateKeyDown(Backend& backend, const SDL_KeyboardEvent& e, const char* typed) {
  const SDL_Keysym& k = e.keysym;
  backend.injectKeyDown(Keyboard::keyCode(k.sym, k.scancode), modifiers(k.mod), typed ? typed : "");
}

}  // namespace

void translateEvent(Backend& backend, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      backend.injectQuit();
      break;
    case SDL_MOUSEMOTION:
      backend.injectPointerMove(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = button(e.button.button);
      if (!b) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        backend.injectPointerDown(e.button.x, e.button.y, b);
      } else {
        backend.injectPointerUp(e.button.x, e.button.y, b);
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      backend.injectWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_KEYDOWN:
      translateKeyDown(backend, e.key, {});
      break;
    case SDL_KEYUP: {
      const SDL_Keysym& k = e.key.keysym;
      backend.injectKeyUp(Keyboard::keyCode(k.sym, k.scancode), modifiers(k.mod));
      break;
    }
    case SDL_TEXTINPUT:
      backend.injectTextInput(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      translateWindowEvent(backend, e.window);
      break;
    default:
      break;
  }
}

void translateEvents(Backend& backend, const std::function<bool(SDL_Event&)>& next) {
  SDL_Event e;
  SDL_Event motion;
  SDL_Event ahead;
  bool moved = false;
  bool hasAhead = false;
  // Hands out the event read ahead before asking `next` for another, which keeps the order.
  auto take = [&](SDL_Event& out) {
    if (!hasAhead) return next(out);
    out = ahead;
    hasAhead = false;
    return true;
  };
  while (take(e)) {
    if (e.type == SDL_MOUSEMOTION) {
      motion = e;
      moved = true;
      continue;
    }
    // The held motion goes out first, so a click finds the pointer already at its last position.
    if (moved) {
      translateEvent(backend, motion);
      moved = false;
    }
    // `ahead` is free here, as `take` has just emptied it. With press A, press B, text "b", A
    // reads B ahead and goes out without text; B is then taken and paired with "b".
    if (e.type == SDL_KEYDOWN && next(ahead)) {
      if (ahead.type == SDL_TEXTINPUT) {
        translateKeyDown(backend, e.key, ahead.text.text);
        continue;
      }
      hasAhead = true;
    }
    translateEvent(backend, e);
  }
  // Motion that ended the queue has no later event to send it.
  if (moved) translateEvent(backend, motion);
}

}  // namespace orv::platform::sdl
