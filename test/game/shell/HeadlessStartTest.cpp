// A start without a window, as the entry point runs it: the exit code and the error text when a
// file the start cannot do without is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "game/shell/HeadlessStart.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "support/BuildFolder.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;

using orv::test::contentRoot;

TEST(HeadlessStart, AStartOnTheGeneratedContentEndsWithCodeZero) {
  ASSERT_TRUE(fs::is_directory(contentRoot()));
  // A new, empty profile folder keeps the result independent of any profile saved on the machine.
  platform::test::TempFolder profiles;
  orv::test::TraceCapture quiet;
  std::ostringstream errors;
  EXPECT_EQ(runHeadlessStart({.contentPath = contentRoot(), .profileFolder = profiles.path()}, errors), 0);
  EXPECT_EQ(errors.str(), "");
}

// The copy holds only part of the content; webp/mainMenu, for one, is left out. The expected error
// must still name the removed file, so the start has to stop at that file before it needs anything
// that was not copied.
TEST(HeadlessStart, AMissingRequiredFileEndsTheStartWithAnErrorNamingItAndANonZeroCode) {
  ASSERT_TRUE(fs::is_directory(contentRoot()));
  struct Case {
    const char* removed;
    // The name as the error gives it: the fonts appear without their folder, while the story file
    // keeps its "story/" prefix.
    const char* named;
  } cases[] = {
      {"interface/fonts/comicsFontDesc.fh", "comicsFontDesc.fh"},
      {"interface/fonts/bigFont.png", "bigFont.png"},
      {"localization.json", "localization.json"},
      {"story/description.json", "story/description.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    platform::test::TempFolder copy, profiles;
    fs::copy(contentRoot() + "interface", copy / "interface", fs::copy_options::recursive);
    fs::copy(contentRoot() + "story", copy / "story", fs::copy_options::recursive);
    // `fs::copy` creates the target folder itself but not its parents, so "webp" must exist before
    // "webp/interface" is copied.
    fs::create_directories(copy / "webp");
    fs::copy(contentRoot() + "webp/interface", copy / "webp/interface", fs::copy_options::recursive);
    fs::copy(contentRoot() + "localization.json", copy / "localization.json");
    fs::remove(copy / c.removed);
    orv::test::TraceCapture quiet;
    std::ostringstream errors;
    // The content path has to end with a slash, as `contentRoot()` does, because file names are
    // appended to it directly.
    EXPECT_NE(runHeadlessStart({.contentPath = copy.path() + "/", .profileFolder = profiles.path()}, errors), 0);
    // Comparing the whole text also proves that one error line is written and nothing follows it.
    EXPECT_EQ(errors.str(), std::string("Error: Can't load requested resource: ") + c.named + "- I/O Error\n");
  }
}

TEST(HeadlessStart, DamagedGameContentEndsTheStartWithAnErrorNamingTheFile) {
  // Each of these used to start without a word: a picture gone, its descriptor cutting frames that
  // show nothing, and texts, story and a font that leave the screens blank.
  ASSERT_TRUE(fs::is_directory(contentRoot()));
  // One full copy serves all the cases, so each pass of the loop must put its file back before the
  // next one begins.
  platform::test::TempFolder copy;
  fs::copy(contentRoot(), copy.path(), fs::copy_options::recursive);
  const std::string root = copy.path() + "/";
  const std::string cloud = "webp/mainMenu/cloud1";
  struct Case {
    std::string file;
    const char* content;  // null: the file is removed
    std::string error;    // the start of the error's text
  } cases[] = {
      {cloud + ".webp", nullptr, "Missing picture of the game's content: " + root + cloud + ".webp"},
      {cloud + ".json", R"({"frames": [{"frame": {"x": -4, "y": 0}, "spriteSourceSize": {"w": 8, "h": 8},
          "sourceSize": {"w": 8, "h": 8}}]})",
       root + cloud + ".json: A sprite-sheet descriptor's frame 0 takes 8 x 8 pixels at (-4, 0), outside the "},
      {cloud + ".json", R"({"rect": {"width": 1e9}})", root + cloud + ".json: A sprite-sheet descriptor's frame 0 is 1000000000 x "},
      {"localization.json", "{}", R"(localization.json: no text for "hello", )"},
      {"story/description.json", "{}", R"(story/description.json "content": missing)"},
      {"interface/fonts/bigFontDesc.fh", "font 20\n\nA 0 0 0 8\n", R"(Font bigFont: bigFontDesc.fh: line 3: field 1 is "A")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (c.content ? std::string(" holding ") + c.content : " removed"));
    const std::string path = root + c.file;
    const std::string saved = c.file + ".saved";
    // Moving the original aside, instead of overwriting it, makes the file missing for the case
    // without content and keeps it whole for the restore below.
    fs::rename(path, root + saved);
    if (c.content) platform::Files::writeText(path, c.content);
    platform::test::TempFolder profiles;
    orv::test::TraceCapture quiet;
    std::ostringstream errors;
    EXPECT_EQ(runHeadlessStart({.contentPath = root, .profileFolder = profiles.path()}, errors), 1);
    // Only the start is compared, since several expected texts stop before details such as the
    // picture's size. The checks in this loop are EXPECTs, so a failed one still reaches the
    // restore.
    EXPECT_TRUE(errors.str().starts_with("Error: " + c.error)) << errors.str();
    // Where the case wrote no replacement there is nothing to remove; `fs::remove` then returns
    // false without throwing.
    fs::remove(path);
    fs::rename(root + saved, path);
  }
}

