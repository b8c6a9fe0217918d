/*
 * Checks the dialog that ends a level: the stars, texts, sound and confetti for a result, and what
 * a close clears away. Tests write `show` with a result, advance the headless clock, then read the
 * dialog's keys, the mixer's channels and the confetti count. Star sounds are observed as writes
 * to `menuSounds`, not as playing channels. Burst times depend on random draws from `Maths`, which
 * SetUp seeds, some tests replace with a constant, and TearDown resets because the source is
 * shared.
 */
#include "game/interfaces/dialogs/LevelStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/interfaces/dialogs/DialogFixture.h"
#include "framework/Maths.h"
#include "game/interfaces/dialogs/Star.h"

namespace orv::game::interfaces::test {
namespace {

class LevelStatisticsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = Entity::create<LevelStatistics>();
    settle();  // the success sounds and the star pictures load
    // A fixed seed gives the same draws on every run.
    Maths::seed(20261214);
    // Held by pointer because the hook inside a Log captures that Log's address: it must be built
    // in place and never moved.
    granted = std::make_unique<Log>(*Context::e(ORV_SYM("menuSounds")), "playSound");
  }
  void TearDown() override {
    // An empty source takes away any constant a test has set, so it does not reach the next test.
    Maths::setRandomSource({});
    granted.reset();
    dialog = nullptr;
    DialogTest::TearDown();
  }

  [[nodiscard]] Value key(const std::string& path) const { return dialog->lookup(rt::Sym(path)); }
  [[nodiscard]] int shownStars() const {
    int n = 0;
    // Counts the `visible` flags and not the alpha, so stars won are counted right after `show`,
    // before they have faded in.
    for (int i = 1; i <= 4; ++i) n += toBool(key("body.stars.star" + std::to_string(i) + ".visible"));
    return n;
  }
  [[nodiscard]] size_t starSounds() const {
    return static_cast<size_t>(std::count(granted->entries.begin(), granted->entries.end(), "starGranted"));
  }
  [[nodiscard]] static bool plays(const char* sound) {
    const auto names = playing();
    return std::find(names.begin(), names.end(), sound) != names.end();
  }
  [[nodiscard]] static bool anySuccessSound() {
    for (const auto& name : playing())
      if (name.rfind("levelSuccess", 0) == 0) return true;
    return false;
  }

  Ref<LevelStatistics> dialog;
  std::unique_ptr<Log> granted;
};

TEST_F(LevelStatisticsTest, EachResultShowsItsStarsTextsConfettiAndSound) {
  const struct {
    Value result;
    bool lowEnd;  // the "g31_33" graphics chips
    int stars;
    const char* header;
    const char* subHeader;
    const char* sound;  // null: no success sound
    // 112 is fourteen bursts of eight. A low-end chip keeps the stars and texts but has neither
    // sound nor confetti.
    int confetti;       // clips once every burst is out
  } cases[] = {
      {4, false, 4, "congrats", "winFourStars", "levelSuccess3Stars", 112},
      {3, false, 3, "congrats", "winThreeStars", "levelSuccess3Stars", 112},
      {2, false, 2, "congrats", "winTwoStars", "levelSuccess2Stars", 112},
      {1, false, 1, "congrats", "winOneStar", "levelSuccess1Star", 112},
      {0, false, 0, "tryAgain", "winZeroStars", nullptr, 0},
      {3, true, 3, "congrats", "winThreeStars", nullptr, 0},
      // Out of range: held to the nearest result.
      {7, false, 4, "congrats", "winFourStars", "levelSuccess3Stars", 112},
      {-2, false, 0, "tryAgain", "winZeroStars", nullptr, 0},
      {Value(), false, 0, "tryAgain", "winZeroStars", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.result) + (c.lowEnd ? " on a low-end chip" : ""));
    // Written for each row, so the low-end row does not carry over into those after it.
    Context::call(ORV_SYM("g31_33"), Value(c.lowEnd));
    granted->entries.clear();
    dialog->call(ORV_SYM("show"), c.result);
    EXPECT_TRUE(toBool(key("visible")));
    EXPECT_EQ(shownStars(), c.stars);
    // A list prints in brackets, so this also requires the text to fit on a single line.
    EXPECT_EQ(toString(key("body.fronton.header.lines")), "[" + loc(c.header) + "]");
    EXPECT_EQ(toString(key("body.fronton.subHeader.lines")), "[" + loc(c.subHeader) + "]");
    program->frames(2);
    if (c.sound) {
      EXPECT_TRUE(plays(c.sound));
    } else {
      EXPECT_FALSE(anySuccessSound());
    }
    // Longer than fourteen bursts at one per second, so the count below is final; clips already
    // out stay counted.
    program->advance(15);
    EXPECT_EQ(starSounds(), static_cast<size_t>(c.stars));
    EXPECT_EQ(dialog->confettiCount(), c.confetti);
    dialog->call(ORV_SYM("close"), Value("continue"));
    // Lets the close finish before the next row opens the same dialog.
    program->advance(0.6);
  }
}

