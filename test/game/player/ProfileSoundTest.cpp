// The sound players follow the real current profile, not only the stand-in their own tests use.
#include <gtest/gtest.h>

#include "framework/Context.h"
#include "framework/resources/Sounds.h"
#include "game/player/ProfileFixture.h"
#include "game/shell/ContentSetup.h"

namespace orv::game::test {
namespace {

class ProfileSoundTest : public ProfileTest {
 protected:
  static double volumeOf(const char* player) { return Context::lookup(rt::Sym(player)).as<resources::Sounds>()->volume; }
};

TEST_F(ProfileSoundTest, PlayersFollowTheVolumesOfWhicheverProfileIsCurrent) {
  start();
  // The game's players on a folder without sounds: each booking stays absent.
  ContentSetup::define(folder.path() + "/", {.pictures = ContentSetup::Reading::None,
                                             .texts = ContentSetup::Reading::None,
                                             .sounds = ContentSetup::Reading::AtOnce});
  EXPECT_DOUBLE_EQ(volumeOf("gameSounds"), 1.0);

  Context::call(ORV_SYM("currentProfile.soundVolume"), Value(0.25));
  Context::call(ORV_SYM("currentProfile.musicVolume"), Value(0.5));
  EXPECT_DOUBLE_EQ(current()->soundVolume.floatValue(), 0.25) << "the write reaches the profile";
  for (const char* p : {"menuSounds", "gameSounds"}) EXPECT_DOUBLE_EQ(volumeOf(p), 0.25) << p;
  for (const char* p : {"menuMusic", "music"}) EXPECT_DOUBLE_EQ(volumeOf(p), 0.5) << p;

  // A new player becomes current with full volumes; the players follow the switch.
  addPlayer("Ana");
  program->advance(1);
  ASSERT_EQ(toString(current()->name), "Ana");
  EXPECT_DOUBLE_EQ(volumeOf("gameSounds"), 1.0);
  EXPECT_DOUBLE_EQ(volumeOf("music"), 1.0);
}

}  // namespace
}  // namespace orv::game::test
