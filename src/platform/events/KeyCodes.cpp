/*
 * Works out which character a key types from its code, shift and caps lock, following a US
 * keyboard, with 0 for keys that have none here.
 */
#include "platform/events/KeyCodes.h"

namespace orv::platform::key {

namespace {

struct Punct {
  int code;
  char plain;
  char shifted;
};
constexpr Punct kPunct[] = {
    {Semicolon, ';', ':'}, {Equal, '=', '+'},       {Comma, ',', '<'},        {Minus, '-', '_'},
    {Period, '.', '>'},    {Slash, '/', '?'},       {Backquote, '`', '~'},    {LeftBracket, '[', '{'},
    {Backslash, '\\', '|'}, {RightBracket, ']', '}'}, {Quote, '\'', '"'},
};

// Indexed by digit, so shift with 2 gives '@'.
constexpr const char* kShiftedDigits = ")!@#$%^&*(";

}  // namespace

int charCode(int keyCode, bool shift, bool capsLock) {
  // Shift and caps lock cancel out: code 67 gives 'C' with just one of them on, and 'c' with both
  // or neither.
  if (keyCode >= A && keyCode <= Z) return (shift != capsLock ? 'A' : 'a') + (keyCode - A);
  if (keyCode >= Digit0 && keyCode <= Digit0 + 9) return shift ? kShiftedDigits[keyCode - Digit0] : keyCode;
  if (keyCode >= Numpad0 && keyCode <= Numpad0 + 9) return '0' + (keyCode - Numpad0);
  for (const Punct& p : kPunct) {
    if (p.code == keyCode) return shift ? p.shifted : p.plain;
  }
  switch (keyCode) {
    case Backspace:
    case Tab:
    case Enter:
    case Escape:
    case Space:
      // These key codes already equal their ASCII characters.
      return keyCode;
    case Delete:
      // Key code 46 is '.' in ASCII, so this key cannot return its own code.
      return 127;
    case NumpadMultiply:
      return '*';
    case NumpadAdd:
      return '+';
    case NumpadSubtract:
      return '-';
    case NumpadDecimal:
      return '.';
    case NumpadDivide:
      return '/';
    default:
      return 0;
  }
}

}  // namespace orv::platform::key
