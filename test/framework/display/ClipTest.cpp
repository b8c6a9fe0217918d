#include "framework/display/Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/Tween.h"
#include "framework/display/DisplayFixture.h"
#include "framework/closures/Async.h"
#include "framework/display/PlayMode.h"
#include "framework/resources/Frames.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "platform/display/Tilesheet.h"
#include "platform/display/Webp.h"
#include "runtime/Dict.h"
#include "runtime/IntHash.h"
#include "support/Errors.h"

namespace orv::display::test {
namespace {

using platform::BitmapData;
using resources::Frame;
using resources::FrameSequence;

// A sequence of n frames, frame i being (10 + i) × 8 pixels.
Ref<FrameSequence> frames(int n) {
  auto list = rt::Array::make();
  for (int i = 0; i < n; ++i) list->push(Value(Frame::noCrop(rt::make<BitmapData>(10 + i, 8))));
  return FrameSequence::make(list);
}

class ClipTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Clip::staticClass();
    // Start on a running loop: one frame has passed before the test's routines begin.
    program->frames(1);
    // The frames library reads its sheets from a folder of this test, on the loading queue.
    Context::define("loadingThread", Value(Entity::create<closures::Async>()));
    auto images = resources::Resources::make(rt::record(
        {{"urlPrefix", content.path() + "/"}, {"defaultExtension", "webp"}, {"asyncName", "loadingThread"}}));
    library = resources::Frames::make(
        rt::record({{"resources", Value(images)}, {"layouts", rt::record({{"walk", rt::record({{"columns", 3}})}})}}));
    Context::define("frames", Value(library));
  }

  /// Writes a sheet of w × h pixels into the library's folder.
  void writeSheet(const std::string& name, int w, int h) const {
    BitmapData sheet(w, h, true, 0xFF808080);
    platform::Files::writeBytes(content / (name + ".webp"), platform::Webp::encode(sheet, 90, true));
  }

  Ref<Clip> clip(const Value& params) { return Entity::create<Clip>(params); }

  /// The frame shown after each of `n` engine frames.
  std::vector<int> run(const Ref<Clip>& c, int n) {
    std::vector<int> shown;
    for (int i = 0; i < n; ++i) {
      program->frames(1);
      shown.push_back(static_cast<int>(c->frameKey()));
    }
    return shown;
  }

  platform::test::TempFolder content;
  Ref<resources::Frames> library;
};

TEST_F(ClipTest, WhatAFrameWriteShows) {
  struct Case {
    const char* name;
    Value write;
    int frame;
  } cases[] = {
      {"\"default#18\" on five frames clamps to the last", "default#18", 4},
      {"\"default#2\"", "default#2", 2},
      {"an index that is not a number shows frame 0", "default#x", 0},
      {"an integer in the current set", 3, 3},
      {"Frame with a null key and -1", PlayMode::Frame(Value(), -1), 4},
      {"Frame with LAST", PlayMode::Frame("default", Clip::LAST()), 4},
      {"a frame of a set that is missing", "other#3", 0},
  };
  for (const Case& c : cases) {
    auto k = clip(rt::record({{"frames", Value(frames(5))}, {"frame", 1}}));
    k->call("frame", c.write);
    EXPECT_EQ(k->frameKey(), c.frame) << c.name;
    EXPECT_FALSE(k->playing()) << c.name;
  }
  auto k = clip(rt::record({{"frames", Value(frames(5))}}));
  EXPECT_TRUE(k->playing());
  k->call("frame", "default#18");
  EXPECT_FALSE(k->playing()) << "a frame stops the loop";
  EXPECT_EQ(k->dimensions(), (Point{14, 8}));
  k->call("frame", "other#3");
  EXPECT_EQ(k->dimensions(), (Point{0, 0})) << "a missing set shows nothing";
}

TEST_F(ClipTest, FrameKeyTruncatesAndClamps) {
  auto k = clip(rt::record({{"frames", Value(frames(5))}, {"frame", 0}}));
  struct Case {
    double write;
    int shown;
  } cases[] = {{7.9, 4}, {-3, 0}, {2.99, 2}, {1e12, 4}, {INFINITY, 4}, {-INFINITY, 0}, {3, 3}, {NAN, 0}};
  for (const Case& c : cases) {
    k->call("frameKey", c.write);
    EXPECT_EQ(k->frameKey(), c.shown) << c.write;
  }
}

TEST_F(ClipTest, LoopsAtSixtyFramesPerSecondDividedByTheSlowdown) {
  auto fast = clip(rt::record({{"frames", Value(frames(4))}}));
  EXPECT_EQ(run(fast, 8), (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));
  auto slow = clip(rt::record({{"frames", Value(frames(4))}, {"slowdown", 2}, {"frame", "default"}}));
  EXPECT_EQ(run(slow, 12), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2}));
}

