/*
 * Checks the upgrade arrow: the pictures it asks for, its bobbing, and its answer to pointer
 * commands. Values are read through dotted paths into the nested wrapper, body and button, and
 * frames are advanced by hand so that changes can reach them.
 */
#include "game/mapItems/UpgradeBtn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/effects/EffectsFixture.h"

namespace orv::game::test {
namespace {

using mapItems::UpgradeBtn;

class UpgradeBtnTest : public EffectsTest {
 protected:
  void TearDown() override {
    if (arrow) arrow->drop();
    arrow = nullptr;
    EffectsTest::TearDown();
  }
  std::string arrowSet() { return toString(arrow->lookup(ORV_SYM("wrapper.body.btn.frameSet"))); }
  double bodyY() { return arrow->lookup(ORV_SYM("wrapper.body.pos")).pointValue().y; }
  Ref<UpgradeBtn> arrow;
};

TEST_F(UpgradeBtnTest, TheArrowBobsAndAnswersThePointer) {
  arrow = UpgradeBtn::create(rt::record({{"name", "upgradeButton"}, {"x", 35}, {"y", 15}}));
  EXPECT_EQ(arrow->lookup(ORV_SYM("pos")).pointValue().x, 35);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "interface/upgradeBtn0"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "interface/buttonBack"), asked.end());

  // Both extremes start at 0 and are widened over 60 frames, so the body must go both above and
  // below its rest line to reach about -3 and 3.
  double low = 0, high = 0;
  for (int i = 0; i < 60; ++i) {
    program->frames(1);
    low = std::min(low, bodyY());
    high = std::max(high, bodyY());
  }
  EXPECT_NEAR(low, -3, 0.5);
  EXPECT_NEAR(high, 3, 0.5);

  arrow->call(ORV_SYM("mouseOver"), Value());
  program->frames(1);
  EXPECT_TRUE(toBool(arrow->lookup(ORV_SYM("mouseOverFlag"))));
  EXPECT_EQ(arrowSet(), "over");
  arrow->call(ORV_SYM("mouseDown"), Value());
  program->frames(1);
  EXPECT_EQ(arrowSet(), "over") << "pressed keeps the last picture";
  arrow->call(ORV_SYM("mouseOut"), Value());
  program->frames(1);
  EXPECT_EQ(arrowSet(), "up");

  // Hiding the wrapper hides what is inside it, while the button's own `visible` flag is
  // untouched.
  arrow->call(ORV_SYM("wrapper.visible"), Value(false));
  EXPECT_TRUE(toBool(arrow->lookup(ORV_SYM("visible")))) << "the button stays";
}

}  // namespace
}  // namespace orv::game::test
