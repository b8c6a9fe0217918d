/*
 * Plays generated tones through a Sounds player and checks when fragments start, pause, fade,
 * complete and are used again. The set-up writes the tones and books them through a loader without
 * a queue, so they can be played at once; play() then returns the fragment whose channel and
 * volume a test reads. Commands such as "paused" or "forceDrop" are written as keys of the player
 * and reach the fragments that follow it as their owner. Time moves as tests run frames or advance
 * the program's clock; the SDL fixture at the end adds a mixer that runs in real time.
 */
#include "framework/resources/Sounds.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Pin.h"
#include "framework/resources/ResourcesFixture.h"
#include "framework/resources/SoundFragment.h"
#include "platform/media/SoundEncoder.h"
#include "platform/media/SoundMixer.h"
#include "platform/sdl/SoundMixerSdl.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Registry.h"

namespace orv::resources::test {
namespace {

using platform::SoundChannel;
using platform::SoundMixer;

/// A loader of sound files that counts the loads it starts, by file name.
class CountingSoundLoader : public Resources {
 public:
  HookRef loadSound(const std::string& fileName, const std::string& name) override {
    // Counted before the load is handed on, so a load that fails counts as well.
    ++loads[fileName];
    return Resources::loadSound(fileName, name);
  }
  // Keyed by the file name with its extension, such as "half.ogg", and not by the booked name.
  std::map<std::string, int> loads;
};

/// A player on a folder of generated tones: "half" (0.5 s), "one" (1 s) and "tick" (0.1 s). Time
/// is the program's manual clock; channels are the offscreen mixer's.
class SoundsTest : public ResourcesTest {
 protected:
  void SetUp() override {
    ResourcesTest::SetUp();
    SetUpPlayer();
  }

  // Separate from SetUp() so that the SDL fixture can install its mixer after the program exists
  // and before the sounds are loaded.
  void SetUpPlayer() {
    platform::SoundEncoder::writeTone(folder / "half.ogg", {.seconds = 0.5});
    platform::SoundEncoder::writeTone(folder / "one.ogg", {.seconds = 1});
    platform::SoundEncoder::writeTone(folder / "tick.ogg", {.seconds = 0.1});
    loader = makeLoader();
    sounds = Entity::create<Sounds>(rt::record({{"resources", Value(loader)}, {"volume", 1}}));
    // Booking is what makes a name playable. The returned value is discarded here, and the sounds
    // stay booked through the hold the player itself keeps.
    sounds->bookSound(rt::array({"half", "one", "tick"}));
  }

  Ref<CountingSoundLoader> makeLoader() {
    auto l = rt::make<CountingSoundLoader>();
    // No "asyncName" is given, so a booking has loaded, or reported its error, by the time the
    // call returns.
    l->construct(rt::record({{"urlPrefix", prefix()},
                             {"defaultExtension", "ogg"},
                             {"on", rt::record({{"ioError", Value(rt::fn([this](Value e) { errors.push_back(e); }))}})}}));
    return l;
  }

  Ref<SoundFragment> play(const Value& x) {
    Value v = sounds->playSound(x);
    // Gives an empty reference when the player returns null or a group of routines, so a test that
    // depends on the fragment asserts it first.
    return Ref<SoundFragment>(v.as<SoundFragment>());
  }
  [[nodiscard]] double now() const { return program->clock.now(); }
  static const std::vector<rt::Ref<SoundChannel>>& channels() { return SoundMixer::current().channels(); }
  static double applied(const Ref<SoundFragment>& f) {
    // -1 stands for a fragment without a channel and tells it apart from one that plays at volume
    // 0.
    return f->channel() ? SoundMixer::current().appliedVolume(*f->channel()) : -1;
  }
  /// A complete callback counting its calls.
  Value counter(int& calls) { return Value(rt::fn([&calls] { ++calls; })); }

  Ref<CountingSoundLoader> loader;
  Ref<Sounds> sounds;
  std::vector<Value> errors;
};

// Starts and ends are noticed as frames run, so the tolerances and safety margins below are given
// in frames.
constexpr double kFrame = 1.0 / 60;

TEST_F(SoundsTest, OverlappingPlaysStartOnePeriodApartAndCompleteOnceAfterTheLast) {
  int completes = 0;
  const double t0 = now();
  // The plays start at 0.2, 0.6 and 1.0 s and last 0.5 s each, so neighbours overlap by 0.1 s and
  // the last one ends at 1.5 s.
  auto f = play(rt::record({{"name", "half"}, {"count", 3}, {"period", 0.4}, {"delay", 0.2}, {"complete", counter(completes)}}));
  ASSERT_TRUE(f);
  std::vector<double> starts;
  // A channel stays listed for many frames. Remembering the highest sequence number seen records
  // each start once, in the frame where its channel first appears.
  uint64_t seen = 0;
  // 100 frames are about 1.67 s, enough to pass the end at 1.5 s. The check inside stops one frame
  // short of that end, because completion may be noticed on either side of it.
  for (int i = 0; i < 100; ++i) {
    program->frames(1);
    for (const auto& ch : channels())
      if (ch->sequence() > seen) {
        seen = ch->sequence();
        starts.push_back(ch->startTime() - t0);
      }
    if (now() - t0 < 1.5 - kFrame) {
      EXPECT_EQ(completes, 0) << "at " << now() - t0;
    }
  }
  ASSERT_EQ(starts.size(), 3u);
  const double expected[] = {0.2, 0.6, 1.0};
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], expected[i], 1.5 * kFrame) << i;
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(channels().empty());
  EXPECT_TRUE(f->dropped()) << "a parent whose plays are all over is over too";
}

