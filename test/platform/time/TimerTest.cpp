#include "platform/time/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/offscreen/OffscreenBackend.h"
#include "platform/time/Clock.h"
#include "platform/display/MainLoop.h"
#include "runtime/Error.h"

namespace orv::platform {
namespace {

using ::testing::HasSubstr;

/// Installs a manual clock for one test and stops every timer it started.
class TimerTest : public ::testing::Test {
 protected:
  TimerTest() { setClock(&clock_); }
  ~TimerTest() override {
    for (auto& t : started_) t->stop();
    setClock(nullptr);
  }
  rt::Ref<Timer> start(double delayMs, int* ticks) {
    auto t = Timer::make(delayMs);
    t->on(Timer::timerEvent(), [ticks](Event&) { ++*ticks; });
    t->start();
    started_.push_back(t);
    return t;
  }

  ManualClock clock_;
  std::vector<rt::Ref<Timer>> started_;
};

TEST_F(TimerTest, ADelayThatIsNoFiniteNumberIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double delay;
    const char* text;
  };
  const Case cases[] = {{nan, "NaN"}, {inf, "Infinity"}, {-inf, "-Infinity"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { (void)Timer::make(c.delay); },
                ::testing::ThrowsMessage<rt::Error>(HasSubstr(std::string("finite number of milliseconds, not ") + c.text)));
    auto t = Timer::make(10);
    EXPECT_THROW(t->setDelay(c.delay), rt::Error);
    EXPECT_EQ(t->delay(), 10);
  }
  EXPECT_EQ(Timer::make(-5)->delay(), 0) << "a negative delay still means as soon as possible";
}

TEST_F(TimerTest, AdvanceRefusesATimeThatIsNegativeOrNotFinite) {
  offscreen::OffscreenBackend backend(10, 10);
  MainLoop loop(backend);
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
    EXPECT_THAT([&] { loop.advance(seconds); },
                ::testing::ThrowsMessage<rt::Error>(HasSubstr("finite, non-negative number of seconds")));
  }
  EXPECT_EQ(clock_.now(), 0);
  loop.advance(0.1);
  EXPECT_NEAR(clock_.now(), 0.1, 1e-12);
}

// A loop that falls behind gets one tick per elapsed delay, but after a long gap only the latest
// thousand: a suspended machine must not wake to millions of ticks in one call.
TEST_F(TimerTest, CatchUpAfterAGapIsOneTickPerDelayUpToAThousand) {
  struct Case {
    const char* name;
    double delayMs;
    double gapSeconds;
    int ticks;
  };
  // Delays of whole powers of two seconds keep the clock arithmetic exact.
  const double step = 1.953125;  // 2^-9 s in milliseconds
  const Case cases[] = {
      {"a short stall", 62.5, 0.5, 8},
      {"exactly the bound", step, step /* seconds: a thousand delays */, 1000},
      {"an hour asleep", step, 3600, 1000},
      {"an hour asleep, slow timer", 1000, 3600, 1000},
      {"a day asleep, hourly timer", 3600 * 1000.0, 24 * 3600, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.setNow(0);
    int ticks = 0;
    auto t = start(c.delayMs, &ticks);
    clock_.setNow(c.gapSeconds);
    Timer::runDue();
    EXPECT_EQ(ticks, c.ticks);
    // The timer goes on at its own pace from where it is.
    Timer::runDue();
    EXPECT_EQ(ticks, c.ticks);
    clock_.setNow(c.gapSeconds + c.delayMs / 1000);
    Timer::runDue();
    EXPECT_EQ(ticks, c.ticks + 1);
    t->stop();
  }
}

}  // namespace
}  // namespace orv::platform
