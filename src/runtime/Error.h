#pragma once

#include <exception>
#include <string>

#include "runtime/Value.h"

namespace orv::rt {

/// The one exception type of the program: a thrown dynamic value, as a rule the system's exact text.
class Error : public std::exception {
 public:
  explicit Error(Value value);
  explicit Error(const std::string& text) : Error(Value(text)) {}
  explicit Error(const char* text) : Error(Value(text)) {}

  /// The thrown value.
  [[nodiscard]] const Value& value() const { return value_; }
  /// Its text form.
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] const char* what() const noexcept override { return text_.c_str(); }

 private:
  Value value_;
  std::string text_;
};

}  // namespace orv::rt
