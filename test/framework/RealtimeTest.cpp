#include "framework/Realtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/RTAction.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"
#include "support/Headless.h"

namespace orv {
namespace {

using rt::fn;
using rt::Point;

/// An entity with the animation trait, and a log of what its keys receive, stamped with the clock.
class RealtimeTest : public test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    trait = Entity::create<Realtime>();
    owner = Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(trait)})}}));
    // Start on a running loop: one frame has passed, and from here frames come every 1/60 s.
    program->frames(1);
  }
  void TearDown() override {
    owner = nullptr;
    trait = nullptr;
    TimedTest::TearDown();
  }

  struct Write {
    double time;
    Value value;
  };
  /// Records every write of `key`.
  std::vector<Write>& watch(const char* key) {
    auto& log = writes[key];
    owner->on(key, Value(fn([this, &log](Value v) { log.push_back({now(), v}); })));
    return log;
  }
  /// An action that appends `name` to `events`.
  Value note(const std::string& name) {
    return Value(fn([this, name] { events.push_back(name); }));
  }
  double now() const { return program->clock.now(); }
  double x() { return owner->lookup("x").floatValue(); }

  Ref<Realtime> trait;
  Ref<Entity> owner;
  std::map<std::string, std::vector<Write>> writes;
  std::vector<std::string> events;
};

Value params(std::initializer_list<std::pair<Sym, Value>> fields) { return rt::record(fields); }

TEST_F(RealtimeTest, ATweenWritesItsStartAtOnceAndEndsExactlyOnItsTarget) {
  owner->call("x", 0);
  auto& xs = watch("x");
  double t0 = now();
  Value verdict = owner->call("x", Tween::To(100, params({{"duration", 1}, {"complete", note("complete")}})));
  EXPECT_EQ(GResult::caseOf(verdict), GResult::Case::Invalid);
  EXPECT_EQ(toString(GResult::reason(verdict)), "tweened");
  EXPECT_EQ(x(), 0);  // the tween itself is never stored
  EXPECT_TRUE(xs.empty());

  program->frames(1);
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_EQ(xs[0].value.floatValue(), 0);

  program->advance(1.5);
  ASSERT_GT(xs.size(), 50u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i].value.floatValue(), xs[i - 1].value.floatValue());
  EXPECT_EQ(xs.back().value.floatValue(), 100);
  EXPECT_TRUE(xs.back().value.isFloat());  // an Int key receives Floats
  EXPECT_NEAR(xs.back().time - t0, 1, 1.0 / 60 + 1e-9);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});

  size_t n = xs.size();
  program->frames(10);
  EXPECT_EQ(xs.size(), n);
  EXPECT_EQ(events.size(), 1u);
  // A finished animation stays listed until another one starts.
  ASSERT_TRUE(trait->tweens());
  EXPECT_TRUE(trait->tweens()->get("x").as<FrameRoutine>()->dropped());
  owner->call("y", Tween::Now(1));
  EXPECT_FALSE(trait->tweens()->exists("x"));
}

TEST_F(RealtimeTest, DelayedJumpRunsStartWriteAndCompleteInOrder) {
  watch("x");
  owner->on("x", Value(fn([this](Value v) { events.push_back("x=" + toString(v)); })));
  owner->on("started", Value(fn([this](Value) { events.push_back("started"); })));
  owner->on("done", Value(fn([this](Value v) { events.push_back("done=" + toString(v)); })));
  // Actions of every kind: a key name, and a record applied to the owner.
  owner->call("x", Tween::To(7, params({{"delay", 0.5}, {"duration", 0}, {"start", "started"},
                                       {"complete", rt::record({{"done", true}})}})));
  program->advance(0.49);
  EXPECT_TRUE(events.empty());
  program->advance(0.05);
  EXPECT_EQ(events, (std::vector<std::string>{"started", "x=7", "done=true"}));
  EXPECT_EQ(writes["x"].size(), 1u);
  EXPECT_TRUE(writes["x"][0].value.isInt());  // a jump writes the target itself
}

TEST_F(RealtimeTest, PeriodThrottlesWrites) {
  owner->call("x", 0);
  auto& xs = watch("x");
  double t0 = now();
  owner->call("x", Tween::To(100, params({{"duration", 2}, {"period", 0.5}})));
  program->advance(3);
  ASSERT_GE(xs.size(), 4u);
  ASSERT_LE(xs.size(), 5u);
  for (size_t i = 1; i + 1 < xs.size(); ++i) EXPECT_GE(xs[i].time - xs[i - 1].time, 0.5 - 1e-9);
  EXPECT_EQ(xs.back().value.floatValue(), 100);
  EXPECT_NEAR(xs.back().time - t0, 2, 1.0 / 60 + 1e-9);

  // A period of two frames writes on every second frame, not every third.
  xs.clear();
  owner->call("x", Tween::To(0, params({{"duration", 1}, {"period", 1.0 / 30}})));
  program->frames(13);
  ASSERT_GE(xs.size(), 6u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i].time - xs[i - 1].time, 1.0 / 30, 1e-9);
}

