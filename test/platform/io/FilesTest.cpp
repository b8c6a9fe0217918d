#include "platform/io/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/TempFolder.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::platform {
namespace {

using ::testing::HasSubstr;
using test::TempFolder;

using orv::test::errorOf;

/// Restores the write hook however a test ends.
struct HookGuard {
  explicit HookGuard(Files::WriteHook hook) { Files::setWriteHook(std::move(hook)); }
  ~HookGuard() { Files::setWriteHook(nullptr); }
};

TEST(Files, TextAndBytesRoundTripWholeFiles) {
  TempFolder dir;
  const std::string text = "line one\nline two\n\xC3\xA9";
  Files::writeText(dir / "a.txt", text);
  EXPECT_EQ(Files::readText(dir / "a.txt"), text);

  std::vector<uint8_t> bytes{0, 1, 2, 255, 0, 10, 13};
  Files::writeBytes(dir / "b.bin", bytes);
  EXPECT_EQ(Files::readBytes(dir / "b.bin"), bytes);

  // A shorter write replaces the whole file, it does not overwrite a prefix.
  Files::writeText(dir / "a.txt", "x");
  EXPECT_EQ(Files::readText(dir / "a.txt"), "x");
  Files::writeText(dir / "empty", "");
  EXPECT_EQ(Files::readText(dir / "empty"), "");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.txt", "b.bin", "empty"}));
}

TEST(Files, ExistsTellsFilesAndFoldersApart) {
  TempFolder dir;
  Files::writeText(dir / "f", "1");
  EXPECT_TRUE(Files::exists(dir / "f"));
  EXPECT_FALSE(Files::isDirectory(dir / "f"));
  EXPECT_TRUE(Files::exists(dir.path()));
  EXPECT_TRUE(Files::isDirectory(dir.path()));
  EXPECT_FALSE(Files::exists(dir / "missing"));
  EXPECT_FALSE(Files::exists(""));

  // A symbolic link that leads nowhere exists for no reader, yet it takes the name.
  ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "loop").c_str(), (dir / "loop").c_str()), 0);
  for (const char* name : {"dangling", "loop"}) {
    EXPECT_FALSE(Files::exists(dir / name)) << name;
    EXPECT_TRUE(Files::occupied(dir / name)) << name;
  }
  EXPECT_TRUE(Files::occupied(dir / "f"));
  EXPECT_TRUE(Files::occupied(dir.path()));
  EXPECT_FALSE(Files::occupied(dir / "missing"));
  EXPECT_FALSE(Files::occupied(""));
}

TEST(Files, AReadWithABoundRefusesWhatIsNoSmallRegularFileWithoutReadingIt) {
  TempFolder dir;
  Files::writeText(dir / "three", "abc");
  Files::writeText(dir / "four", "abcd");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir / "loop").c_str(), (dir / "loop").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  const struct {
    std::string path;
    std::string error;  // empty: reads "abc"
  } cases[] = {
      {dir / "three", ""},
      {dir / "four", "4 bytes; at most 3 are allowed"},
      {dir / "fifo", "not a regular file"},  // would wait for a writer for ever
      {dir / "zero", "not a regular file"},  // would never end
      {"/dev/urandom", "not a regular file"},
      {dir.path(), "Is a directory"},
      {dir / "missing", "No such file or directory"},
      {dir / "loop", "Too many levels of symbolic links"},
      // A regular file whose size says nothing: read to the bound and no further.
      {"/proc/self/maps", "4 bytes; at most 3 are allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.error.empty()) {
      EXPECT_EQ(Files::readText(c.path, 3), "abc");
    } else {
      EXPECT_EQ(errorOf([&] { (void)Files::readText(c.path, 3); }), "Can't read file " + c.path + ": " + c.error);
    }
  }
}

TEST(Files, ErrorsNameTheFileAndTheReason) {
  TempFolder dir;
  const std::string missing = dir / "missing.json";
  EXPECT_EQ(errorOf([&] { (void)Files::readText(missing); }),
            "Can't read file " + missing + ": No such file or directory");
  EXPECT_EQ(errorOf([&] { (void)Files::readBytes(dir.path()); }), "Can't read file " + dir.path() + ": Is a directory");
  const std::string noFolder = dir / "no/such/folder/x.dat";
  EXPECT_EQ(errorOf([&] { Files::writeText(noFolder, "x"); }),
            "Can't write file " + noFolder + ": No such file or directory");
}