TEST_F(LevelStatisticsTest, FourStarsFadeInOneAfterAnotherEachWithItsSound) {
  std::vector<double> heard;
  auto hook = Context::on(ORV_SYM("menuSounds.playSound"), Value(rt::fn([&heard, this](Value v) {
                            if (toString(v) == "starGranted") heard.push_back(program->clock.now());
                          })));
  const double opened = program->clock.now();
  dialog->call(ORV_SYM("show"), Value(4));
  program->advance(2);
  ASSERT_EQ(heard.size(), 4u);
  // The first star comes at 0.5 s and each later one 0.3 s after the one before, so the fourth is
  // at 0.5 + 3 * 0.3 = 1.4 s.
  const double delays[] = {0.5, 0.8, 1.1, 1.4};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(heard[i] - opened, delays[i], 0.04) << "star " << i + 1;
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(key("body.stars.star" + std::to_string(i) + ".alpha").floatValue(), 1);
  // The hook sits on the context and writes to a local vector, so it is dropped before that vector
  // ends.
  hook->drop();
}

TEST_F(LevelStatisticsTest, ConfettiComesInBurstsOfEightOnePerSecond) {
  dialog->call(ORV_SYM("show"), Value(4));
  for (int k = 1; k <= 14; ++k) {
    program->advance(1);
    // The draw only moves a burst within its own second, so the total at each whole second is
    // certain: 24 after three.
    EXPECT_EQ(dialog->confettiCount(), 8 * k) << "after " << k << " s";
  }
  program->advance(3);
  EXPECT_EQ(dialog->confettiCount(), 112) << "fourteen bursts in all";
}

TEST_F(LevelStatisticsTest, ContinueDuringTheConfettiClearsItCancelsTheRestAndFadesTheSound) {
  // Every draw 0.25: the bursts come at 0.25 s, 1.25 s, …
  Maths::setRandomSource([] { return 0.25; });
  Log continued(*dialog, "continue");
  dialog->call(ORV_SYM("show"), Value(4));
  // Past the burst at 0.25 s and short of the one at 1.25 s, so exactly one burst is out.
  program->advance(0.7);
  ASSERT_EQ(dialog->confettiCount(), 8);
  ASSERT_DOUBLE_EQ(volumeOf("levelSuccess3Stars"), 1);
  dialog->call(ORV_SYM("body.menu.continueBtn.click"), Value());
  EXPECT_EQ(dialog->confettiCount(), 0) << "all at once";
  // Halfway through the half-second fade: the volume must have left 1 without reaching 0, and the
  // dialog is still closing.
  program->advance(0.25);
  EXPECT_TRUE(continued.entries.empty());
  EXPECT_TRUE(toBool(key("visible")));
  const double fading = volumeOf("levelSuccess3Stars");
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 0.9);
  program->advance(0.1);
  EXPECT_EQ(continued.size(), 1u);
  EXPECT_FALSE(toBool(key("visible")));
  // This makes 0.55 s since the click and 1.25 s since opening. The sound would still be playing
  // by itself, so the silence comes from the fade.
  program->advance(0.2);
  EXPECT_FALSE(anySuccessSound()) << "faded out over half a second, before its end at 1.6 s";
  // Runs past the time of every burst the opening had planned.
  program->advance(15);
  EXPECT_EQ(dialog->confettiCount(), 0) << "no burst came after the close";
}

TEST_F(LevelStatisticsTest, TheEmblemsTurnOnlyWhileTheDialogShows) {
  // The pictures of the first emblem shown over one second.
  auto turning = [&] {
    std::set<double> seen;
    for (int i = 0; i < 30; ++i) {
      program->advance(1.0 / 30);
      // The set keeps distinct frames, so a size of 1 means that all thirty samples showed the
      // same picture.
      seen.insert(numericValue(key("body.stars.star1.content.frameKey")));
    }
    return seen.size();
  };
  EXPECT_EQ(turning(), 1u) << "hidden, it holds still";
  dialog->call(ORV_SYM("show"), Value(4));
  EXPECT_GT(turning(), 1u);
  dialog->call(ORV_SYM("close"), Value("continue"));
  // The emblems are sampled again only once the dialog has really hidden, which the next line
  // makes sure of.
  program->advance(0.5);
  ASSERT_FALSE(toBool(key("visible")));
  EXPECT_EQ(turning(), 1u);
  dialog->call(ORV_SYM("show"), Value(1));
  EXPECT_GT(turning(), 1u) << "shown again, it turns again";
}

