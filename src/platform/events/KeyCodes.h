#pragma once

namespace orv::platform::key {

// The engine's key codes (`KeyboardEvent::keyCode`). They name keys, not characters: a letter key is
// its upper-case letter and a digit key its digit whatever the modifiers, and keys of other layouts
// are named by their position on a US keyboard.
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Alt = 18;
inline constexpr int Pause = 19;
inline constexpr int CapsLock = 20;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
/// Digits 0..9 are 48..57 (their characters).
inline constexpr int Digit0 = 48;
/// Letters A..Z are 65..90 (their upper-case characters).
inline constexpr int A = 65;
inline constexpr int Z = 90;
/// Keypad digits 0..9 are 96..105.
inline constexpr int Numpad0 = 96;
inline constexpr int NumpadMultiply = 106;
inline constexpr int NumpadAdd = 107;
inline constexpr int NumpadSubtract = 109;
inline constexpr int NumpadDecimal = 110;
inline constexpr int NumpadDivide = 111;
/// F1..F12 are 112..123.
inline constexpr int F1 = 112;
inline constexpr int Semicolon = 186;
inline constexpr int Equal = 187;
inline constexpr int Comma = 188;
inline constexpr int Minus = 189;
inline constexpr int Period = 190;
inline constexpr int Slash = 191;
inline constexpr int Backquote = 192;
inline constexpr int LeftBracket = 219;
inline constexpr int Backslash = 220;
inline constexpr int RightBracket = 221;
inline constexpr int Quote = 222;

/// The key code of the letter key `c` ('a'..'z' or 'A'..'Z').
[[nodiscard]] constexpr int letter(char c) { return c >= 'a' && c <= 'z' ? A + (c - 'a') : A + (c - 'A'); }
/// The key code of the digit key `d` (0..9).
[[nodiscard]] constexpr int digit(int d) { return Digit0 + d; }

}  // namespace orv::platform::key
