#include "framework/display/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Trace.h"
#include "runtime/Utf8.h"

namespace orv::display::bitmapfont {

namespace {

// A table field as an integer: "0x" (or "0X") and hexadecimal digits, or an optional sign and
// decimal digits, after optional spaces; reading stops at the first other character, so a trailing
// carriage return or space is harmless. Empty when no digit is read or the number overflows.
std::optional<int64_t> bfParseField(std::string_view f) {
  size_t i = 0;
  while (i < f.size() && (f[i] == ' ')) ++i;
  int64_t value = 0;
  bool any = false;
  if (i + 1 < f.size() && f[i] == '0' && (f[i + 1] == 'x' || f[i + 1] == 'X')) {
    for (i += 2; i < f.size(); ++i) {
      char c = f[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) break;
      value = value * 16 + d;
      any = true;
      if (value > INT32_MAX) return std::nullopt;
    }
    return any ? std::optional<int64_t>(value) : std::nullopt;
  }
  bool negative = false;
  if (i < f.size() && (f[i] == '-' || f[i] == '+')) negative = f[i++] == '-';
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    value = value * 10 + (f[i] - '0');
    any = true;
    if (value > INT32_MAX) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return negative ? -value : value;
}

// The largest glyph cell, a picture's largest side.
constexpr double kMaxCellSide = 16384;

std::string bfQuoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool bfBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

bool bfIsSeparatorByte(char c) {
  switch (c) {
    case ' ': case '.': case ',': case ';': case ':': case '!': case '?':
      return true;
    default:
      return false;
  }
}

}  // namespace

rt::Ref<rt::IntHash> readTable(std::string_view text, bool inputMap, std::string_view source) {
  auto map = rt::IntHash::make();
  // Editors save UTF-8 text with a byte-order mark; it is no part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line[0] == '#') continue;
    line = line.substr(0, line.find('#'));
    if (bfBlank(line)) continue;

    // A damaged line costs its own entry only: the table of a language must not stop the start.
    auto skip = [&](const std::string& what) { rt::trace(source, lineNo, what); };
    size_t tab = line.find('\t');
    std::string_view f1 = line.substr(0, tab);
    std::optional<int64_t> first = bfParseField(f1);
    if (!first) {
      skip("no number in the first field " + bfQuoted(f1));
      continue;
    }
    if (tab == std::string_view::npos) {
      skip("no tab before the second field in " + bfQuoted(line));
      continue;
    }
    std::string_view rest = line.substr(tab + 1);
    std::string_view f2 = rest.substr(0, rest.find('\t'));
    std::optional<int64_t> second = bfParseField(f2);
    if (!second) {
      skip("no number in the second field " + bfQuoted(f2));
      continue;
    }

    int64_t code = *second;
    if (code < 0 || code > 0x10FFFF) {
      skip("code point " + std::to_string(code) + " is out of range");
      continue;
    }
    if (!inputMap && (*first < 0 || *first > 255)) {
      skip("byte " + std::to_string(*first) + " is outside 0 to 255");
      continue;
    }
    if (inputMap) {
      map->set(static_cast<int32_t>(*first), Value(static_cast<int32_t>(*second)));
    } else {
      map->set(static_cast<int32_t>(*second), Value(static_cast<int32_t>(*first)));
    }
  }
  return map;
}

void setCodePage(std::string_view text, std::string_view source) {
  Context::call(ORV_SYM("cpMapping"), Value(readTable(text, false, source)));
}

void setInputMap(std::string_view text, std::string_view source) {
  Context::call(ORV_SYM("inputMapping"), Value(readTable(text, true, source)));
}

void decodeUtf8(std::string_view s, std::vector<int32_t>& out) {
  constexpr int32_t kReplacement = 0xFFFD;
  for (size_t i = 0; i < s.size();) {
    size_t length = 1;
    const char32_t c = rt::utf8::decode(s, i, length);
    out.push_back(c == rt::utf8::kNotAChar ? kReplacement : static_cast<int32_t>(c));
    i += length;
  }
}

std::string encodeUtf8(int32_t code) {
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  std::string out;
  rt::utf8::append(out, static_cast<char32_t>(code));
  return out;
}

std::string toCodePage(std::string_view text, const rt::IntHash* table) {
  std::string out;
  toCodePage(text, table, out);
  return out;
}

void toCodePage(std::string_view text, const rt::IntHash* table, std::string& out) {
  if (!table) {
    out.assign(text);
    return;
  }
  thread_local std::vector<int32_t> codes;
  codes.clear();
  decodeUtf8(text, codes);
  out.clear();
  out.reserve(codes.size());
  for (int32_t cp : codes) {
    const Value* v = table->find(cp);
    out.push_back(static_cast<char>(v ? v->intValue() & 0xFF : 0));
  }
}

std::string unicodeToCodePage(std::string_view text) {
  Value table = Context::lookup(ORV_SYM("cpMapping"));
  return toCodePage(text, table.intHash());
}

int32_t englishToUnicode(int32_t code) {
  Value table = Context::lookup(ORV_SYM("inputMapping"));
  const rt::IntHash* map = table.intHash();
  if (!map) return code;
  const Value* v = map->find(code);
  return v ? v->intValue() : code;
}

