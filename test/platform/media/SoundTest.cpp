/*
 * Plays short generated tones and checks the whole life of a channel, from loading a sound to its
 * completion event and the reuse of the channel object. A sound's play() registers a channel with
 * the installed mixer. Completions are delivered by the mixer's update(), so a test first moves
 * the clock, then runs an update, then compares the log or a counter. The mixer is reached through
 * SoundMixer::current(), state shared by the whole process, so the fixture installs a new one
 * before a test and removes it afterwards.
 */
#include "platform/media/Sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/io/Files.h"
#include "platform/display/MainLoop.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundEncoder.h"
#include "platform/media/SoundMixer.h"
#include "platform/offscreen/SoundMixerOffscreen.h"
#include "platform/TempFolder.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::platform {
namespace {

// Sounds play on the offscreen mixer against a manual clock, so every completion time is exact.
// The OGG files are generated at run time with the Vorbis encoder.
class SoundTest : public ::testing::Test {
 protected:
  // Written once for the whole suite, because the tests just read these two files. The second is
  // mono at another pitch, so a different channel count is loaded too.
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder();
    SoundEncoder::writeTone(*folder_ / "half.ogg", {.seconds = 0.5});
    SoundEncoder::writeTone(*folder_ / "one.ogg", {.seconds = 1.0, .frequency = 220, .channels = 1});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // GoogleTest builds a new fixture object for every test, so the clock and the log start afresh;
  // the mixer has to be renewed by hand.
  void SetUp() override {
    setClock(&clock_);
    SoundMixer::install(std::make_unique<SoundMixerOffscreen>());
  }
  // Undone in reverse order: the mixer goes while the clock is still installed, then the pointer
  // to clock_ is withdrawn, because that member dies with the fixture.
  void TearDown() override {
    SoundMixer::install(nullptr);
    setClock(nullptr);
  }

  /// Advances the clock to `t` seconds and runs the frame's update.
  void frameAt(double t) {
    // The clock moves first, so that the update judges the channels at `t`; the other way round,
    // completions would arrive a frame late.
    clock_.setNow(t);
    SoundMixer::current().update();
  }
  /// Records each completion as "<name>@<time>".
  void record(const rt::Ref<SoundChannel>& ch, const std::string& name) {
    // The name is captured by value because the listener outlives this call. The time logged is
    // that of delivery, not of the channel's end: a sound over at 0.25 but updated at 5 logs
    // "5.000000", with the six decimals of std::to_string.
    ch->on(SoundChannel::soundComplete(), [this, name](Event&) { log_.push_back(name + "@" + std::to_string(clock_.now())); });
  }

  // Usable from SetUpTestSuite to TearDownTestSuite, while folder_ points to something.
  static std::string path(const char* name) { return *folder_ / name; }