TEST_F(SoundsTest, ACountWithoutPeriodPlaysBackToBackOnOneChannel) {
  int completes = 0;
  auto f = play(rt::record({{"name", "half"}, {"count", 3}, {"complete", counter(completes)}}));
  ASSERT_EQ(channels().size(), 1u);
  // Two loops are the repeats after the first pass, so the three passes last 1.5 s on the one
  // channel. 1.45 s is just short of that and the next 0.1 s goes past it.
  EXPECT_EQ(channels()[0]->loops(), 2);
  program->advance(1.45);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(channels().size(), 1u);
  program->advance(0.1);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(f->dropped());
}

TEST_F(SoundsTest, FadeOutAndDropStopEveryFragmentWithoutCompleting) {
  int completes = 0;
  auto a = play(rt::record({{"name", "one"}, {"complete", counter(completes)}}));
  auto b = play(rt::record({{"name", "one"}, {"volume", 0.5}, {"complete", counter(completes)}}));
  // With null the player uses its own fade length. The checks put it at 0.5 s: after 0.25 s the
  // volumes 1 and 0.5 stand at 0.5 and 0.25, and two frames past 0.5 s both fragments are gone.
  sounds->call(ORV_SYM("forceFadeOut"), Value());
  program->advance(0.25);
  EXPECT_NEAR(applied(a), 0.5, 0.05);
  EXPECT_NEAR(applied(b), 0.25, 0.03);
  program->advance(0.25 + 2 * kFrame);
  EXPECT_TRUE(a->dropped() && b->dropped());
  EXPECT_NEAR(a->volume(), 0, 1e-9);
  EXPECT_TRUE(channels().empty()) << "a faded fragment stops its channel";
  program->advance(1);
  EXPECT_EQ(completes, 0);

  // Three states that a drop has to reach: a sound already playing, a start still waiting for its
  // delay and a group of overlapping plays.
  auto c = play(rt::record({{"name", "one"}, {"complete", counter(completes)}}));
  auto d = play(rt::record({{"name", "tick"}, {"delay", 0.5}, {"complete", counter(completes)}}));
  auto e = play(rt::record({{"name", "half"}, {"count", 2}, {"period", 0.1}, {"complete", counter(completes)}}));
  program->frames(1);
  sounds->call(ORV_SYM("forceDrop"), Value());
  EXPECT_TRUE(c->dropped() && d->dropped() && e->dropped());
  EXPECT_TRUE(channels().empty());
  // Two seconds are longer than the pending delay and the sounds together, so a start or a
  // completion left behind would have shown itself by now.
  program->advance(2);
  EXPECT_TRUE(channels().empty()) << "a pending delayed start was dropped with its fragment";
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(c->set_paused(true) && c->channel()) << "a dropped fragment ignores calls";
}

TEST_F(SoundsTest, PauseAndResumeContinueFromTheSavedPosition) {
  int completes = 0;
  auto f = play(rt::record({{"name", "one"}, {"complete", counter(completes)}}));
  program->advance(0.3);
  sounds->call(ORV_SYM("paused"), Value(true));
  // Positions are in milliseconds, so 0.3 s is about 300. The tolerance of 20 is a little more
  // than one frame of 16.7 ms.
  EXPECT_NEAR(f->savedPosition(), 300, 20);
  EXPECT_TRUE(channels().empty());
  // Longer than the whole sound, so a pause that let the time run on would complete here.
  program->advance(2);
  EXPECT_EQ(completes, 0);
  sounds->call(ORV_SYM("paused"), Value(false));
  ASSERT_EQ(channels().size(), 1u);
  EXPECT_NEAR(channels()[0]->startPosition(), f->savedPosition(), 1e-9);
  sounds->call(ORV_SYM("paused"), Value(false));
  EXPECT_EQ(channels().size(), 1u) << "resuming a running fragment changes nothing";
  // 0.7 s of the sound are left after the pause at 0.3 s. 0.65 s falls just short of the end and
  // the next 0.1 s passes it, so the time spent paused is not counted.
  program->advance(0.65);
  EXPECT_EQ(completes, 0);
  program->advance(0.1);
  EXPECT_EQ(completes, 1);
}