TEST_F(RealtimeTest, RateSetsTheDurationFromTheDistance) {
  owner->call("x", 0);
  owner->call("y", 0);
  auto& xs = watch("x");
  auto& ys = watch("y");
  double t0 = now();
  owner->call("x", Tween::To(100, params({{"rate", 50}})));
  // A rate record without the key leaves the duration as it is.
  owner->call("y", Tween::To(100, params({{"rate", rt::record({{"x", 10}})}, {"duration", 1}})));
  program->advance(3);
  EXPECT_EQ(xs.back().value.floatValue(), 100);
  EXPECT_NEAR(xs.back().time - t0, 2, 1.0 / 60 + 1e-9);
  EXPECT_NEAR(ys.back().time - t0, 1, 1.0 / 60 + 1e-9);

  // A point moves at the rate along the straight line, from wherever it starts, whether the ends
  // are points or records of x and y.
  struct Case {
    const char* name;
    Value from, to;
  } cases[] = {
      {"points from the origin", Value(Point{0, 0}), Value(Point{30, 40})},
      {"points away from the origin", Value(Point{-7, 50}), Value(Point{-47, 20})},
      {"a record to a point", rt::record({{"x", 5}, {"y", 5}}), Value(Point{35, 45})},
  };
  auto& ps = watch("pos");
  for (const Case& c : cases) {
    owner->call("pos", c.from);
    t0 = now();
    owner->call("pos", Tween::FromTo(c.from, c.to, params({{"rate", 100}})));
    program->advance(1);
    // A record start animates the fields of a record.
    const Value& end = ps.back().value;
    const Point reached = end.isPoint() ? end.pointValue()
                                        : Point{Dynamo::get(end, "x").floatValue(), Dynamo::get(end, "y").floatValue()};
    EXPECT_EQ(reached, c.to.pointValue()) << c.name;
    EXPECT_NEAR(ps.back().time - t0, 0.5, 1.0 / 60 + 1e-9) << c.name;
  }
}

TEST_F(RealtimeTest, PausingTheOwnerFreezesAndResumesWithoutAJump) {
  owner->call("x", 0);
  auto& xs = watch("x");
  double t0 = now();
  owner->call("x", Tween::To(100, params({{"duration", 1}, {"complete", note("complete")}})));
  program->advance(0.5);
  owner->call("paused", true);
  EXPECT_TRUE(trait->paused());
  double held = x();
  size_t n = xs.size();
  program->advance(10);
  EXPECT_EQ(x(), held);
  EXPECT_EQ(xs.size(), n);
  owner->call("paused", false);
  program->frames(1);
  EXPECT_GT(x(), held);
  EXPECT_LE(x() - held, 100 * 0.04 + 1e-9);  // one capped step, not ten seconds
  program->advance(0.6);
  EXPECT_EQ(x(), 100);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_NEAR(xs.back().time - t0, 11, 0.05);  // one second of motion around ten seconds of pause
}

TEST_F(RealtimeTest, AnAnimationStartedWhilePausedRunsOneFrameThenWaits) {
  owner->call("x", 0);
  owner->call("paused", true);
  auto& xs = watch("x");
  owner->call("x", Tween::To(100, params({{"duration", 1}})));
  program->advance(2);
  ASSERT_EQ(xs.size(), 1u);  // the start value, on its first frame
  owner->call("paused", false);
  program->advance(1.1);
  EXPECT_EQ(x(), 100);
}

TEST_F(RealtimeTest, ANewerTweenReplacesTheRunningOne) {
  owner->call("x", 0);
  auto& xs = watch("x");
  owner->call("x", Tween::To(100, params({{"duration", 1}, {"complete", note("first")}})));
  program->advance(0.5);
  Value first = trait->tweens()->get("x");
  double reached = x();
  owner->call("x", Tween::To(-50, params({{"duration", 1}, {"complete", note("second")}})));
  EXPECT_TRUE(first.as<FrameRoutine>()->dropped());
  ASSERT_EQ(trait->tweens()->size(), 1u);
  EXPECT_FALSE(trait->tweens()->get("x").same(first));
  size_t n = xs.size();
  program->frames(1);
  EXPECT_EQ(xs[n].value.floatValue(), reached);  // the new one starts where the old one stood
  program->advance(1.2);
  EXPECT_EQ(x(), -50);
  EXPECT_EQ(events, std::vector<std::string>{"second"});

  // Now stops a running tween and sets the value at once.
  owner->call("x", Tween::To(10, params({{"duration", 1}, {"complete", note("third")}})));
  program->frames(5);
  owner->call("x", Tween::Now(5));
  EXPECT_EQ(x(), 5);
  EXPECT_FALSE(trait->tweens()->exists("x"));
  program->advance(2);
  EXPECT_EQ(x(), 5);
  EXPECT_EQ(events, std::vector<std::string>{"second"});
  // A Now of null writes nothing.
  owner->call("x", Tween::Now(Value()));
  EXPECT_EQ(x(), 5);
}

TEST_F(RealtimeTest, TheTweenKeyAnimatesSeveralKeysWithOneStartAndOneComplete) {
  owner->apply(rt::record({{"x", 0}, {"y", 0}}));
  int starts = 0, completes = 0;
  Value start = fn([&starts](Value e) {
    EXPECT_TRUE(e.as<Realtime>());  // handlers receive the trait, whose keys are the owner's
    ++starts;
  });
  Value complete = fn([&completes] { ++completes; });
  owner->call("tween", Tween::To(rt::record({{"x", 1}, {"y", 2}}),
                                 params({{"duration", 0.5}, {"start", start}, {"complete", complete}})));
  EXPECT_EQ(trait->tweens()->size(), 2u);
  program->advance(1);
  EXPECT_EQ(owner->lookup("x").floatValue(), 1);
  EXPECT_EQ(owner->lookup("y").floatValue(), 2);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(owner->lookup("tween").isNull());

  // FromTo takes a start only for the keys its start record holds.
  owner->apply(rt::record({{"x", 9}, {"y", 3}}));
  auto& xs = watch("x");
  auto& ys = watch("y");
  owner->call("tween", Tween::FromTo(rt::record({{"x", 0}}), rt::record({{"x", 5}, {"y", 5}}), params({{"duration", 1}})));
  program->frames(1);
  EXPECT_EQ(xs[0].value.floatValue(), 0);
  EXPECT_EQ(ys[0].value.floatValue(), 3);

  // A key name as the completion of several keys runs once.
  int done = 0;
  owner->on("done", Value(fn([&done](Value) { ++done; })));
  owner->call("tween", Tween::To(rt::record({{"x", 0}, {"y", 0}}), params({{"duration", 0.2}, {"complete", "done"}})));
  program->advance(0.5);
  EXPECT_EQ(done, 1);
}

