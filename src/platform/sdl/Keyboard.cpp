#include "platform/sdl/Keyboard.h"

#include <cstring>

namespace orv::platform {

namespace {

/// The US-layout key for a scancode, for keys whose SDL keycode is not a Latin character.
SDL_Keycode usKey(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDLK_a + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return SDLK_1 + (sc - SDL_SCANCODE_1);
  switch (sc) {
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

SDL_Keycode normalised(SDL_Keycode key, SDL_Scancode sc) {
  bool latin = key >= 32 && key < 127;
  if (latin || (key & SDLK_SCANCODE_MASK)) return key;
  if (key == SDLK_RETURN || key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_TAB || key == SDLK_DELETE) {
    return key;
  }
  SDL_Keycode us = usKey(sc);
  return us != SDLK_UNKNOWN ? us : key;
}

struct Punct {
  SDL_Keycode key;
  int code;
  char plain;
  char shifted;
};
constexpr Punct kPunct[] = {
    {SDLK_SEMICOLON, 186, ';', ':'}, {SDLK_EQUALS, 187, '=', '+'},       {SDLK_COMMA, 188, ',', '<'},
    {SDLK_MINUS, 189, '-', '_'},     {SDLK_PERIOD, 190, '.', '>'},       {SDLK_SLASH, 191, '/', '?'},
    {SDLK_BACKQUOTE, 192, '`', '~'}, {SDLK_LEFTBRACKET, 219, '[', '{'},  {SDLK_BACKSLASH, 220, '\\', '|'},
    {SDLK_RIGHTBRACKET, 221, ']', '}'}, {SDLK_QUOTE, 222, '\'', '"'},
};

constexpr const char* kShiftedDigits = ")!@#$%^&*(";

}  // namespace

int Keyboard::keyCode(SDL_Keycode key, SDL_Scancode scancode) {
  key = normalised(key, scancode);
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return key;
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  for (const Punct& p : kPunct) {
    if (p.key == key) return p.code;
  }
  switch (key) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    default:
      return 0;
  }
}

int Keyboard::charCode(SDL_Keycode key, SDL_Scancode scancode, bool shift, bool capsLock) {
  key = normalised(key, scancode);
  if (key >= SDLK_a && key <= SDLK_z) return (shift != capsLock ? 'A' : 'a') + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return shift ? kShiftedDigits[key - SDLK_0] : int(key);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return '1' + (key - SDLK_KP_1);
  for (const Punct& p : kPunct) {
    if (p.key == key) return shift ? p.shifted : p.plain;
  }
  switch (key) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_DELETE:
      return 127;
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PERIOD:
      return '.';
    case SDLK_KP_DIVIDE:
      return '/';
    default:
      return 0;
  }
}

}  // namespace orv::platform
