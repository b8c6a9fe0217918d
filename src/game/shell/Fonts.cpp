#include "game/shell/Fonts.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Call.h"
#include "framework/display/BitmapFont.h"
#include "framework/display/Text.h"
#include "framework/display/Utils.h"
#include "framework/resources/Resources.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/IntHash.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game::fonts {

using closures::Call;
using closures::HookRef;
using rt::Ref;
using rt::Sym;

namespace {

/// The tallest glyph a font may have, as tall as the tallest picture.
constexpr int32_t kMaxGlyphHeight = 16384;

/// The integer at the start of `field`, read like C's strtol with base 0 less octal: blanks, a
/// sign, then decimal digits or "0x" and hexadecimal digits; anything after them is ignored, and
/// a field without digits reads 0. Saturates at the 32-bit range.
int32_t leadingInt(std::string_view field) {
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (i < field.size() && blank(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  auto digit = [](char c, int base) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int base = 10;
  // "0x" counts only when a hex digit follows; otherwise the "0" is the number, as in C.
  if (i + 2 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') &&
      digit(field[i + 2], 16) >= 0) {
    base = 16;
    i += 2;
  }
  constexpr int64_t kCap = int64_t{1} << 31;
  int64_t v = 0;
  for (; i < field.size(); ++i) {
    const int d = digit(field[i], base);
    if (d < 0) break;
    v = std::min(v * base + d, kCap);
  }
  if (negative) return static_cast<int32_t>(-v);
  return static_cast<int32_t>(std::min(v, kCap - 1));
}

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == at) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

int32_t fieldInt(const std::vector<std::string_view>& fields, size_t number) {
  return number <= fields.size() ? leadingInt(fields[number - 1]) : 0;
}

/// True when a field holds something but no number starts it: a missing or blank field is no
/// value (0), while letters are a damaged line, not a glyph at 0.
bool holdsNoNumber(const std::vector<std::string_view>& fields, size_t number) {
  if (number > fields.size()) return false;
  std::string_view f = fields[number - 1];
  size_t i = f.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string_view::npos) return false;
  if (f[i] == '+' || f[i] == '-') ++i;
  return i == f.size() || f[i] < '0' || f[i] > '9';
}

/// The glyph key of a character code, or "" when the code is no character.
std::string keyOf(int32_t code) {
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  // Bitmap texts convert their text to code-page bytes and look glyphs up by the byte.
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return display::bitmapfont::encodeUtf8(code);
}

struct Parsed {
  int32_t height = 0;
  Value description;
};

Parsed parse(std::string_view text, std::string_view font) {
  const std::vector<std::string_view> lines = split(text, '\n');
  Parsed out;
  out.height = fieldInt(split(lines[0], ' '), 2);
  auto rects = rt::Dict::makeHash();
  for (size_t n = 2; n < lines.size(); ++n) {
    const std::vector<std::string_view> fields = split(lines[n], ' ');
    for (size_t number : {1, 2, 5}) {
      if (holdsNoNumber(fields, number)) {
        throw rt::Error(std::string(font) + ": line " + std::to_string(n + 1) + ": field " + std::to_string(number) +
                        " is \"" + std::string(fields[number - 1]) +
                        "\"; a glyph's character code, x and width must be numbers");
      }
    }
    const int32_t code = fieldInt(fields, 1);
    const std::string key = keyOf(code);
    if (key.empty()) {
      ORV_TRACE(std::string(font) + ": line " + std::to_string(n + 1) + ": character code " + std::to_string(code) +
                " is no character; the line is skipped");
      continue;
    }
    rects->set(Sym(key), rt::record({{"x", fieldInt(fields, 2)},
                                     {"y", 0},
                                     {"width", fieldInt(fields, 5)},
                                     {"height", out.height}}));
  }
  out.description = rt::record({{"interval", Value(rt::Point{0, 0})}, {"glyphRects", Value(rects)}});
  return out;
}

Ref<resources::Resources> loaderNamed(const char* name) {
  auto* loader = Context::lookup(Sym(name)).as<resources::Resources>();
  if (!loader) throw rt::Error(std::string("There is no loader \"") + name + "\" in the context");
  return Ref<resources::Resources>(loader);
}

/// The loader's `lookup` as a step of `Call.grouped`: (file name, callback).
Value lookupStep(const Ref<resources::Resources>& loader) {
  return Value(rt::fn([loader](std::string file, Value done) { return Value(loader->lookup(file, done)); }));
}

}  // namespace

