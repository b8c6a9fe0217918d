/*
 * Builds a folder of generated files and swaps a finished one in for an earlier one. Constructing
 * an object clears its root, after which each write goes straight to disk and adds to a counter
 * shared between threads. The static functions need no object: treeHash reduces a tree to a hash
 * and a file count, and replace compares both to decide whether a swap is needed at all.
 */
#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/Error.h"

namespace orv::tools::content {

namespace fs = std::filesystem;

// A missing root or an empty folder passes. A folder with entries must hold localization.json at
// its top level.
void Output::mayReplace(const std::string& root) {
  std::error_code ec;
  // Only an earlier content folder is emptied: a mistyped --out must not wipe anything else.
  if (fs::is_directory(root, ec) && !fs::is_empty(root, ec) && !fs::exists(fs::path(root) / "localization.json", ec))
    throw rt::Error("Refusing to empty " + root + ": it is not empty and holds no generated content (no localization.json)");
}

void Output::replace(const std::string& root, const std::string& fresh, uint64_t hash, size_t files) {
  std::error_code ec;
  if (fs::is_directory(root, ec)) {
    size_t had = 0;
    if (treeHash(root, &had) == hash && had == files) {
      fs::remove_all(fresh, ec);
      return;
    }
  }
  const std::string old = root + ".old";
  // A leftover from an interrupted swap would block the rename below, since a folder can't be
  // renamed onto a non-empty one.
  fs::remove_all(old, ec);
  if (fs::exists(root, ec)) {
    fs::rename(root, old, ec);
    if (ec) throw rt::Error("Can't move the old content folder " + root + " aside: " + ec.message());
  }
  // Renaming needs both folders on the same file system. If it fails, the earlier content is still
  // in the ".old" folder.
  fs::rename(fresh, root, ec);
  if (ec) throw rt::Error("Can't put the new content in place at " + root + ": " + ec.message());
  fs::remove_all(old, ec);
}

Output::Output(std::string root) : root_(std::move(root)) {
  // Must come before remove_all, which deletes without asking.
  mayReplace(root_);
  std::error_code ec;
  fs::remove_all(root_, ec);
  if (ec) throw rt::Error("Can't empty the content folder " + root_ + ": " + ec.message());
  fs::create_directories(root_, ec);
  if (ec) throw rt::Error("Can't create the content folder " + root_ + ": " + ec.message());
}

std::string Output::path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void Output::write(std::string_view relative, std::span<const uint8_t> bytes) {
  const std::string full = path(relative);
  std::error_code ec;
  fs::create_directories(fs::path(full).parent_path(), ec);
  if (ec) throw rt::Error("Can't create the folder of " + full + ": " + ec.message());
  FILE* f = std::fopen(full.c_str(), "wb");
  if (!f) throw rt::Error("Can't write " + full + ": " + std::strerror(errno));
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(f) == 0;
  if (written != bytes.size() || !closed) throw rt::Error("Can't write " + full + ": " + std::strerror(errno));
  // The lock covers just the counter, so threads don't wait for each other's disk writes.
  std::lock_guard lock(mutex_);
  ++count_;
}

void Output::write(std::string_view relative, std::string_view text) {
  write(relative, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

size_t Output::fileCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

uint64_t Output::treeHash(const std::string& root, size_t* files) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) paths.push_back(fs::relative(entry.path(), root).generic_string());
  // Directory iteration order is unspecified; sorting makes the hash repeatable.
  std::sort(paths.begin(), paths.end());
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= static_cast<uint8_t>(data[i]);
      h *= 1099511628211ULL;
    }
  };
  std::vector<char> buffer;
  for (const std::string& p : paths) {
    // The extra byte is the terminating NUL: without it, "a" and "ab" could run into the bytes
    // that follow.
    mix(p.c_str(), p.size() + 1);
    std::ifstream in(root + "/" + p, std::ios::binary);
    if (!in) throw rt::Error("Can't read " + root + "/" + p);
    buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const uint64_t size = buffer.size();
    // The size marks where the content ends. Otherwise one file "a" holding x, b, NUL, y would
    // feed the same bytes as "a" holding x and "b" holding y.
    mix(reinterpret_cast<const char*>(&size), sizeof size);
    mix(buffer.data(), buffer.size());
  }
  if (files) *files = paths.size();
  return h;
}

}  // namespace orv::tools::content
