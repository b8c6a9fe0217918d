#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform {

/// Whole-file access for content and player data. Every failure throws `rt::Error` with a text that
/// names the file and what is wrong ("Can't read file <path>: No such file or directory").
class Files {
 public:
  /// The steps of an atomic write, in order; a test seam can fail the write between any two.
  enum class WriteStep {
    TempWritten,  ///< the temporary file holds the new content, not yet synced
    TempSynced,   ///< the temporary file is flushed and synced, the target untouched
    Renamed,      ///< the temporary file has replaced the target
  };
  /// Called after each step of every atomic write; a hook that throws abandons the write there.
  using WriteHook = std::function<void(WriteStep step, const std::string& path)>;

  /// True when a file or a folder of that name exists.
  [[nodiscard]] static bool exists(const std::string& path);
  /// True when anything has that name: a file, a folder, a device, or a symbolic link even when it
  /// leads nowhere (to a missing file, or round in a loop), which `exists` does not see.
  [[nodiscard]] static bool occupied(const std::string& path);
  /// True when `path` is a folder.
  [[nodiscard]] static bool isDirectory(const std::string& path);
  /// The size in bytes of the regular file at `path` (a link is followed), or -1 when there is
  /// none: nothing of that name, a folder, a device, a FIFO or a socket.
  [[nodiscard]] static int64_t regularFileSize(const std::string& path);
  /// Creates the folder and every missing parent. An existing folder is fine; a file (or anything
  /// else that is no folder) in the way throws "Could not create directory:<path>: <reason>".
  static void createDirectories(const std::string& path);

  /// The most a whole-file read takes unless told otherwise: far more than any picture, sound or
  /// table the program reads, far less than what would exhaust memory.
  static constexpr size_t kMaxReadBytes = size_t{256} << 20;

  /// The whole file as text (bytes as they are; no decoding). Only a regular file is read: a
  /// device, FIFO or socket throws "Can't read file <path>: not a regular file", and a file of more
  /// than `limit` bytes "Can't read file <path>: <size> bytes; at most <limit> are allowed".
  [[nodiscard]] static std::string readText(const std::string& path, size_t limit = kMaxReadBytes);
  /// The whole file as bytes, on the terms of `readText`.
  [[nodiscard]] static std::vector<uint8_t> readBytes(const std::string& path, size_t limit = kMaxReadBytes);

  /// Replaces the file's whole content atomically: the content goes to a temporary file in the same
  /// folder, which is flushed, synced and then renamed over the target (and the folder synced). A
  /// reader, or a crash at any point, sees either the old content or the new one, never a mix.
  /// On failure the target is untouched and the temporary file removed. Costs two fsyncs.
  /// Through a symbolic link the file it leads to is replaced, the link stays. Only a regular file is
  /// replaced: a device, FIFO, socket or folder at the path, or where its link leads, throws "Can't
  /// write file <path>: not a regular file" (or "...: it leads to <target>, which is not a regular
  /// file") and nothing is made beside it.
  static void writeText(const std::string& path, std::string_view content);
  static void writeBytes(const std::string& path, std::span<const uint8_t> content);

  /// Removes a file; answers whether there was one to remove.
  static bool remove(const std::string& path);
  /// Removes the temporary files that atomic writes of `path` left behind when the process was killed
  /// before their rename (hidden ".<name>.tmp-XXXXXX" files next to it); answers their paths. Call it
  /// only while nothing else writes `path`.
  static std::vector<std::string> removeUnfinishedWrites(const std::string& path);
  /// Renames a file, replacing any file at `to` (same file system).
  static void rename(const std::string& from, const std::string& to);

  /// Installs a hook run after each step of every atomic write (null removes it); for tests that
  /// simulate an interrupted save. Answers the previous hook.
  static WriteHook setWriteHook(WriteHook hook);
};

}  // namespace orv::platform
