/*
 * Turns JSON text into runtime values in two stages: simdjson parses a padded copy of the text,
 * then a recursive conversion builds arrays, records and scalars from its document. When simdjson
 * refuses the text, or the conversion meets nesting beyond the limit, a hand-written scanner walks
 * the original text to find the byte at fault, which becomes a line and column in the thrown
 * error. The same scanner marks integers beyond 64 bits so that a second parse can take them as
 * fractions. Parser, padded buffer and key cache are kept per thread, so they need no lock.
 */
#include "platform/io/Json.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/io/Files.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {

namespace dom = simdjson::dom;

// `at` is a 0-based byte offset into the original text; throwSyntaxError derives the 1-based line
// and column from it.
struct SyntaxError {
  size_t at;
  std::string what;
};

// Printable ASCII is shown quoted, as 'x'; a space, a control character or a byte from 0x7F up
// comes out in hex, so a newline reads 0x0A.
std::string describeByte(unsigned char c) {
  if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

/// Finds where a text that simdjson refused goes wrong. simdjson says what kind of error it met but
/// not where, so on the error path only the text is scanned again by this strict recursive reader,
/// which follows RFC 8259 and simdjson's own limits (depth, number range, UTF-8). Integers beyond
/// 64 bits are valid JSON that simdjson refuses; the reader notes where each one ends.
class Locator {
 public:
  explicit Locator(std::string_view s) : s_(s) {}

  /// The byte offsets just past each integer too large for 64 bits, in text order.
  [[nodiscard]] const std::vector<size_t>& bigIntegerEnds() const { return bigIntegerEnds_; }

  // Good for one call per Locator, since the position and the noted integers are not reset.
  // Nothing returned means the scanner finds no fault, even if simdjson did.
  std::optional<SyntaxError> run() {
    skipSpace();
    if (p_ == s_.size()) return SyntaxError{p_, "the text holds no JSON value"};
    if (!value()) return error_;
    skipSpace();
    if (p_ != s_.size()) return SyntaxError{p_, "unexpected " + describeByte(at()) + " after the value"};
    return std::nullopt;
  }

 private:
  [[nodiscard]] bool end() const { return p_ >= s_.size(); }
  [[nodiscard]] unsigned char at() const { return static_cast<unsigned char>(s_[p_]); }
  // Answers false so that a caller can record and leave in one statement. Each caller passes that
  // false straight up, so the first fault is the one kept.
  bool fail(size_t at, std::string what) {
    error_ = SyntaxError{at, std::move(what)};
    return false;
  }
  void skipSpace() {
    while (!end() && (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r')) ++p_;
  }

  bool value() {
    skipSpace();
    if (end()) return fail(p_, "unexpected end of text where a value was expected");
    switch (at()) {
      case '{':
        return container('}');
      case '[':
        return container(']');
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        if (at() == '-' || (at() >= '0' && at() <= '9')) return number();
        return fail(p_, "unexpected " + describeByte(at()) + " where a value was expected");
    }
  }

  bool container(char close) {
    const bool object = close == '}';
    // Counts this container before entering it: the 257th open bracket fails, and p_ still stands
    // on it. This must agree with the depth check in `convert`, or a TooDeep thrown there would
    // find no position here. It also bounds the scanner's own recursion.
    if (++depth_ > Json::kMaxDepth) return fail(p_, "nesting deeper than " + std::to_string(Json::kMaxDepth) + " levels");
    ++p_;
    skipSpace();
    // An empty container has to be caught here, because the loop below demands an element on each
    // pass. That is also why a trailing comma is refused: in "[1,]" value() meets the ']'.
    if (!end() && at() == static_cast<unsigned char>(close)) {
      ++p_;
      --depth_;
      return true;
    }
    const char* inside = object ? "an object" : "an array";
    for (;;) {
      if (object) {
        skipSpace();
        if (end()) return fail(p_, std::string("unexpected end of text inside ") + inside);
        if (at() != '"') return fail(p_, "expected a key in double quotes, found " + describeByte(at()));
        if (!string()) return false;
        skipSpace();
        if (end() || at() != ':') return fail(p_, "expected ':' after the key");
        ++p_;
      }
      if (!value()) return false;
      skipSpace();
      if (end()) return fail(p_, std::string("unexpected end of text inside ") + inside);
      if (at() == ',') {
        ++p_;
        continue;
      }
      if (at() == static_cast<unsigned char>(close)) {
        ++p_;
        --depth_;
        return true;
      }
      return fail(p_, std::string("expected ',' or '") + close + "', found " + describeByte(at()));
    }
  }

  bool literal(std::string_view word) {
    // What follows the word is left to the caller: "truex" passes here, and run() then reports the
    // 'x' after the value.
    if (s_.substr(p_, word.size()) != word) return fail(p_, "invalid literal, expected " + std::string(word));
    p_ += word.size();
    return true;
  }

  // The value of four hex digits from `at`, or -1 when the text ends first or one is no hex digit:
  // "00e9" gives 14 * 16 + 9 = 233.
  int hex4(size_t at) {
    if (at + 4 > s_.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) {
      char c = s_[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }

  bool string() {
    // Expects p_ on the opening quote. An unterminated string is reported at that quote, since the
    // end of the text would say little about where it began.
    const size_t start = p_++;
    for (;;) {
      if (end()) return fail(start, "unterminated string");
      unsigned char c = at();
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return fail(p_, "control character " + describeByte(c) + " in a string must be escaped");
      if (c == '\\') {
        if (!escape()) return false;
        continue;
      }
      if (c >= 0x80) {
        if (!utf8()) return false;
        continue;
      }
      ++p_;
    }
  }

  bool escape() {
    const size_t start = p_;
    if (p_ + 1 >= s_.size()) return fail(start, "unterminated string");
    char e = s_[p_ + 1];
    if (e != 'u') {
      if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos)
        return fail(start, "invalid escape \\" + std::string(1, e));
      p_ += 2;
      return true;
    }
    int u = hex4(p_ + 2);
    if (u < 0) return fail(start, "\\u must be followed by four hex digits");
    p_ += 6;
    if (u >= 0xDC00 && u <= 0xDFFF) return fail(start, "lone low surrogate in \\u escape");
    if (u >= 0xD800 && u <= 0xDBFF) {
      int low = p_ + 1 < s_.size() && s_[p_] == '\\' && s_[p_ + 1] == 'u' ? hex4(p_ + 2) : -1;
      if (low < 0xDC00 || low > 0xDFFF) return fail(start, "high surrogate in \\u escape without its low half");
      p_ += 6;
    }
    return true;
  }

  bool utf8() {
    const size_t start = p_;
    unsigned char c = at();
    size_t n;
    uint32_t cp;
    // The lead byte gives the number of continuation bytes and the top bits of the code point. C0
    // and C1 could only start overlong two-byte forms, so leaving them out here spares n == 1 a
    // check below. For E2 82 AC: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, U+20AC.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return fail(start, "invalid UTF-8 byte " + describeByte(c));
    }
    ++p_;
    for (size_t i = 0; i < n; ++i, ++p_) {
      if (end() || (at() & 0xC0) != 0x80) return fail(start, "truncated UTF-8 sequence");
      cp = (cp << 6) | (at() & 0x3F);
    }
    const bool overlong = (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail(start, "invalid UTF-8 sequence");
    return true;
  }

  bool digits() {
    size_t from = p_;
    while (!end() && at() >= '0' && at() <= '9') ++p_;
    return p_ > from;
  }

  bool number() {
    const size_t start = p_;
    if (at() == '-') ++p_;
    if (end() || at() < '0' || at() > '9') return fail(start, "invalid number: a digit must follow '-'");
    // A leading zero stands alone: of "01" the 0 is taken as the number and the caller then trips
    // over the 1.
    if (at() == '0') {
      ++p_;
    } else {
      digits();
    }
    bool integral = true;
    if (!end() && at() == '.') {
      ++p_;
      integral = false;
      if (!digits()) return fail(start, "invalid number: a digit must follow '.'");
    }
    if (!end() && (at() == 'e' || at() == 'E')) {
      ++p_;
      integral = false;
      if (!end() && (at() == '+' || at() == '-')) ++p_;
      if (!digits()) return fail(start, "invalid number: the exponent has no digits");
    }
    std::string_view text = s_.substr(start, p_ - start);
    if (integral) {
      // simdjson takes integers from INT64_MIN to UINT64_MAX.
      bool ok;
      if (text.front() == '-') {
        int64_t v;
        // The text is known to be all digits after an optional minus, so from_chars can fail here
        // on range alone.
        ok = std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc();
      } else {
        uint64_t v;
        ok = std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc();
      }
      if (ok) return true;
      // Too large for 64 bits is still fine as a double, unless it overflows that too. strtod
      // needs a terminated string, hence the copy.
      if (std::isinf(std::strtod(std::string(text).c_str(), nullptr))) return fail(start, "number out of range");
      bigIntegerEnds_.push_back(p_);
    } else if (std::isinf(std::strtod(std::string(text).c_str(), nullptr))) {
      return fail(start, "number out of range");
    }
    return true;
  }

  // Filled from left to right, so the offsets ascend; Json::parse relies on that when it cuts the
  // text at them.
  std::vector<size_t> bigIntegerEnds_;
  std::string_view s_;
  size_t p_ = 0;
  size_t depth_ = 0;
  SyntaxError error_{0, {}};
};

/// Interns object keys through a small direct-mapped cache: level files repeat a few dozen keys
/// thousands of times, and a cache hit costs a short compare instead of the global table's hash.
class KeyCache {
 public:
  // The hash takes the length and at most 16 leading bytes. Longer keys that agree in both share a
  // slot and evict each other, which costs time but not correctness, as the full key is compared
  // before a hit. For "id": 2 * 31 + 105 = 167, 167 * 31 + 100 = 5277, slot 157.
  rt::Sym get(std::string_view key) {
    size_t h = key.size();
    for (size_t i = 0; i < key.size() && i < 16; ++i) h = h * 31 + static_cast<unsigned char>(key[i]);
    Slot& slot = slots_[h & (kSlots - 1)];
    if (slot.sym && slot.sym.str() == key) return slot.sym;
    slot.sym = rt::Sym(key);
    return slot.sym;
  }

 private:
  // Must stay a power of two: `get` picks the slot by masking with kSlots - 1.
  static constexpr size_t kSlots = 256;
  struct Slot {
    rt::Sym sym;
  };
  Slot slots_[kSlots];
};

thread_local KeyCache keyCache;

/// Thrown by `convert` when the document nests deeper than allowed; the text is then located.
struct TooDeep {};

// `depth` is the number of containers around `e`, 0 for the root, so a container at depth 256
// would be the 257th level and is refused.
rt::Value convert(dom::element e, size_t depth) {
  switch (e.type()) {
    case dom::element_type::ARRAY: {
      if (depth >= Json::kMaxDepth) throw TooDeep{};
      dom::array a;
      if (e.get_array().get(a) != simdjson::SUCCESS) return {};
      std::vector<rt::Value> items;
      items.reserve(a.size());
      for (dom::element item : a) items.push_back(convert(item, depth + 1));
      return rt::Value(rt::Array::make(std::move(items)));
    }
    case dom::element_type::OBJECT: {
      if (depth >= Json::kMaxDepth) throw TooDeep{};
      auto record = rt::Dict::makeRecord();
      dom::object object;
      if (e.get_object().get(object) != simdjson::SUCCESS) return {};
      for (dom::key_value_pair field : object) record->set(keyCache.get(field.key), convert(field.value, depth + 1));
      return rt::Value(record);
    }
    case dom::element_type::INT64: {
      int64_t v = e.get_int64().value_unsafe();
      // 2147483647 stays an Int, 2147483648 becomes a Float. Beyond 2^53 a double can't hold every
      // integer: 9007199254740993 is rounded to 9007199254740992.
      if (v >= INT32_MIN && v <= INT32_MAX) return rt::Value(static_cast<int32_t>(v));
      return rt::Value(static_cast<double>(v));
    }
    case dom::element_type::UINT64:
      return rt::Value(static_cast<double>(e.get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE:
      return rt::Value(e.get_double().value_unsafe());
    case dom::element_type::STRING:
      return rt::Value(e.get_string().value_unsafe());
    case dom::element_type::BOOL:
      return rt::Value(e.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
      break;
  }
  return rt::Value();
}

[[noreturn]] void throwSyntaxError(std::string_view text, std::string_view source, simdjson::error_code code,
                                   std::optional<SyntaxError> found) {
  std::string where = source.empty() ? std::string("Invalid JSON") : "Invalid JSON in " + std::string(source);
  // The scanner found nothing wrong with a text simdjson refused, so simdjson's own message is all
  // there is to tell.
  if (!found) throw rt::Error(where + " (position unknown): " + simdjson::error_message(code));
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < found->at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  throw rt::Error(where + " at line " + std::to_string(line) + ", column " + std::to_string(found->at - lineStart + 1) +
                  " (byte " + std::to_string(found->at) + "): " + found->what);
}

struct ThreadParser {
  dom::parser parser;
  std::vector<char> padded;
  ThreadParser() {
    // simdjson's depth limit is not exact (it depends on the content), so it is set a little above
    // ours and the exact limit is enforced while converting.
    if (parser.allocate(64 * 1024, Json::kMaxDepth + 2) != simdjson::SUCCESS)
      throw rt::Error("Out of memory for the JSON parser");
  }
};

}  // namespace

rt::Value Json::parse(std::string_view text, std::string_view source) {
  thread_local ThreadParser tp;
  // simdjson reads up to SIMDJSON_PADDING bytes past the end; keep a reused, padded copy.
  if (tp.padded.size() < text.size() + simdjson::SIMDJSON_PADDING) tp.padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  std::copy(text.begin(), text.end(), tp.padded.begin());
  dom::element root;
  // The `false` tells simdjson not to make its own padded copy, so the buffer must have the
  // padding already. The length passed is the text's, as the buffer may be longer and hold remains
  // of an earlier parse.
  simdjson::error_code code = tp.parser.parse(tp.padded.data(), text.size(), false).get(root);
  if (code == simdjson::NUMBER_ERROR) {
    // Integers beyond 64 bits are refused by simdjson; when they are the only fault, they are read as
    // the Floats they are by parsing again with ".0" after each.
    Locator locator(text);
    std::optional<SyntaxError> found = locator.run();
    // Any other fault in the text wins over the large integers and is reported with its position.
    // With no such integer either, there is nothing to widen and a second parse would fail the
    // same way.
    if (found || locator.bigIntegerEnds().empty()) throwSyntaxError(text, source, code, std::move(found));
    std::string widened;
    widened.reserve(text.size() + 2 * locator.bigIntegerEnds().size() + simdjson::SIMDJSON_PADDING);
    size_t from = 0;
    // Copies up to each integer's end and adds the fraction: "[18446744073709551616]" has its end
    // at 21 and becomes "[18446744073709551616.0]".
    for (size_t end : locator.bigIntegerEnds()) {
      widened.append(text.substr(from, end - from)).append(".0");
      from = end;
    }
    widened.append(text.substr(from));
    size_t length = widened.size();
    widened.resize(length + simdjson::SIMDJSON_PADDING);
    code = tp.parser.parse(widened.data(), length, false).get(root);
    // The values are converted now, while the parser still points into the widened copy.
    if (code == simdjson::SUCCESS) {
      try {
        return convert(root, 0);
      } catch (const TooDeep&) {
        // Locates in `text`, not in `widened`, whose offsets are shifted by two for each integer
        // before them.
        throwSyntaxError(text, source, simdjson::DEPTH_ERROR, Locator(text).run());
      }
    }
  }
  if (code != simdjson::SUCCESS) {
    // Size and memory failures are no fault at any byte, so the text is not scanned for one.
    if (code == simdjson::CAPACITY || code == simdjson::MEMALLOC)
      throw rt::Error((source.empty() ? std::string("JSON text") : std::string(source)) + " is too large: " +
                      simdjson::error_message(code));
    throwSyntaxError(text, source, code, Locator(text).run());
  }
  try {
    // The document lives in the thread's parser and the next parse overwrites it, so the
    // conversion has to be finished before returning.
    return convert(root, 0);
  } catch (const TooDeep&) {
    throwSyntaxError(text, source, simdjson::DEPTH_ERROR, Locator(text).run());
  }
}

// The path doubles as the source name in syntax errors. The default limit of readText applies, and
// its read errors pass through unchanged.
rt::Value Json::parseFile(const std::string& path) { return parse(Files::readText(path), path); }

}  // namespace orv::platform
