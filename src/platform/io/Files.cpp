#include "platform/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "runtime/Error.h"

namespace orv::platform {

namespace fs = std::filesystem;

namespace {

Files::WriteHook writeHook;

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
  throw rt::Error(what + " " + path + ": " + std::strerror(err));
}

/// Closes a descriptor on every path out of a scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  /// Closes now and answers the error of close (0 when fine); write errors of NFS show up only here.
  int closeNow() {
    int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

template <class Buffer>
Buffer readWhole(const std::string& path, size_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) fail("Can't read file", path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("Can't read file", path, errno);
  if (S_ISDIR(st.st_mode)) fail("Can't read file", path, EISDIR);
  // A device (/dev/zero), a FIFO or a socket never ends or may block: none is a file to read whole.
  if (!S_ISREG(st.st_mode)) throw rt::Error("Can't read file " + path + ": not a regular file");
  auto tooLarge = [&](uint64_t size) {
    throw rt::Error("Can't read file " + path + ": " + std::to_string(size) + " bytes; at most " +
                    std::to_string(limit) + " are allowed");
  };
  if (static_cast<uint64_t>(st.st_size) > limit) tooLarge(static_cast<uint64_t>(st.st_size));
  Buffer out;
  // The size is a hint only: a file that grows or shrinks while read is still read to its end, as
  // far as the limit.
  out.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : std::min<size_t>(4096, limit + 1));
  size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      if (used > limit) tooLarge(used);
      out.resize(std::min(out.size() * 2, limit + 1));
    }
    ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Can't read file", path, errno);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (used > limit) tooLarge(used);
  out.resize(used);
  return out;
}

void writeAll(int fd, const char* data, size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Can't write file", path, errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void runHook(Files::WriteStep step, const std::string& path) {
  if (writeHook) writeHook(step, path);
}

/// The file a write of `path` must replace: through symbolic links (relative ones from the link's
/// folder) to the file they lead to, which need not exist yet.
fs::path linkTarget(const std::string& path) {
  fs::path p(path);
  // As many links as the kernel follows before it gives up with ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) fail("Can't write file", path, ec.value());
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  fail("Can't write file", path, ELOOP);
}

/// The temporary file's name of the thread's last atomic write, kept for its room: the heartbeat
/// writes every few seconds for the whole game. A write borrows it; one nested in another (from a
/// write hook) finds it taken and makes its own. Per thread: the content tool writes from several.
thread_local std::string spareTempName;

void atomicWrite(const std::string& path, const char* data, size_t size) {
  // Renaming onto a symbolic link would replace the link with a file; the file it leads to is replaced
  // instead, as a plain write through the link would change it.
  struct stat st {};
  fs::path resolved;
  const bool viaLink = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (viaLink) resolved = linkTarget(path);
  const std::string& target = viaLink ? resolved.native() : path;
  // The rename replaces whatever has the name: a device, a FIFO or a socket (the program may run as
  // root) would be lost, and a folder cannot be replaced. Refused before anything is made beside it.
  struct stat old {};
  const bool replaces = ::lstat(target.c_str(), &old) == 0;
  if (replaces && !S_ISREG(old.st_mode))
    throw rt::Error("Can't write file " + path + ": " +
                    (viaLink ? "it leads to " + target + ", which is not a regular file" : "not a regular file"));
  const size_t slash = target.rfind('/');
  const std::string_view name = slash == std::string::npos ? std::string_view(target)
                                                           : std::string_view(target).substr(slash + 1);

  struct Borrowed {
    std::string name = std::move(spareTempName);
    ~Borrowed() {
      if (name.capacity() > spareTempName.capacity()) spareTempName = std::move(name);
    }
  } borrowed;
  // Rebuilt whole every time: mkstemp wrote the last write's letters over the X's.
  std::string& temp = borrowed.name;
  temp.assign(target, 0, slash == std::string::npos ? 0 : slash + 1);
  temp += '.';
  temp += name;
  temp += ".tmp-XXXXXX";

  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) fail("Can't write file", path, errno);
  // From here on every way out without the rename must take the temporary file away again.
  bool renamed = false;
  struct RemoveTemp {
    const std::string& temp;
    const bool& renamed;
    ~RemoveTemp() {
      if (!renamed) ::unlink(temp.c_str());
    }
  } removeTemp{temp, renamed};

  // mkstemp creates the file private; keep the mode of the file it replaces, else the usual 0644.
  const mode_t mode = replaces ? (old.st_mode & 07777) : 0644;
  if (::fchmod(fd.get(), mode) != 0) fail("Can't write file", path, errno);

  writeAll(fd.get(), data, size, path);
  runHook(Files::WriteStep::TempWritten, path);
  if (::fsync(fd.get()) != 0) fail("Can't write file", path, errno);
  if (int err = fd.closeNow()) fail("Can't write file", path, err);
  runHook(Files::WriteStep::TempSynced, path);

  if (::rename(temp.c_str(), target.c_str()) != 0) fail("Can't write file", path, errno);
  renamed = true;
  // The rename itself is durable only once the folder's entry is on disk. The temporary name is
  // spent: cut to its folder ("/" for the root, "." for none), it names the folder to sync.
  temp.resize(slash == std::string::npos ? 0 : std::max<size_t>(slash, 1));
  if (temp.empty()) temp = ".";
  Fd dir(::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  runHook(Files::WriteStep::Renamed, path);
}

}  // namespace

bool Files::exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Files::occupied(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool Files::isDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t Files::regularFileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

void Files::createDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (isDirectory(path)) return;
  std::string reason = exists(path) ? std::string("a file of that name is in the way")
                       : ec         ? ec.message()
                                    : std::string("no folder was made");
  throw rt::Error("Could not create directory:" + path + ": " + reason);
}

std::string Files::readText(const std::string& path, size_t limit) { return readWhole<std::string>(path, limit); }

std::vector<uint8_t> Files::readBytes(const std::string& path, size_t limit) {
  return readWhole<std::vector<uint8_t>>(path, limit);
}

void Files::writeText(const std::string& path, std::string_view content) {
  atomicWrite(path, content.data(), content.size());
}

void Files::writeBytes(const std::string& path, std::span<const uint8_t> content) {
  atomicWrite(path, reinterpret_cast<const char*>(content.data()), content.size());
}

bool Files::remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  fail("Can't remove file", path, errno);
}

std::vector<std::string> Files::removeUnfinishedWrites(const std::string& path) {
  fs::path target;
  try {
    target = linkTarget(path);
  } catch (const rt::Error&) {
    target = path;  // a link in a loop: no write of it ever got as far as a temporary file
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // The name atomicWrite gives its temporary file: mkstemp fills the six places with letters and digits.
  const std::string prefix = "." + target.filename().string() + ".tmp-";
  auto unfinished = [&](const std::string& name) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  };
  std::vector<std::string> removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!unfinished(name) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
  }
  return removed;
}

void Files::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail("Can't rename file", from + " to " + to, errno);
}

Files::WriteHook Files::setWriteHook(WriteHook hook) { return std::exchange(writeHook, std::move(hook)); }

}  // namespace orv::platform