TEST_F(RealtimeTest, RecordAndPointTargetsMoveFieldsTowardTheirIntegerTargets) {
  owner->call("pos", Value(Point{0, 0}));
  auto& ps = watch("pos");
  owner->call("pos", Tween::To(rt::record({{"x", 10.7}, {"y", 3}}), params({{"duration", 0.5}})));
  program->advance(1);
  for (const auto& w : ps) EXPECT_TRUE(w.value.isPoint());
  EXPECT_EQ(ps.back().value.pointValue(), (Point{10, 3}));  // fields aim at their integer part

  // A record-valued key gets its own object back, changed in place; fields it lacks start from 0.
  Value box = rt::record({{"w", 1}});
  owner->call("box", box);
  auto& bs = watch("box");
  owner->call("box", Tween::To(rt::record({{"w", 5}, {"h", -2.5}}), params({{"duration", 0.25}})));
  program->advance(0.5);
  ASSERT_FALSE(bs.empty());
  for (const auto& w : bs) EXPECT_TRUE(w.value.same(box));
  EXPECT_EQ(Dynamo::get(box, "w").floatValue(), 5);
  EXPECT_EQ(Dynamo::get(box, "h").floatValue(), -2);

  // FromTo from a partial record: the missing field starts from the key's value when the tween starts.
  owner->call("pos", Value(Point{4, 8}));
  owner->call("pos", Tween::FromTo(rt::record({{"x", 0}}), Value(Point{20, 20}), params({{"duration", 1}})));
  program->frames(1);
  EXPECT_EQ(owner->lookup("pos").pointValue(), (Point{0, 8}));
}

TEST_F(RealtimeTest, TextTargetsOnlyJumpAndTimersStillRunTheirActions) {
  owner->call("label", "a");
  auto& ls = watch("label");
  owner->call("label", Tween::To("b", params({{"duration", 1}, {"start", note("start")}, {"complete", note("complete")}})));
  program->advance(1.5);
  EXPECT_TRUE(ls.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
  owner->call("label", Tween::To("b", params({{"duration", 0}})));
  program->frames(1);
  ASSERT_EQ(ls.size(), 1u);
  EXPECT_EQ(toString(ls[0].value), "b");

  // A Sequence carrying a sequence starts nothing; one of null is a pure timer.
  events.clear();
  EXPECT_TRUE(Realtime::tween(*trait, "label", Tween::Sequence(rt::array({1}), params({{"complete", note("seq")}}))) ==
              nullptr);
  auto timer = Realtime::tween(*trait, "label", Tween::Sequence(Value(), params({{"duration", 0.5}, {"complete", note("timer")}})));
  ASSERT_TRUE(timer);
  program->advance(1);
  EXPECT_EQ(events, std::vector<std::string>{"timer"});
  EXPECT_EQ(ls.size(), 1u);
}

TEST_F(RealtimeTest, EasingByNameOrFunctionAndUnknownNamesFailWhenNeeded) {
  owner->call("x", 0);
  owner->call("x", Tween::To(100, params({{"duration", 1}, {"easing", "easeInQuad"}})));
  program->advance(0.5);
  EXPECT_NEAR(x(), 25, 4);  // on the curve, within a couple of frames
  program->advance(0.6);
  EXPECT_EQ(x(), 100);

  Value stepEasing = fn([](double t, double b, double c, double d) { return t < d / 2 ? b : b + c; });
  owner->call("x", Tween::To(0, params({{"duration", 1}, {"easing", stepEasing}})));
  program->advance(0.4);
  EXPECT_EQ(x(), 100);
  program->advance(0.7);
  EXPECT_EQ(x(), 0);

  // The Part's failure: the frame that needs the missing easing throws; a jump needs none.
  owner->call("x", Tween::To(50, params({{"duration", 0}, {"easing", "easeNowhere"}})));
  program->frames(1);
  EXPECT_EQ(x(), 50);
  owner->call("x", Tween::To(60, params({{"duration", 1}, {"easing", "easeNowhere"}})));
  EXPECT_EQ(test::errorOf([&] { program->frames(1); }), "Null function call");
  owner->call("x", Tween::Now(0));  // replaces the broken animation
  program->frames(3);
  EXPECT_EQ(x(), 0);
}

TEST_F(RealtimeTest, FunctionValuesAreEvaluatedWithTheEntityWhenTheTweenStarts) {
  owner->call("x", 0);
  owner->call("goal", 40);
  Value goal = fn([](Value e) { return Value(Dynamo::get(e, "goal").floatValue() / 2); });
  owner->call("x", Tween::To(goal, params({{"duration", 0.25}})));
  program->advance(0.5);
  EXPECT_EQ(x(), 20);
  EXPECT_THROW(Realtime::tween(*trait, "x", Value(3)), rt::Error);
}

TEST_F(RealtimeTest, DroppedOrReleasedOwnersLeaveNothingRunning) {
  owner->call("x", 0);
  auto& xs = watch("x");
  owner->call("x", Tween::To(100, params({{"duration", 1}, {"complete", note("complete")}})));
  program->frames(3);
  Value routine = trait->tweens()->get("x");
  owner->drop();
  EXPECT_TRUE(routine.as<FrameRoutine>()->dropped());
  EXPECT_FALSE(trait->tweens());
  program->advance(2);
  EXPECT_EQ(xs.size(), 3u);
  EXPECT_TRUE(events.empty());

  // Released without a drop: the animations stop and everything is freed. (Each scenario runs
  // once first, so that keys and classes it is the first to use are already in place.)
  auto released = [this] {
    auto t = Entity::create<Realtime>();
    auto e = Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(t)})}}));
    e->call("x", 0);
    e->call("x", Tween::To(100, params({{"duration", 1}, {"complete", "done"}})));
    e->call("y", Tween::To(100, params({{"duration", 1}})));
    program->frames(2);
  };
  // A completion that holds its owner keeps it only until the animation has finished.
  auto heldUntilDone = [this] {
    {
      auto t = Entity::create<Realtime>();
      auto e = Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(t)})}}));
      e->call("x", Tween::To(100, params({{"duration", 0.5}, {"complete", fn([e] {})}})));
    }
    program->advance(1);
  };
  released();
  heldUntilDone();
  program->frames(2);
  int64_t before = rt::Object::liveCount();
  released();
  program->frames(2);
  EXPECT_EQ(rt::Object::liveCount(), before);
  heldUntilDone();
  EXPECT_EQ(rt::Object::liveCount(), before);
}