rt::Sym glyphKey(unsigned char byte) {
  static const std::vector<rt::Sym> keys = [] {
    std::vector<rt::Sym> k;
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      k.emplace_back(std::string_view(&c, 1));
    }
    return k;
  }();
  return keys[byte];
}

Value createFont(const Value& description, const rt::Ref<platform::BitmapData>& sheet, std::string_view font) {
  Value interval = Dynamo::get(description, ORV_SYM("interval"));
  if (interval.isNull()) interval = Value(rt::Point{1, 1});
  auto glyphs = rt::Dict::makeHash();
  Value rects = Dynamo::get(description, ORV_SYM("glyphRects"));
  if (!rects.isNull() && sheet) {
    Dynamo::iterate(rects, [&](rt::Sym key, const Value& cell) {
      // A damaged descriptor must not reach an integer conversion with NaN or a huge number.
      auto unusable = [&](const char* what, double v) {
        throw rt::Error(std::string(font) + ": the cell of glyph " + bfQuoted(key.str()) + " has an unusable " + what +
                        " (" + rt::formatFloat(v) + ")");
      };
      auto coord = [&](rt::Sym primary, rt::Sym fallback) {
        rt::Sym name = Dynamo::hasField(cell, primary) ? primary : fallback;
        double v = Dynamo::get(cell, name).floatValue();
        if (!std::isfinite(v)) unusable(name.str().c_str(), v);
        return v;
      };
      // Missing, below 1 or not a number counts as 1; a side longer than the sheet's is cut to it,
      // since the sheet has no pixels beyond.
      auto side = [&](rt::Sym name, int sheetSide) {
        double v = Dynamo::get(cell, name).floatValue();
        if (!(v <= kMaxCellSide)) unusable(name.str().c_str(), v);
        if (!(v >= 1)) return 1;
        return v < sheetSide ? static_cast<int>(v) : sheetSide;
      };
      double x = coord(ORV_SYM("x"), ORV_SYM("left"));
      double y = coord(ORV_SYM("y"), ORV_SYM("top"));
      int w = side(ORV_SYM("width"), sheet->width()), h = side(ORV_SYM("height"), sheet->height());
      platform::BitmapData cut(w, h, true, 0);
      cut.copyPixels(*sheet, platform::Rectangle{x, y, double(w), double(h)}, platform::Point{0, 0});
      platform::Rectangle visible = cut.getColorBoundsRect(0xFF000000, 0, false);
      if (visible.width < 1) return;
      auto glyph = rt::make<platform::BitmapData>(static_cast<int>(visible.width), h, true, 0);
      glyph->copyPixels(cut, platform::Rectangle{visible.x, 0, visible.width, double(h)}, platform::Point{0, 0});
      glyphs->set(key, Value(glyph));
    });
  }
  return rt::record({{"interval", interval}, {"glyphs", Value(glyphs)}});
}

namespace {
/// The width of code-page bytes drawn on one line.
double codePageWidth(const rt::Dict* glyphs, double spacing, std::string_view t) {
  double w = 0;
  for (char c : t) {
    const Value* g = glyphs ? glyphs->find(glyphKey(static_cast<unsigned char>(c))) : nullptr;
    auto* bmp = g ? g->as<platform::BitmapData>() : nullptr;
    // A byte without a glyph is drawn as the letter spacing only; measure it the same way.
    w += (bmp ? bmp->width() : 0) + spacing;
  }
  return t.empty() ? 0 : w - spacing;
}
}  // namespace

double lineWidth(const rt::Dict* glyphs, double spacing, std::string_view text, const rt::IntHash* table) {
  return codePageWidth(glyphs, spacing, toCodePage(text, table));
}

std::vector<std::string> layoutLines(const rt::Dict* glyphs, bool multiline, double spacing, double width,
                                     std::string_view text, const rt::IntHash* table) {
  std::vector<std::string> lines;
  // A width that is no number wraps nothing, like a width of 0.
  if (!multiline || !(width > 0)) {
    lines.push_back(toCodePage(text, table));
    return lines;
  }
  auto measure = [&](std::string_view t) { return codePageWidth(glyphs, spacing, t); };
  // A converted token is a separator when it is one of the separator characters itself.
  auto isSeparator = [](std::string_view t) { return t.size() == 1 && bfIsSeparatorByte(t[0]); };

  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(pos, end - pos);
    pos = end + 1;

    std::string line;
    double lineWidth = 0;
    // Tokens: runs between separators, and each separator on its own. Separators are ASCII, so a
    // cut never falls inside a UTF-8 sequence.
    size_t start = 0;
    auto place = [&](std::string_view token) {
      std::string t = toCodePage(token, table);
      double tw = measure(t);
      if (lineWidth > 0 && width < lineWidth + tw && !isSeparator(t)) {
        lines.push_back(std::move(line));
        line = std::move(t);
        lineWidth = tw;
        return;
      }
      line += t;
      lineWidth += tw;
    };
    for (size_t i = 0; i < paragraph.size(); ++i) {
      if (!bfIsSeparatorByte(paragraph[i])) continue;
      if (i > start) place(paragraph.substr(start, i - start));
      place(paragraph.substr(i, 1));
      start = i + 1;
    }
    if (start < paragraph.size()) place(paragraph.substr(start));
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace orv::display::bitmapfont
