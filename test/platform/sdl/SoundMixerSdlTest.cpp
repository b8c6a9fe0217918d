#include "platform/sdl/SoundMixerSdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/media/SoundEncoder.h"
#include "platform/TempFolder.h"
#include "runtime/Error.h"
#include "support/EnvGuard.h"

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

// A stopped channel let go of is the next play's channel on the device too, and only that play's
// completion reaches its listeners.
TEST_F(SoundMixerSdlTest, AChannelLetGoOfPlaysAgainWithOnlyItsNewListener) {
  auto sound = Sound::fromFile(folder_ / "short.ogg");
  auto first = sound->play();
  int oldCompletions = 0;
  first->on(SoundChannel::soundComplete(), [&](Event&) { ++oldCompletions; });
  SoundChannel* const address = first.get();
  first->stop();
  SoundChannel::letGo(std::move(first));
  auto next = sound->play();
  ASSERT_EQ(next.get(), address);
  EXPECT_TRUE(next->playing());
  EXPECT_FALSE(next->hasListener(SoundChannel::soundComplete()));
  int completions = 0;
  next->on(SoundChannel::soundComplete(), [&](Event&) { ++completions; });
  runFramesUntil([&] { return completions > 0; });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(oldCompletions, 0);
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

// Every sound streamed (from 0 s on), with the loudest sample the device mixed recorded.
class StreamedSoundTest : public SoundMixerSdlTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
      SoundMixer::install(std::make_unique<SoundMixerSdl>(0));
    } catch (const rt::Error& e) {
      GTEST_SKIP() << e.text();
    }
    SoundEncoder::writeTone(folder_ / "short.ogg", {.seconds = 0.1});
    SoundEncoder::writeTone(folder_ / "mono22.ogg", {.seconds = 0.1, .sampleRate = 22050, .channels = 1});
    peak().store(0);
    Mix_SetPostMix(recordPeak, nullptr);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    SoundMixerSdlTest::TearDown();
  }
  static std::atomic<int>& peak() {
    static std::atomic<int> p{0};
    return p;
  }
  static void SDLCALL recordPeak(void*, Uint8* stream, int len) {
    const auto* samples = reinterpret_cast<const Sint16*>(stream);
    int loudest = peak().load();
    for (int i = 0; i < len / 2; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    peak().store(loudest);
  }
  /// Plays to the end and answers the loudest sample heard.
  int playToEnd(const rt::Ref<SoundChannel>& ch) {
    bool done = false;
    ch->on(SoundChannel::soundComplete(), [&](Event&) { done = true; });
    runFramesUntil([&] { return done; });
    EXPECT_TRUE(done);
    return peak().exchange(0);
  }
};

TEST_F(StreamedSoundTest, EachPlaybackDecodesItsOwnStreamAndCompletesOnTheMainThread) {
  auto sound = Sound::fromFile(folder_ / "short.ogg");
  EXPECT_NEAR(sound->length(), 100.0, 0.1);
  const auto mainThread = std::this_thread::get_id();
  std::vector<rt::Ref<SoundChannel>> channels = {sound->play(0, 2), sound->play(60), sound->play(200)};
  int completions = 0;
  for (auto& ch : channels) {
    ASSERT_TRUE(ch);
    ch->on(SoundChannel::soundComplete(), [&](Event&) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      ++completions;
    });
  }
  runFramesUntil([&] { return completions == 3; });
  EXPECT_EQ(completions, 3);
  EXPECT_TRUE(SoundMixer::current().channels().empty());
  // A tone at 0.3 of full scale, through the device's mix.
  EXPECT_GT(peak().exchange(0), 0.2 * 32767);
}

TEST_F(StreamedSoundTest, VolumeAndFormatConversionApplyToStreams) {
  const struct {
    const char* file;
    double volume;
    int atLeast, atMost;
  } cases[] = {
      {"short.ogg", 1, 8000, 11000},
      {"short.ogg", 0.5, 4000, 5600},
      {"short.ogg", 0, 0, 0},
      {"mono22.ogg", 1, 8000, 11000},
  };
  for (const auto& c : cases) {
    auto ch = Sound::fromFile(folder_ / c.file)->play(0, 0, {.volume = c.volume});
    ASSERT_TRUE(ch);
    const int loudest = playToEnd(ch);
    EXPECT_GE(loudest, c.atLeast) << c.file << " at " << c.volume;
    EXPECT_LE(loudest, c.atMost) << c.file << " at " << c.volume;
  }
}

TEST_F(StreamedSoundTest, AStoppedStreamEndsSilentlyAndFreesItsSlot) {
  auto sound = Sound::fromFile(folder_ / "short.ogg");
  auto stopped = sound->play(0, 1000);
  bool completed = false;
  stopped->on(SoundChannel::soundComplete(), [&](Event&) { completed = true; });
  SDL_Delay(30);
  const int slot = stopped->slot();
  stopped->stop();
  auto next = sound->play();
  EXPECT_EQ(next->slot(), slot);
  playToEnd(next);
  EXPECT_FALSE(completed);
}

/// What this process writes on standard error while it lives, read by `text` (a file of its folder
/// stands in for the terminal).
class StandardError {
 public:
  StandardError() : path_(folder_ / "stderr.txt") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  ~StandardError() { restore(); }
  StandardError(const StandardError&) = delete;
  StandardError& operator=(const StandardError&) = delete;

  /// Puts the terminal back and answers what was written meanwhile.
  std::string text() {
    restore();
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }

  test::TempFolder folder_;
  std::string path_;
  int saved_ = -1;
};

// A machine without a sound card, on any machine: ALSA is asked for a card that is not there. The
// attempt fails with SDL's reason, and the dozen lines ALSA prints of its own stay off the terminal.
TEST(SoundMixerSdlWithoutACard, FailsWithTheReasonAndKeepsAlsasLinesOffTheTerminal) {
  orv::test::EnvGuard env;
  env.set("SDL_AUDIODRIVER", "alsa");
  env.set("AUDIODEV", "hw:99");
  StandardError terminal;
  std::string error;
  try {
    SoundMixerSdl mixer;
    error = "none";
  } catch (const rt::Error& e) {
    error = e.text();
  }
  const std::string printed = terminal.text();
  EXPECT_EQ(error.rfind("Can't open audio: ", 0), 0u) << error;
  EXPECT_EQ(printed, "");
}

// Where a device opens, what ALSA reported while it was opening reaches the terminal as ALSA prints
// it; where none opens it is dropped; afterwards ALSA prints for itself again.
TEST(SoundMixerSdlWithoutACard, AlsasLinesAreHeldWhileTheDeviceOpens) {
  const std::string line = "ALSA lib pcm.c:12:(snd_pcm_open) Unknown PCM hw:99: No such file or directory\n";
  auto report = [] { snd_lib_error("pcm.c", 12, "snd_pcm_open", -ENOENT, "Unknown PCM %s", "hw:99"); };
  struct Case {
    const char* name;
    bool opened;
    std::string printed;
  } cases[] = {{"a device opened", true, line}, {"no device", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandardError terminal;
    {
      AlsaLinesHeld held;
      report();
      if (c.opened) held.print();
    }
    EXPECT_EQ(terminal.text(), c.printed);
  }
  StandardError terminal;
  report();
  EXPECT_EQ(terminal.text(), line);
}

}  // namespace
}  // namespace orv::platform
