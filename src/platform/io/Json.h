#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace orv::platform {

/// JSON text to values, on simdjson.
///
/// Objects become records with their keys in file order (a repeated key keeps its first place and
/// its last value), arrays become `rt::Array`, integers that fit 32 bits stay Int and every other
/// number (fractions, exponents, larger integers) is a Float; strings are UTF-8, validated.
class Json {
 public:
  /// Deepest nesting of objects and arrays accepted.
  static constexpr size_t kMaxDepth = 256;

  /// Parses one JSON value. A syntax error throws `rt::Error` with the text
  /// "Invalid JSON in <source> at line L, column C (byte B): <what is wrong>"; `source` names the
  /// file (it may be empty). Reuses one parser per thread, so a steady stream of parses does not
  /// allocate beyond the values it returns.
  [[nodiscard]] static rt::Value parse(std::string_view text, std::string_view source = {});

  /// Reads a whole file and parses it; errors name the file.
  [[nodiscard]] static rt::Value parseFile(const std::string& path);
};

}  // namespace orv::platform
