/*
 * Appends JSON to one string as the calls arrive; the depth, a first-item flag and an after-key
 * flag decide the punctuation. Keys, values and openers go through beforeValue, which adds any
 * comma and line break. Callers must pair each begin with its end and follow each key with one
 * value.
 */
#include "JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace orv::tools::content {

std::string JsonWriter::quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be escaped too.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsonWriter::newline() {
  if (!pretty_) return;
  out_ += '\n';
  out_.append(static_cast<size_t>(depth_) * 2, ' ');
}

void JsonWriter::beforeValue() {
  // The key already took the comma and line break, so its value takes neither.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ == 0) return;
  if (!first_) out_ += ',';
  first_ = false;
  newline();
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  ++depth_;
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  // Lowered first so that the brace lines up with its opener's line; an empty object closes as {}.
  --depth_;
  if (!first_) newline();
  out_ += '}';
  // One flag serves all levels: the parent now holds this object, so its next member needs a
  // comma.
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  ++depth_;
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  --depth_;
  if (!first_) newline();
  out_ += ']';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beforeValue();
  out_ += quote(name);
  out_ += pretty_ ? ": " : ":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  beforeValue();
  out_ += quote(text);
  return *this;
}

JsonWriter& JsonWriter::value(int number) {
  beforeValue();
  out_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  beforeValue();
  if (std::floor(number) == number && std::fabs(number) < 1e9) {
    // Whole numbers keep a fraction so that readers that tell Int from Float see a Float.
    out_ += std::to_string(static_cast<long long>(number)) + ".0";
  } else {
    char buf[32];
    // Ten significant digits hide binary rounding: 0.1 + 0.2 gives 0.3.
    std::snprintf(buf, sizeof buf, "%.10g", number);
    out_ += buf;
  }
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  beforeValue();
  out_ += flag ? "true" : "false";
  return *this;
}

}  // namespace orv::tools::content