TEST(Files, OnlyARegularFileOfBoundedSizeIsRead) {
  // A device never ends and a FIFO blocks for ever: neither may reach a whole-file read. A huge
  // (here sparse) file would exhaust memory.
  TempFolder dir;
  const std::string zero = dir / "zero", fifo = dir / "fifo", huge = dir / "huge", small = dir / "small";
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Files::writeText(huge, "");
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(Files::kMaxReadBytes) + 1), 0);
  Files::writeText(small, std::string(100, 'x'));
  const std::string atMost = " are allowed";
  struct Case {
    const char* what;
    std::string path;
    size_t limit;
    std::string error;
  } cases[] = {
      {"a link to a device", zero, Files::kMaxReadBytes, "Can't read file " + zero + ": not a regular file"},
      {"a FIFO", fifo, Files::kMaxReadBytes, "Can't read file " + fifo + ": not a regular file"},
      {"a file over the bound", huge, Files::kMaxReadBytes,
       "Can't read file " + huge + ": " + std::to_string(Files::kMaxReadBytes + 1) + " bytes; at most " +
           std::to_string(Files::kMaxReadBytes) + atMost},
      {"a file over a bound given", small, 99, "Can't read file " + small + ": 100 bytes; at most 99" + atMost},
      {"a file as large as the bound", small, 100, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf([&] { (void)Files::readText(c.path, c.limit); }), c.error) << c.what;
    EXPECT_EQ(errorOf([&] { (void)Files::readBytes(c.path, c.limit); }), c.error) << c.what;
  }
}

TEST(Files, CreateDirectoriesMakesParentsAndRefusesAFileInTheWay) {
  TempFolder dir;
  const std::string deep = dir / "Tessavor/Orvathil";
  Files::createDirectories(deep);
  EXPECT_TRUE(Files::isDirectory(deep));
  Files::createDirectories(deep);  // already there: fine

  Files::writeText(dir / "blocker", "not a folder");
  EXPECT_THAT(errorOf([&] { Files::createDirectories(dir / "blocker"); }),
              "Could not create directory:" + (dir / "blocker") + ": a file of that name is in the way");
  EXPECT_THAT(errorOf([&] { Files::createDirectories(dir / "blocker/sub"); }),
              ::testing::StartsWith("Could not create directory:" + (dir / "blocker/sub") + ": "));
}

TEST(Files, RemoveAndRename) {
  TempFolder dir;
  Files::writeText(dir / "a", "A");
  Files::writeText(dir / "b", "B");
  Files::rename(dir / "a", dir / "b");
  EXPECT_EQ(Files::readText(dir / "b"), "A");
  EXPECT_FALSE(Files::exists(dir / "a"));
  EXPECT_TRUE(Files::remove(dir / "b"));
  EXPECT_FALSE(Files::remove(dir / "b"));
  EXPECT_THAT(errorOf([&] { Files::rename(dir / "a", dir / "c"); }), HasSubstr("Can't rename file " + (dir / "a")));
}

