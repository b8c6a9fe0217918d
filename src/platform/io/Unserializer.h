#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Value.h"

namespace orv::platform {

class TypeWhitelist;

/// Reads tagged text (see `Serializer`) back into values, creating only the classes and enums its
/// `TypeWhitelist` allows.
///
/// Besides what the serializer writes it accepts the format's other tags: `r` + index (an object
/// met before), `j` (an enum by case index: `j` enum path `:` index `:` count arguments), `v` (a
/// date "YYYY-MM-DD hh:mm:ss", read as that text), `s` (bytes: `s` + length `:` + that many
/// characters of base64 over A-Z a-z 0-9 % :, read as a String of those bytes), `C` (a class that
/// reads its own body up to `g`) and `x` (throws the value that follows). Texts are percent-decoded
/// with '+' read as a space.
///
/// Damage never crashes and never allocates without bound: text lengths are checked against the
/// remaining input, indexes against their caches, and counts, values and nesting against `Limits`.
/// Every error is an `rt::Error` whose text is what is wrong followed by " at position <byte
/// offset>" (and " in <source>" when a source was named), for example
/// "Invalid string length at position 3 in profiles.dat". The one exception is the `x` tag, whose
/// value is thrown as it is.
class Unserializer {
 public:
  struct Limits {
    /// Containers, enum arguments and thrown values nested deeper than this are refused.
    int maxDepth = 100;
    /// Values per text in all (a run of nulls counts each null).
    size_t maxValues = size_t{1} << 20;
  };

  /// Reads from `text`, which must outlive the reader. `source` names the file in errors.
  Unserializer(std::string_view text, const TypeWhitelist& types, Limits limits, std::string source = {});
  Unserializer(std::string_view text, const TypeWhitelist& types) : Unserializer(text, types, Limits{}) {}

  /// Reads the next value.
  rt::Value unserialize();
  /// The byte offset of the next token.
  [[nodiscard]] size_t position() const { return p_; }
  [[nodiscard]] bool atEnd() const { return p_ >= s_.size(); }

  /// Reads one value that must fill the whole text; anything after it is an error.
  [[nodiscard]] static rt::Value run(std::string_view text, const TypeWhitelist& types, std::string source = {});

  /// Decodes percent-encoded text ('+' is a space); answers false for a malformed escape.
  static bool decodeText(std::string_view encoded, std::string& out);

 private:
  struct Cached {
    rt::Value value;
    bool complete;
  };

  [[noreturn]] void fail(const std::string& what, size_t at) const;
  char next();
  [[nodiscard]] char peek() const;
  void expect(char c, const char* what);
  int64_t readInteger(const char* what);
  void countValues(size_t n, size_t at);
  rt::Value readValue();
  rt::Value readFloat(size_t at);
  rt::Value readText(size_t at);
  rt::Value readTextRef(size_t at);
  /// Reads a text token (`y` or `R`), failing with `what` for anything else.
  rt::Value readName(const char* what);
  size_t remember(rt::Value v, bool complete);
  rt::Value readList(size_t at);
  rt::Value readArray(size_t at);
  rt::Value readMap(size_t at, bool record);
  rt::Value readIntHash(size_t at);
  rt::Value readInstance(size_t at, bool custom);
  rt::Value readEnum(size_t at, bool byIndex);
  rt::Value readDate(size_t at);
  rt::Value readBytes(size_t at);

  std::string_view s_;
  const TypeWhitelist& types_;
  Limits limits_;
  std::string source_;
  size_t p_ = 0;
  int depth_ = 0;
  size_t values_ = 0;
  std::vector<rt::Value> texts_;
  std::vector<Cached> objects_;
};

}  // namespace orv::platform