TEST_F(SoundsTest, APauseKeepsTheRepeatsStillOwed) {
  int completes = 0;
  play(rt::record({{"name", "half"}, {"count", 3}, {"complete", counter(completes)}}));
  program->advance(0.7);  // 0.2 s into the second pass
  sounds->call(ORV_SYM("paused"), Value(true));
  sounds->call(ORV_SYM("paused"), Value(false));
  // The pause came 0.2 s into the second pass, which leaves 0.3 s of it; 0.32 s reaches just into
  // the third.
  program->advance(0.32);  // the rest of the second pass
  ASSERT_EQ(channels().size(), 1u);
  // The resumed channel began about 200 ms into the sound, so a start position of 0 means that a
  // new channel carries the third pass. Another 0.43 s brings it to about 0.45 of its 0.5 s, still
  // without completion.
  EXPECT_EQ(channels()[0]->startPosition(), 0) << "the third pass plays from the start";
  program->advance(0.43);
  EXPECT_EQ(completes, 0);
  program->advance(0.1);
  EXPECT_EQ(completes, 1);
}

TEST_F(SoundsTest, ADelayAndAFadeHoldStillWhilePaused) {
  auto waiting = play(rt::record({{"name", "tick"}, {"delay", 0.6}}));
  auto fading = play("one");
  program->advance(0.2);
  fading->forceFadeOut(Value(0.4));
  program->advance(0.2);
  const double reached = fading->volume();
  EXPECT_NEAR(reached, 0.5, 0.06);
  // At the pause 0.4 of the 0.6 s delay have passed, and 0.2 of the 0.4 s fade. Both have 0.2 s to
  // go, so 0.1 s after the resume neither is done and 0.25 s after it both are.
  sounds->call(ORV_SYM("paused"), Value(true));
  program->advance(1);
  // Compared exactly, because a paused fade must not take even one more step.
  EXPECT_EQ(fading->volume(), reached);
  EXPECT_FALSE(waiting->channel());
  sounds->call(ORV_SYM("paused"), Value(false));
  program->advance(0.1);
  EXPECT_FALSE(waiting->channel()) << "the countdown went on from where it paused";
  EXPECT_FALSE(fading->dropped());
  program->advance(0.15);
  EXPECT_TRUE(waiting->channel());
  EXPECT_TRUE(fading->dropped()) << "the fade ends what it started, pause or not";
}

TEST_F(SoundsTest, AFadeFallsStraightFromWhereTheVolumeStandsAndANewFadeTakesOver) {
  // A fade runs as a frame routine, so an unchanged count of registered routines at the end shows
  // that none was left behind.
  const int64_t routinesBefore = FrameRoutine::registered();
  int completes = 0;
  auto f = play(rt::record({{"name", "one"}, {"volume", 0.8}, {"complete", counter(completes)}}));
  f->forceFadeOut(Value(0.4));
  std::vector<double> volumes;
  // Twelve frames are 0.2 s, half of the fade, so it is still under way when the fade of no time
  // replaces it.
  for (int i = 0; i < 12; ++i) {
    program->frames(1);
    volumes.push_back(f->volume());
  }
  EXPECT_EQ(volumes[0], 0.8) << "the first frame stands where the fade began";
  // A straight line down: 0.8 over 0.4 s is 1/30 a frame.
  for (size_t i = 2; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i - 1] - volumes[i], 0.8 / 24, 1e-9) << i;

  // A fade of no time ends on the next frame, from wherever the last one stood.
  f->forceFadeOut(Value(0));
  // Even a fade of length 0 does not drop the fragment inside the call; that takes the next frame.
  // Callers can still use the fragment after asking for the fade.
  EXPECT_FALSE(f->dropped());
  program->frames(1);
  EXPECT_TRUE(f->dropped());
  EXPECT_EQ(f->volume(), 0);
  program->advance(1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(FrameRoutine::registered(), routinesBefore) << "no fade is left running";

  // A fragment dropped while fading stops its fade with it.
  auto g = play("one");
  g->forceFadeOut(Value(1));
  program->frames(3);
  const double reached = g->volume();
  g->drop();
  // Checked before a frame runs: the drop itself must take the fade out of the running routines.
  EXPECT_EQ(FrameRoutine::registered(), routinesBefore);
  program->advance(1);
  EXPECT_EQ(g->volume(), reached);
}

TEST_F(SoundsTest, ADelayedStartWaitsItsTimeThenPlaysEveryPass) {
  int completes = 0;
  const double t0 = now();
  auto f = play(rt::record({{"name", "tick"}, {"delay", 0.5}, {"count", 2}, {"complete", counter(completes)}}));
  ASSERT_TRUE(f);
  // Two frames short of the delay there must be no channel; three frames more lead to one frame
  // past it. The margins allow for a start that is noticed a frame late.
  program->advance(0.5 - 2 * kFrame);
  EXPECT_FALSE(f->channel());
  program->advance(3 * kFrame);
  ASSERT_TRUE(f->channel()) << "started " << now() - t0 << " s in";
  EXPECT_EQ(f->channel()->loops(), 1) << "both passes on the one channel";
  // Both passes take 0.2 s, and this stops about a frame before they end. The next 0.1 s carries
  // the clock past the end.
  program->advance(0.2 - 2 * kFrame);
  EXPECT_EQ(completes, 0);
  program->advance(0.1);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(f->dropped());
}

