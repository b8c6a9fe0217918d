#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display/BitmapData.h"
#include "runtime/IntHash.h"
#include "runtime/Value.h"

namespace orv::display::bitmapfont {

using rt::Value;

/// The services behind the statics of `display.Text`: the two character tables, conversion of
/// UTF-8 text into one-byte code-page text, cutting a font sheet into glyphs, and breaking text
/// into lines that fit a width.

/// Reads a table file's content: one entry a line, "#" starts a comment, two tab-separated
/// integers (decimal or "0x" hexadecimal). A code page maps field 2 (the code point) to field 1
/// (the byte); an input map maps field 1 (the typed code) to field 2. Blank lines and a leading
/// UTF-8 byte-order mark are skipped. A damaged line (a field without a number, a missing second
/// field, a byte outside 0 to 255, a code point past U+10FFFF) is skipped too and traced with
/// `source` as the file and its line number: "<what is wrong>".
rt::Ref<rt::IntHash> readTable(std::string_view text, bool inputMap, std::string_view source);

/// Installs the code-page table as the context value "cpMapping".
void setCodePage(std::string_view text, std::string_view source = "code-page table");
/// Installs the input map as the context value "inputMapping".
void setInputMap(std::string_view text, std::string_view source = "input map");

/// The code point of every UTF-8 character of `text`. A malformed sequence (a stray continuation
/// byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF) counts as one
/// character U+FFFD per byte it skips; nothing is read past the end.
void decodeUtf8(std::string_view text, std::vector<int32_t>& out);
/// The UTF-8 bytes of the code point `code`. A value that is no character (negative, a surrogate,
/// past U+10FFFF) gives U+FFFD, the character `decodeUtf8` reads in its place.
std::string encodeUtf8(int32_t code);
/// One byte per character through `table` (unknown characters become 0); `text` unchanged without a table.
std::string toCodePage(std::string_view text, const rt::IntHash* table);
/// `toCodePage` into `out` (replacing what it held), keeping its room.
void toCodePage(std::string_view text, const rt::IntHash* table, std::string& out);
/// `toCodePage` through the context's "cpMapping".
std::string unicodeToCodePage(std::string_view text);
/// The code to enter for a typed code, through the context's "inputMapping".
int32_t englishToUnicode(int32_t code);

/// Cuts one glyph per cell of `description.glyphRects` out of `sheet` and answers the font record
/// {interval, glyphs}. A glyph keeps its cell's height and loses the empty columns on both sides;
/// a cell without a visible pixel gives no glyph. A cell whose position is not a finite number or
/// whose side is NaN or more than 16384 is an error naming `font`.
Value createFont(const Value& description, const rt::Ref<platform::BitmapData>& sheet,
                 std::string_view font = "Bitmap font");

/// The glyph table's key of a code-page byte: the one-byte string, interned once.
rt::Sym glyphKey(unsigned char byte);

/// How wide `text` (UTF-8, converted through `table`) is drawn on one line with `glyphs`, in
/// pixels, `spacing` after every glyph but the last; a byte without a glyph counts as the spacing.
double lineWidth(const rt::Dict* glyphs, double spacing, std::string_view text, const rt::IntHash* table);

/// Breaks `text` into lines of code-page bytes no wider than `width` where it can: at line feeds,
/// then between words, never inside a word and never before a separator (space . , ; : ! ?).
/// `spacing` is added after every glyph but the last of a token. With `multiline` false or a width
/// of 0 or less the whole text becomes one line, line feeds included.
std::vector<std::string> layoutLines(const rt::Dict* glyphs, bool multiline, double spacing, double width,
                                     std::string_view text, const rt::IntHash* table);

}  // namespace orv::display::bitmapfont
