#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/resources/Package.h"
#include "framework/resources/Resources.h"
#include "framework/resources/Sounds.h"
#include "platform/TempFolder.h"
#include "platform/media/SoundEncoder.h"
#include "runtime/Dict.h"
#include "support/framework/TonePlayer.h"

namespace orv::game::test {
namespace {

using orv::test::NotingSounds;

// Episode 1 has the tracks t0, t1 and t2 (four seconds each), episode 2 only solo; level 0 plays
// episode 1 with the ambient loop "sea", level 1 episode 2.
class MusicTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    resources::registerPackage();
    std::filesystem::create_directories(folder / "music");
    std::filesystem::create_directories(folder / "sound/ambient");
    for (const char* t : {"t0", "t1", "t2", "solo"})
      platform::SoundEncoder::writeTone(folder / ("music/" + std::string(t) + ".ogg"), {.seconds = 4});
    platform::SoundEncoder::writeTone(folder / "sound/ambient/sea.ogg", {.seconds = 2});
    music = player("music/");
    sounds = player("sound/");
    Context::define(ORV_SYM("music"), Value(music));
    Context::define(ORV_SYM("gameSounds"), Value(sounds));
    Context::define(ORV_SYM("levelMap"),
                    rt::array({rt::record({{"episode", 1}, {"name", "a"}, {"ambient", "sea"}}),
                               rt::record({{"episode", 2}, {"name", "b"}, {"ambient", "sea"}})}));
    Context::define(ORV_SYM("episodeMusic"), rt::array({rt::array({"t0", "t1", "t2"}), rt::array({"solo"})}));
    LevelTestAccess::subscribeMusic(*level);
  }
  void TearDown() override {
    music = nullptr;
    sounds = nullptr;
    LevelTest::TearDown();
  }

  Ref<NotingSounds> player(const std::string& below) {
    auto loader = resources::Resources::make(
        rt::record({{"urlPrefix", folder.path() + "/" + below}, {"defaultExtension", "ogg"}}));
    auto p = rt::make<NotingSounds>();
    p->construct(rt::record({{"resources", Value(loader)}, {"volume", 1}}));
    return p;
  }
  void start(int index) {
    Context::call(ORV_SYM("levelStart"), Value(index));
    program->advance(0.1);  // the bookings load
  }
  void pause(bool paused) {
    Context::call(ORV_SYM("paused"), Value(paused));
    program->advance(0.2);
  }
  [[nodiscard]] static size_t playing(const Ref<NotingSounds>& p) {
    size_t n = 0;
    p->activeSounds()->iterate(Value(rt::fn([&n](Value h) {
      if (!closures::IHook::of(h)->dropped()) ++n;
    })));
    return n;
  }

  platform::test::TempFolder folder;
  Ref<NotingSounds> music;
  Ref<NotingSounds> sounds;
};

TEST_F(MusicTest, ALevelNeverOpensWithTheEpisodesLastTrack) {
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Maths::seed(static_cast<uint64_t>(seed));
    music->names.clear();
    start(0);
    pause(true);
    pause(false);
    ASSERT_EQ(music->names.size(), 1u);
    EXPECT_NE(music->names[0], "t2");
    EXPECT_EQ(playing(music), 1u);
  }
  // An episode of one track plays that track.
  music->names.clear();
  start(1);
  pause(true);
  pause(false);
  EXPECT_EQ(music->names, std::vector<std::string>{"solo"});
}

TEST_F(MusicTest, TracksFollowEachOtherAndTheAmbientLoops) {
  start(0);
  pause(true);
  pause(false);
  EXPECT_EQ(sounds->names, std::vector<std::string>{"ambient/sea"});
  program->advance(4.3);
  ASSERT_EQ(music->names.size(), 2u);
  EXPECT_NE(music->names[0], music->names[1]);
  EXPECT_EQ(playing(music), 1u);
  EXPECT_EQ(playing(sounds), 1u) << "the ambient sound loops on";
}