TEST_F(ClipTest, ALoopsStepsStayWritesThatGuardsListenersAndTraitsSee) {
  // A loop steps its frame past the write pipeline when nothing would see the write; with a guard,
  // a listener or a trait on `frameKey` each step must still be a whole write.
  std::vector<int> heard;
  Value hear = rt::fn([&](Value v) { heard.push_back(v.intValue()); });
  Value refuseTwo = rt::fn([](Value v) { return v.intValue() == 2 ? GResult::Invalid("two") : GResult::Valid(); });
  struct Case {
    const char* name;
    Value params;
    std::vector<int> shown;
    std::vector<int> heard;
  } cases[] = {
      {"nothing watching", rt::record({}), {1, 2, 3, 0}, {}},
      {"a listener", rt::record({{"on", rt::record({{"frameKey", hear}})}}), {1, 2, 3, 0}, {1, 2, 3, 0}},
      {"a guard refusing frame 2", rt::record({{"guards", rt::record({{"frameKey", refuseTwo}})}}), {1, 1, 3, 0}, {}},
      {"a trait listening",
       rt::record({{"traits", rt::array({Value(Entity::create(rt::record({{"on", rt::record({{"frameKey", hear}})}})))})}}),
       {1, 2, 3, 0},
       {1, 2, 3, 0}},
  };
  for (auto& c : cases) {
    auto k = clip(Dynamo::m(rt::record({{"frames", Value(frames(4))}}), c.params));
    heard.clear();
    EXPECT_EQ(run(k, 4), c.shown) << c.name;
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

TEST_F(ClipTest, ASlowdownThatIsNoPositiveNumberPlaysAtTheDefaultSpeedAndAHugeOneHolds) {
  // The frames a loop and then a tweened run show over four engine frames.
  auto play = [this](double slowdown) {
    auto k = clip(rt::record({{"frames", Value(frames(4))}, {"slowdown", slowdown}}));
    std::vector<int> shown = run(k, 4);
    k->call("frame", PlayMode::Frames(Value(), Tween::FromTo(0, 3)));
    for (int f : run(k, 4)) shown.push_back(f);
    k->drop();
    return shown;
  };
  const std::vector<int> normal = play(1), held(8, 0);
  ASSERT_NE(normal, held);
  struct Case {
    double slowdown;
    const std::vector<int>& shown;
  } cases[] = {{0, normal}, {-2, normal}, {NAN, normal}, {INFINITY, held}, {1e12, held}, {-INFINITY, normal}};
  for (const Case& c : cases) EXPECT_EQ(play(c.slowdown), c.shown) << "slowdown " << c.slowdown;
}

TEST_F(ClipTest, BigClipsRunSlowerOnTheAffectedChip) {
  Context::define("g31_33", true);
  EXPECT_EQ(clip(rt::record({{"frames", Value(frames(2))}, {"big", true}, {"slowdown", 1.5}}))->slowdown(), 3);
  EXPECT_EQ(clip(rt::record({{"frames", Value(frames(2))}, {"slowdown", 1.5}}))->slowdown(), 1.5);
}

TEST_F(ClipTest, DroppingALoopingClipStopsItsRoutine) {
  // A description with its own "dropped" handlers replaces the clip's; the loop stops all the same.
  int own = 0;
  Value handler = Value(rt::fn([&own](Value) { ++own; }));
  for (const Value& on : {Value(), rt::record({{"dropped", rt::array({handler})}})}) {
    auto k = clip(rt::record({{"frames", Value(frames(3))}, {"on", on}}));
    Ref<FrameRoutine> routine = k->routine();
    ASSERT_TRUE(routine);
    k->drop();
    EXPECT_TRUE(routine->dropped());
    EXPECT_FALSE(k->playing());
  }
  EXPECT_EQ(own, 1);
}

TEST_F(ClipTest, ALoopingClipReleasedWithoutADropIsFreed) {
  int64_t before = Entity::liveCount("display.Clip");
  {
    auto k = clip(rt::record({{"frames", Value(frames(3))}}));
    run(k, 2);
  }
  program->frames(2);
  EXPECT_EQ(Entity::liveCount("display.Clip"), before);
}

TEST_F(ClipTest, PauseFreezesAndResumesWithoutAJump) {
  auto k = clip(rt::record({{"frames", Value(frames(10))}}));
  run(k, 2);
  k->call("paused", true);
  EXPECT_EQ(run(k, 3), (std::vector<int>{2, 2, 2}));
  k->call("paused", false);
  EXPECT_EQ(run(k, 2), (std::vector<int>{3, 4}));
}

TEST_F(ClipTest, NamedSetsLoadThroughTheLibrary) {
  writeSheet("walk", 36, 8);  // three frames of 12 × 8
  auto k = clip(rt::record({{"frames", "walk"}}));
  EXPECT_EQ(k->dimensions(), (Point{0, 0}));
  // Two requests while loading: only the latest is carried out, after the load.
  k->call("frame", "default#1");
  k->call("frame", "default#2");
  EXPECT_FALSE(k->playing());
  program->frames(6);
  EXPECT_EQ(k->frameKey(), 2);
  EXPECT_FALSE(k->playing());
  EXPECT_EQ(k->dimensions(), (Point{12, 8}));

  // Loaded sets answer at once; with no `frame` parameter the set loops.
  auto looping = clip(rt::record({{"frames", "walk"}}));
  EXPECT_TRUE(looping->playing());
  EXPECT_EQ(run(looping, 3), (std::vector<int>{1, 2, 0}));
}

TEST_F(ClipTest, ANamedSetWithoutASourceIsAnError) {
  Context::define("frames", Value());
  EXPECT_EQ(orv::test::errorOf([&] { clip(rt::record({{"frames", "walk"}})); }), "Frame source not defined");
}

TEST_F(ClipTest, TweenedFrameRuns) {
  auto k = clip(rt::record({{"frames", rt::record({{"idle", Value(frames(2))}, {"jump", Value(frames(6))}})},
                            {"frame", "idle#0"}}));
  k->call("frame", PlayMode::Frames("jump", Tween::To(-1, rt::record({{"delay", 0.05}, {"complete", "landed"}}))));
  EXPECT_EQ(toString(k->frameSet()), "idle") << "the set changes when the tween starts";
  int landed = 0;
  k->on("landed", Value(rt::fn([&landed](Value) { ++landed; })));
  run(k, 4);
  EXPECT_EQ(toString(k->frameSet()), "jump");
  run(k, 10);
  EXPECT_EQ(k->frameKey(), 5);
  EXPECT_EQ(landed, 1);
  EXPECT_FALSE(k->playing());

  int starts = 0;
  Value start = Value(rt::fn([&starts](Value) { ++starts; }));
  k->call("frame", PlayMode::Frames(Value(), Tween::FromTo(0, 2, rt::record({{"loop", true}, {"start", start}}))));
  std::vector<int> shown = run(k, 9);
  EXPECT_TRUE(k->playing());
  EXPECT_GE(starts, 3) << "a looping run starts again after each completion";
  k->drop();
}

TEST_F(ClipTest, ALoopingRunWhoseCompletionWritesFrameGivesWayToTheNewMode) {
  struct Case {
    const char* name;
    Value next;
    bool playing;
  } cases[] = {
      {"a still frame", Value("idle#1"), false},
      {"a loop of another set", Value("idle"), true},
  };
  for (const Case& c : cases) {
    auto k = clip(rt::record({{"frames", rt::record({{"idle", Value(frames(2))}, {"jump", Value(frames(6))}})},
                              {"frame", "jump#0"}}));
    int completions = 0;
    Clip* raw = k.get();
    Value next = c.next;
    Value complete = Value(rt::fn([&completions, raw, next](Value) {
      ++completions;
      raw->call("frame", next);
    }));
    k->call("frame", PlayMode::Frames(Value(), Tween::FromTo(0, 2, rt::record({{"loop", true}, {"complete", complete}}))));
    for (int i = 0; i < 20; ++i) {
      program->frames(1);
      if (completions > 0) {
        EXPECT_EQ(toString(k->frameSet()), "idle") << c.name << " frame " << i;
      }
    }
    EXPECT_EQ(completions, 1) << c.name;
    EXPECT_EQ(k->playing(), c.playing) << c.name;
    k->drop();
  }
}

TEST_F(ClipTest, ATweenedModePlayedAgainRunsWholeFromItsFirstFrame) {
  // One mode value played over and over, as a decoration does: each run shows the same frames,
  // with one start and one completion, whether it ran to its end or was cut short.
  auto k = clip(rt::record({{"frames", rt::record({{"idle", Value(frames(2))}, {"jump", Value(frames(4))}})},
                            {"frame", "idle#1"},
                            {"slowdown", 2}}));
  int starts = 0, completes = 0;
  Value mode = PlayMode::Frames("jump", Tween::FromTo(0, -1, rt::record({
                                                                 {"start", Value(rt::fn([&starts](Value) { ++starts; }))},
                                                                 {"complete", Value(rt::fn([&completes](Value) { ++completes; }))},
                                                             })));
  k->call("frame", mode);
  const std::vector<int> first = run(k, 12);
  ASSERT_FALSE(k->playing());
  ASSERT_EQ(first.front(), 0);
  ASSERT_EQ(first.back(), 3);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);

  k->call("frame", mode);
  EXPECT_EQ(run(k, 12), first);
  EXPECT_EQ(completes, 2);

  // Cut short by another write, then played again: it starts over.
  k->call("frame", mode);
  run(k, 5);
  k->call("frame", "idle#1");
  k->call("frame", mode);
  EXPECT_EQ(run(k, 12), first);
  EXPECT_EQ(starts, 4);
  EXPECT_EQ(completes, 3);

  // Cut short by the same mode: still one run, from its start.
  k->call("frame", mode);
  run(k, 5);
  k->call("frame", mode);
  EXPECT_EQ(run(k, 12), first);
  EXPECT_EQ(starts, 6);
  EXPECT_EQ(completes, 4);
  k->drop();
}

TEST_F(ClipTest, ManyModesPlayedInTurnReuseTheirOwnRuns) {
  // A walker turns through more poses than a handful: each pose, the first time or again, runs
  // on the routine of the run before, and shows its own set, never that of the pose before.
  constexpr int kModes = 12;
  auto sets = rt::record({});
  std::vector<Value> modes;
  for (int i = 0; i < kModes; ++i) {
    const std::string name = "pose" + std::to_string(i);
    Dynamo::set(sets, Sym(name), Value(frames(2 + i % 4)));
    modes.push_back(PlayMode::Frames(name, Tween::FromTo(0, -1, rt::record({}))));
  }
  auto k = clip(rt::record({{"frames", sets}, {"frame", "pose0#0"}}));
  std::vector<FrameRoutine*> routines;
  std::vector<std::vector<int>> shown;
  for (const Value& mode : modes) {
    k->call("frame", mode);
    routines.push_back(k->routine().get());
    shown.push_back(run(k, 4));
  }
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kModes; ++i) {
      k->call("frame", modes[static_cast<size_t>(i)]);
      EXPECT_EQ(k->routine().get(), routines[static_cast<size_t>(i)]) << "pose " << i << " round " << round;
      EXPECT_EQ(run(k, 4), shown[static_cast<size_t>(i)]) << "pose " << i << " round " << round;
      EXPECT_EQ(toString(k->frameSet()), "pose" + std::to_string(i));
    }
  }
  k->drop();
}