TEST_F(RealtimeTest, AnAnimationWhoseEntityIsGoneStopsQuietly) {
  auto other = Entity::create(rt::record({{"strict", false}}));
  other->call("x", 0);
  Ref<FrameRoutine> r = Realtime::tween(*other, "x", Tween::To(10, params({{"duration", 1}})));
  program->frames(2);
  other = nullptr;
  program->frames(2);
  EXPECT_TRUE(r->dropped());
}

TEST_F(RealtimeTest, AFinishedAnimationsRoutineCarriesTheNextOne) {
  auto& xs = watch("x");
  auto values = [&xs] {
    std::vector<std::string> out;
    for (const Write& w : xs) out.push_back(toString(w.value));
    return out;
  };
  const Value jump = Tween::FromTo(0, 3, params({{"duration", 0.05}, {"complete", note("done")}}));
  Ref<FrameRoutine> r = Realtime::tween(*owner, "x", jump);
  program->frames(5);
  ASSERT_TRUE(r->dropped());
  const std::vector<std::string> first = values();
  xs.clear();
  EXPECT_TRUE(Realtime::rewinds(r));
  EXPECT_EQ(Realtime::tween(*owner, "x", jump, r), r);
  program->frames(5);
  EXPECT_EQ(values(), first);
  EXPECT_EQ(events, (std::vector<std::string>{"done", "done"}));

  // A running routine is never taken, nor one from `tweenFloat`.
  Ref<FrameRoutine> running = Realtime::tween(*owner, "y", Tween::To(5, params({{"duration", 1}})));
  EXPECT_NE(Realtime::tween(*owner, "z", Tween::To(1, params({{"duration", 1}})), running), running);
  running->drop();
  EXPECT_FALSE(Realtime::rewinds(Realtime::tweenFloat(Value(), 0, 1, 0)));

  // A start action that stops its own animation and starts another with the same routine gets a
  // new routine: the step under way still holds the old state, and ends without writing.
  xs.clear();
  events.clear();
  Ref<FrameRoutine> second;
  Value restart = Value(fn([&] {
    events.push_back("start");
    r->drop();
    second = Realtime::tween(*owner, "x", Tween::FromTo(10, 11, params({{"duration", 0.05}})), r);
  }));
  EXPECT_EQ(Realtime::tween(*owner, "x", Tween::FromTo(0, 3, params({{"duration", 0.05}, {"start", restart}})), r), r);
  program->frames(1);
  ASSERT_TRUE(second);
  EXPECT_NE(second, r);
  EXPECT_TRUE(xs.empty());
  program->frames(5);
  EXPECT_EQ(values(), (std::vector<std::string>{"10", "10.66666667", "11"}));
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
}

