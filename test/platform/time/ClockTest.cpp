/*
 * Checks that clock() follows an installed ManualClock until setClock(nullptr) removes it.
 */
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

namespace orv::platform {

TEST(Clock, ManualClockMovesOnlyWhenAdvancedAndCanBeInstalled) {
  ManualClock manual(1000.0);
  setClock(&manual);
  EXPECT_EQ(clock().now(), 0.0);
  manual.advanceBy(0.25);
  EXPECT_EQ(clock().now(), 0.25);
  // Wall time is the constructor's start plus the advance: 1000.0 + 0.25.
  EXPECT_EQ(clock().wallSeconds(), 1000.25);
  setClock(nullptr);
  EXPECT_NE(&clock(), &manual);
  EXPECT_GT(clock().wallSeconds(), 1.6e9);
}

}  // namespace orv::platform
