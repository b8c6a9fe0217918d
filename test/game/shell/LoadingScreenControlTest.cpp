// The loading screen's bar and its hiding, on the manual clock: a loading queue, an element standing
// for the screen and the two context events.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "framework/Context.h"
#include "framework/closures/Async.h"
#include "framework/closures/Call.h"
#include "framework/display/Element.h"
#include "game/shell/LoadingScreenControl.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using closures::Async;
using closures::Call;

class LoadingScreen : public test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    bar.clear();
    hiddenAt = -1;
    queue = Entity::create<Async>();
    Context::define(ORV_SYM("loadingThread"), Value(queue));
    Context::define(ORV_SYM("loadingScreen"),
                    Value(Entity::create<display::Element>(rt::record({{"name", "loadingScreen"}}))));
    control = LoadingScreenControl::install();
    Context::on(ORV_SYM("loadingScreen.progress"), Value(rt::fn([this](Value p) { bar.push_back(numericValue(p)); })));
    Context::on(ORV_SYM("loadingScreen.visible"), Value(rt::fn([this](Value v) {
                  if (!toBool(v) && hiddenAt < 0) hiddenAt = program->clock.now();
                })));
  }
  void TearDown() override {
    control = nullptr;
    queue = nullptr;
    TimedTest::TearDown();
  }

  /// Queues `n` jobs that wait until the queue is resumed.
  void addPausedJobs(int n) {
    // A routine paused before its first frame still runs that frame: let it run one first.
    queue->addJob(Value(rt::fn([] {})));
    program->frames(1);
    pause(true);
    for (int i = 0; i < n; ++i) queue->addJob(Value(rt::fn([] {})));
  }
  void pause(bool paused) { Context::call(ORV_SYM("loadingThread.paused"), Value(paused)); }
  /// What the queue would report.
  static void pending(int n) { Context::call(ORV_SYM("loadingThread.toDo"), Value(n)); }
  [[nodiscard]] double shown() const { return bar.empty() ? -1 : bar.back(); }
  [[nodiscard]] static bool visible() { return toBool(Context::lookup(ORV_SYM("loadingScreen.visible"))); }

  Ref<Async> queue;
  Ref<LoadingScreenControl> control;
  std::vector<double> bar;
  double hiddenAt = -1;
};

TEST_F(LoadingScreen, TheBarFollowsThePendingJobsThenTheIdleFramesAndNeverFalls) {
  addPausedJobs(10);
  Context::call(ORV_SYM("showLoadingScreen"), Value());
  EXPECT_TRUE(visible());
  EXPECT_DOUBLE_EQ(shown(), 0.05);
  program->advance(0.5);  // the tracking starts with 10 pending: most pending 10
  EXPECT_DOUBLE_EQ(shown(), 0.05) << "1 - 70/70 is below the starting value";

  pending(5);
  EXPECT_NEAR(shown(), 0.071, 5e-4);
  pending(0);
  EXPECT_NEAR(shown(), 0.143, 5e-4);
  program->frames(30);
  EXPECT_NEAR(shown(), 0.571, 5e-4);
  program->frames(30);
  EXPECT_DOUBLE_EQ(shown(), 1.0);
  program->frames(5);
  EXPECT_DOUBLE_EQ(shown(), 1.0);
  for (size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]) << "the bar moved back at write " << i;
}

TEST_F(LoadingScreen, APendingCountAboveTheHighestRaisesItInsteadOfMovingTheBar) {
  addPausedJobs(10);
  Context::call(ORV_SYM("showLoadingScreen"), Value());
  program->advance(0.5);
  pending(5);
  const double before = shown();
  const size_t writes = bar.size();
  pending(20);
  EXPECT_EQ(bar.size(), writes) << "no update when the count rises";
  program->frames(3);
  EXPECT_DOUBLE_EQ(shown(), before) << "1 - 80/80 is below what is shown";
  pending(0);
  EXPECT_NEAR(shown(), 1.0 - 60.0 / 80.0, 1e-9) << "most pending is now 20";
}

TEST_F(LoadingScreen, TheScreenHidesOnlyWhenEveryHideHasRunOutAndTheQueueHasBeenIdle) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int shows;
    std::vector<Value> hides;  // the values written to "hideLoadingScreen" right after the shows
    double busyUntil;          // the queue runs its jobs from this time on
    double earliest, latest;   // when the screen goes (latest infinite: it stays)
  } cases[] = {
      {"quick loading: the 3 s minimum", 1, {Value(3)}, 0, 3.0, 4.1},
      // The queue completes before the bar's tracking starts: the checks at 1 s and 2 s wait for
      // the 60 frames counted from 0.5 s; a hide of null counts as 0.
      {"an early completion waits for the idle frames", 1, {Value()}, 0, 2.0, 2.1},
      // The queue empties at 2 s; 60 idle frames later the next check succeeds.
      {"busy queue: idle for 60 frames after it empties", 1, {Value(0)}, 2.0, 3.0, 4.1},
      {"no hide request: it stays", 1, {}, 0, kNever, kNever},
      {"a queue that never completes: it stays", 1, {Value(0)}, kNever, kNever, kNever},
      {"two shows need two hides", 2, {Value(0)}, 0, kNever, kNever},
      {"two shows, two hides", 2, {Value(0), Value(1)}, 0, 2.0, 2.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    addPausedJobs(10);
    if (c.busyUntil < kNever) Call::delayed(Value(rt::fn([this] { pause(false); })), Value(c.busyUntil));
    for (int i = 0; i < c.shows; ++i) Context::call(ORV_SYM("showLoadingScreen"), Value());
    for (const Value& d : c.hides) Context::call(ORV_SYM("hideLoadingScreen"), d);
    while (hiddenAt < 0 && program->clock.now() < 10) program->frames(1);
    if (c.earliest == kNever) {
      EXPECT_LT(hiddenAt, 0) << "hidden at " << hiddenAt;
      EXPECT_TRUE(visible());
    } else {
      EXPECT_GE(hiddenAt, c.earliest - 1e-9);
      EXPECT_LE(hiddenAt, c.latest);
      EXPECT_FALSE(visible());
      EXPECT_DOUBLE_EQ(shown(), 1.0) << "the bar is full when the screen goes";
    }
  }
}

TEST(LoadingScreenProgress, CountdownAndPendingShareTheDenominator) {
  struct Case {
    int pending, countdown, mostPending;
    double expected;
  } cases[] = {{5, 60, 10, 0.0714}, {0, 60, 10, 0.1429}, {0, 30, 10, 0.5714}, {0, 0, 10, 1.0}, {1, 60, 1, 0.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(LoadingScreenControl::progress(c.pending, c.countdown, c.mostPending), c.expected, 1e-4)
        << c.pending << " pending, " << c.countdown << " frames to wait";
}

}  // namespace
}  // namespace orv::game
