#include "platform/sdl/SoundMixerSdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/media/SoundEncoder.h"
#include "platform/TempFolder.h"
#include "runtime/Error.h"

namespace orv::platform {
namespace {

// The real SDL_mixer back end on SDL's dummy audio driver, which mixes on its own thread in real
// time like a sound card. These tests wait for the device; they check delivery, not speed.
class SoundMixerSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
      SoundMixer::install(std::make_unique<SoundMixerSdl>());
    } catch (const rt::Error& e) {
      GTEST_SKIP() << e.text();
    }
    SoundEncoder::writeTone(folder_ / "short.ogg", {.seconds = 0.1});
  }
  void TearDown() override { SoundMixer::install(nullptr); }

  /// Runs frames of 5 ms until `done` or two seconds have passed.
  template <class F>
  void runFramesUntil(F done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      SDL_Delay(5);
      SoundMixer::current().update();
    }
  }

  test::TempFolder folder_;
};

TEST_F(SoundMixerSdlTest, CompletionArrivesOnTheMainThread) {
  auto sound = Sound::fromFile(folder_ / "short.ogg");
  EXPECT_STREQ(SoundMixer::current().name(), "sdl");
  EXPECT_NEAR(sound->length(), 100.0, 0.1);
  auto first = sound->play();
  auto second = sound->play(50);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->slot(), second->slot());
  const auto mainThread = std::this_thread::get_id();
  int completions = 0;
  for (auto* ch : {first.get(), second.get()}) {
    ch->on(SoundChannel::soundComplete(), [&](Event&) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      ++completions;
    });
  }
  runFramesUntil([&] { return completions == 2; });
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(SoundMixer::current().channels().empty());
}

TEST_F(SoundMixerSdlTest, AFileThatIsNoSoundIsAnErrorAndLeavesNoHandleOpen) {
  auto openHandles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
  };
  const std::string path = folder_ / "notes.ogg";
  {
    std::ofstream out(path);
    out << "not a sound at all, just some text";
  }
  const auto before = openHandles();
  for (int i = 0; i < 20; ++i) {
    try {
      (void)Sound::fromFile(path);
      ADD_FAILURE() << "a text file loaded as a sound";
    } catch (const rt::Error& e) {
      EXPECT_NE(e.text().find("Can't load sound " + path + ": "), std::string::npos) << e.text();
    }
  }
  EXPECT_EQ(openHandles(), before);
}

TEST_F(SoundMixerSdlTest, VolumeGoesToTheMixerChannel) {
  auto ch = Sound::fromFile(folder_ / "short.ogg")->play(0, 5, {.volume = 0.5});
  const SoundMixer& mixer = SoundMixer::current();
  EXPECT_NEAR(mixer.appliedVolume(*ch), 0.5, 1.0 / 128);
  ch->setTransform({.volume = 0.25, .pan = 0.5});
  EXPECT_NEAR(mixer.appliedVolume(*ch), 0.25, 1.0 / 128);
  ch->stop();
}

TEST_F(SoundMixerSdlTest, AStoppedChannelReportsNoCompletionAndItsSlotIsReused) {
  auto sound = Sound::fromFile(folder_ / "short.ogg");
  auto stopped = sound->play();
  bool completed = false;
  stopped->on(SoundChannel::soundComplete(), [&](Event&) { completed = true; });
  const int slot = stopped->slot();
  stopped->stop();
  auto next = sound->play();
  EXPECT_EQ(next->slot(), slot);
  bool nextCompleted = false;
  next->on(SoundChannel::soundComplete(), [&](Event&) { nextCompleted = true; });
  runFramesUntil([&] { return nextCompleted; });
  EXPECT_TRUE(nextCompleted);
  EXPECT_FALSE(completed);
}

TEST_F(SoundMixerSdlTest, ManyOverlappingChannelsGrowTheMixer) {
  auto sound = Sound::fromFile(folder_ / "short.ogg");
  std::vector<rt::Ref<SoundChannel>> channels;
  for (int i = 0; i < 100; ++i) channels.push_back(sound->play());
  EXPECT_NE(channels.back(), nullptr);
  EXPECT_EQ(channels.back()->slot(), 99);
  runFramesUntil([] { return SoundMixer::current().channels().empty(); });
  EXPECT_TRUE(SoundMixer::current().channels().empty());
}

}  // namespace
}  // namespace orv::platform
