/*
 * Runs scripted sequences of animation steps on entities and checks what their keys receive, in
 * which order and at what time. Steps are chained into one callable script, which is started by
 * writing it to the "tween" key or by calling it with an entity; each step decides when the rest
 * goes on: at once, when a tween completes, or not at all. Time comes from a headless program
 * whose clock moves just when a test advances it, so durations can be compared closely. Later
 * tests cover what a kept script carries over between runs, and what it releases when its entity
 * goes.
 */
#include "framework/RTAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "support/Errors.h"
#include "support/Headless.h"

namespace orv {
namespace {

using rt::fn;

Value params(std::initializer_list<std::pair<Sym, Value>> fields) { return rt::record(fields); }
// Shorthand for a tween to the target with nothing but a duration in its record.
Value to(double target, double duration) { return Tween::To(target, params({{"duration", duration}})); }

/// An entity with the animation trait; `log` collects what the watched keys receive.
class RTActionTest : public test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    owner = make();
    program->frames(1);  // from here frames come every 1/60 s
  }
  // Releases the entity before the base class takes down the program it was animated in, the
  // reverse of the order in SetUp.
  void TearDown() override {
    owner = nullptr;
    TimedTest::TearDown();
  }
  // Each entity gets a Realtime trait of its own, which is what lets it act on a write to "tween".
  static Ref<Entity> make() {
    return Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(Entity::create<Realtime>())})}}));
  }
  // The key is copied into a string held by the listener, so the entry does not depend on the
  // caller's pointer staying valid.
  void watch(const Ref<Entity>& e, const char* key) {
    std::string k = key;
    e->on(key, Value(fn([this, k](Value v) { log.push_back(k + "=" + toString(v)); })));
  }
  // Starts a script through the "tween" key. Tween::Now makes it begin inside this call, so steps
  // that need no time are finished when run returns.
  void run(const Value& actions) { owner->call("tween", Tween::Now(Realtime::chain(actions))); }
  double x() { return owner->lookup("x").floatValue(); }

  Ref<Entity> owner;
  std::vector<std::string> log;
};

// Repeat(2) means two more passes after the first: three cycles of two one-second legs, so the
// last 0 is due at 6 seconds and is covered by advancing 6.1.
TEST_F(RTActionTest, ARepeatedScriptRunsItsCyclesOnRoutineTime) {
  owner->call("x", 0);
  std::vector<std::pair<double, double>> ends;  // (time, value) of every exact 10 or 0
  owner->on("x", Value(fn([&](double v) {
              if (v == 10 || v == 0) ends.emplace_back(program->clock.now(), v);
            })));
  double t0 = program->clock.now();
  run(rt::array({RTAction::Twn("x", to(10, 1)), RTAction::Twn("x", to(0, 1)), RTAction::Repeat(2)}));
  program->advance(6.1);
  // Each leg begins by writing where the last one ended: count every end once.
  std::vector<double> values;
  // The first value kept has to be a 10, which skips the zeros written as the first leg starts.
  // After that an end counts when it differs from the last one kept.
  for (auto& e : ends)
    if (values.empty() ? e.second == 10 : e.second != values.back()) values.push_back(e.second);
  EXPECT_EQ(values, (std::vector<double>{10, 0, 10, 0, 10, 0}));
  EXPECT_NEAR(ends.back().first - t0, 6, 1e-6);
  // Advancing further must add no writes at all: a finished script leaves no tween running.
  size_t n = ends.size();
  program->advance(3);
  EXPECT_EQ(ends.size(), n);
  EXPECT_EQ(x(), 0);
}

TEST_F(RTActionTest, RepeatZeroLoopsForeverAndNeverReachesWhatFollows) {
  owner->call("x", 0);
  int legs = 0, after = 0;
  run(rt::array({RTAction::Twn("x", Tween::To(1, params({{"duration", 0.5}, {"complete", fn([&legs] { ++legs; })}}))),
                 RTAction::Twn("x", to(0, 0.5)), RTAction::Repeat(0), RTAction::Do(fn([&after] { ++after; }))}));
  program->advance(10.05);
  // A lap takes one second and its first leg completes at 0.5, so completions fall at 0.5, 1.5 and
  // so on up to 9.5, ten of them within 10.05 seconds.
  EXPECT_EQ(legs, 10);
  EXPECT_EQ(after, 0);
}

