#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// A one-line text entry drawn in a bitmap font: the text before the caret, a blinking caret and
/// the text after it, centred together on the field's position. It takes no focus: while
/// `enabled`, it edits itself from the keys the input layer writes into the context
/// ("pressed.keyCode": Delete, Left, Right; "pressed.charCode": Backspace and typed characters).
///
/// Lengths and positions count UTF-8 characters. `cursorPos` is clamped to the text by its guard;
/// a `text` longer than `maxChars` characters, or not valid UTF-8, is refused. A typed character is
/// refused when it is a control character, not a character at all (a surrogate, a non-character,
/// beyond U+10FFFF) or one of the punctuation marks of `isRefused`; the caret moves only when the
/// insertion was taken. `reset` (a string) puts a text in with the caret at its end.
///
/// Construction parameters besides the fields: `font`, the name of the context font record
/// ("comicsFont" by default). Ownership: the field's listeners on the context capture it weakly.
class InputField : public display::Element {
  ORV_CLASS(InputField, display::Element)

 public:
  static constexpr int MAX_CHARS = 16;

  void construct(const Value& params) override;

  /// Whether a typed code point may enter a name: not a control character, a non-character or a
  /// refused punctuation mark.
  [[nodiscard]] static bool acceptsCodePoint(int code);
  /// Whether `s` is one of the refused punctuation marks.
  [[nodiscard]] static bool isRefused(const std::string& s);
  /// The number of characters of `s` as the font draws them (`rt::utf8::length`: a byte that starts
  /// no character counts as one).
  [[nodiscard]] static int length(const std::string& s);

  [[nodiscard]] std::string currentText() const;

  bool enabled = false;
  int maxChars = MAX_CHARS;
  int cursorPos = 0;
  Value text{""};

 private:
  /// The checks of `cursorPos` (clamped to the text) and `text` (UTF-8, at most `maxChars`).
  Value guards();
  /// The field's handlers by key: reset, the text input it asks for, keys and typed characters.
  Value handlers();
  void reset(const Value& v);
  void editKey(int keyCode);
  void typeChar(int charCode);
  /// Writes `t` through the guard; answers whether it was taken.
  bool writeText(const std::string& t);
};

}  // namespace orv::game::interfaces