// Unlike pictures, texts and fonts, a sound that cannot be decoded does not end the start: the
// code stays 0, the error stream stays empty and the damage shows only in the traces.
TEST(HeadlessStart, ADamagedSoundIsTracedAndTheStartGoesOnWithoutIt) {
  ASSERT_TRUE(fs::is_directory(contentRoot()));
  platform::test::TempFolder copy, profiles;
  fs::copy(contentRoot(), copy.path(), fs::copy_options::recursive);
  const std::string root = copy.path() + "/";
  platform::Files::writeText(root + "sound/buttonClick.ogg", "this is no sound");
  orv::test::TraceCapture trace;
  std::ostringstream errors;
  EXPECT_EQ(runHeadlessStart({.contentPath = root, .profileFolder = profiles.path()}, errors), 0);
  EXPECT_EQ(errors.str(), "");
  int damaged = 0;
  for (const std::string& line : trace.lines) {
    // Other traces of the start are passed over, so new ones do not disturb this test.
    if (line.find("Damaged sound of the game's content: ") == std::string::npos) continue;
    ++damaged;
    // The path is matched without its extension, so the trace may name the sound with or without
    // ".ogg".
    EXPECT_NE(line.find(root + "sound/buttonClick"), std::string::npos) << line;
    EXPECT_NE(line.find("not an OGG Vorbis file"), std::string::npos) << line;
  }
  // One damaged file must give one trace: more would mean that it was reported again or that an
  // intact sound was refused.
  EXPECT_EQ(damaged, 1);
}

// The limit of 1 s lies below the loading screen's minimum, so the start runs out of time however
// fast the machine is. It ends with code 1, as damaged content does, and the message repeats the
// limit that was given.
TEST(HeadlessStart, AStartThatDoesNotFinishInTimeFails) {
  platform::test::TempFolder profiles;
  orv::test::TraceCapture quiet;
  std::ostringstream errors;
  // The loading screen stays at least 3 s.
  EXPECT_EQ(runHeadlessStart({.contentPath = contentRoot(), .profileFolder = profiles.path(), .limit = 1}, errors), 1);
  EXPECT_EQ(errors.str(), "Error: The start did not finish within 1 s\n");
}

}  // namespace
}  // namespace orv::game