TEST_F(ClipTest, AModePlayedAtTwoSlowdownsTakesThePaceOfEach) {
  // A runner's body changes its slowdown with the speed boost: each run of a mode takes the pace
  // of the slowdown it starts at, and a mode with a pace of its own keeps that one.
  auto k = clip(rt::record({{"frames", rt::record({{"jump", Value(frames(4))}})}, {"frame", "jump#0"}}));
  const Value clipPaced = PlayMode::Frames("jump", Tween::FromTo(0, -1, rt::record({})));
  const Value ownPaced = PlayMode::Frames("jump", Tween::FromTo(0, -1, rt::record({{"slowdown", 3}})));
  std::vector<std::vector<int>> shown, own;
  std::vector<FrameRoutine*> routines, ownRoutines;
  for (double slowdown : {2, 1, 2, 1}) {
    k->call("slowdown", slowdown);
    k->call("frame", clipPaced);
    routines.push_back(k->routine().get());
    shown.push_back(run(k, 10));
    k->call("frame", ownPaced);
    ownRoutines.push_back(k->routine().get());
    own.push_back(run(k, 12));
  }
  EXPECT_EQ(shown[0], (std::vector<int>{0, 0, 1, 1, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(shown[1], (std::vector<int>{0, 2, 3, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(shown[2], shown[0]);
  EXPECT_EQ(shown[3], shown[1]);
  // Every run, at either pace, goes on the routine of the one before.
  for (size_t i = 1; i < routines.size(); ++i) EXPECT_EQ(routines[i], routines[0]) << i;
  EXPECT_EQ(own[0], (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 3}));
  for (size_t i = 1; i < own.size(); ++i) {
    EXPECT_EQ(own[i], own[0]) << i;
    EXPECT_EQ(ownRoutines[i], routines[0]) << i;
  }
  k->drop();
}

TEST_F(ClipTest, ACompletionThatPlaysItsOwnModeAgainRunsItOnce) {
  struct Case {
    const char* name;
    bool loop;
  } cases[] = {{"a single run", false}, {"a looping run", true}};
  for (const Case& c : cases) {
    auto k = clip(rt::record({{"frames", rt::record({{"jump", Value(frames(3))}})}, {"frame", "jump#0"}}));
    Clip* raw = k.get();
    int completes = 0;
    auto mode = std::make_shared<Value>();
    Value complete = Value(rt::fn([raw, &completes, mode](Value) {
      ++completes;
      raw->call("frame", *mode);
    }));
    *mode = PlayMode::Frames(Value(), Tween::FromTo(0, -1, rt::record({{"loop", c.loop}, {"complete", complete}})));
    k->call("frame", *mode);
    const std::vector<int> shown = run(k, 30);
    // Runs back to back, each from its first frame; had the loop restarted as well, a second run
    // would complete beside the first.
    const auto next = std::find(shown.begin() + 1, shown.end(), 0);
    ASSERT_NE(next, shown.end()) << c.name;
    const size_t period = static_cast<size_t>(next - shown.begin());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i % period]) << c.name << " frame " << i;
    EXPECT_EQ(shown[period - 1], 2) << c.name;
    EXPECT_EQ(completes, static_cast<int>(shown.size() / period)) << c.name;
    k->drop();
    *mode = Value();
  }
}

TEST_F(ClipTest, AClipDroppedFromItsOwnHandlersStopsCleanly) {
  for (const char* when : {"start", "complete"}) {
    auto k = clip(rt::record({{"frames", rt::record({{"jump", Value(frames(3))}})}, {"frame", "jump#0"}}));
    Clip* raw = k.get();
    int calls = 0;
    Value dropIt = Value(rt::fn([raw, &calls](Value) {
      ++calls;
      raw->drop();
    }));
    Value mode = PlayMode::Frames(Value(), Tween::FromTo(0, -1, rt::record({{"loop", true}, {when, dropIt}})));
    k->call("frame", mode);
    run(k, 10);
    EXPECT_EQ(calls, 1) << when;
    EXPECT_FALSE(k->playing()) << when;
    EXPECT_TRUE(k->isDropped()) << when;
  }
}

TEST_F(ClipTest, ALoopPlayedAgainStartsOverAtItsFirstFrame) {
  auto k = clip(rt::record({{"frames", rt::record({{"idle", Value(frames(2))}, {"walk", Value(frames(5))}})},
                            {"frame", "walk"}}));
  const std::vector<int> first = run(k, 7);
  EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 0, 1, 2}));
  k->call("frame", "idle#0");
  run(k, 3);
  EXPECT_EQ(k->frameKey(), 0);
  k->call("frame", "walk");
  EXPECT_EQ(k->frameKey(), 0);
  EXPECT_EQ(run(k, 7), first);
  // Restarted while paused, it takes its one first step like any new routine, then holds.
  k->call("paused", true);
  k->call("frame", "walk");
  EXPECT_EQ(run(k, 3), (std::vector<int>{1, 1, 1}));
  k->call("paused", false);
  EXPECT_EQ(run(k, 2), (std::vector<int>{2, 3}));
  k->drop();
}

