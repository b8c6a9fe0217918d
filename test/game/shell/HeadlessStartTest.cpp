// A start without a window, as the entry point runs it: the exit code and the error text when a
// file the start cannot do without is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "game/shell/HeadlessStart.h"
#include "platform/TempFolder.h"
#include "support/BuildFolder.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;

using orv::test::contentRoot;

TEST(HeadlessStart, AStartOnTheGeneratedContentEndsWithCodeZero) {
  ASSERT_TRUE(fs::is_directory(contentRoot()));
  platform::test::TempFolder profiles;
  orv::test::TraceCapture quiet;
  std::ostringstream errors;
  EXPECT_EQ(runHeadlessStart({.contentPath = contentRoot(), .profileFolder = profiles.path()}, errors), 0);
  EXPECT_EQ(errors.str(), "");
}

TEST(HeadlessStart, AMissingRequiredFileEndsTheStartWithAnErrorNamingItAndANonZeroCode) {
  ASSERT_TRUE(fs::is_directory(contentRoot()));
  struct Case {
    const char* removed;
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
    fs::create_directories(copy / "webp");
    fs::copy(contentRoot() + "webp/interface", copy / "webp/interface", fs::copy_options::recursive);
    fs::copy(contentRoot() + "localization.json", copy / "localization.json");
    fs::remove(copy / c.removed);
    orv::test::TraceCapture quiet;
    std::ostringstream errors;
    EXPECT_NE(runHeadlessStart({.contentPath = copy.path() + "/", .profileFolder = profiles.path()}, errors), 0);
    EXPECT_EQ(errors.str(), std::string("Error: Can't load requested resource: ") + c.named + "- I/O Error\n");
  }
}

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
