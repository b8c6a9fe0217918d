/*
 * Checks two screens that lie over the interface: a level overlay that fades between named states,
 * and a loading screen with a progress bar. Both sit above a plain menu button, and the counters
 * of clicks on the overlay and on that button show which of them a click reached. Fades are
 * checked by writing a state and running program time. The bar is checked by comparing rendered
 * pictures column by column.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/interfaces/ScreenFixture.h"
#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "game/interfaces/menus/LevelScreen.h"
#include "game/interfaces/menus/LoadingScreen.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "game/interfaces/widgets/ProgressBar.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;
using rt::Point;

Element& child(Element& e, const char* name) { return *e.children()->lookup(Sym(name)).as<Element>(); }

/// A screen over a menu button in the interface layer, so clicks can show which one they reach.
class OverlayTest : public ScreenTest {
 protected:
  // The button is shown before any test adds its screen, so the screen ends up on top. Its centre,
  // 300, 300, is where the tests click.
  void SetUp() override {
    ScreenTest::SetUp();
    below = show(Entity::create<MenuButton>(rt::record({{"label", "Below"}, {"pos", Value(Point{300, 300})}})));
    below->on(Sym("click"), Value(rt::fn([this](Value) { ++clicksBelow; })));
  }
  Ref<MenuButton> below;
  int clicksBelow = 0;
};

class LevelScreenTest : public OverlayTest {
 protected:
  Ref<LevelScreen> overlay() {
    auto o = show(Entity::create<LevelScreen>());
    o->on(Sym("click"), Value(rt::fn([this](Value) { ++clicks; })));
    settle();
    return o;
  }
  int clicks = 0;
};

TEST_F(LevelScreenTest, CoversTheLayerAndFadesToEachLookFromWhereverItStands) {
  auto o = overlay();
  EXPECT_EQ(child(*o, "body").dimensions(), interfaceLayer().dimensions()) << "the rectangle covers the whole layer";
  // Keeps the comparison above from passing on two empty sizes.
  EXPECT_GT(interfaceLayer().dimensions().x, 0);

  // The rows run in order on one overlay, so each fade starts from where the last left off. An
  // alpha of -1 means the fade is still under way and the value is not checked.
  struct Step {
    const char* state;
    double after;  // seconds to run after writing it
    bool visible;
    double alpha;
  } script[] = {
      {"dark", 0.4, true, 0.5},
      {"hidden", 0.1, true, -1},   // still fading out
      {"dark", 0.4, true, 0.5},    // replaces the fade out: visible at once, back to 0.5
      {"light", 0.1, true, -1},
      {"dark", 0.4, true, 0.5},    // from wherever the light fade stood
      {"hidden", 0.3, false, 0},
      {"light", 0.4, true, 0.2},
  };
  for (const Step& s : script) {
    SCOPED_TRACE(s.state);
    // Read before the write, so one frame later the change must be a small step. A fade that
    // restarted from a fixed alpha would jump.
    const double before = o->alpha();
    o->call(Sym("state"), Value(s.state));
    program->frames(1);
    EXPECT_TRUE(o->visible()) << "shown as the fade starts, hidden only when it ends";
    EXPECT_LT(std::abs(o->alpha() - before), 0.1) << "no jump";
    program->advance(s.after);
    EXPECT_EQ(o->visible(), s.visible);
    if (s.alpha >= 0) {
      EXPECT_NEAR(o->alpha(), s.alpha, 1e-9);
    }
  }
  // The last row left the overlay in "light", so this is a repeat and must be refused with
  // Invalid.
  const Value again = o->call(Sym("state"), Value("light"));
  EXPECT_EQ(GResult::caseOf(again), GResult::Case::Invalid);
  EXPECT_EQ(toString(GResult::reason(again)), "Already in that state");
}

TEST_F(LevelScreenTest, TakesClicksUntilTheHiddenFadeEnds) {
  auto o = overlay();
  o->call(Sym("state"), Value("dark"));
  program->advance(0.4);
  click(300, 300);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicksBelow, 0) << "the visible overlay takes the click";

  o->call(Sym("hide"), Value());
  // The state reads "hidden" as soon as hide is called, while the overlay stays visible until the
  // fade ends.
  EXPECT_EQ(toString(o->lookup(Sym("state"))), "hidden");
  program->advance(0.1);
  click(300, 300);
  EXPECT_EQ(clicks, 2) << "a click during the fade still counts";
  EXPECT_EQ(clicksBelow, 0);

  program->advance(0.3);
  EXPECT_FALSE(o->visible());
  click(300, 300);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(clicksBelow, 1) << "the hidden overlay lets clicks through";
}

class LoadingScreenTest : public OverlayTest {
 protected:
  Ref<LoadingScreen> screen() {
    auto s = show(Entity::create<LoadingScreen>(), &loadingLayer());
    settle();
    return s;
  }
  // The cast is unchecked, so this holds only while the child named "bar" really is a ProgressBar.
  static ProgressBar& bar(LoadingScreen& s) { return static_cast<ProgressBar&>(child(child(s, "progressBar"), "bar")); }

  /// The first and last columns of the bar's middle row that differ between two pictures.
  static std::pair<int, int> changedColumns(const platform::BitmapData& a, const platform::BitmapData& b, int y) {
    // Stays at -1 for both when the row is the same in the two pictures. They must be of one size,
    // since the width is taken from the first only.
    int first = -1, last = -1;
    for (int x = 0; x < a.width(); ++x)
      if (a.getPixel(x, y) != b.getPixel(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

TEST_F(LoadingScreenTest, TheBarShowsTheProgressFromItsLeftEdge) {
  auto s = screen();
  ProgressBar& b = bar(*s);
  const Point size = b.dimensions();
  ASSERT_GT(size.x, 0) << "the bar's picture has loaded";
  EXPECT_EQ(s->dimensions(), loadingLayer().dimensions()) << "the screen takes its parent's size";
  EXPECT_EQ(child(child(*s, "progressBar"), "back").dimensions().x, size.x) << "the panel is as wide as the bar";
  const Point centre = b.globalPos();
  EXPECT_EQ(centre.x, s->dimensions().x / 2) << "centred across";
  EXPECT_NEAR(centre.y, s->dimensions().y * 0.8, 0.5) << "at 80 % of the height, on a whole pixel";

  // The picture with no progress, against which the half and full bars are measured.
  auto empty = render();
  s->call(Sym("progress"), Value(0.5));
  auto half = render();
  if (const char* dir = std::getenv("ORV_BUILD_DIR")) half->savePng(std::string(dir) + "/loading_screen.png");
  const int row = static_cast<int>(centre.y);
  const auto [first, last] = changedColumns(*empty, *half, row);
  // For a bar 400 wide centred at 512, left is 312, so half progress must change columns 312 to
  // 511 and full progress 312 to 711.
  const int left = static_cast<int>(centre.x - size.x / 2);
  EXPECT_EQ(first, left) << "drawn from the bar's left edge";
  EXPECT_EQ(last, left + static_cast<int>(size.x / 2) - 1) << "exactly half of it";

  // Out of range: the screen's value is handed on and refused there; the bar stays as it was.
  for (Value wrong : {Value(1.2), Value(-0.1)}) {
    s->call(Sym("progress"), wrong);
    EXPECT_EQ(b.progress(), 0.5);
    const auto [f, l] = changedColumns(*half, *render(), row);
    EXPECT_EQ(f, -1) << "nothing redrawn differently";
    (void)l;
  }
  // Asks the bar directly, to read the reason for the refusal that the loop above sees only as an
  // unchanged bar.
  const Value refused = b.call(Sym("progress"), Value(1.2));
  EXPECT_EQ(toString(GResult::reason(refused)), "Out of 0-1 range");

  s->call(Sym("progress"), Value(1));
  const auto [f1, l1] = changedColumns(*empty, *render(), row);
  EXPECT_EQ(f1, left);
  EXPECT_EQ(l1, left + static_cast<int>(size.x) - 1) << "all of it";
}

TEST_F(LoadingScreenTest, WhileVisibleNoClickReachesTheScreensBelow) {
  auto s = screen();
  click(300, 300);
  click(512, 614);
  EXPECT_EQ(clicksBelow, 0);
  s->call(Sym("visible"), Value(false));
  // Lets the hidden screen's state settle before the same point is clicked again.
  settle();
  click(300, 300);
  EXPECT_EQ(clicksBelow, 1);
}

}  // namespace
}  // namespace orv::game::interfaces::test
