/*
 * Exercises the rubber panel, the progress bar and the menu button, checking their widths as
 * numbers, as the drawn part of a clip and, in one case, as pixels. A panel is a centre strip cut
 * to the wanted width with a brink at either end; the menu button keeps such a panel behind its
 * label and widens it on hover; the progress bar is cut to the fraction it shows. Animated cases
 * log times and widths from the `width` event and move the program's clock themselves, so speeds
 * can be checked without real waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/interfaces/ScreenFixture.h"
#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/display/Clip.h"
#include "framework/resources/Frames.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "game/interfaces/widgets/ProgressBar.h"
#include "game/interfaces/widgets/RubberPanel.h"

namespace orv::game::interfaces::test {
namespace {

using display::Clip;
using display::Element;
using rt::Point;

double widthOf(Entity& e) { return numericValue(e.lookup(Sym("width"))); }
Clip& childClip(Entity& e, const char* name) {
  // A missing child and a child that is no Clip both end as null here, so a wrong name gives an
  // error that states it.
  auto* clip = static_cast<Element&>(e).children()->lookup(Sym(name)).as<Clip>();
  if (!clip) throw rt::Error(Value(std::string("no clip ") + name));
  return *clip;
}
/// Whether a clip shows the picture `name` of the frames library.
bool shows(Clip& c, const std::string& name) {
  // Stays null when the library has not answered through the callback by the time of the
  // comparison; a picture that is not loaded thus counts as not shown.
  Value sequence;
  auto* frames = Context::lookup(Sym("frames")).as<resources::Frames>();
  closures::HookRef hook = frames->lookup(name, Value(rt::fn([&sequence](Value s) { sequence = s; })));
  // Compared by identity: the clip's "default" sequence must be the very object the library hands
  // out, not one that looks the same.
  const bool same = !sequence.isNull() && sequence.same(Dynamo::get(c.get_frames(), Sym("default")));
  // The callback writes to the local `sequence`, so a hook that is still there must be dropped
  // before this function returns.
  if (hook) hook->drop();
  return same;
}
// -1 marks a clip without a scroll rectangle, which is drawn uncut; it can match no expected
// width, not even 0.
double drawnWidth(Clip& c) { return c.display()->scrollRect() ? c.display()->scrollRect()->width : -1; }

class PanelTest : public ScreenTest {};

TEST_F(PanelTest, ShowGrowsFromThirtyAtSixHundredPixelsASecond) {
  auto panel = show(Entity::create<RubberPanel>(rt::record({{"pos", Value(Point{300, 200})}})));
  std::vector<std::pair<double, double>> widths;  // (time, width) of every write
  const double start = program->clock.now();
  // Attached before `show`, so the first width it writes is logged too.
  panel->on(Sym("width"), Value(rt::fn([&](Value v) { widths.emplace_back(program->clock.now() - start, numericValue(v)); })));
  // The request gives the content's width; the panel adds 10, hence 110 below.
  panel->call(Sym("show"), rt::record({{"width", 100}}));
  program->advance(0.3);
  ASSERT_FALSE(widths.empty());
  // The first logged width may already include some growth: 12 pixels are 0.02 seconds at this
  // speed.
  EXPECT_NEAR(widths.front().second, 30, 12) << "starts at the narrowest panel";
  EXPECT_EQ(widths.back().second, 110);
  // -1 means not reached yet. The first time at 110 is kept, and later writes of the same width do
  // not move it.
  double reached = -1;
  for (const auto& [t, w] : widths)
    if (w >= 110 && reached < 0) reached = t;
  // 80 / 600 is about 0.133 seconds, well within the 0.3 that were advanced.
  EXPECT_NEAR(reached, 80.0 / 600, 0.025) << "(110 - 30) / 600 seconds";
  EXPECT_EQ(drawnWidth(childClip(*panel, "center")), 110);
  EXPECT_EQ(panel->dimensions(), (Point{110, childClip(*panel, "center").dimensions().y}));

  // A second show starts again from 30, even from a wider panel.
  panel->call(Sym("show"), rt::record({{"width", 200}}));
  program->frames(1);
  // The panel stood at 110 before this call, so a width below 60 after one frame can come only
  // from a new start at 30.
  EXPECT_LT(widthOf(*panel), 60);
}

TEST_F(PanelTest, ShowWithoutAnimationAndItsNarrowestTargets) {
  struct Case {
    const char* what;
    Value request;
    double width;
  } cases[] = {
      {"content 100 at once", rt::record({{"width", 100}, {"animation", false}}), 110},
      {"10 + 10 is not above 30", rt::record({{"width", 10}, {"animation", false}}), 30},
      {"an empty record grows from 30 to 30", rt::record({}), 30},
      {"a negative content width", rt::record({{"width", -50}, {"animation", false}}), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto panel = show(Entity::create<RubberPanel>(rt::record({{"size", "medium"}})));
    // 70 is the expected width of none of the cases, so a `show` that did nothing would be
    // noticed.
    panel->call(Sym("width"), Value(70));
    panel->call(Sym("show"), c.request);
    program->advance(0.2);
    // The target is the content's width plus 10, but at least 30: 100 gives 110, 10 gives 20 and
    // so 30, and -50 gives -40 and so 30.
    EXPECT_EQ(widthOf(*panel), c.width);
    EXPECT_EQ(drawnWidth(childClip(*panel, "center")), c.width);
    panel->drop();
  }
}

TEST_F(PanelTest, TheStripStaysCentredWhileThePanelGoesBackAndForthBetweenManyWidths) {
  auto panel = show(Entity::create<RubberPanel>(rt::record({{"pos", Value(Point{300, 200})}})));
  Clip& center = childClip(*panel, "center");
  ASSERT_GT(center.dimensions().y, 0) << "the middle picture has loaded";
  // More widths than the panel keeps pivots for, then the same again in the other order.
  std::vector<double> widths;
  // Twelve widths from 40 to 150, then back from 150 to 40, so the width set longest ago comes
  // last.
  for (int i = 0; i < 12; ++i) widths.push_back(40 + 10 * i);
  for (int i = 11; i >= 0; --i) widths.push_back(40 + 10 * i);
  for (double w : widths) {
    panel->call(Sym("width"), Value(w));
    // The pivot is half the current width, 20 at 40 and 75 at 150; one left from another width
    // would draw the strip off centre.
    EXPECT_EQ(center.lookup(Sym("_pivotShift")).pointValue().x, w / 2) << w;
    EXPECT_EQ(drawnWidth(center), w);
  }
}

TEST_F(PanelTest, DimensionsFollowTheWidthButTheDrawingNeverGoesBelowThirty) {
  auto panel = show(Entity::create<RubberPanel>(rt::record({{"pos", Value(Point{300, 200})}})));
  Clip& center = childClip(*panel, "center");
  const double height = center.dimensions().y;
  ASSERT_GT(height, 0) << "the middle picture has loaded";
  EXPECT_EQ(panel->dimensions(), (Point{30, height})) << "created 30 wide";

  // The reported size and the drawn size part here: the panel says 12, while the strip is still
  // cut at 30.
  panel->call(Sym("width"), Value(12));
  EXPECT_EQ(panel->dimensions(), (Point{12, height}));
  EXPECT_EQ(drawnWidth(center), 30);
  EXPECT_GT(center.dimensions().x, 240) << "the strip keeps its picture's size";

  panel->call(Sym("width"), Value(240));
  EXPECT_EQ(panel->dimensions(), (Point{240, height}));
  EXPECT_EQ(drawnWidth(center), 240);
  // The ends sit centred on the panel's edges, the visible strip centred on the panel.
  program->frames(1);
  // Centred on x = 300 and 240 wide, the panel runs from 180 to 420, which is where its two ends
  // stand.
  EXPECT_EQ(childClip(*panel, "leftBrink").globalPos(), (Point{300 - 120, 200}));
  EXPECT_EQ(childClip(*panel, "rightBrink").globalPos(), (Point{300 + 120, 200}));

  // Drawn: the plaque covers its width and nothing past its ends.
  auto shot = render();
  // A point 200 pixels below the panel's middle gives the background colour that the probes are
  // compared with.
  const uint32_t background = shot->getPixel(300, 400);
  EXPECT_NE(shot->getPixel(300, 200), background);
  EXPECT_NE(shot->getPixel(300 - 100, 200), background);
  EXPECT_NE(shot->getPixel(300 + 100, 200), background);
  // Half of an end picture lies beyond the panel's edge at 120. The probes stand 3 and 4 pixels
  // farther out, since the casts below cut to whole pixels.
  const double reach = 120 + childClip(*panel, "rightBrink").dimensions().x / 2;
  EXPECT_EQ(shot->getPixel(static_cast<int>(300 + reach + 3), 200), background);
  EXPECT_EQ(shot->getPixel(static_cast<int>(300 - reach - 4), 200), background);

  // Narrower and back: the strip is centred on every width it passes.
  for (double w : {100.0, 12.0, 240.0}) {
    panel->call(Sym("width"), Value(w));
    // 12 gives 15, not 6, because the strip is still drawn 30 wide.
    EXPECT_EQ(center.pivotShift().x, std::max(w, 30.0) / 2) << w;
  }
}

TEST_F(PanelTest, SizesPickThePictureSet) {
  struct Case {
    Value size;
    const char* suffix;
  } cases[] = {{Value(), "Small"}, {Value("small"), "Small"}, {Value("medium"), "Medium"}, {Value("big"), "Big"}, {Value("red"), "Red"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    // For a null size the panel gets no record at all, which must lead to the same pictures as
    // "small".
    Value params = c.size.isNull() ? Value() : rt::record({{"size", c.size}});
    auto panel = Entity::create<RubberPanel>(params);
    for (const char* part : {"center", "leftBrink", "rightBrink"})
      EXPECT_TRUE(shows(childClip(*panel, part), std::string("interface/") + part + c.suffix)) << part;
  }
}

class ProgressBarTest : public ScreenTest {};

TEST_F(ProgressBarTest, ShowsTheFractionFromTheLeftAndRefusesValuesOutOfRange) {
  auto bar = show(Entity::create<ProgressBar>(rt::record({{"size", "big"}, {"pos", Value(Point{512, 300})}})));
  const Point size = bar->dimensions();
  ASSERT_GT(size.x, 0) << "the picture has loaded";
  // 0 and not -1: the scroll rectangle is there from the start and cuts the whole picture away.
  EXPECT_EQ(drawnWidth(*bar), 0) << "created at 0: nothing drawn";
  struct Case {
    Value value;
    bool accepted;
    double shown;  // the fraction shown afterwards
  } cases[] = {
      {Value(1), true, 1},
      {Value(0.5), true, 0.5},
      {Value(1.2), false, 0.5},
      {Value(-0.1), false, 0.5},
      {Value("0.7"), false, 0.5},
      {Value(), false, 0.5},
      {Value(std::numeric_limits<double>::quiet_NaN()), false, 0.5},
      {Value(0), true, 0},
      {Value(0.25), true, 0.25},
  };
  // All cases run on the same bar, so a refused value must leave the fraction that was set before
  // it: the five refusals in the middle all keep 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(c.value));
    const Value verdict = bar->call(Sym("progress"), c.value);
    if (c.accepted) {
      EXPECT_EQ(GResult::caseOf(verdict), GResult::Case::Valid);
    } else {
      // Asserted, since the reason on the next line is there to be read only in an Invalid result.
      ASSERT_EQ(GResult::caseOf(verdict), GResult::Case::Invalid);
      EXPECT_EQ(toString(GResult::reason(verdict)), "Out of 0-1 range");
    }
    EXPECT_EQ(bar->progress(), c.shown);
    EXPECT_EQ(drawnWidth(*bar), c.shown * size.x);
  }
}

class MenuButtonTest : public ScreenTest {
 protected:
  Ref<MenuButton> button(Value params) {
    // The hover cases rely on this position: they move the pointer to (400, 300) to be on the
    // button and to (100, 100) to be off it.
    auto b = show(Entity::create<MenuButton>(Dynamo::m(rt::record({{"pos", Value(Point{400, 300})}}), params)));
    settle();
    return b;
  }
  static Element& mark(MenuButton& b) { return *b.children()->lookup(Sym("mark")).as<Element>(); }
  static RubberPanel& back(MenuButton& b) { return *b.children()->lookup(Sym("back")).as<RubberPanel>(); }
};

TEST_F(MenuButtonTest, SizeFollowsTheLabelAndThePanelItsWidthAtOnceBeforeAnyHover) {
  auto b = button(rt::record({{"label", "Continue"}}));
  const Point label = mark(*b).dimensions();
  ASSERT_GT(label.x, 0);
  // The button's own size has 20 by 10 pixels of room around the label, while the panel at rest is
  // just as wide as the label.
  EXPECT_EQ(b->dimensions(), (Point{label.x + 20, label.y + 10}));
  EXPECT_EQ(back(*b).width(), label.x);

  b->call(Sym("label"), Value("Continue the game"));
  const Point longer = mark(*b).dimensions();
  EXPECT_GT(longer.x, label.x);
  EXPECT_EQ(b->dimensions(), (Point{longer.x + 20, longer.y + 10}));
  EXPECT_EQ(back(*b).width(), longer.x) << "relabelled at once before the first hover";

  b->call(Sym("label"), Value(""));
  // Checked against whatever size the empty label reports, so the 20 pixels of room must stay even
  // without text.
  EXPECT_EQ(b->dimensions().x, mark(*b).dimensions().x + 20);
  EXPECT_EQ(back(*b).width(), mark(*b).dimensions().x);
}

TEST_F(MenuButtonTest, MinimumWidthWidensOnlyThePanel) {
  // Both orders of the two keys are tried, as the minimum must hold whether it is set before the
  // label or after it.
  for (Value params : {rt::record({{"label", "OK"}, {"minWidth", 160}}), rt::record({{"minWidth", 160}, {"label", "OK"}})}) {
    auto b = button(params);
    const Point label = mark(*b).dimensions();
    // With a label wider than 160 the minimum would have nothing to widen and the case would show
    // nothing.
    ASSERT_LT(label.x, 160);
    EXPECT_EQ(back(*b).width(), 160);
    EXPECT_EQ(b->dimensions(), (Point{label.x + 20, label.y + 10})) << "the hit area stays the label's";
    b->drop();
  }
}

TEST_F(MenuButtonTest, FontAndPanelDefaultsAndChoices) {
  auto plain = button(rt::record({{"label", "Play"}}));
  auto big = button(rt::record({{"label", "Play"}, {"labelFont", "bigFont"}, {"back", "red"}}));
  EXPECT_GT(mark(*big).dimensions().y, mark(*plain).dimensions().y) << "the big font is taller";
  // Without a choice of its own the button takes the medium set, whereas a panel made without a
  // size takes the small one.
  EXPECT_TRUE(shows(childClip(back(*plain), "center"), "interface/centerMedium"));
  EXPECT_TRUE(shows(childClip(back(*big), "center"), "interface/centerRed"));
}

TEST_F(MenuButtonTest, HoverWidensThePanelWithOneSoundAndAClickWritesOneClickSound) {
  auto b = button(rt::record({{"label", "Play"}}));
  const double label = mark(*b).dimensions().x;
  int clicks = 0;
  b->on(Sym("click"), Value(rt::fn([&](Value) { ++clicks; })));
  std::vector<std::pair<double, double>> widths;
  double start = 0;
  // `start` is captured by reference and set again just before the hover, so the logged times
  // count from there.
  back(*b).on(Sym("width"), Value(rt::fn([&](Value v) { widths.emplace_back(program->clock.now() - start, numericValue(v)); })));

  // The pointer begins off the button, so that the move to (400, 300) is an entry; the sounds are
  // cleared in between.
  moveTo(100, 100);
  sounds.clear();
  start = program->clock.now();
  moveTo(400, 300);
  EXPECT_EQ(toString(b->lookup(Sym("state"))), "over");
  EXPECT_EQ(sounds, (std::vector<std::string>{"buttonOver"}));
  program->advance(0.3);
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.back().second, label + 20);
  double reached = -1;
  for (const auto& [t, w] : widths) {
    // Hovering widens from the label's width. Unlike the panel's `show`, it must not fall back to
    // 30 first.
    EXPECT_GE(w, label);
    if (w >= label + 20 && reached < 0) reached = t;
  }
  // 20 / 200 is 0.1 seconds, so the 0.3 advanced above leave time for the widening to end.
  EXPECT_NEAR(reached, 20.0 / 200, 0.03) << "20 pixels at 200 pixels a second";
  EXPECT_GT(widths.size(), 3u) << "animated, not set at once";

  sounds.clear();
  // The pointer is on the button already, so the click adds no second "buttonOver".
  click(400, 300);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sounds, (std::vector<std::string>{"buttonClick"}));
  EXPECT_EQ(back(*b).width(), label + 20) << "a pressed button keeps its hover width";

  // Leaving shrinks it again, animated; a later relabel animates too.
  sounds.clear();
  moveTo(100, 100);
  program->frames(1);
  // Still wider than the label after one frame, which shows that the panel shrinks in steps and
  // does not jump back.
  EXPECT_GT(back(*b).width(), label);
  program->advance(0.3);
  EXPECT_EQ(back(*b).width(), label);
  b->call(Sym("label"), Value("Play the game"));
  program->frames(1);
  EXPECT_LT(back(*b).width(), mark(*b).dimensions().x);
  // A full second, since the new label may be many more pixels away than the 20 of a hover.
  program->advance(1);
  EXPECT_EQ(back(*b).width(), mark(*b).dimensions().x);
  // The sounds were last cleared before the pointer left, so this covers the relabelling too.
  EXPECT_EQ(sounds, (std::vector<std::string>{})) << "leaving makes no sound";
}

TEST_F(MenuButtonTest, QuickInAndOutEndsAtTheLabelWidth) {
  auto b = button(rt::record({{"label", "Options"}}));
  const double label = mark(*b).dimensions().x;
  sounds.clear();
  // The pointer turns back without waiting for the widening to end. A widening that was left
  // running would finish at label + 20, not at the label's width.
  for (int i = 0; i < 3; ++i) {
    moveTo(400, 300);
    moveTo(100, 100);
  }
  program->advance(0.5);
  EXPECT_EQ(back(*b).width(), label);
  // One sound for each of the three entries, even though the visits are cut short.
  EXPECT_EQ(sounds, (std::vector<std::string>(3, "buttonOver")));
}

TEST_F(MenuButtonTest, CallerWiresJoinTheButtonsOwn) {
  // Defined before the button is made, because the button's wire names it. With `strict` off it
  // takes the key `click`, which it does not declare.
  Context::define(Sym("overlay"), Value(Entity::create(rt::record({{"strict", false}}))));
  auto b = button(rt::record({{"label", "Go"}, {"wires", rt::record({{"click", "context.overlay.click"}})}}));
  int clicks = 0;
  b->on(Sym("click"), Value(rt::fn([&](Value) { ++clicks; })));
  sounds.clear();
  // The call goes to the overlay, not to the button. One click and one sound show that the
  // caller's wire reaches the button and that the button's own wire for the sound is still in
  // place beside it.
  Context::call(Sym("overlay.click"), Value());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sounds, (std::vector<std::string>{"buttonClick"}));
}

}  // namespace
}  // namespace orv::game::interfaces::test
