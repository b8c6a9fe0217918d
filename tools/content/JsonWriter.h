#pragma once

#include <string>
#include <string_view>

namespace orv::tools::content {

/// Builds JSON text by hand, in a fixed layout, so that the same calls always give the same bytes.
/// Objects and arrays are opened and closed explicitly; commas are inserted where they belong.
class JsonWriter {
 public:
  /// `pretty`: one member or item per line, indented by two spaces per level.
  explicit JsonWriter(bool pretty = false) : pretty_(pretty) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  /// The name of the next member of the current object.
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int number);
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);

  [[nodiscard]] const std::string& text() const { return out_; }

  /// `text` as a quoted JSON string: quotes, backslashes and control characters escaped, other
  /// UTF-8 bytes kept as they are.
  [[nodiscard]] static std::string quote(std::string_view text);

 private:
  void beforeValue();
  void newline();

  std::string out_;
  bool pretty_;
  int depth_ = 0;
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace orv::tools::content