TEST_F(RTActionTest, StepsThatGoOnAtOnceRunInOrderWithinTheCall) {
  watch(owner, "a");
  watch(owner, "b");
  // No frame passes in this test, so the whole log must be filled within the call. Do hands the
  // entity to a function that takes it, runs a list in order and skips the null in it; Stop ends
  // the script, so "b" is not written.
  run(rt::array({RTAction::Apply(rt::record({{"a", 1}})), RTAction::Do(fn([this](Value e) {
                                                              EXPECT_TRUE(e.as<Entity>());
                                                              log.push_back("do");
                                                            })),
                 RTAction::Do(rt::array({fn([this] { log.push_back("do1"); }), Value(), fn([this] { log.push_back("do2"); })})),
                 RTAction::Stop(), RTAction::Apply(rt::record({{"b", 1}}))}));
  EXPECT_EQ(log, (std::vector<std::string>{"a=1", "do", "do1", "do2"}));
}

// With a null key the target record names the keys. Each key has its own animation to finish, but
// the step must pass control on once, not once per key.
TEST_F(RTActionTest, ATwnOfSeveralKeysGoesOnOnce) {
  owner->apply(rt::record({{"x", 0}, {"y", 0}}));
  int after = 0;
  run(rt::array({RTAction::Twn(Value(), Tween::To(rt::record({{"x", 5}, {"y", 5}}), params({{"duration", 0.5}}))),
                 RTAction::Do(fn([&after] { ++after; }))}));
  program->advance(1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(x(), 5);
  EXPECT_EQ(owner->lookup("y").floatValue(), 5);
}

TEST_F(RTActionTest, AKeyNameCompletionRunsBeforeTheRest) {
  owner->call("x", 0);
  watch(owner, "arrived");
  watch(owner, "after");
  // A completion given as a string names a key to write, here with null. The tween's own
  // completion comes first, then the rest of the script.
  run(rt::array({RTAction::Twn("x", Tween::To(1, params({{"duration", 1}, {"complete", "arrived"}}))),
                 RTAction::Apply(rt::record({{"after", true}}))}));
  program->advance(0.9);
  EXPECT_TRUE(log.empty());
  program->advance(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"arrived=null", "after=true"}));
}

// A value delivered at once also completes at once, and the completion runs before the write: the
// next step still reads the old 1, and 5 is stored after it.
TEST_F(RTActionTest, ANowStepRunsTheRestBeforeTheKeyReceivesItsValue) {
  owner->call("x", 1);
  double seen = -1;
  run(rt::array({RTAction::Twn("x", Tween::Now(5)), RTAction::Do(fn([&](Value) { seen = x(); }))}));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(x(), 5);
}

