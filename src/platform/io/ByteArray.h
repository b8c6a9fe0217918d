#pragma once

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
  /// The bytes read as UTF-8 text (as they are; nothing is validated or replaced).
  [[nodiscard]] std::string text() const { return {bytes_.begin(), bytes_.end()}; }
  [[nodiscard]] std::string textForm() const override { return "[ByteArray " + std::to_string(bytes_.size()) + "]"; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace orv::platform
