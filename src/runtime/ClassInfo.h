#pragma once

#include <string>

namespace orv::rt {

/// A registered class: its dotted path, its base and its members by name.
class ClassInfo {
 public:
  explicit ClassInfo(std::string path) : path_(std::move(path)) {}
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace orv::rt
