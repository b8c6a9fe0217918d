/*
 * Translates an SDL key into the engine's key code in two steps. The keycode is first normalised,
 * so that a character outside ASCII is replaced by the US key at the same position. The result is
 * then looked up by offset within runs of consecutive codes, next in the punctuation table and
 * last in a switch, which gives 0 for the rest. No state is kept between calls.
 */
#include "platform/sdl/Keyboard.h"

#include "platform/events/KeyCodes.h"

namespace orv::platform {

namespace {

/// The US-layout key for a scancode, for keys whose SDL keycode is not a Latin character.
SDL_Keycode usKey(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDLK_a + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return SDLK_1 + (sc - SDL_SCANCODE_1);
  switch (sc) {
    // SDL's scancodes run from 1 to 9 and then 0, while the characters start at 0, so this digit
    // does not fit the offset above.
    case SDL_SCANCODE_0:
      return SDLK_0;
    case SDL_SCANCODE_MINUS:
      return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS:
      return SDLK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET:
      return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
      return SDLK_RIGHTBRACKET;
    case SDL_SCANCODE_BACKSLASH:
      return SDLK_BACKSLASH;
    case SDL_SCANCODE_SEMICOLON:
      return SDLK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
      return SDLK_QUOTE;
    case SDL_SCANCODE_GRAVE:
      return SDLK_BACKQUOTE;
    case SDL_SCANCODE_COMMA:
      return SDLK_COMMA;
    case SDL_SCANCODE_PERIOD:
      return SDLK_PERIOD;
    case SDL_SCANCODE_SLASH:
      return SDLK_SLASH;
    default:
      return SDLK_UNKNOWN;
  }
}

// The layout's own character wins over the position where it is ASCII: the French A key, at the US
// Q position, stays A. A Cyrillic letter at the US A position becomes A, and the French é key
// becomes 2.
SDL_Keycode normalised(SDL_Keycode sym, SDL_Scancode sc) {
  bool latin = sym >= 32 && sym < 127;
  // The mask marks keys without a character, such as arrows and function keys, whose keycode is
  // already made from a scancode.
  if (latin || (sym & SDLK_SCANCODE_MASK)) return sym;
  // These lie outside the printable range but name the key themselves. Without this, Escape
  // remapped onto a letter's position would be read as that letter.
  if (sym == SDLK_RETURN || sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE || sym == SDLK_TAB || sym == SDLK_DELETE) {
    return sym;
  }
  SDL_Keycode us = usKey(sc);
  // A position usKey does not list keeps its keycode, which keyCode may then turn into 0.
  return us != SDLK_UNKNOWN ? us : sym;
}

struct Punct {
  SDL_Keycode sym;
  int code;
};
// Punctuation keycodes are scattered through ASCII, so they are paired one by one instead of by
// offset.
constexpr Punct kPunct[] = {
    {SDLK_SEMICOLON, key::Semicolon},       {SDLK_EQUALS, key::Equal},          {SDLK_COMMA, key::Comma},
    {SDLK_MINUS, key::Minus},               {SDLK_PERIOD, key::Period},         {SDLK_SLASH, key::Slash},
    {SDLK_BACKQUOTE, key::Backquote},       {SDLK_LEFTBRACKET, key::LeftBracket}, {SDLK_BACKSLASH, key::Backslash},
    {SDLK_RIGHTBRACKET, key::RightBracket}, {SDLK_QUOTE, key::Quote},
};

}  // namespace

int Keyboard::keyCode(SDL_Keycode sym, SDL_Scancode scancode) {
  sym = normalised(sym, scancode);
  // SDL names letters by their lower-case character; C gives key::A + 2. This and the next three
  // lines need the engine's codes to be consecutive in each run.
  if (sym >= SDLK_a && sym <= SDLK_z) return key::A + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return key::Digit0 + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return key::F1 + (sym - SDLK_F1);
  // The keypad's keycodes also run from 1 to 9 and then 0, so the offset starts one past Numpad0:
  // keypad 3 gives Numpad0 + 3. Keypad 0 is left to the switch.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return key::Numpad0 + 1 + (sym - SDLK_KP_1);
  for (const Punct& p : kPunct) {
    if (p.sym == sym) return p.code;
  }
  switch (sym) {
    case SDLK_BACKSPACE:
      return key::Backspace;
    case SDLK_TAB:
      return key::Tab;
    // Both Enter keys share a code, as do the left and right modifiers below, so the caller cannot
    // tell the sides apart from the result.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key::Enter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return key::Control;
    case SDLK_LALT:
    case SDLK_RALT:
      return key::Alt;
    case SDLK_PAUSE:
      return key::Pause;
    case SDLK_CAPSLOCK:
      return key::CapsLock;
    case SDLK_ESCAPE:
      return key::Escape;
    case SDLK_SPACE:
      return key::Space;
    case SDLK_PAGEUP:
      return key::PageUp;
    case SDLK_PAGEDOWN:
      return key::PageDown;
    case SDLK_END:
      return key::End;
    case SDLK_HOME:
      return key::Home;
    case SDLK_LEFT:
      return key::Left;
    case SDLK_UP:
      return key::Up;
    case SDLK_RIGHT:
      return key::Right;
    case SDLK_DOWN:
      return key::Down;
    case SDLK_INSERT:
      return key::Insert;
    case SDLK_DELETE:
      return key::Delete;
    case SDLK_KP_0:
      return key::Numpad0;
    case SDLK_KP_MULTIPLY:
      return key::NumpadMultiply;
    case SDLK_KP_PLUS:
      return key::NumpadAdd;
    case SDLK_KP_MINUS:
      return key::NumpadSubtract;
    case SDLK_KP_PERIOD:
      return key::NumpadDecimal;
    case SDLK_KP_DIVIDE:
      return key::NumpadDivide;
    default:
      return 0;
  }
}

}  // namespace orv::platform
