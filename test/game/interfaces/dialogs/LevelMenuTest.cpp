/*
 * Checks the menu shown over a level, largely by its timing. Tests write `show`, `close` or a
 * button's click key, advance the headless clock and read the body's position and alpha. Closing
 * has two stages, a sinking body and then hiding together with the event named by the reason,
 * whereas the buttons that ask first fire their event at once and leave the menu up.
 */
#include "game/interfaces/dialogs/LevelMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/dialogs/DialogFixture.h"

namespace orv::game::interfaces::test {
namespace {

class LevelMenuTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    menu = Entity::create<LevelMenu>();
  }
  void TearDown() override {
    menu = nullptr;
    DialogTest::TearDown();
  }

  [[nodiscard]] bool visible() const { return toBool(menu->lookup(ORV_SYM("visible"))); }
  // An offset from the resting place, growing downwards: 0 is fully open, larger values are lower.
  [[nodiscard]] double bodyY() const { return menu->lookup(ORV_SYM("body.pos")).pointValue().y; }
  [[nodiscard]] double bodyAlpha() const { return menu->lookup(ORV_SYM("body.alpha")).floatValue(); }

  Ref<LevelMenu> menu;
};

TEST_F(LevelMenuTest, OpensByRisingIntoPlace) {
  EXPECT_FALSE(visible());
  menu->call(ORV_SYM("show"), Value());
  EXPECT_TRUE(visible());
  program->frames(1);
  EXPECT_GT(bodyY(), 100) << "starts 200 pixels low";
  EXPECT_LT(bodyAlpha(), 0.5);
  program->advance(0.35);
  // Compared exactly: the movement has to land on its end values, not merely come near them.
  EXPECT_DOUBLE_EQ(bodyY(), 0);
  EXPECT_DOUBLE_EQ(bodyAlpha(), 1);
}

TEST_F(LevelMenuTest, ASecondShowWhileOpeningDoesNotRestartTheRise) {
  menu->call(ORV_SYM("show"), Value());
  program->advance(0.15);
  const double halfway = bodyY();
  menu->call(ORV_SYM("show"), Value());
  program->frames(1);
  // A restarted rise would put the body back near its low starting point; the one pixel is slack.
  EXPECT_LT(bodyY(), halfway + 1) << "the body did not drop back";
  // With the 0.15 s and the single frame before it, this passes 0.32 s since the first show. A
  // rise restarted by the second show would have had little more than 0.17 s and still be under
  // way.
  program->advance(0.17);
  EXPECT_DOUBLE_EQ(bodyY(), 0) << "the first rise ended on time";
  EXPECT_DOUBLE_EQ(bodyAlpha(), 1);
}

TEST_F(LevelMenuTest, ClosingSinksTheMenuThenHidesItAndFiresTheReason) {
  const struct {
    const char* how;  // a button of the body, or the reason written to `close`
    const char* event;
  } cases[] = {{"body.continueBtn.click", "continue"}, {"restart", "restart"}, {"exit", "exit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    menu->call(ORV_SYM("show"), Value());
    program->advance(0.4);
    Log fired(*menu, c.event);
    const std::string how = c.how;
    // A dot marks a key path to a button, which is clicked; a bare word is a reason, written to
    // `close`.
    if (how.find('.') != std::string::npos) {
      menu->call(rt::Sym(how), Value());
    } else {
      menu->call(ORV_SYM("close"), Value(c.how));
    }
    program->advance(0.25);
    EXPECT_TRUE(visible()) << "still sinking";
    EXPECT_GT(bodyY(), 200);
    EXPECT_EQ(fired.size(), 0u);
    // The close is still running at 0.25 s and done by 0.35 s, so the hiding and the event both
    // fall between these two checks.
    program->advance(0.1);
    EXPECT_FALSE(visible());
    EXPECT_EQ(fired.size(), 1u);
    // A further second shows that the event is not repeated.
    program->advance(1);
    EXPECT_EQ(fired.size(), 1u);
  }
}

TEST_F(LevelMenuTest, RestartOptionsAndExitAskFirstAndLeaveTheMenuOpen) {
  const struct {
    const char* button;
    const char* event;
  } cases[] = {{"restartBtn", "askRestart"}, {"optionsBtn", "options"}, {"exitBtn", "askExit"}};
  menu->call(ORV_SYM("show"), Value());
  program->advance(0.4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Log asked(*menu, c.event);
    // Logging `close` as well tells a menu that stayed open from one that was asked to close. The
    // menu is opened once, so each button also finds it as the previous one left it.
    Log closed(*menu, "close");
    menu->call(rt::Sym(std::string("body.") + c.button + ".click"), Value());
    EXPECT_EQ(asked.size(), 1u) << "at once";
    program->advance(0.5);
    EXPECT_TRUE(visible());
    EXPECT_EQ(closed.size(), 0u);
    EXPECT_DOUBLE_EQ(bodyY(), 0);
  }
}

TEST_F(LevelMenuTest, TheResultButtonsShowOnlyInTestModeAndHandTheirResultToTheProfile) {
  Log results(*profile, "applyLevelResults");
  for (int n = 0; n <= 4; ++n) {
    const std::string name = "testBtn" + std::to_string(n);
    EXPECT_FALSE(toBool(menu->lookup(rt::Sym(name + ".visible")))) << name;
  }
  // The flag changes after the menu was built, so the buttons must follow the context and not a
  // value read at creation.
  Context::call(ORV_SYM("testMode"), Value(true));
  for (int n = 0; n <= 4; ++n) {
    const std::string name = "testBtn" + std::to_string(n);
    EXPECT_TRUE(toBool(menu->lookup(rt::Sym(name + ".visible")))) << name;
    menu->call(rt::Sym(name + ".click"), Value());
  }
  // Button n writes n to the profile's `applyLevelResults`, in the order of the clicks.
  EXPECT_EQ(results.entries, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_FALSE(visible()) << "the buttons do not open the menu";
}

TEST_F(LevelMenuTest, ACloseWhileHiddenStillEndsWithTheReason) {
  Log fired(*menu, "continue");
  menu->call(ORV_SYM("close"), Value("continue"));
  EXPECT_TRUE(fired.entries.empty());
  // The closing time runs even though there is nothing to see: no event at once, one by 0.35 s.
  program->advance(0.35);
  EXPECT_FALSE(visible());
  EXPECT_EQ(fired.size(), 1u);
}

}  // namespace
}  // namespace orv::game::interfaces::test
