// The level map as the player sees it, drawn offscreen and compared with a committed picture.

#include <gtest/gtest.h>

#include "game/interfaces/menus/PickerFixture.h"
#include "framework/Maths.h"
#include "support/ImageCompare.h"

namespace orv::game::interfaces::test {
namespace {

TEST_F(PickerTest, TheMapOfAProfileFourLevelsInLooksLikeItsReference) {
  // Fixed rates for the bobbing badges, so the frame is the same every run.
  Maths::seed(4);
  auto progress = rt::Array::make();
  for (int i = 0; i < 40; ++i) progress->push(Value(i < 5 ? 4 - i : 0));
  Context::call(Sym("currentProfile"), Value(makeProfile(4, Value(progress))));
  build();
  program->advance(1);

  auto& backend = *program->backend;
  backend.render();
  auto shot = backend.capture();
  ASSERT_EQ(shot->width(), 1024);
  EXPECT_TRUE(orv::test::matchesReference(*shot, "test/game/interfaces/menus/data/levelPicker.png"));
}

}  // namespace
}  // namespace orv::game::interfaces::test
