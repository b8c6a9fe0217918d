// The first level's hints as a new player meets them, through the whole game: each one, once the
// level has started, holds the game, darkens the stage but for a hole over what it shows, points
// its arrow at it with its text in its bubble, and goes on a click anywhere, which lets the game
// run on and brings the next; the reference picture shows the first as the player sees it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/level/LevelDocument.h"
#include "game/mapItems/Hint.h"
#include "game/mapItems/HintBlockScreen.h"
#include "playthrough/Playthrough.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"
#include "support/ImageCompare.h"

namespace orv::game::playthrough::test {
namespace {

using rt::Point;
using rt::Value;

double timeLeft() { return rt::numericValue(Playthrough::value("level.level.time")); }

uint32_t overlayAlpha(const mapItems::HintBlockScreen& screen, Point at) {
  return screen.overlay()->getPixel32(static_cast<int>(at.x), static_cast<int>(at.y)) >> 24;
}

TEST(Tutorial, TheFirstLevelsHintsHoldTheGameShowTheirPlaceAndGoOnAClick) {
  const LevelDocument doc = LevelDocument::read(orv::test::buildDir() + "/content", "levelO0");
  Playthrough game;
  game.enterLevel("levelO0", "normalMode");
  auto* screen = Playthrough::value("hintBlockScreen").as<mapItems::HintBlockScreen>();
  ASSERT_NE(screen, nullptr);

  int read = 0;
  while (game.waitUntil(&Playthrough::hintShown, 3 * 60)) {
    SCOPED_TRACE("hint " + std::to_string(read + 1));
    // Settled: drifted in and faded in.
    game.seconds(0.6);
    mapItems::Hint* hint = Playthrough::showingHint();
    ASSERT_NE(hint, nullptr) << "the overlay shows without a hint over it";
    const std::string key = toString(hint->lookup(ORV_SYM("uid")));
    const Value entry = Playthrough::value("level.level." + key);
    ASSERT_EQ(entry.object(), hint) << "the hint is the level's " << key;
    if (read == 0) EXPECT_TRUE(orv::test::matchesReference(*game.screenshot(), "test/playthrough/data/levelHint.png"));

    // The game stands still under it.
    EXPECT_TRUE(toBool(Playthrough::value("paused")));
    EXPECT_TRUE(toBool(Playthrough::value("level.level.tutorialPause")));
    const double before = timeLeft();
    game.seconds(1);
    EXPECT_EQ(timeLeft(), before) << "the level's time runs under a hint";

    // Its text, in a bubble as tall as it and 60 more, with the mark that asks for a click.
    const Value words = hint->lookup(ORV_SYM("message.text"));
    EXPECT_FALSE(toString(words).empty());
    const Point textSize = hint->lookup(ORV_SYM("message.textDimensions")).pointValue();
    EXPECT_EQ(hint->dimensions(), (Point{260, std::max(textSize.y + 60, 90.0)}));
    EXPECT_TRUE(toBool(hint->lookup(ORV_SYM("continueMark.visible"))));
    EXPECT_FALSE(toBool(hint->lookup(ORV_SYM("closeBtn.visible"))));

    // It stands 60 px from its target on the side its entry names, its arrow towards the target,
    // and the overlay is clear over the target and half dark far from it.
    Value described;
    rt::forEachItem(doc.items, [&](const Value& e) {
      if (toString(Dynamo::get(e, ORV_SYM("uid"))) == key) described = e;
    });
    ASSERT_FALSE(described.isNull());
    const std::string side = toString(Dynamo::get(described, ORV_SYM("align")));
    const std::vector<Value> xy = rt::itemsOf(Dynamo::get(described, ORV_SYM("target")));
    ASSERT_EQ(xy.size(), 2u);
    const Point target{xy[0].floatValue(), xy[1].floatValue()};
    Point expected = target;
    const double m = mapItems::Hint::MARGIN;
    if (side == "top") expected.y -= m;
    if (side == "bottom") expected.y += m;
    if (side == "left") expected.x -= m;
    if (side == "right") expected.x += m;
    EXPECT_EQ(hint->pos(), expected) << side;
    EXPECT_FALSE(hint->lookup(ORV_SYM("arrow.alignment")).isNull()) << "the arrow has no place for " << side;
    Point light = target;
    const Value given = Dynamo::get(described, ORV_SYM("hShift"));
    const std::vector<Value> shift = given.isNull() ? std::vector<Value>{} : rt::itemsOf(given);
    if (shift.size() == 2) light = light + Point{shift[0].floatValue(), shift[1].floatValue()};
    EXPECT_EQ(overlayAlpha(*screen, light), 0u) << "the hole is not over " << light.x << "," << light.y;
    const Point far{light.x < 512 ? 1000.0 : 20.0, light.y < 384 ? 740.0 : 30.0};
    EXPECT_EQ(overlayAlpha(*screen, far), 128u);

    // A click anywhere takes it away and lets the game run on.
    ASSERT_TRUE(game.readHint());
    game.seconds(0.2);
    EXPECT_FALSE(toBool(Playthrough::value("paused")));
    const double running = timeLeft();
    game.frames(6);
    if (!Playthrough::hintShown()) EXPECT_LT(timeLeft(), running) << "the time does not run on after the hint";
    game.seconds(0.4);
    EXPECT_EQ(hint->alpha(), 0) << "a clicked hint fades out";
    ++read;
  }
  // The road, the producers, the goal and its task panel, the bonus panel, the bonus's altar and farm.
  EXPECT_GE(read, 6);
  EXPECT_EQ(Playthrough::showingHint(), nullptr);
  const double running = timeLeft();
  game.seconds(1);
  EXPECT_LT(timeLeft(), running);
}

}  // namespace
}  // namespace orv::game::playthrough::test