TEST_F(RTActionTest, SwitchChoosesABranchAndGoesOn) {
  struct Case {
    const char* name;
    Value flag;
    const char* branch;
  };
  const Case cases[] = {{"true", true, "yes"}, {"number", 2, "yes"}, {"zero", 0, "no"}, {"null", Value(), "no"},
                        {"false", false, "no"}};
  for (const Case& c : cases) {
    // A new entity for each case, so that a branch written by an earlier case cannot pass for the
    // current one.
    auto e = make();
    e->call("flag", c.flag);
    // Any branch leads back to the rest of the script, so "after" must be set whichever was taken.
    // A nonzero number counts as true; 0 and null count as false.
    Value script = Realtime::chain(rt::array({RTAction::Switch("flag", RTAction::Apply(rt::record({{"branch", "yes"}})),
                                                               RTAction::Apply(rt::record({{"branch", "no"}}))),
                                              RTAction::Apply(rt::record({{"after", 1}}))}));
    e->call("tween", Tween::Now(script));
    EXPECT_EQ(toString(e->lookup("branch")), c.branch) << c.name;
    EXPECT_EQ(e->lookup("after").intValue(), 1) << c.name;
  }
  // A function of the entity, a wire condition, and a missing branch (straight to the rest).
  owner->call("level", 7);
  // With level at 7 the function answers true and "f" is written. The threshold "below 3" fails,
  // so the second branch writes "w". The last switch has no branches at all and must not stop the
  // script.
  run(rt::array({RTAction::Switch(fn([](Value e) { return Dynamo::get(e, "level").intValue() > 5; }),
                                  RTAction::Apply(rt::record({{"f", "high"}})), Value()),
                 RTAction::Switch(WireIn::Threshold("level", "<", 3), Value(), RTAction::Apply(rt::record({{"w", "not low"}}))),
                 RTAction::Switch("missing", Value(), Value()), RTAction::Apply(rt::record({{"end", true}}))}));
  EXPECT_EQ(toString(owner->lookup("f")), "high");
  EXPECT_EQ(toString(owner->lookup("w")), "not low");
  EXPECT_TRUE(toBool(owner->lookup("end")));
}

// A script binds to the entity of its first run. Starting it through b or calling it with b still
// acts on the owner, which is why all three hits land there; use a new chain for each entity.
TEST_F(RTActionTest, AScriptStaysWithItsFirstEntity) {
  auto b = make();
  int hitsA = 0, hitsB = 0;
  owner->on("hit", Value(fn([&hitsA](Value) { ++hitsA; })));
  b->on("hit", Value(fn([&hitsB](Value) { ++hitsB; })));
  Value script = Realtime::chain(rt::array({RTAction::Apply(rt::record({{"hit", 1}}))}));
  owner->call("tween", Tween::Now(script));
  b->call("tween", Tween::Now(script));
  script(Value(b));
  EXPECT_EQ(hitsA, 3);
  EXPECT_EQ(hitsB, 0);
}

// The counter lives in the step and stays used up. The first run gives one hit plus one repeat,
// the second just one more, 3 in total.
TEST_F(RTActionTest, RepeatCountersAreNeverReset) {
  int hits = 0;
  Value script = Realtime::chain(rt::array({RTAction::Do(fn([&hits] { ++hits; })), RTAction::Repeat(1)}));
  script(Value(owner));
  EXPECT_EQ(hits, 2);
  script(Value(owner));
  EXPECT_EQ(hits, 3);
}

TEST_F(RTActionTest, LoopsThatNeverWaitDoNotHang) {
  int finite = 0;
  // The first pass plus 1000 repeats makes 1001, all before run returns.
  run(rt::array({RTAction::Do(fn([&finite] { ++finite; })), RTAction::Repeat(1000)}));
  EXPECT_EQ(finite, 1001);  // a counted loop runs within the call, without deep recursion

  int endless = 0;
  run(rt::array({RTAction::Do(fn([&endless] { ++endless; })), RTAction::Repeat(0)}));
  EXPECT_EQ(endless, 1);  // the next pass waits for a deferred call
  program->frames(20);
  // The bounds are loose on purpose: the loop has to keep going, but with at most one pass a frame
  // on top of the first, 20 frames allow no more than 21.
  EXPECT_GT(endless, 3);
  EXPECT_LE(endless, 21);

  int nows = 0;
  owner->on("x", Value(fn([&nows](Value) { ++nows; })));
  // A negative count loops without end just as 0 does.
  run(rt::array({RTAction::Twn("x", Tween::Now(1)), RTAction::Repeat(-1)}));
  program->frames(20);
  EXPECT_GT(nows, 3);
  owner->drop();  // a dropped entity ends the loop
  int settled = nows;
  program->frames(10);
  EXPECT_EQ(nows, settled);
}