  static inline test::TempFolder* folder_ = nullptr;
  ManualClock clock_;
  std::vector<std::string> log_;
};

TEST_F(SoundTest, LengthComesFromTheFile) {
  // Lengths and positions are in milliseconds, while the clock and duration() count seconds.
  EXPECT_EQ(Sound::fromFile(path("half.ogg"))->length(), 500.0);
  EXPECT_EQ(Sound::fromFile(path("one.ogg"))->length(), 1000.0);
}

TEST_F(SoundTest, AHalfSecondSoundCompletesAfterHalfASecond) {
  auto sound = Sound::fromFile(path("half.ogg"));
  auto ch = sound->play();
  ASSERT_TRUE(ch);
  record(ch, "half");
  frameAt(0.2);
  EXPECT_DOUBLE_EQ(ch->position(), 200.0);
  // One millisecond before the end nothing may be reported; at exactly 0.5 the end counts as
  // reached.
  frameAt(0.499);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(ch->playing());
  frameAt(0.5);
  EXPECT_EQ(log_, std::vector<std::string>{"half@0.500000"});
  EXPECT_EQ(ch->state(), SoundChannel::State::Completed);
  EXPECT_EQ(ch->position(), 500.0);
  EXPECT_TRUE(SoundMixer::current().channels().empty());
  // A later update must not report the same end again.
  frameAt(2.0);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(SoundTest, TheMainLoopDeliversCompletionsOnTheFirstFrameAfterTheEnd) {
  offscreen::OffscreenBackend backend;
  MainLoop loop(backend);
  loop.setDrawing(false);
  auto ch = Sound::fromFile(path("half.ogg"))->play();
  ASSERT_TRUE(ch);
  record(ch, "half");
  // The last frame within 0.49 s is at 29/60, about 0.483. The next call brings the total to 0.51,
  // yet listeners must read the frame's own time, 0.5.
  loop.advance(0.49);
  EXPECT_TRUE(log_.empty());
  loop.advance(0.02);  // the frame at 30/60 s is the first at or after the end
  EXPECT_EQ(log_, std::vector<std::string>{"half@0.500000"});
}

TEST_F(SoundTest, TwoTracksOverlapAndEachCompletesOnItsOwnTime) {
  auto menu = Sound::fromFile(path("one.ogg"))->play();
  record(menu, "menu");
  frameAt(0.25);
  // Started at 0.25, so it stands at 250 ms when the clock reads 0.5 and ends at 0.75.
  auto level = Sound::fromFile(path("half.ogg"))->play();
  record(level, "level");
  frameAt(0.5);
  EXPECT_EQ(SoundMixer::current().channels().size(), 2u);
  EXPECT_DOUBLE_EQ(menu->position(), 500.0);
  EXPECT_DOUBLE_EQ(level->position(), 250.0);
  frameAt(0.75);
  EXPECT_EQ(log_, std::vector<std::string>{"level@0.750000"});
  frameAt(1.0);
  EXPECT_EQ(log_, (std::vector<std::string>{"level@0.750000", "menu@1.000000"}));
}

TEST_F(SoundTest, CompletionsOfOneFrameArriveInEndOrder) {
  auto half = Sound::fromFile(path("half.ogg"));
  auto one = Sound::fromFile(path("one.ogg"));
  // Started in the order one, half, rest, with ends at 1.0, 0.5 and 0.25. All are overdue at 5, so
  // the expected log shows sorting by end rather than by start.
  record(one->play(), "one");
  record(half->play(), "half");
  record(half->play(250), "rest");
  frameAt(5);
  EXPECT_EQ(log_, (std::vector<std::string>{"rest@5.000000", "half@5.000000", "one@5.000000"}));
}

TEST_F(SoundTest, VolumeChangesApplyAtOnce) {
  auto ch = Sound::fromFile(path("half.ogg"))->play(0, 0, {.volume = 0.8});
  const SoundMixer& mixer = SoundMixer::current();
  EXPECT_DOUBLE_EQ(mixer.appliedVolume(*ch), 0.8);
  ch->setTransform({.volume = 0.25, .pan = -1});
  EXPECT_DOUBLE_EQ(mixer.appliedVolume(*ch), 0.25);
  EXPECT_EQ(ch->transform().pan, -1);
  // Above full volume the mixer applies 1.0; a stopped channel, below, reads as 0.
  ch->setTransform({.volume = 1.5});
  EXPECT_DOUBLE_EQ(mixer.appliedVolume(*ch), 1.0);
  ch->stop();
  EXPECT_EQ(mixer.appliedVolume(*ch), 0.0);
}

TEST_F(SoundTest, StartPositionAndLoopsSetPositionAndDuration) {
  // 250 ms from the middle, played three times: each pass restarts at the start position.
  auto ch = Sound::fromFile(path("half.ogg"))->play(250, 2);
  record(ch, "loop");
  // The second argument counts repeats after the first pass: 3 passes of 500 - 250 ms make 0.75 s.
  EXPECT_DOUBLE_EQ(ch->duration(), 0.75);
  frameAt(0.1);
  EXPECT_DOUBLE_EQ(ch->position(), 350.0);
  // 0.3 s is one pass of 0.25 and 0.05 more, so the position is 250 + 50 = 300.
  frameAt(0.3);
  EXPECT_DOUBLE_EQ(ch->position(), 300.0);
  frameAt(0.7499);
  EXPECT_TRUE(log_.empty());
  frameAt(0.75);
  EXPECT_EQ(log_.size(), 1u);

  // Past the end there is nothing to play: it completes at the next update.
  auto beyond = Sound::fromFile(path("half.ogg"))->play(900);
  record(beyond, "beyond");
  // The clock stands still here. The completion comes from the update and not from within play(),
  // which leaves time to add the listener.
  frameAt(0.75);
  EXPECT_EQ(log_.back(), "beyond@0.750000");
}

TEST_F(SoundTest, OutOfRangeArgumentsAreClampedNotTrusted) {
  auto sound = Sound::fromFile(path("half.ogg"));
  const SoundMixer& mixer = SoundMixer::current();
  // NaN for the start or the volume becomes 0, and a negative loop count means a single pass.
  auto nanStart = sound->play(std::nan(""), -3, {.volume = std::nan("")});
  EXPECT_EQ(nanStart->startPosition(), 0.0);
  EXPECT_EQ(nanStart->loops(), 0);
  EXPECT_EQ(mixer.appliedVolume(*nanStart), 0.0);
  // 2^31 passes of 0.5 s last about 1.07e9 s. The pass count is one more than the largest int, so
  // the duration can't be worked out in int.
  auto forever = sound->play(-50, std::numeric_limits<int>::max(), {.volume = -1, .pan = 7});
  EXPECT_EQ(forever->startPosition(), 0.0);
  EXPECT_GT(forever->duration(), 1e9);
  EXPECT_EQ(forever->transform().playedPan(), 1.0);
  frameAt(1.2);
  // 1.2 s is two whole passes and 0.2 s of the third.
  EXPECT_DOUBLE_EQ(forever->position(), 200.0);
  EXPECT_TRUE(forever->playing());
}

TEST_F(SoundTest, StoppedChannelsNeverComplete) {
  auto ch = Sound::fromFile(path("half.ogg"))->play();
  record(ch, "stopped");
  frameAt(0.3);
  ch->stop();
  // Stopping twice must be harmless, and the position stays where the first stop left it, at 300
  // ms, though the clock runs on to 1.0.
  ch->stop();
  EXPECT_EQ(ch->state(), SoundChannel::State::Stopped);
  frameAt(1.0);
  EXPECT_TRUE(log_.empty());
  EXPECT_DOUBLE_EQ(ch->position(), 300.0);
}

TEST_F(SoundTest, ChannelsNobodyHoldsStillCompleteAndListenersMayPlayAgain) {
  auto sound = Sound::fromFile(path("half.ogg"));
  int completions = 0;
  {
    auto ch = sound->play();
    // The listener plays the sound again once, from inside the completion.
    ch->on(SoundChannel::soundComplete(), [&](Event&) {
      ++completions;
      // This adds a channel while the mixer is delivering completions, so its update must cope
      // with its channels changing underneath it. The new reference ends with the listener,
      // leaving the mixer to keep the channel alive.
      auto again = sound->play();
      again->on(SoundChannel::soundComplete(), [&](Event&) { ++completions; });
    });
  }
  frameAt(0.5);
  EXPECT_EQ(completions, 1);
  // The ended channel has left and the replay remains; started at 0.5, it ends at 1.0.
  EXPECT_EQ(SoundMixer::current().channels().size(), 1u);
  frameAt(1.0);
  EXPECT_EQ(completions, 2);
}

// The mixer keeps its bookkeeping between frames: an ended channel is reported once and let go,
// and a stopped channel's slot is the first one taken again.
TEST_F(SoundTest, EndedChannelsAreReportedOnceAndLetGoAndTheirSlotsReused) {
  auto sound = Sound::fromFile(path("half.ogg"));
  int completions = 0;
  rt::Weak<SoundChannel> ended;
  {
    auto ch = sound->play();
    ch->on(SoundChannel::soundComplete(), [&](Event&) { ++completions; });
    // A weak reference, so that the test itself doesn't keep the channel alive.
    ended = rt::Weak<SoundChannel>(ch.get());
  }
  frameAt(0.5);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(ended.lock()) << "nobody holds an ended channel";
  auto next = sound->play();
  next->on(SoundChannel::soundComplete(), [&](Event&) { ++completions; });
  // Halfway through the second playback: a count of 2 here would mean the first end was reported
  // again.
  frameAt(0.75);
  EXPECT_EQ(completions, 1);
  frameAt(1.0);
  EXPECT_EQ(completions, 2);

  auto a = sound->play();
  auto b = sound->play();
  auto c = sound->play();
  // Slots count from 0 again although `next` is still held: an ended channel gives up its slot
  // whoever holds it.
  EXPECT_EQ(std::vector<int>({a->slot(), b->slot(), c->slot()}), std::vector<int>({0, 1, 2}));
  a->stop();
  b->setTransform({.volume = 0.5});
  EXPECT_EQ(sound->play()->slot(), 0);
  // Reusing slot 0 must leave the volumes in the neighbouring slots alone.
  EXPECT_DOUBLE_EQ(SoundMixer::current().appliedVolume(*b), 0.5);
  EXPECT_DOUBLE_EQ(SoundMixer::current().appliedVolume(*c), 1.0);
}

// A channel let go of once it no longer plays goes back to its mixer and is handed out again with
// nothing of its last playback; one somebody still holds, or one still playing, stays as it is.
TEST_F(SoundTest, AChannelLetGoOfIsHandedOutAgainWithNothingOfItsLastPlayback) {
  auto half = Sound::fromFile(path("half.ogg"));
  auto one = Sound::fromFile(path("one.ogg"));
  // Start, loops, volume, pan and a listener all differ from the defaults, so anything left over
  // shows in the checks after reuse.
  auto first = one->play(300, 2, {.volume = 0.25, .pan = -1});
  // Kept for comparing addresses and not dereferenced, as the channel is let go of below.
  SoundChannel* const address = first.get();
  const uint64_t firstSequence = first->sequence();
  int oldCalls = 0;
  first->on(SoundChannel::soundComplete(), [&](Event&) { ++oldCalls; });
  rt::Weak<SoundChannel> old(first);
  frameAt(0.2);
  first->stop();
  // Moving gives up the last strong reference, which is what lets the channel go back for reuse.
  SoundChannel::letGo(std::move(first));
  EXPECT_FALSE(old.lock()) << "nobody holds the channel any more";

  frameAt(1.0);
  auto again = half->play();
  ASSERT_EQ(again.get(), address) << "the channel let go of is played again";
  EXPECT_FALSE(old.lock()) << "a weak reference of the last playback does not reach this one";
  EXPECT_EQ(again->sound(), half);
  EXPECT_EQ(again->state(), SoundChannel::State::Playing);
  EXPECT_EQ(again->startPosition(), 0);
  EXPECT_EQ(again->loops(), 0);
  EXPECT_EQ(again->pass(), 0);
  EXPECT_EQ(again->position(), 0);
  EXPECT_EQ(again->startTime(), 1.0);
  EXPECT_GT(again->sequence(), firstSequence);
  EXPECT_EQ(again->slot(), 0);
  EXPECT_EQ(again->transform().volume, 1);
  EXPECT_EQ(again->transform().pan, 0);
  EXPECT_EQ(SoundMixer::current().appliedVolume(*again), 1.0);
  EXPECT_FALSE(again->hasListener(SoundChannel::soundComplete()));
  record(again, "again");
  frameAt(1.5);
  EXPECT_THAT(log_, ::testing::ElementsAre("again@1.500000"));
  EXPECT_EQ(oldCalls, 0);

  // Held elsewhere or still playing, a channel stays with whoever holds it.
  auto held = half->play();
  rt::Ref<SoundChannel> holder = held;
  held->stop();
  // `holder` still refers to this channel, so letting go of one reference must not recycle it.
  SoundChannel::letGo(std::move(held));
  auto playing = half->play();
  rt::Ref<SoundChannel> copy = playing;
  SoundChannel::letGo(std::move(copy));
  auto fresh = half->play();
  EXPECT_NE(fresh.get(), holder.get());
  EXPECT_NE(fresh.get(), playing.get());
  EXPECT_EQ(holder->sound(), half) << "the holder's channel keeps its playback";
  EXPECT_EQ(holder->state(), SoundChannel::State::Stopped);
  EXPECT_TRUE(playing->playing());
  // `playing` and `fresh` both end here, but have no listeners, so the log keeps its single entry.
  frameAt(2.0);
  EXPECT_EQ(log_.size(), 1u);

  // One that ends by itself while nobody holds it goes back once its listeners have heard it.
  SoundChannel* endedAddress = nullptr;
  {
    auto ch = half->play();
    endedAddress = ch.get();
    old = rt::Weak<SoundChannel>(ch.get());
    record(ch, "ended");
  }
  frameAt(2.5);
  EXPECT_EQ(log_.back(), "ended@2.500000");
  EXPECT_FALSE(old.lock());
  auto last = one->play();
  // The channels used earlier are still held by variables of this test, so the one that just ended
  // is the one free to be handed out.
  EXPECT_EQ(last.get(), endedAddress);
  EXPECT_FALSE(last->hasListener(SoundChannel::soundComplete()));
}

TEST_F(SoundTest, ListenersAreRemovedById) {
  auto ch = Sound::fromFile(path("half.ogg"))->play();
  int calls = 0;
  ListenerId id = ch->on(SoundChannel::soundComplete(), [&](Event&) { ++calls; });
  // The event can also be named by a string. Adding 10 instead of 1 tells the listeners apart: 11
  // would mean that off() removed neither.
  ch->on("soundComplete", [&](Event&) { calls += 10; });
  ch->off(id);
  frameAt(0.5);
  EXPECT_EQ(calls, 10);
}

TEST_F(SoundTest, ChannelsRunOutAtTheLimit) {
  auto sound = Sound::fromFile(path("half.ogg"));
  std::vector<rt::Ref<SoundChannel>> all;
  // Holding the references isn't what fills the mixer: the clock stands still, so all of these are
  // still playing.
  for (int i = 0; i < SoundMixer::kMaxChannels; ++i) all.push_back(sound->play());
  EXPECT_EQ(sound->play(), nullptr);
  all.front()->stop();
  // A stop frees a place at once, without waiting for an update.
  EXPECT_NE(sound->play(), nullptr);
}

TEST_F(SoundTest, ReplacingTheMixerStopsItsChannels) {
  auto sound = Sound::fromFile(path("half.ogg"));
  auto ch = sound->play();
  record(ch, "old");
  // Channels are stopped during the replacement itself, before any update. With no mixer
  // installed, play() returns null, yet current() must still return something frameAt can update.
  SoundMixer::install(nullptr);
  EXPECT_EQ(ch->state(), SoundChannel::State::Stopped);
  EXPECT_EQ(sound->play(), nullptr);
  frameAt(1.0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(SoundTest, LoadErrorsNameTheFile) {
  // A FIFO in a sound's place is refused at once: opened for reading, it would wait for a writer.
  const struct Case {
    // Names must differ from one another and from the two tones, since all share the suite's
    // folder.
    const char* name;
    void (*make)(const std::string& at);
    // A part of the message, looked for anywhere in it; the prefix with the full path is checked
    // separately.
    const char* reason;
  } cases[] = {
      {"missing.ogg", [](const std::string&) {}, "no such file"},
      {"not-ogg.ogg", [](const std::string& at) { Files::writeText(at, "this is no sound"); }, "not an OGG Vorbis file"},
      {"fifo.ogg", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "not a regular file"},
      {"folder.ogg", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string at = path(c.name);
    c.make(at);
    const std::string error = orv::test::errorOf([&] { (void)Sound::fromFile(at); });
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("Can't load sound " + at + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace orv::platform