TEST_F(LevelStatisticsTest, RestartClosesWithRestart) {
  Log restarted(*dialog, "restart");
  dialog->call(ORV_SYM("show"), Value(2));
  program->advance(0.5);
  dialog->call(ORV_SYM("body.menu.restartBtn.click"), Value());
  program->advance(0.35);
  EXPECT_EQ(restarted.size(), 1u);
  EXPECT_FALSE(toBool(key("visible")));
}

TEST_F(LevelStatisticsTest, ShownTwiceThenClosedLeavesNothingBehind) {
  Maths::setRandomSource([] { return 0.25; });
  dialog->call(ORV_SYM("show"), Value(4));
  // The first opening's burst at 0.25 s is out by now; its next would come at 1.25 s.
  program->advance(0.5);
  dialog->call(ORV_SYM("show"), Value(3));
  // The second opening's own burst falls 0.25 s after it, at 0.75 s on the test's clock, and this
  // stops at 1.05 s. Had the first burst stayed, the count would be 16. The 0.55 s also outlasts
  // the first sound's half-second fade.
  program->advance(0.55);
  const auto sounds = playing();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "levelSuccess3Stars"), 1)
      << "the first success sound faded when the second began";
  EXPECT_EQ(dialog->confettiCount(), 8) << "the first opening's burst was taken back, the second's came";
  dialog->call(ORV_SYM("close"), Value("continue"));
  EXPECT_EQ(dialog->confettiCount(), 0);
  program->advance(20);
  EXPECT_EQ(dialog->confettiCount(), 0) << "no burst of either opening is left";
  EXPECT_FALSE(anySuccessSound());
}

TEST_F(LevelStatisticsTest, ConfettiClipsAreReusedFromOneLevelToTheNext) {
  dialog->call(ORV_SYM("show"), Value(1));
  program->advance(15);
  dialog->call(ORV_SYM("close"), Value("continue"));
  program->advance(0.5);
  // Counted while the dialog is closed after a full run, when its clips are waiting for reuse. A
  // second full run must end on the same number.
  const int64_t clips = Entity::liveCount("display.Clip");
  dialog->call(ORV_SYM("show"), Value(1));
  program->advance(15);
  EXPECT_EQ(dialog->confettiCount(), 112);
  EXPECT_EQ(Entity::liveCount("display.Clip"), clips) << "no clip was made anew";
  dialog->call(ORV_SYM("close"), Value("continue"));
  program->advance(0.5);
  // Releasing the fixture's reference has to end the dialog along with its clips and stars;
  // anything still holding one would show in the counts.
  dialog = nullptr;
  EXPECT_EQ(Entity::liveCount("display.Clip"), 0) << "the pool goes with the dialog";
  EXPECT_EQ(Entity::liveCount("tests.orvathil.interfaces.Star"), 0);
}

/// The level's map interface as far as the stars use it: `hint` answers a hook and records what
/// it was asked to show.
struct HintRecorder {
  std::vector<std::string> shown;
  int dropped = 0;
  Value stand() {
    return rt::record({{"hint", Value(rt::fn([this](Value h) {
                          shown.push_back(toString(Dynamo::get(h, ORV_SYM("text"))) + " at " +
                                          toString(Dynamo::get(h, ORV_SYM("pos"))));
                          // The hook handed back runs this function when it is dropped, so
                          // `dropped` counts the hints taken away.
                          return Value(closures::ProxyHook::make(Value(rt::fn([this] { ++dropped; }))));
                        }))}});
  }
};

TEST_F(LevelStatisticsTest, HoveringAStarHintsWhatItStandsFor) {
  HintRecorder hints;
  // Stands in for a level in the context, with a map interface that has nothing but `hint`.
  Context::define(ORV_SYM("level"), Value(Entity::create(rt::record({{"strict", false}, {"mapInterface", hints.stand()}}))));
  dialog->call(ORV_SYM("show"), Value(4));
  // Gives all four stars time to fade in before the hover.
  program->advance(2);
  display::Element* back = child(*dialog, {"body", "stars", "star3", "back"});
  ASSERT_NE(back, nullptr);
  // The event is fired by its key, so the pointer's position plays no part.
  dialog->call(ORV_SYM("body.stars.star3.back.mouseOver"), Value());
  ASSERT_EQ(hints.shown.size(), 1u);
  // The hint belongs 55 pixels below the global position of the star's back; text and point are
  // compared in printed form.
  EXPECT_EQ(hints.shown[0], loc("goldenWoolHarvested") + " at " + toString(Value(back->globalPos() + rt::Point{0, 55})));
  EXPECT_EQ(hints.dropped, 0);
  // The hint must stay until the pointer leaves and then be dropped exactly once.
  dialog->call(ORV_SYM("body.stars.star3.back.mouseOut"), Value());
  EXPECT_EQ(hints.dropped, 1);
}

}  // namespace
}  // namespace orv::game::interfaces::test