TEST_F(ClipTest, ClipsPlayingOneModeValueKeepTheirOwnFramesPacesLoopsAndCompletions) {
  // One mode value handed to several clips, as pooled effects and a scene's decorations do: each
  // clip plays it against its own set and slowdown, and its completion reaches that clip only.
  std::vector<Value> completed;
  const Value complete = Value(rt::fn([&completed](Value clip) { completed.push_back(clip); }));
  const Value once = PlayMode::Frames("jump", Tween::FromTo(0, -1, rt::record({{"complete", complete}})));
  const Value looped = PlayMode::Frames("jump", Tween::FromTo(0, -1, rt::record({{"loop", true}})));
  struct Shown {
    std::vector<int> once, looped;
  };
  auto make = [this](int length, double slowdown) {
    return clip(rt::record(
        {{"frames", rt::record({{"jump", Value(frames(length))}})}, {"frame", "jump#0"}, {"slowdown", slowdown}}));
  };
  // What a clip shows playing the modes alone.
  auto alone = [&](int length, double slowdown) {
    auto k = make(length, slowdown);
    Shown shown;
    k->call("frame", once);
    shown.once = run(k, 14);
    k->call("frame", looped);
    shown.looped = run(k, 20);
    k->drop();
    return shown;
  };
  const Shown shortFast = alone(3, 1), longSlow = alone(6, 2);
  ASSERT_NE(shortFast.once, longSlow.once);
  completed.clear();

  // Both clips play each mode at once, the second starting halfway through the first's run.
  auto a = make(3, 1), b = make(6, 2);
  Shown shownA, shownB;
  a->call("frame", once);
  for (int i = 0; i < 14 + 7; ++i) {
    if (i == 7) b->call("frame", once);
    program->frames(1);
    if (i < 14) shownA.once.push_back(static_cast<int>(a->frameKey()));
    if (i >= 7) shownB.once.push_back(static_cast<int>(b->frameKey()));
  }
  EXPECT_EQ(shownA.once, shortFast.once);
  EXPECT_EQ(shownB.once, longSlow.once);
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[0].object(), a.get());
  EXPECT_EQ(completed[1].object(), b.get());

  b->call("frame", looped);
  a->call("frame", looped);
  for (int i = 0; i < 20; ++i) {
    program->frames(1);
    shownA.looped.push_back(static_cast<int>(a->frameKey()));
    shownB.looped.push_back(static_cast<int>(b->frameKey()));
  }
  EXPECT_EQ(shownA.looped, shortFast.looped);
  EXPECT_EQ(shownB.looped, longSlow.looped);
  // One clip's loop stopped leaves the other's running.
  a->call("frame", "jump#0");
  run(b, 5);
  EXPECT_FALSE(a->playing());
  EXPECT_TRUE(b->playing());
  EXPECT_EQ(completed.size(), 2u) << "the looping mode has no completion action";
  a->drop();
  b->drop();
}