TEST(Files, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  TempFolder dir;
  const std::string path = dir / "profiles.dat";
  Files::writeText(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  Files::writeText(path, "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Saving through a symbolic link (a profile folder linked elsewhere, say) changes the file the link
// leads to; the link stays a link.
TEST(Files, WritingThroughASymbolicLinkReplacesItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link name, what it points to
    const char* target;  // the file that must hold the new content
  };
  const Case cases[] = {
      {"relative link", {{"profiles.dat", "real/profiles.dat"}}, "real/profiles.dat"},
      {"chain of links", {{"profiles.dat", "middle.dat"}, {"middle.dat", "real/profiles.dat"}}, "real/profiles.dat"},
      {"link to a file not made yet", {{"profiles.dat", "real/new.dat"}}, "real/new.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    Files::createDirectories(dir / "real");
    Files::writeText(dir / "real/profiles.dat", "old");
    for (const auto& [link, to] : c.links) ASSERT_EQ(::symlink(to, (dir / link).c_str()), 0);
    Files::writeText(dir / "profiles.dat", "new");
    EXPECT_EQ(Files::readText(dir / c.target), "new");
    for (const auto& [link, to] : c.links) {
      struct stat st {};
      ASSERT_EQ(::lstat((dir / link).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " is no longer a link";
    }
    EXPECT_EQ(dir.entries().size(), c.links.size() + 1) << "no temporary file left beside the link";
  }
  TempFolder dir;
  ASSERT_EQ(::symlink("loop.dat", (dir / "loop.dat").c_str()), 0);
  EXPECT_THAT(errorOf([&] { Files::writeText(dir / "loop.dat", "x"); }),
              HasSubstr("Can't write file " + (dir / "loop.dat") + ": " + std::strerror(ELOOP)));
}

// A write replaces a regular file only. Through a link to a device it would replace the device (as
// root, for every program of the machine); a FIFO or a socket would be lost. The tests use a FIFO
// and a socket of their own in place of a device.
TEST(Files, AWriteRefusesToReplaceWhatIsNoRegularFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link name, what it leads to
    const char* thing;  // what is refused: made in the folder "elsewhere" unless the path itself
  };
  const Case cases[] = {
      {"the path is a FIFO", {}, "fifo"},
      {"the path is a socket", {}, "socket"},
      {"the path is a folder", {}, "folder"},
      {"a link to a FIFO", {{"ts.txt", "elsewhere/fifo"}}, "fifo"},
      {"a link to a socket", {{"ts.txt", "elsewhere/socket"}}, "socket"},
      {"a link to a folder", {{"ts.txt", "elsewhere/folder"}}, "folder"},
      {"a chain of links to a FIFO", {{"ts.txt", "middle"}, {"middle", "elsewhere/fifo"}}, "fifo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    Files::createDirectories(dir / "elsewhere");
    const bool direct = c.links.empty();
    const std::string thing = direct ? dir / "ts.txt" : dir / ("elsewhere/" + std::string(c.thing));
    if (std::string(c.thing) == "fifo") ASSERT_EQ(::mkfifo(thing.c_str(), 0600), 0);
    if (std::string(c.thing) == "socket") ASSERT_TRUE(TempFolder::makeSocket(thing));
    if (std::string(c.thing) == "folder") Files::createDirectories(thing);
    for (const auto& [link, to] : c.links) ASSERT_EQ(::symlink(to, (dir / link).c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(thing.c_str(), &before), 0);
    const auto inFolder = dir.entries();
    const auto elsewhere = TempFolder::entriesOf(dir / "elsewhere");

    const std::string error = errorOf([&] { Files::writeText(dir / "ts.txt", "1700000000"); });
    EXPECT_EQ(error, "Can't write file " + (dir / "ts.txt") + ": " +
                         (direct ? "not a regular file" : "it leads to " + thing + ", which is not a regular file"));
    struct stat after {};
    ASSERT_EQ(::lstat(thing.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "replaced";
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(dir.entries(), inFolder) << "something made beside the path";
    EXPECT_EQ(TempFolder::entriesOf(dir / "elsewhere"), elsewhere) << "something made beside the target";
  }
}

// A save interrupted at any step before the rename must leave the previous file whole and no
// temporary file behind; once renamed, the new content is in place even if what follows fails.
TEST(Files, InterruptedAtomicWriteLeavesTheOldFileWhole) {
  struct Case {
    const char* name;
    Files::WriteStep failAt;
    const char* expected;
  };
  const Case cases[] = {
      {"cut once the temporary file is written", Files::WriteStep::TempWritten, "old profile store"},
      {"cut once the temporary file is synced", Files::WriteStep::TempSynced, "old profile store"},
      {"cut once renamed", Files::WriteStep::Renamed, "new profile store, longer than the old one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "profiles.dat";
    Files::writeText(path, "old profile store");
    std::vector<Files::WriteStep> seen;
    {
      HookGuard guard([&](Files::WriteStep step, const std::string& p) {
        EXPECT_EQ(p, path);
        seen.push_back(step);
        if (step == c.failAt) throw rt::Error("power cut");
      });
      EXPECT_EQ(errorOf([&] { Files::writeText(path, "new profile store, longer than the old one"); }), "power cut");
    }
    EXPECT_EQ(seen.back(), c.failAt);
    EXPECT_EQ(Files::readText(path), c.expected);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"profiles.dat"});
  }
}

// Atomic writes keep the temporary file's name from one write to the next for its room: each must
// still build its own name in its own folder, after a longer one, a failed one, or one in the middle.
TEST(Files, EachAtomicWriteMakesItsOwnTemporaryNameBesideItsOwnFile) {
  TempFolder dir;
  Files::createDirectories(dir / "a/much/deeper/folder");
  Files::createDirectories(dir / "real");
  Files::createDirectories(dir / "taken.dat");  // a folder where a file should go: that write fails
  ASSERT_EQ(::symlink("real/linked.dat", (dir / "link.dat").c_str()), 0);
  const struct {
    std::string path;     // written
    std::string target;   // the file that must hold the content
    bool fails;
  } writes[] = {
      {dir / "a/much/deeper/folder/a-rather-long-file-name.dat", dir / "a/much/deeper/folder/a-rather-long-file-name.dat", false},
      {dir / "s", dir / "s", false},
      {dir / "taken.dat", "", true},
      {dir / "link.dat", dir / "real/linked.dat", false},
      {dir / "a/b.dat", dir / "a/b.dat", false},
      {dir / "s", dir / "s", false},
  };
  int n = 0;
  for (const auto& w : writes) {
    SCOPED_TRACE(w.path);
    const std::string content = "write " + std::to_string(++n);
    if (w.fails) {
      EXPECT_THAT(errorOf([&] { Files::writeText(w.path, content); }), HasSubstr("Can't write file " + w.path));
      continue;
    }
    Files::writeText(w.path, content);
    EXPECT_EQ(Files::readText(w.target), content);
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a", "link.dat", "real", "s", "taken.dat"}));
  for (const char* folder : {"a", "a/much/deeper/folder", "real", "taken.dat"}) {
    for (const auto& e : std::filesystem::directory_iterator(dir / folder))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }

  // A write started from inside another (by a write hook) works on a name of its own.
  std::vector<std::string> inner;
  {
    HookGuard guard([&](Files::WriteStep step, const std::string& p) {
      if (step == Files::WriteStep::TempWritten && p == dir / "s") Files::writeText(dir / "a/much/deeper/folder/inner.dat", "inner");
    });
    Files::writeText(dir / "s", "outer");
  }
  EXPECT_EQ(Files::readText(dir / "s"), "outer");
  EXPECT_EQ(Files::readText(dir / "a/much/deeper/folder/inner.dat"), "inner");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a", "link.dat", "real", "s", "taken.dat"}));
}

TEST(Files, AStaleTemporaryFileFromACrashDoesNotDisturbTheNextWrite) {
  TempFolder dir;
  const std::string path = dir / "profiles.dat";
  Files::writeText(path, "old");
  Files::writeText(dir / ".profiles.dat.tmp-AAAAAA", "half-writ");
  Files::writeText(path, "new");
  EXPECT_EQ(Files::readText(path), "new");
  EXPECT_EQ(Files::readText(dir / ".profiles.dat.tmp-AAAAAA"), "half-writ");
}

TEST(Files, TheTemporaryFilesOfUnfinishedWritesAreRemovedAndNothingElse) {
  TempFolder dir;
  const std::string path = dir / "profiles.dat";
  Files::writeText(path, "old");
  for (const char* name : {".profiles.dat.tmp-AAAAAA", ".profiles.dat.tmp-x9Y8z7", ".profiles.dat.tmp-AAAAA",
                           ".profiles.dat.tmp-AAAAAAA", ".other.dat.tmp-AAAAAA", "profiles.dat.tmp-AAAAAA"})
    Files::writeText(dir / name, "half");
  ASSERT_EQ(::mkdir((dir / ".profiles.dat.tmp-BBBBBB").c_str(), 0700), 0);

  std::vector<std::string> removed = Files::removeUnfinishedWrites(path);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{dir / ".profiles.dat.tmp-AAAAAA", dir / ".profiles.dat.tmp-x9Y8z7"}));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{".other.dat.tmp-AAAAAA", ".profiles.dat.tmp-AAAAA",
                                                     ".profiles.dat.tmp-AAAAAAA", ".profiles.dat.tmp-BBBBBB",
                                                     "profiles.dat", "profiles.dat.tmp-AAAAAA"}));
  EXPECT_EQ(Files::readText(path), "old");

  // A write through a link leaves its temporary file beside the file the link leads to.
  Files::createDirectories(dir / "elsewhere");
  Files::writeText(dir / "elsewhere/real.dat", "x");
  Files::writeText(dir / "elsewhere/.real.dat.tmp-CCCCCC", "half");
  ASSERT_EQ(::symlink((dir / "elsewhere/real.dat").c_str(), (dir / "link.dat").c_str()), 0);
  EXPECT_EQ(Files::removeUnfinishedWrites(dir / "link.dat"),
            std::vector<std::string>{dir / "elsewhere/.real.dat.tmp-CCCCCC"});
  // Nothing to find for a link in a loop, and no error.
  ASSERT_EQ(::symlink((dir / "loop").c_str(), (dir / "loop").c_str()), 0);
  EXPECT_EQ(Files::removeUnfinishedWrites(dir / "loop"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orv::platform
