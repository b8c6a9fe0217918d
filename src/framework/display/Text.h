#pragma once

#include <string_view>

#include "framework/display/Element.h"
#include "platform/display/TextField.h"

namespace orv::display {

/// An element that shows text, in one of two modes fixed when it is built.
///
/// Glyph mode, when the parameters carry a glyph table (`glyphs`, as in a font record of the
/// context): the text is broken into lines that fit `dimensions.x` (no breaking when the width is
/// 0 or `multiline` is false), converted to code-page bytes and drawn by one child `Glyphs` strip.
/// Writes of `text`, `multiline`, `dimensions` or `interval` lay the lines out again; `textAlign`
/// places the strip, `multiAlign` aligns its rows, and `textDimensions` receives the drawn size.
///
/// Text-field mode, without a glyph table: the element wraps an engine text field and forwards its
/// keys (`text`, `textParams`, `editable`, `selectable`, `multiline`, `maxChars`, `textColor`,
/// `textFormat`, `dimensions`, `select`, `multiAlign`); it writes "textUpdated" after every change
/// that can resize the text and "textChanged" after the user edits it.
///
/// The statics own the bitmap fonts' character tables, kept in the context as "cpMapping" and
/// "inputMapping"; see `display/BitmapFont.h`.
class Text : public Element {
  ORV_CLASS(Text, Element)

 public:
  void construct(const Value& params) override;

  /// A font record {interval, glyphs} cut from a description {interval, glyphRects} and its sheet;
  /// `font` names the font in errors about damaged cells, as `setCodePage`'s source does.
  static Value createFont(const Value& description, const Value& bitmap, const std::string& font = "Bitmap font");
  /// Installs a code-page table's text; `source` names the file in the traces of damaged lines.
  static void setCodePage(const std::string& text, const std::string& source = "code-page table");
  static void setInputMap(const std::string& text, const std::string& source = "input map");
  static std::string unicodeToCodePage(const std::string& text);
  static int englishToUnicode(int code);

  [[nodiscard]] platform::TextField* textField() const { return tField_.get(); }
  /// The glyph strip in glyph mode, else null.
  [[nodiscard]] Element* strip() const { return strip_.get(); }
  /// How wide `line` would be drawn on one line in glyph mode, in pixels, as the layout measures
  /// it against `dimensions.x`; 0 in text-field mode.
  [[nodiscard]] double lineWidth(std::string_view line) const;

 protected:
  rt::Ref<platform::TextField> tField_;
  bool editable_ = false;
  Value interval_;
  bool multiline_ = true;
  Value text_;
  Value textAlign_;
  // Kept, so the glyph strip, which arrives after the description is applied, can read it.
  Value multiAlign_;
  Point textDimensions_;

 private:
  [[nodiscard]] Value fieldHandlers();
  Ref<Element> strip_;
};

}  // namespace orv::display