TEST_F(RTActionTest, PlayWritesTheClipsFrameKey) {
  // The display layer's play modes are recognised by case name.
  static const rt::EnumInfo& mode =
      rt::defineEnum("tests.motion.PlayMode", {{"Frame", 2}, {"Loop", 1}, {"Frames", 2}});
  auto clip = make();
  auto body = Entity::create(rt::record({{"strict", false}}));
  clip->call("body", Value(body));
  Value frame = mode.make(0, {"walk", 3});
  Value loop = mode.make(1, {"idle"});
  std::vector<std::string> keys;
  auto record = [&keys](const char* k) {
    return Value(fn([&keys, k](Value v) { keys.push_back(std::string(k) + " " + v.enumValue()->caseName().str()); }));
  };
  body->on("frame", record("body.frame"));
  clip->on("frame", record("frame"));
  // "body" sends the mode to the "frame" key of the entity stored there, while null and an empty
  // name mean the clip itself. The 7 is no play mode, so it leaves no entry.
  Value script = Realtime::chain(rt::array({RTAction::Play("body", frame), RTAction::Play(Value(), loop),
                                            RTAction::Play("", loop), RTAction::Play("body", Value(7))}));
  script(Value(clip));
  EXPECT_EQ(keys, (std::vector<std::string>{"body.frame Frame", "frame Loop", "frame Loop"}));

  // Frames with a running tween: the script goes on when the clip's animation completes. Here the
  // "clip" animates its frame position with the tween it is given.
  keys.clear();
  // The listener is stored on the clip, so a strong reference back to it would be a cycle that
  // keeps the clip alive.
  Weak<Entity> weakClip(clip.get());
  clip->on("frame", Value(fn([weakClip](Value v) {
             if (Entity* c = weakClip.get()) c->call("position", v.enumValue()->arg(1));
           })));
  clip->call("position", 0);
  int after = 0;
  Value frames = mode.make(2, {"walk", Tween::To(4, params({{"duration", 0.5}}))});
  script = Realtime::chain(rt::array({RTAction::Play(Value(), frames), RTAction::Do(fn([&after] { ++after; }))}));
  // The tween inside the mode needs half a second, so the following step has not run when the call
  // returns. It runs once the position has reached 4, well inside the 0.7 seconds advanced.
  script(Value(clip));
  EXPECT_EQ(after, 0);
  program->advance(0.7);
  EXPECT_EQ(clip->lookup("position").floatValue(), 4);
  EXPECT_EQ(after, 1);
}

TEST_F(RTActionTest, AScriptRunTwiceInARowRunsItsStepsInOrderBothTimes) {
  owner->call("x", 0);
  watch(owner, "x");
  watch(owner, "y");
  auto note = [this](const char* name) { return Value(fn([this, name] { log.push_back(name); })); };
  // Every kind of leg the steps rebuild: a completion of its own, a record completion, none.
  Value script = Realtime::chain(rt::array({
      RTAction::Twn("x", Tween::To(10, params({{"duration", 0.05}, {"complete", note("up")}}))),
      RTAction::Do(note("between")),
      RTAction::Twn("x", Tween::FromTo(20, 30, params({{"duration", 0.05}, {"complete", rt::record({{"y", 1}})}}))),
      RTAction::Twn("x", to(0, 0.05)),
      RTAction::Do(note("end")),
  }));
  owner->call("tween", Tween::Now(script));
  program->advance(0.5);
  const std::vector<std::string> first = log;
  // Guards the comparison below: two runs that both stopped early would also have equal logs.
  ASSERT_EQ(std::count(first.begin(), first.end(), "end"), 1);
  ASSERT_EQ(std::count(first.begin(), first.end(), "y=1"), 1);
  log.clear();
  owner->call("tween", Tween::Now(script));
  program->advance(0.5);
  EXPECT_EQ(log, first);

  // Started again by its own last step: the second run begins within the first one's end.
  log.clear();
  int runs = 0;
  // Declared before it is assigned because the last step refers to the script it belongs to.
  Value looping;
  looping = Realtime::chain(rt::array({RTAction::Twn("x", to(5, 0.05)), RTAction::Twn("x", to(0, 0.05)),
                                       RTAction::Do(fn([&](Value e) {
                                         log.push_back("end");
                                         if (++runs < 2) looping(e);
                                       }))}));
  looping(Value(owner));
  program->advance(0.5);
  ASSERT_EQ(runs, 2);
  auto end = std::find(log.begin(), log.end(), "end");
  ASSERT_NE(end, log.end());
  // Compares what lies before the first "end" with what lies between it and the final one, so the
  // run started from within the first must leave the same trace.
  EXPECT_EQ(std::vector<std::string>(log.begin(), end), std::vector<std::string>(end + 1, log.end() - 1));
  EXPECT_EQ(log.back(), "end");
  looping = Value();
}

