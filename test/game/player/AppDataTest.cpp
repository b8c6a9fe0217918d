/*
 * Checks that the per-user folder is taken below APPDATA or, without it, below XDG_DATA_HOME, that
 * both of its levels are created, and that the path reaches the context as profileFolder. Both
 * tests point the environment at a temporary folder and clear the Tessavor subtree before each
 * case, so a case doesn't meet folders left by the one before.
 */
#include "game/player/AppData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "framework/Context.h"
#include "platform/TempFolder.h"
#include "runtime/Error.h"
#include "support/EnvGuard.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using orv::test::EnvGuard;

class AppDataTest : public test::FrameworkTest {
 protected:
  platform::test::TempFolder root;
  EnvGuard env;
};

TEST_F(AppDataTest, CreatesBothFoldersUnderTheRootAndPublishesThePath) {
  struct Case {
    const char* name;
    bool appData;
  };
  for (const Case c : {Case{"under APPDATA", true}, Case{"under the data home without APPDATA", false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root / "Tessavor");
    env.set("APPDATA", c.appData ? std::optional<std::string>(root.path()) : std::nullopt);
    // With APPDATA set, the data home names a different folder, so taking the wrong variable would
    // change the path and fail the comparison.
    env.set("XDG_DATA_HOME", c.appData ? std::optional<std::string>("/nonexistent-data-home") : root.path());
    std::string expected = root / "Tessavor/Orvathil";
    EXPECT_EQ(AppData::folder(), expected);
    EXPECT_EQ(AppData::setup(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(toString(Context::lookup(ORV_SYM("profileFolder"))), expected);
    // A second start finds the folders and keeps them.
    std::ofstream(expected + "/profiles.dat") << "kept";
    EXPECT_EQ(AppData::setup(), expected);
    EXPECT_TRUE(std::filesystem::exists(expected + "/profiles.dat"));
  }
}

TEST_F(AppDataTest, AFileInTheWayIsAnErrorNamingIt) {
  env.set("APPDATA", root.path());
  for (const char* blocked : {"Tessavor", "Tessavor/Orvathil"}) {
    SCOPED_TRACE(blocked);
    std::filesystem::remove_all(root / "Tessavor");
    // Makes just the levels above the blocked name: Tessavor for "Tessavor/Orvathil", nothing new
    // for "Tessavor". The plain file then stands exactly at the level under test.
    std::filesystem::create_directories(std::filesystem::path(root / blocked).parent_path());
    std::ofstream(root / blocked) << "not a folder";
    try {
      (void)AppData::setup();
      ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.text(), "Could not create directory:" + (root / blocked));
    }
    // A setup that throws must not have published a path, or later code would look for its files
    // in a folder that was not made.
    EXPECT_TRUE(Context::lookup(ORV_SYM("profileFolder")).isNull());
  }
}

}  // namespace
}  // namespace orv::game