TEST_F(SoundsTest, AFragmentListensToTheEndOfItsCurrentChannelOnly) {
  int completes = 0;
  auto f = play(rt::record({{"name", "half"}, {"complete", counter(completes)}}));
  // A strong reference, so the old channel can still be asked about its listener after the
  // fragment has moved to another one.
  Ref<SoundChannel> first = f->channel();
  ASSERT_TRUE(first && first->hasListener("soundComplete"));
  program->advance(0.2);
  // A pause and a resume move the listener to the new channel.
  sounds->call(ORV_SYM("paused"), Value(true));
  EXPECT_FALSE(first->hasListener("soundComplete"));
  sounds->call(ORV_SYM("paused"), Value(false));
  Ref<SoundChannel> second = f->channel();
  ASSERT_TRUE(second && second != first);
  EXPECT_TRUE(second->hasListener("soundComplete"));
  program->advance(0.4);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(second->hasListener("soundComplete"));

  // A fade outlasting its channel ends without the completion; a drop leaves no listener behind.
  auto g = play(rt::record({{"name", "tick"}, {"complete", counter(completes)}}));
  Ref<SoundChannel> ticking = g->channel();
  // The fade takes the listener off at once. "tick" ends after 0.1 s, well inside the 0.5 s fade,
  // yet the fragment lives on: it is still there at 0.3 s and gone at 0.6 s, when the fade has
  // ended it.
  g->forceFadeOut(Value(0.5));
  EXPECT_FALSE(ticking->hasListener("soundComplete"));
  program->advance(0.3);
  EXPECT_FALSE(g->dropped());
  program->advance(0.3);
  EXPECT_TRUE(g->dropped());
  auto h = play("one");
  Ref<SoundChannel> dropped = h->channel();
  h->drop();
  EXPECT_FALSE(dropped->hasListener("soundComplete"));
  program->advance(1.5);
  // Still the one completion from `f`: neither the faded nor the dropped fragment added to it.
  EXPECT_EQ(completes, 1);
}

TEST_F(SoundsTest, TheMasterVolumeAppliesAtOnceAndIsClamped) {
  sounds->call(ORV_SYM("volume"), Value(0.5));
  auto f = play(rt::record({{"name", "one"}, {"volume", 0.8}}));
  EXPECT_NEAR(applied(f), 0.4, 1e-9);
  const struct {
    double master;
    double played;
  } cases[] = {{0.25, 0.2}, {std::nan(""), 0}, {5, 1}, {-1, 0}};
  for (const auto& c : cases) {
    sounds->call(ORV_SYM("volume"), Value(c.master));
    EXPECT_NEAR(applied(f), c.played, 1e-9) << c.master;
  }
  f->set_volume(std::nan(""));
  EXPECT_EQ(applied(f), 0);
}

// The player's `single` is a default for sounds asked for by bare name. A record follows its own
// "single" key, so it can play alongside others on a single player, or stop them on one that is
// not.
TEST_F(SoundsTest, OnlyAPlainNameUsesThePlayersSingle) {
  const struct {
    bool playerSingle;
    Value second;
    bool firstStops;
  } cases[] = {
      {true, Value("tick"), true},
      {true, rt::record({{"name", "tick"}}), false},
      {false, Value("tick"), false},
      {false, rt::record({{"name", "tick"}, {"single", true}}), true},
  };
  for (const auto& c : cases) {
    // Clears the fragments of the previous case, so that `first` is the one sound playing when the
    // second starts. No time passes between the two plays, so a dropped `first` was stopped by the
    // second.
    sounds->call(ORV_SYM("forceDrop"), Value());
    sounds->call(ORV_SYM("single"), Value(c.playerSingle));
    auto first = play("one");
    auto second = play(c.second);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->dropped(), c.firstStops) << toString(c.second) << " on single " << c.playerSingle;
    EXPECT_FALSE(second->dropped());
  }
}

TEST_F(SoundsTest, BookingLoadsANameOnceAndOnlyBookedSoundsPlay) {
  Value again = sounds->bookSound(Value("half"));
  sounds->bookSound(rt::record({{"name", "half"}}));
  EXPECT_EQ(loader->loads["half.ogg"], 1);
  EXPECT_TRUE(again.as<closures::LockPin>()) << "a second booking is the booking itself";
  // The four units are the player's own hold, the booking in the set-up and the two bookings
  // above.
  EXPECT_EQ(again.as<closures::LockPin>()->count(), 4);

  EXPECT_TRUE(sounds->playSound(Value("never")).isNull());
  EXPECT_TRUE(sounds->playSound(Value()).isNull());
  Value group = sounds->playSound(rt::array({"tick", "never", rt::record({{"name", "half"}})}));
  auto* routines = group.as<MultiRoutine>();
  ASSERT_TRUE(routines);
  // "never" was not booked, so it is left out of the group without failing the rest: three entries
  // asked for, two routines and two channels.
  ASSERT_EQ(routines->routines.array()->size(), 2u);
  EXPECT_EQ(channels().size(), 2u);
}

