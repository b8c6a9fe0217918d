/*
 * Checks the sound players that the game registers in the Context, using generated tone files in a
 * temporary folder and a headless program. The fixture publishes a profile first, then defines the
 * players and books one game sound, and the tests drive them through Context calls such as
 * "singleMenuSound" and "playMenuMusic". What the players did is read back from their active
 * fragments, the mixer's channels and the trace. Fades need program time, so those tests advance
 * the program by hand and look at the fragments in between.
 */
#include "game/shell/SoundSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/resources/Package.h"
#include "framework/resources/SoundFragment.h"
#include "framework/resources/Sounds.h"
#include "platform/TempFolder.h"
#include "platform/media/SoundEncoder.h"
#include "platform/media/SoundMixer.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

using resources::SoundFragment;
using resources::Sounds;

/// The game's players on a content folder of generated tones, with a stand-in profile entity as
/// "currentProfile" (sound volume 0.8, music volume 0.6).
class SoundSetupTest : public test::TimedTest {
 protected:
  // The order matters: the tones and "currentProfile" are in place before the players are defined.
  // The menu sounds and menu music need no booking here, but "hammer" does, since a name that was
  // not booked does not play.
  void SetUp() override {
    TimedTest::SetUp();
    resources::registerPackage();
    std::filesystem::create_directories(folder / "sound/music");
    for (const char* name : {"buttonOver", "buttonClick"})
      platform::SoundEncoder::writeTone(folder / ("sound/" + std::string(name) + ".ogg"), {.seconds = 0.5});
    platform::SoundEncoder::writeTone(folder / "sound/hammer.ogg", {.seconds = 1});
    platform::SoundEncoder::writeTone(folder / "sound/music/track01.ogg", {.seconds = 2});
    platform::SoundEncoder::writeTone(folder / "sound/music/track02.ogg", {.seconds = 2});
    Context::define("currentProfile", Value(profile(0.8, 0.6)));
    SoundSetup::define(loader("sound/"), loader("sound/music/"));
    player("gameSounds")->bookSound(Value("hammer"));
  }

  static Ref<Entity> profile(double sound, double music) {
    return Entity::create<Entity>(rt::record({{"strict", false}, {"soundVolume", sound}, {"musicVolume", music}}));
  }
  Ref<resources::Resources> loader(const std::string& below) {
    // The error handler captures this fixture, so a loader must not report errors after the
    // fixture is gone. Failed reads are collected in `errors` instead of ending the test.
    return resources::Resources::make(
        rt::record({{"urlPrefix", folder.path() + "/" + below},
                    {"defaultExtension", "ogg"},
                    {"on", rt::record({{"ioError", Value(rt::fn([this](Value e) { errors.push_back(e); }))}})}}));
  }
  static Ref<Sounds> player(const char* name) { return Ref<Sounds>(Context::lookup(name).as<Sounds>()); }
  // Answers a null reference when the player refuses the sound, so callers test the result before
  // using it.
  static Ref<SoundFragment> play(const char* playerName, const char* sound) {
    return Ref<SoundFragment>(player(playerName)->playSound(Value(sound)).as<SoundFragment>());
  }
  // Takes a snapshot with owning references, so a fragment can still be asked whether it was
  // dropped after its player has let go of it.
  static std::vector<Ref<SoundFragment>> fragments(const char* playerName) {
    std::vector<Ref<SoundFragment>> out;
    player(playerName)->activeSounds()->iterate(Value(rt::fn([&out](Value h) {
      out.emplace_back(h.as<SoundFragment>());
    })));
    return out;
  }

  platform::test::TempFolder folder;
  std::vector<Value> errors;
};

TEST_F(SoundSetupTest, PlayersFollowTheCurrentProfilesVolumes) {
  const struct {
    const char* player;
    double volume;
  } players[] = {{"menuSounds", 0.8}, {"menuMusic", 0.6}, {"gameSounds", 0.8}, {"music", 0.6}};
  for (const auto& p : players) EXPECT_DOUBLE_EQ(player(p.player)->volume, p.volume) << p.player;

  Context::call("currentProfile.soundVolume", Value(0.3));
  EXPECT_DOUBLE_EQ(player("gameSounds")->volume, 0.3);
  auto f = play("gameSounds", "hammer");
  ASSERT_TRUE(f);
  // The profile's 0.3 must reach the mixer channel, not just the player's own field.
  EXPECT_NEAR(platform::SoundMixer::current().appliedVolume(*f->channel()), 0.3, 1e-9);

  Context::define("currentProfile", Value(profile(0.1, 0.9)));
  EXPECT_DOUBLE_EQ(player("menuSounds")->volume, 0.1) << "another profile made current drives the players";
  EXPECT_DOUBLE_EQ(player("music")->volume, 0.9);
}

