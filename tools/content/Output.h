#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::tools::content {

/// The content folder being written: plain file writes (no per-file sync: thousands of small files
/// would otherwise take minutes), folders made on demand, and a record of what was written.
/// Thread-safe: pictures are written from several threads, each file by exactly one of them.
class Output {
 public:
  /// Empties `root` (when it exists) and starts a fresh tree there. A folder that is neither empty
  /// nor an earlier content folder is refused with an `rt::Error` naming it.
  explicit Output(std::string root);

  [[nodiscard]] const std::string& root() const { return root_; }
  /// The absolute path of a content-relative path.
  [[nodiscard]] std::string path(std::string_view relative) const;

  /// Throws the error the constructor would give for `root` (a folder that is not content), without
  /// touching it.
  static void mayReplace(const std::string& root);
  /// Puts the finished tree `fresh` (hashing `hash` over `files` files) in place of `root`, unless
  /// `root` already holds exactly that: then `fresh` is removed and `root` left untouched.
  static void replace(const std::string& root, const std::string& fresh, uint64_t hash, size_t files);

  /// Writes a file below the root, replacing any file of that name. Throws `rt::Error` naming the
  /// file when it cannot be written.
  void write(std::string_view relative, std::span<const uint8_t> bytes);
  void write(std::string_view relative, std::string_view text);

  /// How many files have been written so far.
  [[nodiscard]] size_t fileCount() const;

  /// A 64-bit FNV-1a hash over every file below `root`, in byte order of their relative paths,
  /// each contributing its path and its bytes: two trees hash alike exactly when they hold the
  /// same files with the same content (collisions aside).
  [[nodiscard]] static uint64_t treeHash(const std::string& root, size_t* files = nullptr);

 private:
  std::string root_;
  mutable std::mutex mutex_;
  size_t count_ = 0;
};

}  // namespace orv::tools::content
