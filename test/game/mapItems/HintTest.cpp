/*
 * Follows tutorial hints from show to hide: the optional delay, the pause, the order to the
 * overlay, the bubble's drift and fade, and the click or timeout that ends them. The first fixture
 * replaces the overlay with an entity that logs its orders, so position, size and number of shows
 * can be compared as text. The second uses a level and the real overlay, to check what they do
 * together with the music and the tutorialPause flag. In both, the overlay must stand in the
 * Context before a hint is shown, and a hint that was hidden or cancelled can't be shown again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "game/level/LevelFixture.h"
#include "game/mapItems/Hint.h"
#include "game/mapItems/HintBlockScreen.h"
#include "game/mapItems/SceneFixture.h"

namespace orv::game::test {
namespace {

using mapItems::Hint;
using rt::Point;

/// Hints over a stand-in overlay that logs its orders ("show <x>,<y> <size>", "hide"); the level's
/// values entity holds the target items.
class HintTest : public SceneTest {
 protected:
  // The base fixture comes first, as the entities, the Context and values used below depend on it.
  // tutorialPause starts as false, so a later true can only come from a hint.
  void SetUp() override {
    SceneTest::SetUp();
    overlay = Entity::create<Entity>(rt::record({{"strict", false}}));
    // Position and size are turned into text when the order arrives, so each entry keeps what was
    // passed at that moment.
    overlay->on(ORV_SYM("show"), Value(rt::fn([this](Value p) {
                  const Point at = Dynamo::get(p, ORV_SYM("pos")).pointValue();
                  orders.push_back("show " + toString(Value(at.x)) + "," + toString(Value(at.y)) + " " +
                                   toString(Dynamo::get(p, ORV_SYM("size"))));
                })));
    overlay->on(ORV_SYM("hide"), Value(rt::fn([this](Value) { orders.push_back("hide"); })));
    Context::define(ORV_SYM("hintBlockScreen"), Value(overlay));
    values->call(ORV_SYM("tutorialPause"), Value(false));
  }
  void TearDown() override {
    for (auto& h : hints_) h->drop();
    hints_.clear();
    overlay = nullptr;
    SceneTest::TearDown();
  }
  Ref<Hint> hint(const Value& params) {
    auto h = Hint::create(params);
    hints_.push_back(h);
    return h;
  }
  static bool paused() { return toBool(Context::lookup(ORV_SYM("paused"))); }
  void clickOverlay() { overlay->call(ORV_SYM("click"), Value()); }

  Ref<Entity> overlay;
  std::vector<std::string> orders;

 private:
  std::vector<Ref<Hint>> hints_;
};

TEST_F(HintTest, AFreezingHintDriftsInPausesTheGameAndAClickEndsIt) {
  auto h = hint(rt::record({{"text", "hintRepair"}, {"align", "top"}}));
  EXPECT_EQ(h->alpha(), 0);
  EXPECT_EQ(toString(h->lookup(ORV_SYM("uid"))), "hintRepair");
  EXPECT_EQ(toString(h->lookup(ORV_SYM("zLayer"))), "hints");
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  EXPECT_TRUE(paused());
  EXPECT_TRUE(toBool(values->lookup(ORV_SYM("tutorialPause"))));
  // No target was given, so the hole lies at (512, 384), the middle of a 1024 by 768 screen, with
  // the size "small".
  EXPECT_EQ(orders, std::vector<std::string>{"show 512,384 small"});
  program->frames(1);
  // With align "top" the bubble starts 20 px above the target, at 384 - 20 = 364, and ends 60 px
  // above it, at 324. The tolerance of 2 allows for the first step of the motion.
  EXPECT_NEAR(h->pos().y, 364, 2) << "from 20 px above the target";
  EXPECT_FALSE(toBool(h->lookup(ORV_SYM("closeBtn.visible"))));
  EXPECT_TRUE(toBool(h->lookup(ORV_SYM("continueMark.visible"))));

  seconds(0.6);  // the hint's own motion runs through the pause
  EXPECT_EQ(h->pos(), (Point{512, 324}));
  EXPECT_EQ(h->alpha(), 1);

  clickOverlay();
  // The pause ends with the click itself, while the fade out still needs the time that follows.
  EXPECT_FALSE(paused());
  EXPECT_EQ(orders.back(), "hide");
  seconds(0.4);
  EXPECT_EQ(h->alpha(), 0);
  EXPECT_TRUE(toBool(values->lookup(ORV_SYM("tutorialPause")))) << "the level clears its own flag";
}

TEST_F(HintTest, AClickInTheFirstFrameOfAFreezingHintStillUnpauses) {
  auto h = hint(rt::record({{"align", "left"}}));
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  ASSERT_TRUE(paused());
  // After a single frame the game is already paused, so ignoring a click on a hint that is still
  // transparent would leave the player stuck.
  clickOverlay();  // before its fade has shown anything
  EXPECT_FALSE(paused());
  EXPECT_EQ(orders.back(), "hide");
}

TEST_F(HintTest, ATimedHintRunsWithTheGameAndHidesAfterItsUnpausedDuration) {
  auto h = hint(rt::record({{"freeze", false}, {"duration", 5}, {"target", rt::array({100, 200})}}));
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  EXPECT_FALSE(paused());
  EXPECT_TRUE(toBool(h->lookup(ORV_SYM("closeBtn.visible"))));
  EXPECT_FALSE(toBool(h->lookup(ORV_SYM("continueMark.visible"))));
  EXPECT_EQ(orders, std::vector<std::string>{"show 100,200 small"}) << "every hint opens the overlay";
  clickOverlay();
  // The count is still 1, so the click added no "hide": a hint that doesn't freeze ends by its
  // time or its close button.
  EXPECT_EQ(orders.size(), 1u) << "only a freezing hint waits for the overlay";

  // Unpaused time adds up to 3 + 1.9 = 4.9 s, still short of the 5 s duration, and the last 0.2 s
  // brings it to 5.1 s. If the 4 paused seconds counted, the hint would hide during the pause.
  seconds(3);
  pause(true);
  seconds(4);
  pause(false);
  EXPECT_EQ(orders.size(), 1u);
  seconds(1.9);
  EXPECT_EQ(orders.size(), 1u);
  seconds(0.2);
  EXPECT_EQ(orders.back(), "hide");
}

TEST_F(HintTest, TheBubbleIsAsHighAsItsMessageAndSixtyMoreButNeverBelowNinety) {
  auto h = hint(rt::record({{"align", "top"}}));
  const struct {
    // The height is the message's plus 60, but at least 90: 30 gives exactly 90, 31 gives 91 and
    // 100 gives 160. The width also grows by 60, from 200 to 260.
    double message, bubble;
  } cases[] = {{0, 90}, {10, 90}, {30, 90}, {31, 91}, {100, 160}};
  for (const auto& c : cases) {
    h->call(ORV_SYM("message.textDimensions"), Value(Point{200, c.message}));
    EXPECT_EQ(h->lookup(ORV_SYM("dimensions")).pointValue(), (Point{260, c.bubble})) << c.message;
  }
}

TEST_F(HintTest, AnAlignOutsideTheFourSidesLeavesTheBubbleOnItsTargetWithNothingPlacedBySide) {
  // "Top" is among the cases because the side names are matched with their case, so it counts as
  // unknown just like "middle" and null.
  for (const Value& align : {Value("middle"), Value("Top"), Value()}) {
    SCOPED_TRACE(toString(align));
    orders.clear();
    auto h = hint(rt::record({{"align", align}, {"target", rt::array({100, 200})}}));
    h->call(ORV_SYM("show"), Value());
    program->frames(2);  // it appears, then starts to move
    EXPECT_EQ(h->pos(), (Point{100, 200})) << "no margin and no drift";
    seconds(0.6);
    EXPECT_EQ(h->pos(), (Point{100, 200}));
    EXPECT_TRUE(h->lookup(ORV_SYM("pivot")).isNull());
    // The null align is left out here, so the arrow is checked only for the two strings.
    if (align.isString()) {  // a frame name the arrow has no place for
      EXPECT_TRUE(h->lookup(ORV_SYM("arrow.alignment")).isNull());
      EXPECT_TRUE(h->lookup(ORV_SYM("arrow.pivot")).isNull());
    }
    EXPECT_EQ(orders, std::vector<std::string>{"show 100,200 small"});
    // Ends the freezing hint, so the next round starts unpaused; its "hide" is removed by the
    // clear at the top of the loop.
    clickOverlay();
  }
}

TEST_F(HintTest, TheCloseButtonHidesATimedHint) {
  auto h = hint(rt::record({{"freeze", false}}));
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  h->call(ORV_SYM("closeBtn.click"), Value());
  EXPECT_EQ(orders.back(), "hide");
}

TEST_F(HintTest, AnItemTargetGivesThePointAndItsGroundMarkTheHoleAndHShiftMovesOnlyTheHole) {
  // The item's ground mark "big" wins over the hint's own size "medium" in the order below.
  partner("altar1", Point{300, 400})->call(ORV_SYM("groundMark"), Value("big"));
  auto h = hint(rt::record({{"target", "altar1"}, {"align", "right"}, {"size", "medium"}, {"hShift", rt::array({30, 0})},
                            {"noMove", true}, {"noFade", true}}));
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  // hShift moves the hole from 300 to 330, while the bubble is still measured from the item
  // itself: 300 + 60 = 360.
  EXPECT_EQ(orders, std::vector<std::string>{"show 330,400 big"});
  // noMove and noFade skip the drift and the fade, so one frame is enough for the final position
  // and full alpha.
  EXPECT_EQ(h->pos(), (Point{360, 400})) << "in place at once, 60 px right of the item";
  EXPECT_EQ(h->alpha(), 1);
}

TEST_F(HintTest, TheDelayWaitsOnUnpausedTimeAndAHideMeanwhileCancelsTheHint) {
  auto h = hint(rt::record({{"delay", 1}}));
  int fired = 0;
  // Counts only true values. The event comes with the call to show, before the delay has run.
  h->on(ORV_SYM("alreadyFired"), Value(rt::fn([&fired](Value v) { fired += toBool(v) ? 1 : 0; })));
  h->call(ORV_SYM("show"), Value());
  EXPECT_EQ(fired, 1);
  pause(true);
  // These 2 s would use up the 1 s delay twice over if paused time counted. Afterwards 0.5 s is
  // too short, and 0.5 + 0.6 = 1.1 s is enough.
  seconds(2);
  pause(false);
  seconds(0.5);
  EXPECT_TRUE(orders.empty());
  seconds(0.6);
  EXPECT_EQ(orders.size(), 1u);

  auto later = hint(rt::record({{"delay", 1}}));
  later->call(ORV_SYM("show"), Value());
  later->call(ORV_SYM("hide"), Value());
  // The first hint has paused the game, and a delay advances only on unpaused time. Without this
  // click the waits below would prove nothing, as the second hint couldn't appear in any case.
  clickOverlay();  // ends the first hint
  orders.clear();
  seconds(2);
  later->call(ORV_SYM("show"), Value());
  seconds(2);
  EXPECT_TRUE(orders.empty()) << "a hint cancelled while waiting never shows, and never again";
  EXPECT_FALSE(paused());
}

TEST_F(HintTest, AHiddenHintNeverShowsAgain) {
  auto h = hint(rt::record({}));
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  clickOverlay();
  orders.clear();
  // The second show must neither send an order nor pause the game, even after a full second.
  h->call(ORV_SYM("show"), Value());
  seconds(1);
  EXPECT_TRUE(orders.empty());
  EXPECT_FALSE(paused());
}

// ---- With the level and the real overlay

class HintInLevelTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    LevelTestAccess::subscribeMusic(*level);
    // The music player hears each fade-out as its key.
    auto fadeOuts = fades_;
    // The listener captures its own shared pointer to the counter and not the fixture, so the
    // counter lives as long as the listener does, even if the music entity outlasts the test
    // object.
    Context::e(ORV_SYM("music"))->on(ORV_SYM("forceFadeOut"), Value(rt::fn([fadeOuts](Value) { ++*fadeOuts; })));
    interfaceLayer = Entity::create<Entity>(rt::record({{"strict", false}}));
    Context::define(ORV_SYM("interfaceLayer"), Value(interfaceLayer));
    // Created after the interface layer is defined, since showing this overlay switches that
    // layer's modality. Null parameters are enough here.
    overlay = mapItems::HintBlockScreen::create(Value());
    Context::define(ORV_SYM("hintBlockScreen"), Value(overlay));
  }
  // The overlay is dropped while the level fixture is still up; the base teardown follows last.
  void TearDown() override {
    overlay->drop();
    overlay = nullptr;
    interfaceLayer = nullptr;
    LevelTest::TearDown();
  }
  [[nodiscard]] size_t fades() const { return *fades_; }

  std::shared_ptr<size_t> fades_ = std::make_shared<size_t>(0);
  Ref<Entity> interfaceLayer;
  Ref<mapItems::HintBlockScreen> overlay;
};

TEST_F(HintInLevelTest, TheMusicPlaysOnThroughATutorialPauseAndAClickEndsIt) {
  // This fixture keeps no list of hints, so the test drops the hint itself at its end.
  auto h = Hint::create(rt::record({{"align", "bottom"}}));
  h->call(ORV_SYM("show"), Value());
  program->frames(1);
  EXPECT_TRUE(toBool(Context::lookup(ORV_SYM("paused"))));
  EXPECT_TRUE(overlay->visible());
  EXPECT_TRUE(toBool(interfaceLayer->lookup(ORV_SYM("modal"))));
  EXPECT_EQ(fades(), 0u) << "a tutorial pause keeps the music";

  overlay->call(ORV_SYM("click"), Value());
  EXPECT_FALSE(toBool(Context::lookup(ORV_SYM("paused"))));
  EXPECT_FALSE(overlay->visible());
  EXPECT_FALSE(toBool(interfaceLayer->lookup(ORV_SYM("modal"))));
  // In the tests above the flag stays true after the click, because no level is there to clear it.
  EXPECT_FALSE(toBool(values->lookup(ORV_SYM("tutorialPause")))) << "the level ends the tutorial pause";

  // With the tutorial flag cleared, the same paused call now counts as an ordinary pause, and the
  // fade count goes from 0 to 1.
  Context::call(ORV_SYM("paused"), Value(true));
  EXPECT_EQ(fades(), 1u) << "an ordinary pause fades the music";
  h->drop();
}

}  // namespace
}  // namespace orv::game::test
