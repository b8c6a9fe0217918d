/*
 * Drives per-frame routines by moving a headless program's clock by hand and running its loop,
 * then checks which routines were called and with what step. Most tests make a routine, advance
 * the clock, run a frame and read the recorded steps. Pausing, dropping and rewinding are tried
 * between frames and from inside a routine's own call. The registered count is static state shared
 * by the tests, so it is compared with a value taken at the start of each.
 */
#include "framework/FrameRoutine.h"

#include <gtest/gtest.h>

#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Headless.h"

namespace orv {
namespace {

using rt::fn;

class FrameRoutineTest : public test::TimedTest {
 protected:
  std::vector<double> steps;
  // Routines made from this share one `steps` list, so a test with several of them cannot tell
  // their steps apart.
  Value recorder() {
    return Value(fn([this](double dt) { steps.push_back(dt); }));
  }
};

TEST_F(FrameRoutineTest, StepsAreCappedAndMeasuredFromThePreviousFrame) {
  auto r = FrameRoutine::make(recorder());
  program->clock.advanceBy(0.1);  // a long gap before the first frame
  program->loop.frame();
  program->clock.advanceBy(0.01);
  program->loop.frame();
  program->clock.advanceBy(-0.005);  // a clock stepping back passes a negative step
  program->loop.frame();
  ASSERT_EQ(steps.size(), 3u);
  // The gap of 0.1 is cut to the cap of 0.04. The cap works upwards only, which is why the
  // negative step below arrives unchanged.
  EXPECT_DOUBLE_EQ(steps[0], 0.04);
  EXPECT_NEAR(steps[1], 0.01, 1e-9);
  EXPECT_NEAR(steps[2], -0.005, 1e-9);
  r->drop();
}

TEST_F(FrameRoutineTest, PausedBeforeItsFirstFrameItStillRunsOnce) {
  auto r = FrameRoutine::make(recorder());
  r->set_paused(true);
  program->frames(3);
  // The pause takes hold after the first call, so three frames give one step, not zero or three.
  EXPECT_EQ(steps.size(), 1u);
  r->drop();
}

TEST_F(FrameRoutineTest, ResumingAfterALongPauseCausesNoJump) {
  auto r = FrameRoutine::make(recorder());
  program->frames(2);
  r->set_paused(true);
  program->advance(10);
  r->set_paused(false);
  steps.clear();
  program->frames(1);
  ASSERT_EQ(steps.size(), 1u);
  // Only the upper bound is checked here; the next test pins the exact step after a resume.
  EXPECT_LE(steps[0], 0.04);
  r->drop();
}

// A routine paused after its first frame sits out the frames without being called. Resumed at any
// point of a frame, or between frames, its next step is one frame long, and it keeps its place
// among the routines. Frames of distinct lengths show a step measured from the wrong frame.
TEST_F(FrameRoutineTest, AResumedRoutineStepsOneFrameInItsPlace) {
  // Earlier and later refer to the order of creation, which is also the order in which a frame
  // calls the routines.
  enum class ResumedBy { AnEarlierRoutine, ALaterRoutine, NoRoutine };
  struct Case {
    const char* name;
    ResumedBy by;
    // The frame whose dispatch steps it first after the resume (0: the frame of the resume), and
    // what that step is.
    int firstFrame;
    double firstStep;
  };
  // Frame lengths 0.010, 0.002, 0.003: the resume happens in the second frame (or after it).
  const Case cases[] = {
      {"before its turn", ResumedBy::AnEarlierRoutine, 0, 0.002},
      {"after its turn", ResumedBy::ALaterRoutine, 1, 0.003},
      {"between frames", ResumedBy::NoRoutine, 1, 0.003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> order;
    std::vector<double> targetSteps;
    // Armed for the second measured frame only; the resumer that acts clears it, so the target is
    // resumed once.
    bool resumeNow = false;
    Ref<FrameRoutine> target;
    // `who` and `name` are captured by value because these parameters are gone by the time the
    // routine runs.
    auto resumer = [&](ResumedBy who, const char* name) {
      return Value(fn([&, who, name](double) {
        order.emplace_back(name);
        if (resumeNow && c.by == who) {
          resumeNow = false;
          target->set_paused(false);
        }
      }));
    };
    // The order of the three `make` calls matters: the target must sit between the two possible
    // resumers.
    auto early = FrameRoutine::make(resumer(ResumedBy::AnEarlierRoutine, "early"));
    target = FrameRoutine::make(Value(fn([&](double dt) {
      order.emplace_back("target");
      targetSteps.push_back(dt);
    })));
    auto late = FrameRoutine::make(resumer(ResumedBy::ALaterRoutine, "late"));
    // The target needs one frame before it is paused, since a routine paused before its first
    // frame would still be called once.
    program->frames(1);
    target->set_paused(true);
    program->advance(1);  // frames it sits out
    order.clear();
    targetSteps.clear();
    program->clock.advanceBy(0.010);
    program->loop.frame();
    EXPECT_TRUE(targetSteps.empty()) << "a paused routine is not called";
    resumeNow = c.by != ResumedBy::NoRoutine;
    program->clock.advanceBy(0.002);
    program->loop.frame();
    if (c.by == ResumedBy::NoRoutine) target->set_paused(false);
    program->clock.advanceBy(0.003);
    program->loop.frame();
    // Resumed by "early", the target steps in that same frame (0.002) and in the next (0.003), two
    // steps. Resumed by "late" or between frames, it has missed the 0.002 frame and takes the
    // single step of 0.003.
    ASSERT_EQ(targetSteps.size(), c.firstFrame == 0 ? 2u : 1u);
    EXPECT_NEAR(targetSteps[0], c.firstStep, 1e-9);
    if (c.firstFrame == 0) EXPECT_NEAR(targetSteps[1], 0.003, 1e-9);
    const std::vector<std::string> inPlace = {"early", "target", "late"};
    // The log also holds earlier frames, which differ by case, so just the last three entries are
    // compared: the final frame, in which all three routines run.
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()), inPlace);
    for (auto* r : {early.get(), target.get(), late.get()}) r->drop();
  }
}

TEST_F(FrameRoutineTest, DroppingStopsForGoodAndANullRoutineIsInert) {
  Ref<FrameRoutine> self;
  int calls = 0;
  // Captured by reference because `self` is still null here; it is assigned once `make` returns,
  // before the first frame calls the function.
  self = FrameRoutine::make(Value(fn([&](double) {
    ++calls;
    self->drop();
  })));
  program->frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(self->dropped());
  auto inert = FrameRoutine::make(Value());
  EXPECT_TRUE(inert->dropped());
  inert->drop();
}

TEST_F(FrameRoutineTest, TheRegisteredCountFollowsRegistrationsAndDrops) {
  const int64_t before = FrameRoutine::registered();
  auto a = FrameRoutine::make(recorder());
  Ref<FrameRoutine> once;
  once = FrameRoutine::make(Value(fn([&](double) { once->drop(); })));
  auto inert = FrameRoutine::make(Value());
  // Two, not three: a routine made from a null function is never registered.
  EXPECT_EQ(FrameRoutine::registered(), before + 2);
  program->frames(1);
  EXPECT_EQ(FrameRoutine::registered(), before + 1) << "dropped from its own step";
  a->drop();
  // A repeated drop must not lower the count a second time.
  a->drop();
  EXPECT_EQ(FrameRoutine::registered(), before);
}

TEST_F(FrameRoutineTest, ARewoundRoutineRunsAgainAsIfNew) {
  const int64_t before = FrameRoutine::registered();
  auto r = FrameRoutine::make(recorder());
  program->frames(2);
  r->rewind();  // not dropped: nothing changes
  EXPECT_EQ(FrameRoutine::registered(), before + 1);
  // Paused before the drop to show that a rewind clears the pause as well.
  r->set_paused(true);
  r->drop();
  // Lets time pass while dropped. A step measured from the drop would come out at the cap of 0.04
  // instead of 0.01.
  program->advance(1);
  steps.clear();
  r->rewind();
  EXPECT_FALSE(r->dropped());
  EXPECT_FALSE(r->paused());
  EXPECT_EQ(FrameRoutine::registered(), before + 1);
  program->clock.advanceBy(0.01);
  program->loop.frame();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_NEAR(steps[0], 0.01, 1e-9) << "measured from the rewind, not from the drop";

  // Dropped and rewound from its own step: not called again within that frame.
  int calls = 0;
  Ref<FrameRoutine> self;
  self = FrameRoutine::make(Value(fn([&](double) {
    self->drop();
    // Calls 1 to 3 rewind and the fourth does not. The first frame makes one call, the next three
    // make one each, and the last two find the routine dropped.
    if (++calls < 4) self->rewind();
  })));
  program->frames(1);
  EXPECT_EQ(calls, 1);
  program->frames(5);
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(self->dropped());
  r->drop();
  EXPECT_EQ(FrameRoutine::registered(), before);
  auto inert = FrameRoutine::make(Value());
  // With no function to run, a rewind leaves the routine dropped.
  inert->rewind();
  EXPECT_TRUE(inert->dropped());
}

TEST_F(FrameRoutineTest, ForgettingTheSharedClipStopsTheRoutinesOnIt) {
  const int64_t before = FrameRoutine::registered();
  auto r = FrameRoutine::make(recorder());
  // The temporary strong reference ends with this statement, so only the registration keeps the
  // routine alive until the reset.
  rt::Weak<FrameRoutine> unheld = FrameRoutine::make(recorder());
  FrameRoutine::resetEventGenerator();
  EXPECT_TRUE(r->dropped());
  EXPECT_TRUE(unheld.expired()) << "the registration was its only holder";
  EXPECT_EQ(FrameRoutine::registered(), before);
  program->reset();
}

TEST_F(FrameRoutineTest, AGroupPausesAndDropsItsMembers) {
  auto a = FrameRoutine::make(recorder());
  auto b = FrameRoutine::make(recorder());
  auto group = MultiRoutine::make(rt::array({Value(a), Value(b)}));
  program->frames(1);
  // Pausing through the group sets the flag on both members and on the group itself.
  FrameRoutine::applyPause(Value(group), true);
  EXPECT_TRUE(a->paused() && b->paused() && group->paused());
  steps.clear();
  program->frames(2);
  EXPECT_TRUE(steps.empty());
  group->drop();
  EXPECT_TRUE(a->dropped() && b->dropped() && group->dropped());
  // Dropping the group let go of its members, so `a` keeps the pause it was given earlier.
  group->set_paused(false);  // only the group's own flag changes now
  EXPECT_FALSE(group->paused());
  EXPECT_TRUE(a->paused());
}

TEST_F(FrameRoutineTest, AddAndRemoveByNameTakeAFunctionValue) {
  Value cls = FrameRoutine::staticClass().value();
  std::vector<std::string> seen;
  // Unlike a routine's function, this listener receives an event object rather than a step. The
  // same function value goes to `add` and `remove`, which is how the two calls refer to one
  // registration.
  Value listener = fn([&](Value e) { seen.push_back(toString(rt::getField(e, "type"))); });
  rt::callField(cls, "add", std::vector<Value>{listener});
  rt::callField(cls, "add", std::vector<Value>{listener});  // the same function is registered once
  program->frames(2);
  // Two frames give two entries; a double registration would have given four.
  EXPECT_EQ(seen, (std::vector<std::string>{"enterFrame", "enterFrame"}));
  rt::callField(cls, "remove", std::vector<Value>{listener});
  rt::callField(cls, "remove", std::vector<Value>{listener});  // a second removal does nothing
  program->frames(2);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace orv
