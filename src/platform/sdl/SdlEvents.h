#pragma once

#include <SDL_events.h>

namespace orv::platform {
class Backend;
}

namespace orv::platform::sdl {

/// Hands one SDL event to the back end's input calls: pointer and wheel events in window coordinates
/// (the left, middle and right buttons as 1, 2, 3; other buttons are ignored; a flipped wheel is turned
/// back), keys as the engine's key codes with SDL's modifier state, typed text, the window's focus,
/// size, exposure, pointer-leave and quit events. Other events are ignored.
void translateEvent(Backend& backend, const SDL_Event& e);

}  // namespace orv::platform::sdl
