/*
 * Runs an FPS meter on a clock the tests move by hand and checks its sample ring, its text and its
 * timer. Samples gather frame by frame while the meter is on the stage, and once enough are in,
 * the readout turns from N/A to a rate. Leaving the stage and returning starts the ring afresh.
 */
#include "framework/scaffolding/FPS.h"

#include <gtest/gtest.h>

#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "support/Headless.h"

namespace orv::scaffolding {
namespace {

class FPSTest : public test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    // Start on a running loop: one frame has passed before the test's routines begin.
    program->frames(1);
  }
  // Made with the fixture, so before SetUp() runs; sampling starts when a test adds it to the
  // stage.
  rt::Ref<FPS> fps = FPS::make();
  [[nodiscard]] std::string readout() const { return fps->outputField().text(); }
};

TEST_F(FPSTest, ReadoutUnderTheManualClock) {
  program->stage().setFrameRate(50);
  program->stage().addChild(fps.get());
  // Nine samples are one short of a readout; the tenth, below, brings the first number.
  program->frames(9);
  fps->onShow();
  EXPECT_EQ(readout(), "FPS: N/A");
  program->frames(1);
  fps->onShow();
  EXPECT_EQ(readout(), "FPS: 50");
  program->advance(0.2);
  // 0.2 s at 50 frames a second adds 10 samples to the 10 before. The 20 samples span 19
  // intervals, 0.38 s, and 19 / 0.38 = 50.
  EXPECT_EQ(fps->bufferSize(), 20);
  // 20 ms frames. Dividing the span by the sample count instead of the intervals would read 52.
  EXPECT_EQ(readout(), "FPS: 50");
  program->advance(1.0);
  EXPECT_EQ(fps->bufferSize(), FPS::MAX_BUFFER_SIZE);
  EXPECT_EQ(readout(), "FPS: 50");
}

TEST_F(FPSTest, RestartsItsRingAndTimerWithTheStage) {
  program->stage().addChild(fps.get());
  program->advance(1.0);
  EXPECT_NE(readout(), "FPS: N/A");
  program->stage().removeChild(fps.get());
  size_t running = platform::Timer::runningCount();
  program->advance(1.0);
  program->stage().addChild(fps.get());
  EXPECT_EQ(platform::Timer::runningCount(), running + 1);
  EXPECT_EQ(fps->bufferSize(), 0);
  program->advance(0.1);
  EXPECT_LT(fps->bufferSize(), 10);
}

TEST_F(FPSTest, HidingTwiceRemovesTheFieldOnceAndSamplingGoesOn) {
  program->stage().addChild(fps.get());
  EXPECT_FALSE(fps->set_active(false));
  EXPECT_FALSE(fps->set_active(false));
  EXPECT_EQ(fps->numChildren(), 0);
  program->frames(3);
  EXPECT_EQ(fps->bufferSize(), 3);
  fps->set_active(true);
  fps->set_active(true);
  EXPECT_EQ(fps->numChildren(), 1);
}

// The ring's place and size written by name with any number stay in the ring, and the meter goes
// on sampling and reading out.
TEST_F(FPSTest, ItsRingWrittenByNameStaysInTheRing) {
  // The index wraps modulo 30 and the size is held to 0..30: -1 becomes 29 and 0, and index
  // 2147483647 leaves 7, as 30 * 71582788 is 2147483640. The lowest int is spelled as a
  // subtraction because 2147483648 does not fit an int.
  const struct Case {
    int index, size, indexAfter, sizeAfter;
  } cases[] = {{-1, -1, 29, 0}, {2147483647, 2147483647, 7, 30}, {-2147483647 - 1, 31, 22, 30}, {12, 15, 12, 15}};
  program->stage().addChild(fps.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + ", " + std::to_string(c.size));
    rt::setField(Value(fps), Sym("_currFrameIdx"), Value(c.index));
    rt::setField(Value(fps), Sym("_bufferSize"), Value(c.size));
    EXPECT_EQ(rt::getField(Value(fps), Sym("_currFrameIdx")).intValue(), c.indexAfter);
    EXPECT_EQ(rt::getField(Value(fps), Sym("_bufferSize")).intValue(), c.sizeAfter);
    program->advance(1.0);
    EXPECT_EQ(fps->bufferSize(), FPS::MAX_BUFFER_SIZE);
    EXPECT_NE(readout(), "FPS: N/A");
  }
}

TEST_F(FPSTest, ReachableByName) {
  FPS::staticClass();
  auto made = rt::Registry::instance().create("scaffolding.FPS", rt::array({0x00FF00}).array()->items());
  auto* f = dynamic_cast<FPS*>(made.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->outputField().textColor(), 0x00FF00u);
  EXPECT_EQ(FPS::staticClass().staticMember("MAX_BUFFER_SIZE")->get().intValue(), 30);
}

}  // namespace
}  // namespace orv::scaffolding