TEST_F(RealtimeTest, AKeysFinishedRoutineIsReusedWithNothingOfItsLastAnimation) {
  owner->call("x", 0);
  auto& xs = watch("x");
  // Everything the first animation carries, and the second one does not.
  owner->call("x", Tween::To(100, params({{"duration", 0.2},
                                          {"delay", 0.1},
                                          {"period", 1.0 / 30},
                                          {"easing", "easeInQuad"},
                                          {"start", note("first start")},
                                          {"complete", note("first complete")}})));
  program->advance(0.5);
  ASSERT_EQ(x(), 100);
  auto* finished = trait->tweens()->get("x").as<FrameRoutine>();
  ASSERT_TRUE(finished && finished->dropped());

  xs.clear();
  owner->call("x", Tween::To(0, params({{"duration", 0.5}})));
  EXPECT_EQ(trait->tweens()->get("x").as<FrameRoutine>(), finished);  // rewound, not built
  EXPECT_FALSE(finished->dropped());
  program->frames(1);
  ASSERT_EQ(xs.size(), 1u);  // no delay: the start is written on the first frame
  EXPECT_EQ(xs.front().value.floatValue(), 100);
  program->advance(0.6);
  ASSERT_GE(xs.size(), 30u);
  EXPECT_EQ(x(), 0);
  // No period and no easing: one write per frame, each 1/60 of the way down a straight line.
  for (size_t i = 2; i + 1 < xs.size(); ++i)
    EXPECT_NEAR(xs[i].value.floatValue() - xs[i - 1].value.floatValue(), -200.0 / 60, 1e-6) << i;
  EXPECT_EQ(events, (std::vector<std::string>{"first start", "first complete"}));
  EXPECT_TRUE(finished->dropped());

  // A finished routine someone else kept is theirs: it stays finished, and the key gets another.
  Value kept = trait->tweens()->get("x");
  owner->call("x", Tween::To(7, params({{"duration", 0.1}})));
  EXPECT_TRUE(kept.as<FrameRoutine>()->dropped());
  EXPECT_FALSE(trait->tweens()->get("x").same(kept));
  program->advance(0.2);
  EXPECT_EQ(x(), 7);
  EXPECT_TRUE(kept.as<FrameRoutine>()->dropped());

  // The same when it is kept weakly, as by a member that keeps its value weakly.
  const Weak<FrameRoutine> keptWeakly(trait->tweens()->get("x").as<FrameRoutine>());
  owner->call("x", Tween::To(8, params({{"duration", 0.1}})));
  EXPECT_NE(trait->tweens()->get("x").as<FrameRoutine>(), keptWeakly.get());
  if (FrameRoutine* r = keptWeakly.get()) EXPECT_TRUE(r->dropped());
  program->advance(0.2);
  EXPECT_EQ(x(), 8);

  // Reused while the owner is paused, the routine starts paused.
  owner->call("paused", true);
  owner->call("x", Tween::To(20, params({{"duration", 0.1}})));
  program->advance(0.5);
  EXPECT_LT(x(), 20);
  owner->call("paused", false);
  program->advance(0.2);
  EXPECT_EQ(x(), 20);
}

TEST_F(RealtimeTest, ATweenStartedFromItsOwnKeysCompletionRunsOnceWithItsOwnValuesOnTheSameRoutine) {
  owner->call("x", 0);
  auto& xs = watch("x");
  // The first leg carries an easing, a period and a delay the second must not inherit.
  Value second = Value(fn([this, &xs] {
    events.push_back("first complete");
    xs.clear();
    owner->call("x", Tween::To(10, params({{"duration", 0.25}, {"complete", note("second complete")}})));
  }));
  owner->call("x", Tween::To(100, params({{"duration", 0.1},
                                          {"delay", 0.05},
                                          {"period", 1.0 / 30},
                                          {"easing", "easeInQuad"},
                                          {"complete", second}})));
  // Watched by address: a reference of the test's own, strong or weak, would make the routine
  // someone else's.
  FrameRoutine* first = trait->tweens()->get("x").as<FrameRoutine>();
  program->advance(0.2);
  ASSERT_EQ(events, std::vector<std::string>{"first complete"});
  // Only the list and the step under way held it, so the completion's tween runs on it.
  EXPECT_EQ(trait->tweens()->get("x").as<FrameRoutine>(), first);
  EXPECT_FALSE(first->dropped());

  program->advance(0.5);
  // Stepped once a frame from the first leg's end, down a straight line to its own target.
  ASSERT_EQ(xs.size(), 15u);
  EXPECT_EQ(xs.front().value.floatValue(), 100);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i].time, xs[i - 1].time) << i;
  for (size_t i = 2; i + 1 < xs.size(); ++i)
    EXPECT_NEAR(xs[i].value.floatValue() - xs[i - 1].value.floatValue(), -90.0 / 15, 1e-6) << i;
  EXPECT_EQ(xs.back().value.floatValue(), 10);
  EXPECT_EQ(events, (std::vector<std::string>{"first complete", "second complete"}));
  EXPECT_EQ(trait->tweens()->get("x").as<FrameRoutine>(), first);
  EXPECT_TRUE(first->dropped());
}

// What a finished animation carried, one field at a time; the key that next runs on its routine
// must see none of it.
struct Carried {
  const char* field;
  Value value;
};

TEST_F(RealtimeTest, ARoutinePutAsideRunsAnotherKeysAnimationWithNothingOfItsLast) {
  const Carried carried[] = {
      {"delay", 0.1},
      {"period", 1.0 / 20},
      {"easing", "easeInQuad"},
      {"start", note("old start")},
      {"complete", note("old complete")},
      {"rate", 50},
  };
  for (const Carried& row : carried) {
    SCOPED_TRACE(row.field);
    trait = Entity::create<Realtime>();
    owner = Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(trait)})}}));
    writes.clear();
    owner->call("a", 0);
    owner->call("b", 0);
    owner->call("a", Tween::To(10, params({{"duration", 0.1}, {row.field, row.value}})));
    program->advance(0.5);
    ASSERT_EQ(owner->lookup("a").floatValue(), 10);
    // By address: a reference of the test's own, strong or weak, would keep it from being taken.
    const FrameRoutine* finished = trait->tweens()->get("a").as<FrameRoutine>();
    // Another key's start takes the finished routine off the list and puts it aside; a value
    // written at once leaves it there.
    owner->call("c", Tween::Now(1));
    EXPECT_FALSE(trait->tweens()->exists("a"));
    owner->call("d", Tween::Now(2));
    events.clear();

    auto& bs = watch("b");
    const double t0 = now();
    owner->call("b", Tween::To(20, params({{"duration", 0.2}})));
    EXPECT_EQ(trait->tweens()->get("b").as<FrameRoutine>(), finished);
    program->advance(0.5);
    // The start on the first frame, then one write a frame, each a twelfth of the way, and no old
    // action.
    ASSERT_EQ(bs.size(), 12u);
    EXPECT_NEAR(bs.front().time - t0, 1.0 / 60, 1e-6);
    EXPECT_EQ(bs.front().value.floatValue(), 0);
    EXPECT_EQ(bs.back().value.floatValue(), 20);
    for (size_t i = 2; i < bs.size(); ++i)
      EXPECT_NEAR(bs[i].value.floatValue() - bs[i - 1].value.floatValue(), 20.0 / 12, 1e-6) << i;
    EXPECT_TRUE(events.empty());
  }

  // One that someone kept is theirs: the next animation gets a routine of its own.
  owner->call("a", Tween::To(0, params({{"duration", 0.1}})));
  program->advance(0.5);
  Value kept = trait->tweens()->get("a");
  owner->call("c", Tween::Now(2));
  owner->call("d", Tween::To(5, params({{"duration", 0.1}})));
  EXPECT_FALSE(trait->tweens()->get("d").same(kept));
  EXPECT_TRUE(kept.as<FrameRoutine>()->dropped());
  program->advance(0.5);
  EXPECT_EQ(owner->lookup("d").floatValue(), 5);
  EXPECT_TRUE(kept.as<FrameRoutine>()->dropped());
}

