#pragma once

#include <SDL_keyboard.h>

namespace orv::platform {

/// The engine's key codes (`platform/events/KeyCodes.h`) for SDL keys.
///
/// A key of a non-Latin layout is read by its position, so the program's own input map can turn it
/// into the right character.
class Keyboard {
 public:
  /// The engine's key code for an SDL key, or 0 for a key the engine does not name.
  [[nodiscard]] static int keyCode(SDL_Keycode sym, SDL_Scancode scancode);
};

}  // namespace orv::platform