TEST_F(SoundsTest, AMissingOrDamagedFileIsReportedAndPlaysNothing) {
  writeText("damaged.ogg", "no vorbis in here");
  // One file does not exist and the other is no sound. The loader works inside the call, so both
  // reports are there when it returns, in the order of the names.
  sounds->bookSound(rt::array({"missing", "damaged"}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(toString(Dynamo::get(errors[0], ORV_SYM("fileName"))), "missing.ogg");
  EXPECT_EQ(toString(Dynamo::get(errors[1], ORV_SYM("fileName"))), "damaged.ogg");
  EXPECT_NE(toString(Dynamo::get(errors[1], ORV_SYM("error"))).find("damaged.ogg"), std::string::npos);
  EXPECT_TRUE(sounds->playSound(Value("missing")).isNull());
  EXPECT_TRUE(sounds->playSound(rt::record({{"name", "damaged"}, {"single", true}})).isNull());
  EXPECT_TRUE(play("tick")) << "the other sounds play on";
}

TEST_F(SoundsTest, ASoundStillLoadingPlaysNothingUntilItArrives) {
  // This loader has the queue but no default extension, so the sound is booked and played under
  // its full file name.
  auto queued = Resources::make(rt::record({{"urlPrefix", prefix()}, {"asyncName", "loadingThread"}}));
  auto player = Entity::create<Sounds>(rt::record({{"resources", Value(queued)}}));
  player->bookSound(Value("tick.ogg"));
  // The request is not remembered: the sound arrives in settle(), but it has to be asked for again
  // to play.
  EXPECT_TRUE(player->playSound(Value("tick.ogg")).isNull());
  settle();
  EXPECT_TRUE(player->playSound(Value("tick.ogg")).as<SoundFragment>());
}

TEST_F(SoundsTest, CompactForgetsTheBookingsNobodyHolds) {
  auto own = makeLoader();
  auto player = Entity::create<Sounds>(rt::record({{"resources", Value(own)}}));
  // Both values must be kept apart: `held` is not dropped and protects "one", while dropping
  // `released` leaves "tick" with nothing but the player's own hold, which compact() does not
  // count as a user.
  Value held = player->bookSound(Value("one"));
  Value released = player->bookSound(Value("tick"));
  closures::IHook::dropValue(released);
  EXPECT_TRUE(player->playSound(Value("tick")).as<SoundFragment>()) << "the player's own hold keeps it";
  player->compact();
  EXPECT_TRUE(player->playSound(Value("one")).as<SoundFragment>());
  EXPECT_TRUE(player->playSound(Value("tick")).isNull());
  player->bookSound(Value("tick"));
  EXPECT_EQ(own->loads["tick.ogg"], 2) << "a forgotten booking loads again";
  EXPECT_EQ(own->loads["one.ogg"], 1);
}

TEST_F(SoundsTest, FragmentsThatEndedAreNotKeptByThePlayer) {
  for (int i = 0; i < 200; ++i) {
    play("tick");
    // "tick" lasts 0.1 s, so 0.12 s ends each play before the next begins. The limit of 20 leaves
    // room for some ended entries not yet cleared away, but not for a list that grows with every
    // play.
    program->advance(0.12);
  }
  EXPECT_LT(sounds->activeSounds()->size(), 20u);
}

// The player's keys reach a fragment however many others started and ended around it, and a
// fragment of another owner follows that owner's keys instead.
TEST_F(SoundsTest, AFragmentFollowsItsOwnersKeysAmongManyThatEnded) {
  // A hundred passes of 1 s outlast the hundred short plays below, which take 12 s together.
  // `kept` is therefore still playing after the player has cleared away the fragments that ended
  // around it.
  auto kept = play(rt::record({{"name", "one"}, {"count", 100}}));
  for (int i = 0; i < 100; ++i) {
    play("tick");
    program->advance(0.12);
  }
  auto late = play(rt::record({{"name", "one"}, {"count", 100}}));
  sounds->call(ORV_SYM("volume"), Value(0.5));
  EXPECT_NEAR(applied(kept), 0.5, 1e-9);
  EXPECT_NEAR(applied(late), 0.5, 1e-9);
  sounds->call(ORV_SYM("paused"), Value(true));
  EXPECT_FALSE(kept->channel()->playing());
  sounds->call(ORV_SYM("paused"), Value(false));
  EXPECT_TRUE(kept->channel()->playing());

  // Not strict, so a plain entity accepts keys such as "paused" or "forceDrop" that it does not
  // declare.
  auto owner = Entity::create(rt::record({{"strict", false}, {"volume", 0.25}}));
  // Takes the loaded sound out of the player's own booking. The new fragment shares the sound with
  // the player but has another owner, so what differs below comes from the owner alone.
  Value sound = closures::Pin::lookForLoad(Dynamo::get(Dynamo::get(Value(sounds), ORV_SYM("_sounds")), ORV_SYM("one")));
  ASSERT_TRUE(sound.as<platform::Sound>());
  const Value args[] = {sound, Value(owner), rt::record({{"count", 100}})};
  // Built through the registry and not through playSound(), which would make the player its owner.
  Ref<SoundFragment> other(Value(rt::Registry::instance().create("resources.SoundFragment", args)).as<SoundFragment>());
  ASSERT_TRUE(other);
  EXPECT_NEAR(applied(other), 0.25, 1e-9);
  owner->call(ORV_SYM("volume"), Value(0.75));
  EXPECT_NEAR(applied(other), 0.75, 1e-9);
  sounds->call(ORV_SYM("forceDrop"), Value());
  EXPECT_TRUE(kept->dropped() && late->dropped());
  EXPECT_FALSE(other->dropped()) << "another owner's fragment";
  owner->call(ORV_SYM("forceDrop"), Value());
  EXPECT_TRUE(other->dropped());
}

// A fragment that ended waits in its player for the next play, and that play starts as a new
// fragment would, whatever the last sound did.
TEST_F(SoundsTest, AFragmentPlayedAgainStartsWithNothingOfTheLastSound) {
  const int64_t routinesBefore = FrameRoutine::registered();
  int oldCompletes = 0;
  const struct {
    const char* name;
    std::function<Ref<SoundFragment>()> start;
  } cases[] = {
      {"volume", [&] { return play(rt::record({{"name", "one"}, {"volume", 0.3}})); }},
      {"delay", [&] { return play(rt::record({{"name", "one"}, {"delay", 0.4}})); }},
      {"loops", [&] { return play(rt::record({{"name", "one"}, {"count", 3}})); }},
      {"complete", [&] { return play(rt::record({{"name", "one"}, {"complete", counter(oldCompletes)}})); }},
      {"paused",
       [&] {
         auto f = play(rt::record({{"name", "one"}, {"count", 3}}));
         program->advance(0.2);
         f->set_paused(true);
         return f;
       }},
      {"fading",
       [&] {
         auto f = play("one");
         f->forceFadeOut(Value(0.3));
         program->frames(3);
         return f;
       }},
  };
  for (const auto& c : cases) {
    Ref<SoundFragment> last = c.start();
    // Kept for comparison and not to reach the object. The reference has to be let go below,
    // because an ended fragment is handed out again only when nothing holds it.
    SoundFragment* const address = last.get();
    last->drop();
    last = nullptr;
    int completes = 0;
    auto next = play(rt::record({{"name", "half"}, {"complete", counter(completes)}}));
    ASSERT_EQ(next.get(), address) << c.name << ": the ended fragment is played again";
    EXPECT_EQ(next->volume(), 1) << c.name;
    EXPECT_EQ(applied(next), 1) << c.name;
    // -1 means that no position is saved, so a resume has nothing to go back to.
    EXPECT_EQ(next->savedPosition(), -1) << c.name;
    ASSERT_EQ(channels().size(), 1u) << c.name;
    EXPECT_EQ(next->channel(), channels()[0]) << c.name;
    EXPECT_EQ(channels()[0]->loops(), 0) << c.name;
    // The new sound lasts 0.5 s. 0.2 and 0.25 s bring it to 0.45, where it still plays, and the
    // last 0.1 s ends it. That also passes the 0.4 s of the delay case, whose old start would show
    // up as a channel.
    program->advance(0.2);
    sounds->call(ORV_SYM("paused"), Value(true));
    EXPECT_TRUE(channels().empty()) << c.name << ": the player's pause reaches it";
    sounds->call(ORV_SYM("paused"), Value(false));
    program->advance(0.25);
    EXPECT_EQ(next->volume(), 1) << c.name << ": no fade goes on";
    EXPECT_FALSE(next->dropped()) << c.name;
    program->advance(0.1);
    EXPECT_TRUE(next->dropped()) << c.name;
    EXPECT_EQ(completes, 1) << c.name;
    EXPECT_TRUE(channels().empty()) << c.name << ": no start of the last sound comes due";
    program->advance(1);
    EXPECT_TRUE(channels().empty()) << c.name;
    EXPECT_EQ(FrameRoutine::registered(), routinesBefore) << c.name;
    // Releases the fragment so that the next case can be given the same one.
    next = nullptr;
  }
  EXPECT_EQ(oldCompletes, 0);
}

TEST_F(SoundsTest, AWeakReferenceToAnEndedFragmentStaysEmptyOnceItPlaysAgain) {
  auto f = play("tick");
  SoundFragment* const address = f.get();
  rt::Weak<SoundFragment> weak(f);
  // Past the 0.1 s of "tick", so the fragment has ended by itself. `f` still holds it here, which
  // is why it has to be cleared before the next play can take it over.
  program->advance(0.15);
  ASSERT_TRUE(f->dropped());
  f = nullptr;
  auto next = play("one");
  ASSERT_EQ(next.get(), address);
  // The address is the same and the object alive, but the weak reference was made for the earlier
  // play. It must not lead to the new one, while a fresh reference does.
  EXPECT_FALSE(weak.lock());
  rt::Weak<SoundFragment> fresh(next);
  EXPECT_EQ(fresh.get(), next.get());
}

// However a fragment ended, it is played again only once nothing holds it, and then by one play.
TEST_F(SoundsTest, AnEndedFragmentIsHandedToOnePlayAtATime) {
  std::vector<Ref<SoundFragment>> live;
  // A set keeps equal pointers once, so a fragment handed to two plays makes it smaller than the
  // list.
  auto distinct = [&] {
    std::set<SoundFragment*> seen;
    for (const auto& f : live) seen.insert(f.get());
    return seen.size() == live.size();
  };
  auto allPlaying = [&] {
    return std::all_of(live.begin(), live.end(), [](const auto& f) { return !f->dropped() && f->channel(); });
  };

  // Played again from inside its own completion.
  SoundFragment* ended = nullptr;
  {
    // The completion runs while its fragment is still ending, so the two plays started from it
    // have to get other fragments.
    auto f = play(rt::record({{"name", "tick"}, {"complete", Value(rt::fn([&] {
                                                   live.push_back(play("one"));
                                                   live.push_back(play("one"));
                                                 }))}}));
    ended = f.get();
  }
  program->advance(0.15);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_NE(live[0].get(), ended);
  EXPECT_NE(live[1].get(), ended);
  live.push_back(play("one"));
  EXPECT_TRUE(distinct());
  EXPECT_TRUE(allPlaying());
  EXPECT_EQ(channels().size(), 3u);
  sounds->call(ORV_SYM("forceDrop"), Value());
  // Dropping ends the fragments, but `live` still holds them; clearing it frees them for the plays
  // below.
  live.clear();

  // Dropped while fading, and ended by its fade.
  {
    auto cut = play("one");
    cut->forceFadeOut(Value(0.3));
    program->frames(3);
    cut->drop();
    auto faded = play("one");
    faded->forceFadeOut(Value(0.1));
    program->advance(0.15);
    ASSERT_TRUE(faded->dropped());
  }
  // A group of overlapping plays: its members and the group itself.
  play(rt::record({{"name", "one"}, {"count", 2}, {"period", 0.1}}))->drop();
  // These plays can draw on fragments that ended in different ways: by a drop, in mid-fade, by a
  // finished fade and as parts of a group. Each has to come back clean and go to one play.
  for (int i = 0; i < 6; ++i) live.push_back(play("one"));
  EXPECT_TRUE(distinct());
  live.front()->drop();
  live.erase(live.begin());
  // Half a second is longer than the old fades and the old period but shorter than "one", so all
  // plays should still be running. One that is not was ended by something left over.
  program->advance(0.5);
  EXPECT_TRUE(allPlaying()) << "nothing of an earlier play ends a later one";
  for (const auto& f : live) EXPECT_EQ(f->volume(), 1);
  EXPECT_EQ(channels().size(), live.size());
  // Nor does the end of one: a member of the old group no longer answers to its group.
  while (!live.empty()) {
    live.front()->drop();
    live.erase(live.begin());
    EXPECT_TRUE(allPlaying()) << live.size() << " left";
  }
}

// A delayed start that comes due while its fragment fades out plays at the faded volume and ends
// with the fade, as any fade ends its fragment, without the completion.
TEST_F(SoundsTest, ADelayedStartDueDuringAFadePlaysFadedAndEndsWithIt) {
  int completes = 0;
  auto f = play(rt::record({{"name", "one"}, {"delay", 0.2}, {"complete", counter(completes)}}));
  f->forceFadeOut(Value(0.4));
  // The fade falls from 1 to 0 in 0.4 s, so at 0.3 s the volume is 0.25. The sound began at 0.2 s
  // and takes up that volume instead of starting at full.
  program->advance(0.3);
  ASSERT_TRUE(f->channel());
  EXPECT_NEAR(applied(f), 0.25, 0.05);
  program->advance(0.15);
  EXPECT_TRUE(f->dropped());
  EXPECT_TRUE(channels().empty());
  // Longer than the sound itself, so a completion still owed would have come.
  program->advance(1.5);
  EXPECT_EQ(completes, 0);
}

TEST_F(SoundsTest, PlayersAreCreatedByPath) {
  const Value args[] = {rt::record({{"resources", Value(loader)}})};
  Ref<rt::Object> made = rt::Registry::instance().create("resources.Sounds", args);
  // The registry returns a plain object. `made` keeps it alive, so the bare pointer to the player
  // stays valid to the end of the test.
  auto* player = dynamic_cast<Sounds*>(made.get());
  ASSERT_TRUE(player);
  player->bookSound(Value("tick"));
  EXPECT_TRUE(player->playSound(Value("tick")).as<SoundFragment>());
}

// The game reaches a player by the name the context holds it under. A name that holds no player
// books, plays and stops nothing, and nothing asked of it waits for a player to arrive there later;
// a player's commands are written as its keys, so a listener hears them with its fragments.
TEST_F(SoundsTest, TheSeamActsOnThePlayerTheContextHoldsUnderItsName) {
  const rt::Sym name = ORV_SYM("gameSounds");
  const struct {
    const char* what;
    Value held;
  } absent[] = {{"an entity that is no player", Value(Entity::create(rt::record({{"strict", false}})))},
                {"nothing", Value()}};
  for (const auto& c : absent) {
    SCOPED_TRACE(c.what);
    Context::define(name, c.held);
    EXPECT_EQ(Sounds::registered(name), nullptr);
    EXPECT_TRUE(Sounds::book(name, Value("one")).isNull());
    EXPECT_TRUE(Sounds::play(name, Value("one")).isNull());
    // Neither call may fail or leave a command behind for a later player. The frame that runs
    // after the real player is defined checks this for the play requests too.
    Sounds::fadeOutAll(name);
    Sounds::dropAll(name);
  }
  Context::define(name, Value(sounds));
  program->frames(1);
  EXPECT_TRUE(channels().empty()) << "nothing asked before the player came plays now";
  EXPECT_EQ(Sounds::registered(name), sounds.get());

  std::vector<std::string> heard;
  for (const char* key : {"forceFadeOut", "forceDrop"})
    sounds->on(rt::Sym(key),
               Value(rt::fn([&heard, key](Value v) { heard.push_back(std::string(key) + " " + toString(v)); })));
  int completes = 0;
  EXPECT_FALSE(Sounds::book(name, Value("one")).isNull());
  Ref<SoundFragment> a(
      Sounds::play(name, rt::record({{"name", "one"}, {"complete", counter(completes)}})).as<SoundFragment>());
  ASSERT_TRUE(a);
  EXPECT_EQ(channels().size(), 1u);
  // The length is passed on as the value of the key, which is why the listener hears "forceFadeOut
  // 0.2". dropAll() gives no value and is heard as "forceDrop null".
  Sounds::fadeOutAll(name, Value(0.2));
  program->advance(0.2 + 2 * kFrame);
  EXPECT_TRUE(a->dropped()) << "faded out in 0.2 s";
  Ref<SoundFragment> b(Sounds::play(name, Value("half")).as<SoundFragment>());
  ASSERT_TRUE(b);
  Sounds::dropAll(name);
  EXPECT_TRUE(b->dropped());
  EXPECT_TRUE(channels().empty());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"forceFadeOut 0.2", "forceDrop null"}));
}