// What a run's easing function writes into the record it is given; the next run must not see it.
struct Scribble {
  const char* key;
  Value value;  // null: the key is removed
};

TEST_F(RTActionTest, AKeptTweenCarriesNothingOfItsLastRun) {
  // Each row changes or removes one field of the record the running tween uses. If the script
  // reused that record as it was left, the second run would differ in length, curve or completion,
  // or an x of 99 would show up from "start".
  const Scribble scribbles[] = {
      {"duration", 1},
      {"delay", 0.5},
      {"period", 0.1},
      {"easing", "easeInQuad"},
      {"rate", 1},
      {"start", Value(fn([](Value e) { e.as<Entity>()->call("x", 99); }))},
      {"complete", Value()},
      {"duration", Value()},
  };
  for (const Scribble& row : scribbles) {
    SCOPED_TRACE(std::string(row.key) + (row.value.isNull() ? " removed" : " written"));
    // A fresh entity and one frame repeat the fixture's set-up, so each row starts from the same
    // conditions.
    owner = make();
    program->frames(1);
    std::vector<double> xs;
    owner->on("x", Value(fn([&xs](double v) { xs.push_back(v); })));
    int ends = 0;
    bool scribbled = false;
    // Linear, and scribbles on its record the first time it is ever called.
    Value easing = Value(fn([&](double t, double b, double c, double d, Value p) {
      if (!scribbled) {
        scribbled = true;
        if (row.value.isNull()) p.dict()->remove(Sym(row.key));
        else p.dict()->set(Sym(row.key), row.value);
      }
      // Linear from b over a change of c: at t = 0.1 of d = 0.2, going from 0 to 10, the result is
      // 0 + 10 × 0.1 / 0.2 = 5.
      return b + c * t / d;
    }));
    Value script = Realtime::chain(rt::array({
        RTAction::Twn("x", Tween::To(10, params({{"duration", 0.2}, {"easing", easing}}))),
        RTAction::Do(fn([&ends] { ++ends; })),
    }));
    // The reset of x is written before the list is cleared, so it is not recorded. Two seconds are
    // enough even if a written duration of 1 or delay of 0.5 took effect.
    auto runOnce = [&] {
      owner->call("x", 0);
      xs.clear();
      owner->call("tween", Tween::Now(script));
      program->advance(2);
      return xs;
    };
    const std::vector<double> first = runOnce();
    ASSERT_TRUE(scribbled);
    ASSERT_EQ(ends, 1);
    // The easing function scribbles just once, during the first run, so this run shows what was
    // carried over. It must match the untouched curve that the first run still followed.
    const std::vector<double> second = runOnce();
    EXPECT_EQ(ends, 2);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(second[i], first[i], 1e-9) << i;
  }
}