TEST_F(ClipTest, AModePlayedAfterAnotherCarriesNothingOfIt) {
  // A clip plays mode after mode on the record of its last run: whatever the earlier mode set, the
  // next plain mode plays as it would on a clip that never played anything else.
  int calls = 0;
  const Value count = Value(rt::fn([&calls](Value) { ++calls; }));
  struct Case {
    const char* name;
    Value params;
  } cases[] = {
      {"a delay", rt::record({{"delay", 0.1}})},
      {"a slowdown of its own", rt::record({{"slowdown", 3}})},
      {"a period and a rate", rt::record({{"period", 0.1}, {"rate", 10}})},
      {"a duration", rt::record({{"duration", 1}})},
      {"an easing", rt::record({{"easing", "easeInQuad"}})},
      {"a loop", rt::record({{"loop", true}})},
      {"start and completion actions", rt::record({{"start", count}, {"complete", count}})},
      {"a sequence tween", Value()},
  };
  const Value plain = PlayMode::Frames("jump", Tween::FromTo(0, -1));
  auto make = [this] {
    return clip(rt::record({{"frames", rt::record({{"jump", Value(frames(5))}})}, {"frame", "jump#0"}}));
  };
  auto fresh = make();
  fresh->call("frame", plain);
  const std::vector<int> expected = run(fresh, 12);
  ASSERT_EQ(expected.back(), 4);
  for (const Case& c : cases) {
    auto k = make();
    const Value tween = c.params.isNull() ? Tween::Sequence(Value(), rt::record({{"duration", 0.05}}))
                                          : Tween::FromTo(0, -1, c.params);
    k->call("frame", PlayMode::Frames("jump", tween));
    run(k, 40);
    for (bool cutShort : {false, true}) {
      if (cutShort) {
        k->call("frame", PlayMode::Frames("jump", tween));
        run(k, 2);
      }
      calls = 0;
      k->call("frame", plain);
      EXPECT_EQ(run(k, 12), expected) << c.name << (cutShort ? ", cut short" : "");
      EXPECT_FALSE(k->playing()) << c.name;
      EXPECT_EQ(calls, 0) << c.name;
    }
    k->drop();
  }
}

