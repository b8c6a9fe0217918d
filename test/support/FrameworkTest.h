#pragma once

#include <gtest/gtest.h>

#include "framework/Context.h"
#include "framework/scaffolding/Clicker.h"

namespace orv::test {

/// Starts every test with a fresh global context and fresh instance counts.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context::reset();
    scaffolding::Clicker::reset();
  }
  void TearDown() override { Context::reset(); }
};

}  // namespace orv::test
