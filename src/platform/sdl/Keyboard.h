#pragma once

#include <SDL_keyboard.h>

namespace orv::platform {

/// The engine's key and character codes for SDL keys.
///
/// Key codes name keys as the engines do (letters 65..90, digits 48..57, keypad digits 96..105,
/// F1..F12 112..123, arrows 37..40, Enter 13, Escape 27, Backspace 8, Tab 9, Space 32, Delete 46,
/// punctuation 186..222). Character codes are what the key types on a US layout with the given shift
/// state (caps lock flips letters); keys that type nothing give 0. A key of a non-Latin layout is read
/// by its position, so the program's own input map can turn it into the right character.
class Keyboard {
 public:
  [[nodiscard]] static int keyCode(SDL_Keycode key, SDL_Scancode scancode);
  [[nodiscard]] static int charCode(SDL_Keycode key, SDL_Scancode scancode, bool shift, bool capsLock);
};

}  // namespace orv::platform