TEST_F(RealtimeTest, ATraitsFirstAnimationRunsOnWhatTheTraitWasMadeWith) {
  owner->call("x", 0);
  owner->call("paused", true);
  auto& xs = watch("x");
  const Value tween = Tween::To(10, params({{"duration", 0.1}, {"complete", note("done")}}));
  const int64_t registered = FrameRoutine::registered();
  EXPECT_FALSE(trait->tweens());
  const int64_t live = rt::Object::liveCount();
  owner->call("x", tween);
  EXPECT_EQ(rt::Object::liveCount(), live) << "the list and the routine are the trait's own";
  ASSERT_TRUE(trait->tweens());
  EXPECT_EQ(FrameRoutine::registered(), registered + 1);
  // Started while the owner is paused, it runs one frame and waits, as a new routine does.
  program->advance(0.5);
  EXPECT_EQ(xs.size(), 1u);
  owner->call("paused", false);
  program->advance(0.2);
  EXPECT_EQ(x(), 10);
  EXPECT_EQ(events, std::vector<std::string>{"done"});
  EXPECT_EQ(FrameRoutine::registered(), registered);

  // A trait that never animates is freed with all it was made with, and leaves nothing running.
  {
    auto t = Entity::create<Realtime>();
    auto e = Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(t)})}}));
    e->call("x", 1);
  }
  EXPECT_EQ(rt::Object::liveCount(), live);
  EXPECT_EQ(FrameRoutine::registered(), registered);
}

TEST_F(RealtimeTest, AFinishedAnimationStillListedCarriesAnotherKeysNextOne) {
  owner->apply(rt::record({{"a", 0}, {"b", 0}}));
  owner->call("a", Tween::To(10, params({{"duration", 0.1}, {"easing", "easeInQuad"}, {"complete", note("a done")}})));
  program->advance(0.5);
  // Not a weak reference: one would keep it from being taken. Nothing is made or freed below, so
  // the address stays this routine's.
  const FrameRoutine* finished = trait->tweens()->get("a").as<FrameRoutine>();
  auto& bs = watch("b");
  const Value tween = Tween::To(12, params({{"duration", 0.2}}));
  const int64_t live = rt::Object::liveCount();
  owner->call("b", tween);
  EXPECT_EQ(rt::Object::liveCount(), live);
  EXPECT_FALSE(trait->tweens()->exists("a"));
  EXPECT_EQ(trait->tweens()->get("b").as<FrameRoutine>(), finished);
  // A running one is never taken: another key alongside gets its own.
  owner->call("c", Tween::To(1, params({{"duration", 0.1}})));
  EXPECT_NE(trait->tweens()->get("c").as<FrameRoutine>(), finished);
  program->advance(0.5);
  // One write a frame, a twelfth of the way each, and nothing of the first animation.
  ASSERT_EQ(bs.size(), 12u);
  for (size_t i = 2; i < bs.size(); ++i) EXPECT_NEAR(bs[i].value.floatValue() - bs[i - 1].value.floatValue(), 1, 1e-6) << i;
  EXPECT_EQ(bs.back().value.floatValue(), 12);
  EXPECT_EQ(owner->lookup("c").floatValue(), 1);
  EXPECT_EQ(events, std::vector<std::string>{"a done"});
}

TEST_F(RealtimeTest, APointTweenMovesBothFieldsAndFollowsAKeyThatStopsBeingAPoint) {
  owner->call("pos", Value(Point{0, 0}));
  auto& ps = watch("pos");
  owner->call("pos", Tween::To(Value(Point{10.7, -3.5}), params({{"duration", 1}})));
  program->advance(0.5);
  ASSERT_FALSE(ps.empty());
  for (const auto& w : ps) ASSERT_TRUE(w.value.isPoint());
  // Halfway to the integer target, both fields together.
  const Point half = ps.back().value.pointValue();
  EXPECT_NEAR(half.x, 5, 0.2);
  EXPECT_NEAR(half.y / half.x, -3.0 / 10, 1e-9);
  program->advance(0.6);
  EXPECT_EQ(owner->lookup("pos").pointValue(), (Point{10, -3}));

  // A record written over the point meanwhile gets its fields moved in place.
  owner->call("pos", Tween::To(Value(Point{0, 0}), params({{"duration", 1}})));
  program->frames(2);
  Value box = rt::record({{"x", 10}, {"y", -3}, {"z", 1}});
  owner->call("pos", box);
  program->advance(1.1);
  EXPECT_TRUE(owner->lookup("pos").same(box));
  EXPECT_EQ(Dynamo::get(box, "x").floatValue(), 0);
  EXPECT_EQ(Dynamo::get(box, "y").floatValue(), 0);
  EXPECT_EQ(Dynamo::get(box, "z").floatValue(), 1);
}