TEST_F(RTActionTest, AStepsTweenIsBuiltOnlyForItsFirstRun) {
  owner->call("x", 0);
  // The records the legs run with, as the easing function receives them, watched by address: a
  // reference of the test's own, strong or weak, would keep a record from being handed out again.
  // (The sanitizers' build, which runs the tests, gives a freed address to nothing new for long.)
  std::vector<const rt::Object*> records;
  std::vector<bool> sameAsTwoLegsAgo;
  Value easing = Value(fn([&](double t, double b, double c, double d, Value p) {
    // Easing is called on many frames of a leg, and the list grows just when the record differs
    // from the last one. So each leg adds one entry, and the entry two places back belongs to the
    // same step one lap earlier.
    if (records.empty() || records.back() != p.object()) {
      sameAsTwoLegsAgo.push_back(records.size() >= 2 && records[records.size() - 2] == p.object());
      records.push_back(p.object());
    }
    return b + c * t / d;
  }));
  run(rt::array({RTAction::Twn("x", Tween::To(10, params({{"duration", 0.1}, {"easing", easing}}))),
                 RTAction::Twn("x", Tween::To(0, params({{"duration", 0.1}, {"easing", easing}}))),
                 RTAction::Repeat(3)}));
  program->advance(1);
  // Four laps of two legs, each leg's record the one of its step.
  EXPECT_EQ(sameAsTwoLegsAgo, (std::vector<bool>{false, false, true, true, true, true, true, true}));
  EXPECT_EQ(x(), 0);
}

TEST_F(RTActionTest, BadScriptsAreClearErrors) {
  // Mistakes in a script's shape (an empty list, an item that is no action, a value that is no
  // list) are reported while chaining. Running it on something that is no entity fails at the
  // call.
  EXPECT_EQ(test::errorOf([] { (void)Realtime::chain(rt::array()); }), "Empty script");
  EXPECT_THROW((void)Realtime::chain(rt::array({RTAction::Stop(), 3})), rt::Error);
  EXPECT_THROW((void)Realtime::chain(Value(4)), rt::Error);
  Value script = Realtime::chain(rt::array({RTAction::Stop()}));
  EXPECT_THROW(script(Value(5)), rt::Error);
}

TEST_F(RTActionTest, AScriptDiesWithItsEntity) {
  // Lets the last outside reference to an entity go in the middle of a leg of an endless script,
  // then advances time so that anything still scheduled can finish and release what it holds.
  auto released = [this] {
    {
      auto e = make();
      e->call("x", 0);
      e->call("tween", Tween::Now(Realtime::chain(rt::array(
                           {RTAction::Twn("x", to(10, 1)), RTAction::Twn("x", to(0, 1)), RTAction::Repeat(0)}))));
      program->advance(1.5);
    }
    program->advance(2);
  };
  released();  // once first, so that what it is the first to use is in place
  int64_t before = rt::Object::liveCount();
  released();
  // The script, its tweens and the entity refer to one another, so an unbroken cycle among them
  // would show here as objects left alive.
  EXPECT_EQ(rt::Object::liveCount(), before);

  owner->call("x", 0);
  run(rt::array({RTAction::Twn("x", to(10, 1)), RTAction::Twn("x", to(0, 1)), RTAction::Repeat(0)}));
  program->advance(0.5);
  owner->drop();
  program->advance(3);
  // The drop came halfway through the first leg. A tween that went on regardless would have
  // reached 10 within the three seconds.
  EXPECT_LT(x(), 10);
}

TEST_F(RTActionTest, ActionsAreCreatedByName) {
  (void)RTAction::info();
  std::vector<Value> args{"x", to(1, 0.1)};
  // Builds the step from the names of its type and case, with the arguments as a list, as
  // data-driven code would; the result must be recognised as an action like one made directly.
  Value twn = rt::Registry::instance().createEnum("RTAction", "Twn", args);
  EXPECT_TRUE(RTAction::is(twn));
  // Stop has no arguments, and both calls must return the same object and not merely equal ones.
  EXPECT_TRUE(RTAction::Stop().same(RTAction::Stop()));
  owner->call("x", 0);
  // Chain is also called by name, and the script it returns is run on the owner straight away.
  rt::callField(Realtime::staticClass().value(), "chain", std::vector<Value>{rt::array({twn})})(Value(owner));
  program->advance(0.3);
  EXPECT_EQ(x(), 1);
}

}  // namespace
}  // namespace orv