TEST_F(ClipTest, AModeChangedByItsCallerPlaysAsItNowStands) {
  // A caller may write a mode's parameters in place and play the same value again: the next run
  // follows the record as it now stands.
  auto k = clip(rt::record({{"frames", rt::record({{"jump", Value(frames(4))}})}, {"frame", "jump#0"}}));
  std::vector<std::string> heard;
  const Value params = rt::record({{"complete", Value(rt::fn([&heard](Value) { heard.push_back("first"); }))}});
  const Value mode = PlayMode::Frames("jump", Tween::FromTo(0, -1, params));
  k->call("frame", mode);
  EXPECT_EQ(run(k, 6), (std::vector<int>{0, 2, 3, 3, 3, 3}));
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));

  Dynamo::set(params, Sym("slowdown"), Value(2));
  Dynamo::set(params, Sym("complete"), Value(rt::fn([&heard](Value) { heard.push_back("second"); })));
  k->call("frame", mode);
  EXPECT_EQ(run(k, 10), (std::vector<int>{0, 0, 1, 1, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

  Dynamo::set(params, Sym("loop"), Value(true));
  k->call("frame", mode);
  run(k, 20);
  EXPECT_TRUE(k->playing()) << "the loop written into the record";
  k->drop();
}

TEST_F(ClipTest, ALoopingRunStoppedByItsOwnLastWriteStaysStopped) {
  // The last frame's write of a looping run plays another mode from a listener: the run completes
  // after that write, and must not start its loop again over the new mode.
  struct Case {
    const char* name;
    Value next;
    bool playing;
    const char* set;
  } cases[] = {
      {"a still frame", Value("idle#1"), false, "idle"},
      {"a loop", Value("idle"), true, "idle"},
      {"a tweened run", PlayMode::Frames("idle", Tween::FromTo(0, -1, rt::record({{"slowdown", 20}}))), true, "idle"},
  };
  for (const Case& c : cases) {
    auto k = clip(rt::record({{"frames", rt::record({{"idle", Value(frames(2))}, {"jump", Value(frames(3))}})},
                              {"frame", "jump#0"}}));
    Clip* raw = k.get();
    bool switched = false;
    const Value next = c.next;
    k->on("frameKey", Value(rt::fn([raw, &switched, next](Value v) {
      if (switched || v.intValue() != 2 || toString(raw->frameSet()) != "jump") return;
      switched = true;
      raw->call("frame", next);
    })));
    k->call("frame", PlayMode::Frames(Value(), Tween::FromTo(0, -1, rt::record({{"loop", true}}))));
    run(k, 12);
    EXPECT_TRUE(switched) << c.name;
    EXPECT_EQ(toString(k->frameSet()), c.set) << c.name;
    EXPECT_EQ(k->playing(), c.playing) << c.name;
    k->drop();
  }
}

TEST_F(ClipTest, AModePlayedFromARunsStartGoesOnARunOfItsOwn) {
  // A run's start plays another mode while the run's own step is under way: the new mode cannot
  // take over the record and routine that step still reads, and plays with its own handlers.
  auto k = clip(rt::record({{"frames", rt::record({{"idle", Value(frames(3))}, {"jump", Value(frames(5))}})},
                            {"frame", "idle#0"}}));
  Clip* raw = k.get();
  std::vector<std::string> heard;
  const Value next = PlayMode::Frames(
      "jump", Tween::FromTo(0, -1, rt::record({{"complete", Value(rt::fn([&heard](Value) { heard.push_back("jump"); }))}})));
  const Value first = PlayMode::Frames(
      "idle", Tween::FromTo(0, -1,
                            rt::record({{"start", Value(rt::fn([raw, next, &heard](Value) {
                                           heard.push_back("idle started");
                                           raw->call("frame", next);
                                         }))},
                                        {"complete", Value(rt::fn([&heard](Value) { heard.push_back("idle"); }))}})));
  k->call("frame", first);
  FrameRoutine* firstRoutine = k->routine().get();
  const std::vector<int> shown = run(k, 10);
  EXPECT_NE(k->routine().get(), firstRoutine);
  EXPECT_EQ(shown.back(), 4);
  EXPECT_EQ(toString(k->frameSet()), "jump");
  EXPECT_EQ(heard, (std::vector<std::string>{"idle started", "jump"}));
  // Both runs are over: the next mode goes on the first of them again.
  k->call("frame", next);
  EXPECT_EQ(k->routine().get(), firstRoutine);
  k->drop();
}

TEST_F(ClipTest, MirroringFlipsWithinTheFullFrame) {
  auto sheet = rt::make<BitmapData>(64, 64);
  auto f = rt::make<Frame>(sheet, 100, 30, 5, 6, 10, 4, 20, 10);
  auto k = clip(rt::record({{"frames", Value(FrameSequence::make(rt::Array::make({Value(f)})))}}));
  auto drawn = [&] { return k->display()->getRect(k->display()); };
  EXPECT_EQ(drawn().x, 10);
  EXPECT_EQ(drawn().y, 4);
  k->call("mirror", true);
  EXPECT_EQ(drawn().x + drawn().width / 2, 80);
  EXPECT_EQ(drawn().y, 4);
  k->call("mirrorY", true);
  EXPECT_EQ(drawn().y + drawn().height / 2, 30 - 4 - 5);
  EXPECT_EQ(k->dimensions(), (Point{100, 30}));
}

TEST_F(ClipTest, ClipsShowingAFrameDrawItFromOneSheetThatOutlastsFrameChanges) {
  auto sequence = frames(3);
  Frame* first = sequence->frame(0);
  auto plain = clip(rt::record({{"frames", Value(sequence)}, {"frame", 0}}));
  auto flipped = clip(rt::record({{"frames", Value(sequence)}, {"frame", 0}, {"mirror", true}}));
  const platform::Rectangle whole{0, 0, 10, 8};
  const platform::Tilesheet* sheet = &first->tiles(whole);
  EXPECT_EQ(sheet->refCount(), 3u) << "held by the frame and by both drawings";
  EXPECT_EQ(sheet->tileCount(), 2) << "one tile placed by its corner, one turning around its centre";
  // Laps through the set draw frame 0 from that same sheet every time.
  for (int lap = 0; lap < 3; ++lap)
    for (int i : {1, 2, 0}) {
      plain->call("frameKey", i);
      flipped->call("frameKey", i);
    }
  EXPECT_EQ(&first->tiles(whole), sheet);
  EXPECT_EQ(sheet->refCount(), 3u);
  plain->call("frameKey", 1);
  EXPECT_EQ(sheet->refCount(), 2u) << "a clip showing another frame lets go of it";
  // Both clips still place the picture where its frame says.
  EXPECT_EQ(flipped->display()->getRect(flipped->display()).x, 0);
  EXPECT_EQ(flipped->display()->getRect(flipped->display()).width, 10);
}

// A big sequence decodes a part when its first frame is asked for; a clip that does not show asks
// for none, and once shown it shows the frame it stands at, with the part that holds it.
TEST_F(ClipTest, AHiddenClipDecodesNoPartOfABigSequenceAndShowsWhereItStandsWhenShown) {
  // Three parts of two frames; part p decodes to a picture 20 + p pixels wide.
  auto list = rt::Array::make();
  for (int i = 0; i < 6; ++i) list->push(Value());
  auto triggers = rt::IntHash::make();
  std::vector<int> decoded;
  for (int part = 0; part < 3; ++part) {
    triggers->set(2 * part, Value(rt::fn([&decoded, list, part] {
                    decoded.push_back(part);
                    Value frame(Frame::noCrop(rt::make<BitmapData>(20 + part, 8)));
                    list->set(size_t(2 * part), frame);
                    list->set(size_t(2 * part + 1), frame);
                  })));
  }
  auto k = clip(rt::record({{"frames", Value(rt::make<resources::FrameSequenceBig>(list, triggers))},
                            {"visible", false}}));
  auto drawnWidth = [&] { return k->display()->getRect(k->display()).width; };
  EXPECT_EQ(run(k, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(decoded.empty()) << "a hidden clip decodes nothing";

  k->call("visible", true);
  EXPECT_EQ(decoded, (std::vector<int>{1})) << "shown in the middle of part 1";
  EXPECT_EQ(drawnWidth(), 21);
  EXPECT_EQ(k->dimensions(), (Point{21, 8}));
  run(k, 1);
  EXPECT_EQ(decoded, (std::vector<int>{1, 2}));
  EXPECT_EQ(drawnWidth(), 22);

  // Faded out and back within a part: the part it shows is still there.
  k->call("alpha", 0);
  k->call("alpha", 1);
  EXPECT_EQ(decoded, (std::vector<int>{1, 2}));
  run(k, 1);
  EXPECT_EQ(k->frameKey(), 5);
  EXPECT_EQ(drawnWidth(), 22);
  k->call("alpha", 0);
  run(k, 2);
  k->call("alpha", 0.5);
  EXPECT_EQ(k->frameKey(), 1);
  EXPECT_EQ(decoded, (std::vector<int>{1, 2, 0})) << "frame 0 went by hidden";
  EXPECT_EQ(drawnWidth(), 20);
}

TEST_F(ClipTest, AFrameReachingPastItsImageDrawsOnlyWhatIsInside) {
  auto sheet = rt::make<BitmapData>(20, 10);
  // Two cells of a grid, then a frame below the image (the sheet library refuses to cut one, but a
  // frame can be made by hand).
  Value cut = resources::Frames::makeFrames(rt::record({{"columns", 2}}), sheet);
  cut.array()->push(Value(rt::make<Frame>(sheet, 10, 10, 0, 10, 0, 0, 10, 10)));
  // Five of this frame's ten stored columns lie inside the image.
  cut.array()->push(Value(rt::make<Frame>(sheet, 30, 10, 15, 0, 2, 0, 10, 10)));
  auto k = clip(rt::record({{"frames", Value(FrameSequence::make(Ref<rt::Array>(cut.array())))}, {"frame", 2}}));
  auto drawn = [&] { return k->display()->getRect(k->display()); };
  EXPECT_EQ(drawn().width, 0) << "nothing of it lies inside";
  EXPECT_EQ(k->dimensions(), (Point{10, 10})) << "the frame keeps its box";
  k->call("frame", 3);
  EXPECT_EQ(drawn().x, 2);
  EXPECT_EQ(drawn().width, 5);
  EXPECT_EQ(k->dimensions(), (Point{30, 10}));
  sheet->dispose();
  k->call("frameKey", 0);
  EXPECT_EQ(drawn().width, 0) << "a disposed image draws nothing";
}

TEST_F(ClipTest, PlayModeCasesByName) {
  Value loop = rt::Registry::instance().createEnum("display.PlayMode", "Loop", rt::array({"walk"}).array()->items());
  EXPECT_TRUE(PlayMode::is(loop));
  EXPECT_EQ(orv::test::errorOf([] { (void)rt::Registry::instance().createEnum("display.PlayMode", "Loop", {}); }),
            "Invalid Arg Count");
}

}  // namespace
}  // namespace orv::display::test
