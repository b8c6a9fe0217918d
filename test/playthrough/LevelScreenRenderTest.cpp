// The level screen as the player sees it a few seconds into the first level, drawn offscreen and
// compared with a committed picture: the map with its items and walking workers, the hover panel
// and ground ellipse over an item, rising resource icons, and every indicator of the interface
// (counters, timer, production shards, the three altar effects, the task panels).

#include <gtest/gtest.h>

#include "framework/Context.h"
#include "playthrough/Playthrough.h"
#include "support/ImageCompare.h"

namespace orv::game::playthrough::test {
namespace {

using rt::Value;

TEST(LevelScreen, AFewSecondsIntoTheFirstLevelLooksLikeItsReference) {
  Playthrough game;
  game.enterLevel("levelO0", "normalMode");
  // The first level's hints read and clicked away, as a new player does.
  while (game.waitUntil(&Playthrough::hintShown, 2 * 60)) ASSERT_TRUE(game.readHint());
  // Both piles ordered: the workers set off along the road.
  ASSERT_TRUE(game.click("pile2"));
  ASSERT_TRUE(game.click("pile1"));
  // The altar effects, as the altars would grant them.
  for (const char* effect : {"timerFrozen", "goldenSheepVisible", "speedBoost"}) Context::call(rt::Sym(effect), Value(true));
  // Past the first pile's clearing, whose materials rise from it and light their counter.
  ASSERT_TRUE(game.waitUntil([] { return rt::numericValue(Playthrough::value("level.level.materials")) > 0; }, 20 * 60));
  game.seconds(0.3);
  // The pointer over the broken altar: its panel and ellipse show.
  ASSERT_TRUE(game.hover("altarHermes1"));
  game.seconds(0.4);

  auto shot = game.screenshot();
  ASSERT_GT(shot->width(), 0);
  EXPECT_TRUE(orv::test::matchesReference(*shot, "test/playthrough/data/levelScreen.png"));
}

}  // namespace
}  // namespace orv::game::playthrough::test