// The real SDL_mixer back end on SDL's dummy driver, which plays in real time on its own thread:
// "tick" is decoded whole, "half" and "one" are streamed (0.3 s and longer).
class SoundsOnSdlTest : public SoundsTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Calls the base fixture's set-up and not that of SoundsTest, which would load the sounds
    // before the SDL mixer is installed.
    ResourcesTest::SetUp();
    try {
      // The 0.3 s divide the two ways of playing: "tick" with 0.1 s is decoded whole, "half" with
      // 0.5 s is streamed.
      SoundMixer::install(std::make_unique<platform::SoundMixerSdl>(0.3));
    } catch (const rt::Error& e) {
      // Where the mixer can't be opened the test is skipped, not failed. The macro returns from
      // SetUp(), so the player is not made in that case.
      GTEST_SKIP() << e.text();
    }
    SoundsTest::SetUpPlayer();
  }
  /// Runs frames of 5 ms of real time until `done` or three seconds have passed.
  template <class F>
  void runUntil(F done) {
    // 600 turns of 5 ms are three seconds, a limit that keeps a lost completion from hanging the
    // test.
    for (int i = 0; i < 600 && !done(); ++i) {
      // Two clocks have to move together: the delay lets the audio thread play on in real time,
      // and advance() moves the program's clock by the same 5 ms for delays and callbacks.
      SDL_Delay(5);
      program->advance(0.005);
    }
  }
};