TEST_F(RealtimeTest, TweenToRunsAsATweenValueWouldOnTheRoutineItIsGiven) {
  owner->call("x", 0);
  auto& xs = watch("x");
  Ref<FrameRoutine> r = Realtime::tween(*owner, "x", Tween::To(30, params({{"rate", 60}})));
  program->advance(1);
  ASSERT_TRUE(r->dropped());
  std::vector<double> byValue;
  for (const Write& w : xs) byValue.push_back(w.value.floatValue());

  owner->call("x", 0);
  xs.clear();
  EXPECT_EQ(Realtime::tweenTo(*owner, "x", Value(30), params({{"rate", 60}, {"complete", note("done")}}), r), r);
  program->advance(1);
  std::vector<double> direct;
  for (const Write& w : xs) direct.push_back(w.value.floatValue());
  ASSERT_EQ(direct.size(), byValue.size());
  for (size_t i = 0; i < direct.size(); ++i) EXPECT_NEAR(direct[i], byValue[i], 1e-9) << i;
  EXPECT_EQ(direct.back(), 30);
  EXPECT_EQ(events, std::vector<std::string>{"done"});
}

TEST_F(RealtimeTest, ATweenGivenApartRunsAsItsValueWouldAndNeedsItsCasesArguments) {
  owner->call("x", 0);
  auto& xs = watch("x");
  Ref<FrameRoutine> r = Realtime::tween(*owner, "x", Tween::FromTo(10, 30, params({{"rate", 60}})));
  program->advance(1);
  ASSERT_TRUE(r->dropped());
  std::vector<double> byValue;
  for (const Write& w : xs) byValue.push_back(w.value.floatValue());

  xs.clear();
  const Value args[] = {Value(10), Value(30), params({{"rate", 60}, {"complete", note("done")}})};
  EXPECT_EQ(Realtime::tween(*owner, "x", Tween::Case::FromTo, args, r), r);
  program->advance(1);
  std::vector<double> apart;
  for (const Write& w : xs) apart.push_back(w.value.floatValue());
  ASSERT_EQ(apart.size(), byValue.size());
  for (size_t i = 0; i < apart.size(); ++i) EXPECT_NEAR(apart[i], byValue[i], 1e-9) << i;
  EXPECT_EQ(events, std::vector<std::string>{"done"});

  // Each case's own count of arguments, no fewer and no more.
  const Value one[] = {Value(5)};
  for (Tween::Case kind : {Tween::Case::To, Tween::Case::FromTo, Tween::Case::Sequence})
    EXPECT_EQ(test::errorOf([&] { Realtime::tween(*owner, "x", kind, one, nullptr); }), "Invalid Arg Count")
        << static_cast<int>(kind);
  EXPECT_EQ(test::errorOf([&] { Realtime::tween(*owner, "x", Tween::Case::Now, args, nullptr); }), "Invalid Arg Count");
  EXPECT_EQ(Realtime::tween(*owner, "x", Tween::Case::Now, one, nullptr), nullptr);
  EXPECT_EQ(x(), 5);
}

TEST_F(RealtimeTest, TweenFloatDrivesASetter) {
  std::vector<double> values;
  int completes = 0;
  Value setter = fn([&values](double v) { values.push_back(v); });
  // A number as params stands for the duration; actions run only as functions without arguments.
  auto r = Realtime::tweenFloat(setter, 10, 20, Value(0.3));
  program->advance(0.5);
  ASSERT_GT(values.size(), 10u);
  EXPECT_EQ(values.front(), 10);
  EXPECT_EQ(values.back(), 20);
  EXPECT_TRUE(r->dropped());

  values.clear();
  Realtime::tweenFloat(setter, 0, 1,
                       params({{"delay", 0.2}, {"duration", 0}, {"complete", fn([&completes](Value arg) {
                                  EXPECT_TRUE(arg.isNull());
                                  ++completes;
                                })},
                               {"start", "ignored"}}));
  program->advance(0.1);
  EXPECT_TRUE(values.empty());
  program->advance(0.2);
  EXPECT_EQ(values, std::vector<double>{1});
  EXPECT_EQ(completes, 1);
}

TEST_F(RealtimeTest, DelayedCallsWaitOnRoutineTime) {
  std::vector<std::string> calls;
  auto r = Realtime::delayed(fn([&calls](std::string a, std::string b) { calls.push_back(a + b); }), 1,
                             rt::array({"a", "b"}));
  program->advance(0.5);
  r->set_paused(true);
  program->advance(10);
  EXPECT_TRUE(calls.empty());
  r->set_paused(false);
  program->advance(0.45);
  EXPECT_TRUE(calls.empty());
  program->advance(0.1);
  EXPECT_EQ(calls, std::vector<std::string>{"ab"});
  EXPECT_TRUE(r->dropped());

  int zero = 0;
  Realtime::delayed(fn([&zero] { ++zero; }), 0);
  EXPECT_EQ(zero, 0);  // not at once: on the first frame
  program->frames(1);
  EXPECT_EQ(zero, 1);
}