// The description of a track is made with the level and handed out for each play of the track:
// one handed out before is never changed by a later track, nor by the next level's music.
TEST_F(MusicTest, ATrackHandedOutStaysAsItWasHanded) {
  start(0);
  pause(true);
  pause(false);
  program->advance(4.3 * 4);
  start(1);
  pause(true);
  pause(false);
  ASSERT_GE(music->names.size(), 6u);
  EXPECT_EQ(music->names.back(), "solo");
  for (size_t i = 0; i < music->handed.size(); ++i) {
    SCOPED_TRACE(i);
    const Value& d = music->handed[i];
    EXPECT_EQ(toString(Dynamo::get(d, ORV_SYM("name"))), music->names[i]);
    EXPECT_EQ(Dynamo::get(d, ORV_SYM("delay")).floatValue(), 0.1);
    EXPECT_TRUE(Dynamo::get(d, ORV_SYM("complete")).isFunction());
    if (i + 1 < music->handed.size() - 1) EXPECT_NE(music->names[i], music->names[i + 1]) << "a track never follows itself";
  }
}

TEST_F(MusicTest, PausesFadeTheMusicUnlessATutorialPausedTheGame) {
  start(0);
  pause(true);
  pause(false);
  ASSERT_EQ(music->names.size(), 1u);

  // A plain pause fades everything; resuming starts another track.
  pause(true);
  program->advance(0.6);
  EXPECT_EQ(playing(music), 0u);
  EXPECT_EQ(playing(sounds), 0u);
  EXPECT_FALSE(toBool(values->lookup(ORV_SYM("dontRestartMusic"))));
  pause(false);
  EXPECT_EQ(music->names.size(), 2u);
  EXPECT_EQ(playing(music), 1u);

  // A tutorial pause keeps the track playing and hands the pause back when it ends.
  values->call(ORV_SYM("tutorialPause"), Value(true));
  pause(true);
  program->advance(0.4);
  EXPECT_EQ(playing(music), 1u);
  EXPECT_EQ(playing(sounds), 0u);
  EXPECT_TRUE(toBool(values->lookup(ORV_SYM("dontRestartMusic"))));
  pause(false);
  EXPECT_FALSE(toBool(values->lookup(ORV_SYM("tutorialPause"))));
  EXPECT_EQ(music->names.size(), 2u);
  EXPECT_EQ(sounds->names.size(), 3u) << "the ambient loop starts again on every resume";

  // The tutorial ended its pause itself: the next resume keeps the music as well.
  values->call(ORV_SYM("tutorialPause"), Value(true));
  pause(true);
  values->call(ORV_SYM("tutorialPause"), Value(false));
  pause(false);
  EXPECT_EQ(music->names.size(), 2u);
}

// A tutorial holds the level with its music on; leaving the level from its menu then hands the
// screen to the menus, whose own music must not play over the level's tracks.
TEST_F(MusicTest, TheMenusSilenceATrackThatATutorialPauseKeptPlaying) {
  start(0);
  pause(true);
  pause(false);
  values->call(ORV_SYM("tutorialPause"), Value(true));
  pause(true);
  ASSERT_EQ(playing(music), 1u);

  Context::call(ORV_SYM("playMenuMusic"), Value(true));
  program->advance(0.6);
  EXPECT_EQ(playing(music), 0u);
  const size_t played = music->names.size();
  program->advance(4.3 * 3);
  EXPECT_EQ(music->names.size(), played) << "no track follows while the menus show";
  EXPECT_EQ(playing(music), 0u);

  // The menu music ending (a level back on screen) starts nothing by itself.
  Context::call(ORV_SYM("playMenuMusic"), Value(false));
  program->advance(0.2);
  EXPECT_EQ(music->names.size(), played);
}

}  // namespace
}  // namespace orv::game::test