TEST_F(SoundSetupTest, MenuSoundsAndTheMenuMusicAreBookedAndMissingOnesAreSwallowed) {
  EXPECT_TRUE(play("menuSounds", "buttonClick"));
  EXPECT_TRUE(play("menuMusic", "track01"));
  EXPECT_FALSE(play("menuSounds", "mapButtonOver")) << "no such file in the content";
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(play("music", "track02")) << "not booked";
  // The single-sound route must also survive a missing file without an error and without adding a
  // fragment.
  Context::call("singleMenuSound", Value("mapButtonOver"));
  EXPECT_TRUE(fragments("menuSounds").size() == 1u) << "only the click plays";
}

TEST_F(SoundSetupTest, ASingleMenuSoundCutsThePreviousOneShortWithAQuickFade) {
  Context::call("singleMenuSound", Value("buttonOver"));
  auto first = fragments("menuSounds");
  ASSERT_EQ(first.size(), 1u);
  // The record form gives the sound its own volume. The fragment reports 0.5 as given, not
  // multiplied by the player's 0.8.
  Context::call("singleMenuSound", rt::record({{"name", "buttonClick"}, {"volume", 0.5}}));
  auto both = fragments("menuSounds");
  ASSERT_EQ(both.size(), 2u);
  // After 0.03 s the first sound is still fading; at 0.07 s in total it is gone. The tone lasts
  // 0.5 s, so the fade ended it and not its natural end.
  program->advance(0.03);
  EXPECT_FALSE(first[0]->dropped());
  EXPECT_LT(first[0]->volume(), 1);
  program->advance(0.04);
  EXPECT_TRUE(first[0]->dropped());
  EXPECT_FALSE(both[1]->dropped());
  EXPECT_DOUBLE_EQ(both[1]->volume(), 0.5);
}

// Repeated writes of the same value must have no effect: the opening false causes no fade, two
// trues start one track, and two falses fade it once.
TEST_F(SoundSetupTest, TheMenuMusicActsOnChangesOnly) {
  int fades = 0;
  player("menuMusic")->on(ORV_SYM("forceFadeOut"), Value(rt::fn([&fades](Value) { ++fades; })));
  Context::call("playMenuMusic", Value(false));
  EXPECT_EQ(fades, 0);
  Context::call("playMenuMusic", Value(true));
  Context::call("playMenuMusic", Value(true));
  auto playing = fragments("menuMusic");
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0]->channel()->loops(), 999);
  Context::call("playMenuMusic", Value(false));
  Context::call("playMenuMusic", Value(false));
  EXPECT_EQ(fades, 1);
  // The 2 s track is set to loop, so being dropped after 0.55 s can only come from the fade.
  program->advance(0.55);
  EXPECT_TRUE(playing[0]->dropped());
}

TEST_F(SoundSetupTest, DeactivationStopsAllButTheMenuSoundsAtOnce) {
  Context::call("playMenuMusic", Value(true));
  auto menuSound = play("menuSounds", "buttonOver");
  auto gameSound = play("gameSounds", "hammer");
  auto menuMusic = fragments("menuMusic");
  // Capturing starts after the sounds do, so the list holds just what the "appActive" writes
  // trace.
  test::TraceCapture trace;
  Context::call("appActive", Value(true));
  EXPECT_TRUE(trace.lines.empty());
  EXPECT_FALSE(gameSound->dropped());
  // No program time passes between this call and the checks, which is what proves the stop is
  // immediate and not a fade.
  Context::call("appActive", Value(false));
  EXPECT_EQ(trace.lines, std::vector<std::string>{" >>>> APP INACTIVE!!!!!!!!!!!!!!!"});
  EXPECT_TRUE(gameSound->dropped());
  EXPECT_TRUE(menuMusic[0]->dropped());
  EXPECT_FALSE(menuSound->dropped());
  EXPECT_EQ(platform::SoundMixer::current().channels().size(), 1u);
}

// The five entries are one and the same list object, so a track added through the first shows up
// in the last: five names plus one make six.
TEST_F(SoundSetupTest, EveryEpisodeSharesOneMusicList) {
  Value episodes = Context::lookup("episodeMusic");
  ASSERT_EQ(episodes.array()->size(), 5u);
  Value first = episodes.array()->get(0);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(episodes.array()->get(i).object(), first.object());
  first.list()->add(Value("track06"));
  EXPECT_EQ(episodes.array()->get(4).list()->size(), 6u);
}

}  // namespace
}  // namespace orv::game