TEST_F(RealtimeTest, ADelayedCallsRoutineWaitsAgainWithOnlyItsNewCall) {
  std::vector<std::string> calls;
  Value join = fn([&calls](std::string a, std::string b) { calls.push_back(a + b); });
  auto r = Realtime::delayed(join, 0.5, rt::array({"a", "b"}));
  program->advance(0.6);
  ASSERT_EQ(calls, std::vector<std::string>{"ab"});

  // Rewound with another call, fewer arguments and a shorter wait counted from now.
  int plain = 0;
  EXPECT_EQ(Realtime::delayed(fn([&plain] { ++plain; }), 0.25, Value(), r), r);
  program->advance(0.2);
  EXPECT_EQ(plain, 0);
  program->advance(0.1);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(r->dropped());

  // One cancelled before its call is free again; one still waiting is not.
  auto waiting = Realtime::delayed(join, 1, rt::array({"c", "d"}));
  EXPECT_NE(Realtime::delayed(join, 0, rt::array({"x", "y"}), waiting), waiting);
  waiting->drop();
  EXPECT_EQ(Realtime::delayed(join, 0, rt::array({"e", "f"}), waiting), waiting);
  program->advance(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"ab", "xy", "ef"}));

  // A call that cancels its own routine and waits again gets another routine: the call under way
  // still ends its own.
  calls.clear();
  Ref<FrameRoutine> again;
  auto self = Realtime::delayed(fn([&] {
                                  calls.push_back("first");
                                  r->drop();
                                  again = Realtime::delayed(join, 0, rt::array({"g", "h"}), r);
                                }),
                                0, Value(), nullptr);
  r = self;
  program->frames(1);
  ASSERT_TRUE(again);
  EXPECT_NE(again, r);
  program->frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "gh"}));
}

TEST_F(RealtimeTest, ActionsAndEvaluation) {
  Value self(trait);
  int called = 0;
  Realtime::tryClosure(self, fn([&called, this](Value e) {
                         EXPECT_TRUE(e.same(Value(trait)));
                         ++called;
                       }));
  EXPECT_EQ(called, 1);
  int pinged = 0;
  owner->on("ping", Value(fn([&pinged](Value v) {
              EXPECT_TRUE(v.isNull());
              ++pinged;
            })));
  Realtime::tryClosure(self, "ping");
  EXPECT_EQ(pinged, 1);
  Realtime::tryClosure(self, rt::record({{"a", 1}, {"b", 2}}));
  EXPECT_EQ(owner->lookup("b").intValue(), 2);
  Realtime::tryClosure(self, Value());
  Realtime::tryClosure(Value(), "ping");
  EXPECT_EQ(pinged, 1);

  EXPECT_EQ(Realtime::evaluate(self, 4).intValue(), 4);
  EXPECT_EQ(Realtime::evaluate(self, fn([](Value e) { return Dynamo::get(e, "a"); })).intValue(), 1);
  EXPECT_TRUE(Realtime::evaluate(Value(), Value()).isNull());
}

TEST_F(RealtimeTest, AWiredKeyFollowsItsSourceWithAnAnimation) {
  owner->call("x", 0);
  owner->wire("x", Value(Realtime::wireTween("target", params({{"duration", 1}}))));
  owner->call("target", 10);
  EXPECT_EQ(x(), 0);
  program->advance(0.5);
  EXPECT_GT(x(), 0);
  EXPECT_LT(x(), 10);
  program->advance(0.6);
  EXPECT_EQ(x(), 10);
}

TEST_F(RealtimeTest, TracksSplitKeyFrames) {
  Value t = Realtime::tracks(rt::array({rt::record({{"x", 1}, {"y", 1}, {"a", 0}}), rt::record({{"a", 1}})}));
  EXPECT_EQ(toString(Dynamo::get(t, "a")), "[0,1]");
  EXPECT_EQ(toString(Dynamo::get(t, "pos")), "[{x: 1, y: 1},{x: 1, y: 1}]");
  EXPECT_EQ(Dynamo::keyList(t).size(), 2u);
  Value u = Realtime::tracks(rt::array({rt::record({{"x", 2}, {"b", "s"}}), rt::record({{"y", 5}}),
                                        rt::record({{"b", "t"}})}));
  EXPECT_EQ(toString(Dynamo::get(u, "x")), "[2,2,2]");  // x alone is an ordinary key
  EXPECT_EQ(toString(Dynamo::get(u, "b")), "[s,s,t]");
  EXPECT_TRUE(Dynamo::get(u, "pos").isNull());
  EXPECT_EQ(Dynamo::keyList(Realtime::tracks(rt::array())).size(), 0u);
}

TEST_F(RealtimeTest, TheTraitAndItsStaticsAreReachableByName) {
  Ref<rt::Object> made = rt::Registry::instance().create("Realtime", std::vector<Value>{Value()});
  ASSERT_TRUE(made.get());
  EXPECT_TRUE(dynamic_cast<Realtime*>(made.get()));
  Value cls = Realtime::staticClass().value();
  for (const char* name : {"tween", "tweenFloat", "delayed", "chain", "evaluate", "tryClosure", "wireTween", "tracks"})
    EXPECT_TRUE(rt::hasField(cls, name)) << name;
  EXPECT_TRUE(rt::hasField(Value(trait), "paused"));
  EXPECT_TRUE(rt::hasField(Value(trait), "_tweens"));

  owner->call("x", 0);
  Value r = rt::callField(cls, "tween", std::vector<Value>{Value(trait), "x", Tween::To(3, params({{"duration", 0.1}}))});
  ASSERT_TRUE(r.as<FrameRoutine>());
  program->advance(0.3);
  EXPECT_EQ(x(), 3);
}

}  // namespace
}  // namespace orv
