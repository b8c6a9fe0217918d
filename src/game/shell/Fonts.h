#pragma once

#include <array>
#include <string>
#include <string_view>

#include "framework/closures/IHook.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

/// The start-up steps that turn the content's bitmap fonts and code-page table into context
/// values. The game controller runs them; they find the loaders "fonts" and "config" in the
/// context, and a missing file is the loader's error ("Can't load requested resource: <file>- I/O
/// Error"), since neither loader listens to "ioError".
namespace fonts {

/// The six fonts, in the order they are requested. Font N is the descriptor N + "Desc.fh" and the
/// glyph sheet N + ".png" of the "fonts" loader, and is defined in the context as N once built.
inline constexpr std::array<const char*, 6> kNames = {"bigFont",       "comicsFont", "flyingFont",
                                                      "interfaceFont", "taskFont",   "infoFont"};

/// Reads a font descriptor into the description `display.Text.createFont` takes: {interval: (0, 0),
/// glyphRects: glyph key -> {x, y: 0, width, height}}.
///
/// Lines are split at line feeds and fields at single spaces (two spaces make an empty field).
/// Line 1, field 2 is the glyph height; line 2 is not read; every later line is one glyph: field 1
/// the character code, field 2 its x on the sheet, field 5 its width (fields 3, 4 and 6 on are not
/// read). Numbers are read like C's integer parse: leading blanks, a sign, decimal or "0x" hex
/// digits, the rest ignored (a "\r", a fraction); a missing or blank field is 0, so an empty line
/// (also after a final line feed) is a glyph for code 0 of width 0, while a glyph line whose code,
/// x or width field holds anything else that does not start with a number (letters) throws,
/// naming `font`, the line and the field. A later line for
/// the same code replaces the earlier one. The key is the one-byte code-page character for codes 0
/// to 255, which is what bitmap texts look glyphs up by, and the UTF-8 text of the code above;
/// a line whose code is negative or past U+10FFFF has no key and is skipped with a trace naming
/// `font` and the line.
[[nodiscard]] Value parseDescription(std::string_view text, std::string_view font = "font descriptor");

/// Builds font `name` from its descriptor text and glyph sheet (a `platform::BitmapData`) with
/// `Text.createFont`, gives it a transparent space glyph the size of its "e" glyph (replacing any
/// space the descriptor cut; a font without "e" gets a space glyph height / 3 wide and one glyph
/// height high, and a trace says so), defines the record in the context under `name`, and hands
/// it to `callback` when that is a function. Throws naming the font when either file gave no value.
Value fontReady(const std::string& name, const Value& descriptor, const Value& sheet, const Value& callback = Value());

/// The one-font step: asks the "fonts" loader for the font's descriptor and sheet together, and
/// runs `fontReady` when both are in. Answers the hook of the two requests.
closures::HookRef loadFont(const std::string& name, const Value& callback);

/// The font loading step of the start-up group, called as (ignored, done): loads the six fonts
/// together and calls `done`(null) once all six are defined.
closures::HookRef loadFonts(const Value& ignored, const Value& done);

/// The code-page step, called as (localisation table, next): when the table names a `codePage`,
/// asks the "config" loader for "interface/fonts/" + its text form + ".txt" and installs it as the
/// context's "cpMapping" (`Text.setCodePage`); then calls `next` with no argument. Without a
/// `codePage` it reads nothing, leaves "cpMapping" as it is and calls `next` at once.
closures::HookRef loadCodePage(const Value& table, const Value& next);

}  // namespace fonts
}  // namespace orv::game