TEST_F(SoundsOnSdlTest, DecodedAndStreamedSoundsCompleteOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> completed;
  auto note = [&](const char* name) {
    return Value(rt::fn([&completed, mainThread, name] {
      // The sound ends on the audio thread, but its completion has to be passed to the main one.
      // `completed` has no lock and relies on that.
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      completed.emplace_back(name);
    }));
  };
  ASSERT_STREQ(SoundMixer::current().name(), "sdl");
  play(rt::record({{"name", "tick"}, {"complete", note("tick")}}));
  auto music = play(rt::record({{"name", "half"}, {"complete", note("half")}}));
  auto overlap = play(rt::record({{"name", "half"}, {"delay", 0.05}, {"complete", note("half again")}}));
  // "tick" ends first, after about 0.1 s, while both plays of "half" are still under way. The
  // pause that follows therefore has streamed sounds to stop and resume.
  runUntil([&] { return !completed.empty(); });
  sounds->call(ORV_SYM("paused"), Value(true));
  EXPECT_GT(music->savedPosition(), 0);
  sounds->call(ORV_SYM("paused"), Value(false));
  runUntil([&] { return completed.size() == 3; });
  // The second "half" starts 0.05 s after the first and must end after it, so the order also shows
  // that the pause did not mix up the two streams.
  EXPECT_EQ(completed, (std::vector<std::string>{"tick", "half", "half again"}));
  EXPECT_TRUE(SoundMixer::current().channels().empty());
}

}  // namespace
}  // namespace orv::resources::test
