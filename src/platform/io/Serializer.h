#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/Value.h"

namespace orv::platform {

class TypeWhitelist;

/// Writes values as tagged text, the format of the profile store: one token per value, each
/// starting with a one-letter tag, nothing between tokens, and every text percent-encoded so the
/// result is plain ASCII.
///
/// | value                  | written as                                                   |
/// |------------------------|--------------------------------------------------------------|
/// | null, true, false      | `n`, `t`, `f`                                                |
/// | number holding 0       | `z`                                                          |
/// | other 32-bit integer   | `i` + decimal (Floats that hold one too)                     |
/// | other finite Float     | `d` + "%.10g"*; NaN `k`, -inf `m`, +inf `p`                  |
/// | text                   | `y` + encoded length + `:` + encoded text; later `R` + index |
/// | List                   | `l` items `h`                                                |
/// | Array                  | `a` items `h`, a run of k > 1 nulls as `u` + k               |
/// | Hash                   | `b` (key, value)* `h`                                        |
/// | Record                 | `o` (key, value)* `g`                                        |
/// | IntHash                | `q` (`:` + key, value)* `h`                                  |
/// | class instance         | `c` class path, (field name, value)* `g`                     |
/// | enum value             | `w` enum path, case name, `:` + argument count, arguments    |
///
/// * Where ten digits would read back as a whole number or an infinity (0.99999999999 gives "1"),
///   the fewest digits that read back exactly, so that a Float stays the same Float save after save.
///
/// Every text (keys, values, class, field, enum and case names alike) is cached: its first
/// occurrence gets the next index from 0, every later one is written `R` + index. Objects are
/// written in full each time they occur, and enums by name. Functions, points and class values
/// cannot be written.
class Serializer {
 public:
  /// Containers nested deeper than this are refused (a container that holds itself, for one).
  static constexpr int kMaxDepth = 100;

  /// `types`, when given, decides the fields written for the classes it lists; other classes write
  /// their registered data fields in registration order. The whitelist must outlive the serializer.
  explicit Serializer(const TypeWhitelist* types = nullptr) : types_(types) {}

  /// Appends one value to the text. Throws `rt::Error` for a value that cannot be written.
  void serialize(const rt::Value& v);
  /// The text written so far.
  [[nodiscard]] const std::string& text() const { return out_; }

  /// The text of one value, with a fresh text cache.
  [[nodiscard]] static std::string run(const rt::Value& v, const TypeWhitelist* types = nullptr);

  /// Percent-encodes UTF-8 text the way the format stores it: A-Z, a-z, 0-9, '-', '_' and '.' stay,
  /// every other byte becomes '%' and two upper-case hex digits (a space is %20).
  static void encodeText(std::string_view text, std::string& out);

 private:
  void write(const rt::Value& v, int depth);
  void writeText(std::string_view s);
  void writeInt(int32_t i);
  void writeFloat(double f);
  void writeInstance(const rt::Value& v, int depth);

  const TypeWhitelist* types_;
  std::string out_;
  std::unordered_map<std::string, uint32_t> cache_;
};

}  // namespace orv::platform
