#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/Registry.h"

namespace orv::platform {

/// The engine's byte array: a file's raw bytes as one value, shared by reference.
class ByteArray : public rt::Object {
  ORV_CLASS(ByteArray, rt::Object)

 public:
  explicit ByteArray(std::vector<uint8_t> content = {}) : bytes_(std::move(content)) {}
  static rt::Ref<ByteArray> make(std::vector<uint8_t> content = {}) { return rt::make<ByteArray>(std::move(content)); }

  [[nodiscard]] int length() const { return static_cast<int>(bytes_.size()); }
  [[nodiscard]] std::span<const uint8_t> bytes() const { return bytes_; }
  /// Where the next read starts, in bytes from the beginning (0 to `length()`).
  [[nodiscard]] int position() const { return position_; }
  void setPosition(int position) { position_ = std::clamp(position, 0, length()); }
  /// The next `count` bytes from `position()` (fewer at the end); the position moves past them.
  std::vector<uint8_t> readBytes(int count) {
    const int n = std::clamp(count, 0, length() - position_);
    std::vector<uint8_t> out(bytes_.begin() + position_, bytes_.begin() + position_ + n);
    position_ += n;
    return out;
  }
  /// The bytes read as UTF-8 text (as they are; nothing is validated or replaced).
  [[nodiscard]] std::string text() const { return {bytes_.begin(), bytes_.end()}; }
  [[nodiscard]] std::string textForm() const override { return "[ByteArray " + std::to_string(bytes_.size()) + "]"; }

 private:
  std::vector<uint8_t> bytes_;
  int position_ = 0;
};

}  // namespace orv::platform
