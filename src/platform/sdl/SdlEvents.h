#pragma once

#include <SDL_events.h>

#include <functional>

namespace orv::platform {
class Backend;
}

namespace orv::platform::sdl {

/// Hands one SDL event to the back end's input calls: pointer and wheel events in window coordinates
/// (the left, middle and right buttons as 1, 2, 3; other buttons are ignored; a flipped wheel is turned
/// back), keys as the engine's key codes with SDL's modifier state, typed text, the window's focus,
/// size, exposure, pointer-leave and quit events. Other events are ignored.
void translateEvent(Backend& backend, const SDL_Event& e);

/// Translates the events `next` hands out (SDL_PollEvent's contract: true while it filled one in),
/// in order, with two merges: pointer motion only by its last position before another event, and a
/// key press with the text event that follows it, which SDL reports as two events, so the press
/// carries the character it typed (`Backend::injectKeyDown`). Text with no key before it stays text.
void translateEvents(Backend& backend, const std::function<bool(SDL_Event&)>& next);

}  // namespace orv::platform::sdl