Value parseDescription(std::string_view text, std::string_view font) { return parse(text, font).description; }

Value fontReady(const std::string& name, const Value& descriptor, const Value& sheet, const Value& callback) {
  // Only reachable when someone made the loader forgive missing files; a font needs both.
  if (!descriptor.isString()) throw rt::Error("Font " + name + ": " + name + "Desc.fh gave no text");
  if (!sheet.as<platform::BitmapData>()) throw rt::Error("Font " + name + ": " + name + ".png gave no picture");

  Parsed parsed;
  try {
    parsed = parse(descriptor.str(), name + "Desc.fh");
  } catch (const rt::Error& e) {
    throw rt::Error("Font " + name + ": " + e.text());
  }
  // A descriptor with no height or no glyph cuts nothing from the sheet: every text would be empty.
  if (parsed.height < 1 || parsed.height > kMaxGlyphHeight) {
    throw rt::Error("Font " + name + ": " + name + "Desc.fh: line 1 gives the glyph height " +
                    std::to_string(parsed.height) + "; it must be 1 to " + std::to_string(kMaxGlyphHeight));
  }
  if (Dynamo::get(parsed.description, ORV_SYM("glyphRects")).dict()->size() == 0) {
    throw rt::Error("Font " + name + ": " + name + "Desc.fh: no line describes a glyph");
  }
  Value font = display::Text::createFont(parsed.description, sheet, name);
  rt::Dict* glyphs = Dynamo::get(font, ORV_SYM("glyphs")).dict();
  double width = 0, height = 0;
  if (const Value* e = glyphs->find(ORV_SYM("e")); e && e->as<platform::BitmapData>()) {
    width = e->as<platform::BitmapData>()->width();
    height = e->as<platform::BitmapData>()->height();
  } else {
    // The space takes its size from "e"; without one, a third of the glyph height is a usual gap.
    // The glyphs' own height is the descriptor's as the sheet allowed it to be cut.
    height = parsed.height;
    for (const auto& entry : glyphs->entries()) {
      if (auto* glyph = entry.value.as<platform::BitmapData>()) {
        height = glyph->height();
        break;
      }
    }
    width = std::max(1.0, std::floor(height / 3));
    ORV_TRACE("Font " + name + " has no glyph \"e\"; its space is " + rt::formatFloat(width) + " x " +
              rt::formatFloat(height));
  }
  glyphs->set(ORV_SYM(" "), Value(display::Utils::rectBitmap(0, width, height, 0)));
  Context::define(Sym(name), font);
  if (callback.isFunction()) callback(font);
  return font;
}

HookRef loadFont(const std::string& name, const Value& callback) {
  Value ready = rt::fn([name, callback](Value results) {
    const rt::Array* r = results.array();
    fontReady(name, r ? r->get(0) : Value(), r ? r->get(1) : Value(), callback);
  });
  return Call::grouped(lookupStep(loaderNamed("fonts")), rt::array({Value(name + "Desc.fh"), Value(name + ".png")}),
                       ready);
}

HookRef loadFonts(const Value& /*ignored*/, const Value& done) {
  auto names = rt::Array::make();
  for (const char* n : kNames) names->push(Value(n));
  Value step = rt::fn([](std::string name, Value callback) { return Value(loadFont(name, callback)); });
  Value finished = rt::fn([done](Value) {
    if (done.isFunction()) done(Value());
  });
  return Call::grouped(step, Value(names), finished);
}

HookRef loadCodePage(const Value& table, const Value& next) {
  const Value codePage = Dynamo::get(table, ORV_SYM("codePage"));
  if (codePage.isNull()) {
    if (next.isFunction()) next();
    return nullptr;
  }
  const std::string file = "interface/fonts/" + toString(codePage) + ".txt";
  return loaderNamed("config")->lookup(file, Value(rt::fn([file, next](Value text) {
    // Null only when a listener forgave the missing file: the texts then stay untranslated.
    if (text.isString()) {
      display::Text::setCodePage(text.str(), file);
      // Damaged lines are traced one by one; a table with none that reads is no code page at all.
      const auto* mapping = Context::lookup(ORV_SYM("cpMapping")).as<rt::IntHash>();
      if (!mapping || mapping->size() == 0) throw rt::Error(file + ": no line maps a byte to a character");
    }
    if (next.isFunction()) next();
  })));
}

}  // namespace orv::game::fonts
