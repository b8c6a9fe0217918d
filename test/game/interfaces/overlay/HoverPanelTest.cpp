/*
 * Drives the map's hover panel through its `show` and reads back what its child elements then
 * display. The helpers `ready` and `blocked` build the parameter values, and `cell`, `row`,
 * `transit` and `alphaOf` turn the child tree into plain values to compare. Some effects land
 * during the `show` call itself, while placement and the warning marks need the program's clock,
 * so tests advance it before they read those. The panel keeps state between shows (its item, its
 * demand keys, its widths), and several tests show more than once to pin down what carries over
 * and what is reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/interfaces/overlay/HoverFixture.h"
#include "framework/Dynamo.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/overlay/Hover.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "game/interfaces/widgets/ProgressBar.h"
#include "game/interfaces/overlay/ResourceIcon.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;
using rt::Point;

// The defaults matter: a null status hides the status line, while an empty string leaves it as it
// was, so a test that wants the line kept must pass `Value("")` itself.
Value ready(const Ref<Entity>& item, Value demands, Value emits, Value status = Value(), Value hint = Value("logger")) {
  return HoverParams::ItemReady(Value(item), Value(), std::move(hint), std::move(demands), std::move(emits),
                                std::move(status));
}
// The cost is fixed at one gold with no yields, so two calls differ in `noPath` alone: false is
// the plain hover, true the state after a click.
Value blocked(const Ref<Entity>& item, bool noPath) {
  return HoverParams::ItemBlocked(Value(item), Value(), Value("logger"), rt::record({{"gold", 1}}), Value(), noPath);
}

class HoverPanelTest : public HoverTest {
 protected:
  void SetUp() override {
    HoverTest::SetUp();
    // This `show` takes the new element and hands back the reference the tests keep. It is not the
    // panel's own `show`, so the panel is still at alpha 0 when a test begins.
    panel = show(Entity::create<Hover>());
  }
  void TearDown() override {
    // Goes before the base teardown, in the reverse order of SetUp, so that the test holds no
    // panel while the fixture below takes its own part down.
    panel = nullptr;
    HoverTest::TearDown();
  }

  /// What an icon shows: "" when hidden, else its amount, a "!" when it glows short.
  std::string cell(const char* name) {
    // `at` throws when the path leads nowhere, so a misspelt name fails the test instead of
    // reading as a hidden icon.
    auto& icon = at<ResourceIcon>(*panel, (std::string("main.content.") + name).c_str());
    // Visibility is asked first because a hidden icon can still carry a picture: a work name given
    // as the yield sets the frame set to "axe" while the cell reads "".
    if (!icon.visible()) return "";
    // Picture name, a space, then the amount: an icon of gold with the amount 10 reads "gold 10".
    std::string out = toString(at<display::Clip>(icon, "content.icon").frameSet()) + " " +
                      firstLine(icon, "content.value");
    // The glow is read from the filter strength; with fish short by 1 the cell becomes "fish 1!".
    if (numericValue(icon.lookup(Sym("filterStrength"))) > 0) out += "!";
    return out;
  }
  // Costs come first, then yields. The list has four entries whatever is shown, so expected rows
  // must write "" for the hidden cells.
  std::vector<std::string> row() { return {cell("minus0"), cell("minus1"), cell("plus0"), cell("plus1")}; }
  bool transit() { return at(*panel, "main.content.transit").visible(); }
  // Reads the alpha alone and not the visible flag; the warning marks are told apart by it, and
  // they need time to reach 1.
  double alphaOf(const char* path) { return at(*panel, path).alpha(); }
  /// Lets the placement run to its end.
  void settleDown() { program->advance(0.4); }

  Ref<Hover> panel;
};

// The zero amount must be skipped before the slots are filled: food stands between gold and fish
// in the record, yet fish takes `minus1` and no slot is left blank for food.
TEST_F(HoverPanelTest, AReadyItemShowsItsCostsTheArrowAndItsYields) {
  EXPECT_EQ(panel->alpha(), 0) << "created hidden";
  auto logger = item(Point{400, 300});
  panel->show(ready(logger, rt::record({{"gold", 10}, {"food", 0}, {"fish", 3}}), rt::record({{"oil", 2}})));
  EXPECT_EQ(row(), (std::vector<std::string>{"gold 10", "fish 3", "oil 2", ""})) << "food has no amount";
  EXPECT_TRUE(transit());
  // The panel remembers the keys in slot order, with the skipped food left out.
  EXPECT_EQ(toString(panel->lookup(Sym("_demandKeys"))), toString(rt::array({"gold", "fish"})));
  EXPECT_EQ(toString(at<display::Clip>(*panel, "main.content.plus0.content.sign").frameSet()), "plus");
  EXPECT_EQ(toString(at<display::Clip>(*panel, "main.content.minus1.content.sign").frameSet()), "minus");
  EXPECT_EQ(firstLine(*panel, "main.hint"), toString(localisation::loc(Value("logger"))));
  // With the row shown the hint sits at 15; without a row it moves to 0. The status line is at 42
  // here and at 30 for a busy item.
  EXPECT_EQ(at(*panel, "main.hint").pos().y, 15);
  EXPECT_EQ(at(*panel, "statusBar").pos().y, 42);
  EXPECT_FALSE(at(*panel, "statusBar").visible());

  // The alpha and the position are reached over time, so both are read only after the placement
  // has run.
  settleDown();
  EXPECT_EQ(panel->alpha(), 1);
  // The item is at y 300 and a ready item's panel stands 80 higher: 300 - 80 = 220, with x
  // unchanged because 400 is far from both edges.
  EXPECT_EQ(panel->pos(), (Point{400, 220})) << "80 above the item";
  // The back spans the row: never narrower than 30, 10 less than the wider of the row and the hint.
  const double row = at(*panel, "main.content").dimensions().x;
  const double hint = at(*panel, "main.hint").dimensions().x;
  // For example, a row of 60 and a hint of 90 give 90 - 10 = 80, while a row of 20 and a hint of
  // 25 would give 15 and so end at 30.
  EXPECT_EQ(numericValue(panel->lookup(Sym("main.back.width"))), std::max(std::max(row, hint) - 10, 30.0));
}

TEST_F(HoverPanelTest, WhatAnIconWasGivenStaysAsItWasForWhoeverKeptIt) {
  // The panel fills its icons' records again only while nobody else holds them.
  std::vector<Value> given;
  auto& icon = at<ResourceIcon>(*panel, "main.content.plus0");
  // Keeping the values in `given` makes the test a second holder of each record, which is the case
  // where the panel must not fill the same one again.
  icon.on(Sym("show"), Value(rt::fn([&given](Value v) { given.push_back(v); })));
  panel->show(ready(item(Point{400, 300}), rt::record({{"gold", 1}}), rt::record({{"oil", 2}})));
  panel->show(ready(item(Point{500, 300}), rt::record({{"gold", 1}}), rt::record({{"meat", 5}})));
  // A plain name in place of a record gives the icon a key without an amount, which is why the
  // last expected value below is "null".
  panel->show(ready(item(Point{600, 300}), rt::record({{"gold", 1}}), Value("axe")));
  // Stops here on a wrong count, since the loop below indexes `given` up to 2.
  ASSERT_EQ(given.size(), 3u);
  const std::pair<const char*, const char*> seen[] = {{"oil", "2"}, {"meat", "5"}, {"axe", "null"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(toString(Dynamo::get(given[i], Sym("key"))), seen[i].first) << i;
    EXPECT_EQ(toString(Dynamo::get(given[i], Sym("value"))), seen[i].second) << i;
  }
  EXPECT_EQ(cell("plus0"), "") << "a single name shows no amount";
}

TEST_F(HoverPanelTest, IconsCountOnlyTwoNonZeroAmountsASideAndTheArrowNeedsBothSides) {
  const struct {
    const char* what;
    Value demands, emits;
    std::vector<std::string> row;
    bool transit;
  } cases[] = {
      {"three costs show the first two", rt::record({{"gold", 1}, {"fish", 2}, {"oil", 3}}), rt::record({{"food", 1}}),
       {"gold 1", "fish 2", "food 1", ""}, true},
      {"costs only", rt::record({{"gold", 4}}), Value(), {"gold 4", "", "", ""}, false},
      {"yields only", Value(), rt::record({{"meat", 1}, {"herbs", 2}, {"oil", 3}}), {"", "", "meat 1", "herbs 2"}, false},
      {"a work name alone shows nothing", rt::record({{"gold", 0}}), Value("axe"), {"", "", "", ""}, false},
  };
  // One panel goes through the cases in turn, so each must also clear what the one before left:
  // "costs only" has to blank the food yield of the first case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    panel->show(ready(item(Point{400, 300}), c.demands, c.emits));
    EXPECT_EQ(row(), c.row);
    EXPECT_EQ(transit(), c.transit);
    // The row stays visible even in the last case, where its four cells are empty. It hides only
    // when costs and yields are both missing, as the next test shows.
    EXPECT_TRUE(at(*panel, "main.content").visible());
  }
  EXPECT_EQ(toString(at<display::Clip>(*panel, "main.content.plus0.content.icon").frameSet()), "axe")
      << "the picture of a single name is set all the same";
}

TEST_F(HoverPanelTest, WithNothingToPayOrGainTheRowHidesAndTheHintMovesUp) {
  auto logger = item(Point{400, 300});
  panel->show(ready(logger, rt::record({{"gold", 7}}), rt::record({{"oil", 1}})));
  // Measured while the row is still filled, because the expected back width further down is built
  // from it.
  const double rowWidth = at(*panel, "main.content").dimensions().x;
  // Null costs and yields hide the row, and the empty hint adds no width of its own to the
  // expected value.
  panel->show(ready(logger, Value(), Value(), Value(), Value("")));
  EXPECT_FALSE(at(*panel, "main.content").visible());
  EXPECT_EQ(at(*panel, "main.hint").pos().y, 0);
  EXPECT_EQ(toString(panel->lookup(Sym("_demandKeys"))), toString(rt::array({"gold"}))) << "kept from the last fill";
  EXPECT_EQ(numericValue(panel->lookup(Sym("main.back.width"))), std::max(rowWidth - 10, 30.0))
      << "the hidden row's width still counts";
}

TEST_F(HoverPanelTest, PlacementKeepsThePanelInsideTheMap) {
  const struct {
    const char* what;
    Point itemPos;
    double dy;
    bool busy;
  } cases[] = {
      {"left edge", Point{5, 300}, -80, false},
      {"right edge", Point{995, 300}, -80, false},
      {"top", Point{500, 20}, -80, false},
      {"busy, top left corner", Point{0, 0}, -110, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same content in the open first, so the back's width is settled when the panel is placed.
    panel->show(ready(item(Point{500, 300}), rt::record({{"gold", 10}}), rt::record({{"oil", 2}})));
    // Hiding makes the panel forget its item, so the next show places it afresh instead of moving
    // on from the earlier spot.
    panel->show(Value());
    auto it = item(c.itemPos);
    panel->show(c.busy ? HoverParams::ItemBusy(Value(it)) : ready(it, rt::record({{"gold", 10}}), rt::record({{"oil", 2}})));
    settleDown();
    // The placement counts the back as at least 50 wide, so the half width is never under 25. With
    // that minimum, x must lie between 25 + 40 = 65 and 1000 - 65 = 935.
    const double half = std::max(numericValue(panel->lookup(Sym("main.back.width"))), 50.0) * 0.5;
    const Point p = panel->pos();
    EXPECT_GE(p.x, half + 40);
    EXPECT_LE(p.x, 1000 - half - 40);
    EXPECT_GE(p.y, 35);
    // The exact height holds only where the limit doesn't bite: 300 - 80 = 220 is kept, while 20 -
    // 80 = -60 is lifted to 35 or more.
    if (c.itemPos.y + c.dy >= 35) {
      EXPECT_EQ(p.y, c.itemPos.y + c.dy);
    }
  }
}

TEST_F(HoverPanelTest, TheSameItemAgainNeitherMovesThePanelNorHidesAWorkingStatus) {
  auto logger = item(Point{400, 300});
  panel->show(ready(logger, rt::record({{"gold", 1}}), Value()));
  settleDown();
  // Opens the status line directly, as a message already on display, so that the next two shows
  // can tell an empty status from a null one.
  panel->call(Sym("statusBar.show"), rt::record({{"text", "noPath"}}));
  // Moves the item under a standing panel. The next show names the same item and must leave the
  // panel at 400; only the show after a hide picks up 600.
  logger->call(Sym("pos"), Value(Point{600, 300}));
  panel->show(ready(logger, rt::record({{"gold", 1}}), Value(), Value("")));
  settleDown();
  EXPECT_EQ(panel->pos(), (Point{400, 220}));
  EXPECT_TRUE(at(*panel, "statusBar").visible()) << "an empty status leaves the line as it was";
  panel->show(ready(logger, rt::record({{"gold", 1}}), Value(), Value()));
  EXPECT_FALSE(at(*panel, "statusBar").visible()) << "a null status hides it";

  panel->show(Value());
  EXPECT_EQ(panel->alpha(), 0) << "hidden at once";
  // The forgotten item is what makes the later show of the same one count as new.
  EXPECT_TRUE(panel->lookup(Sym("_item")).isNull());
  panel->show(ready(logger, rt::record({{"gold", 1}}), Value()));
  settleDown();
  EXPECT_EQ(panel->pos(), (Point{600, 220})) << "after hiding, the same item is placed again";
}

TEST_F(HoverPanelTest, AShortageMarksTheShortCostsWhereThePanelStands) {
  auto logger = item(Point{400, 300});
  panel->show(ready(logger, rt::record({{"gold", 10}, {"food", 0}, {"fish", 3}}), rt::record({{"oil", 2}})));
  settleDown();
  // The record lists what is lacking and names no item, so the panel has to rely on the item and
  // the demand keys of its last show.
  panel->show(HoverParams::ItemShortage(rt::record({{"fish", 1}})));
  program->advance(0.15);
  // Fish keeps its second slot from the last fill and shows the missing 1, not the cost of 3. Gold
  // is not short, so its cell goes blank, and the yields and the arrow go too.
  EXPECT_EQ(row(), (std::vector<std::string>{"", "fish 1!", "", ""}));
  EXPECT_FALSE(transit());
  EXPECT_FALSE(at(*panel, "main.hint").visible());
  program->advance(0.3);
  EXPECT_EQ(alphaOf("main.shortageMark"), 1);
  EXPECT_EQ(alphaOf("main.noPathMark"), 0);
  EXPECT_EQ(panel->pos(), (Point{400, 220}));
  // Compares the object itself: the shortage must not replace or clear the item the panel stands
  // at.
  EXPECT_EQ(panel->lookup(Sym("_item")).object(), logger.get());
  // The back follows the warning while the hint is hidden.
  const double warning = at(*panel, "main.shortageMark").dimensions().x;
  const double row = at(*panel, "main.content").dimensions().x;
  EXPECT_EQ(numericValue(panel->lookup(Sym("main.back.width"))), std::max(std::max(row, warning) - 10, 30.0));

  // After a hide there is no item to warn about, so the same shortage must leave the panel at
  // alpha 0 even once its timing has passed.
  panel->show(Value());
  panel->show(HoverParams::ItemShortage(rt::record({{"fish", 1}})));
  program->advance(0.5);
  EXPECT_EQ(panel->alpha(), 0) << "a shortage never shows a hidden panel";
}

TEST_F(HoverPanelTest, ABlockedItemWarnsOnlyOnceClicked) {
  auto logger = item(Point{400, 300});
  panel->show(blocked(logger, false));
  EXPECT_TRUE(at(*panel, "main.content").visible());
  EXPECT_TRUE(at(*panel, "main.hint").visible());
  EXPECT_EQ(alphaOf("main.noPathMark"), 0);
  // Same item and same cost, only the flag differs. The row and the hint give way within the call,
  // whereas the mark's alpha is read after 0.35 s.
  panel->show(blocked(logger, true));
  EXPECT_FALSE(at(*panel, "main.content").visible());
  EXPECT_FALSE(at(*panel, "main.hint").visible());
  program->advance(0.35);
  EXPECT_EQ(alphaOf("main.noPathMark"), 1);
  EXPECT_EQ(alphaOf("main.shortageMark"), 0);
  panel->show(ready(logger, rt::record({{"gold", 1}}), Value()));
  EXPECT_EQ(alphaOf("main.noPathMark"), 0) << "gone at once";
}

TEST_F(HoverPanelTest, ABusyItemShowsItsProgressAndOnlyTheLastOneIsFollowed) {
  auto first = item(Point{300, 300});
  auto second = item(Point{500, 300});
  panel->show(ready(first, rt::record({{"gold", 1}}), Value()));
  // The item is the one just shown as ready, yet the panel must take the busy layout and the busy
  // height: 300 - 110 = 190.
  panel->show(HoverParams::ItemBusy(Value(first)));
  EXPECT_FALSE(at(*panel, "main").visible());
  EXPECT_EQ(at(*panel, "statusBar").pos().y, 30);
  EXPECT_TRUE(at(*panel, "statusBar").visible());
  EXPECT_TRUE(at(*panel, "statusBar.progressBar").visible());
  auto& bar = at<ProgressBar>(*panel, "statusBar.progressBar");
  // Writing the item's `progress` key is enough to move the bar; the panel is not shown again in
  // between.
  first->call(Sym("progress"), Value(0.25));
  EXPECT_EQ(numericValue(bar.lookup(Sym("progress"))), 0.25);
  settleDown();
  EXPECT_EQ(panel->pos(), (Point{300, 190})) << "110 above the item";

  // Showing the same busy item twice must not leave two listeners on it, or one would remain after
  // the switch to the second item.
  panel->show(HoverParams::ItemBusy(Value(first)));
  panel->show(HoverParams::ItemBusy(Value(second)));
  // `events()` can be null, hence the test for it before asking about listeners.
  EXPECT_FALSE(first->events() && first->events()->hasListeners(Sym("progress"))) << "no listener left on the first";
  first->call(Sym("progress"), Value(0.9));
  second->call(Sym("progress"), Value(0.5));
  EXPECT_EQ(numericValue(bar.lookup(Sym("progress"))), 0.5);
  // A second write shows that the listener on the new item stays after its first event.
  second->call(Sym("progress"), Value(0.75));
  EXPECT_EQ(numericValue(bar.lookup(Sym("progress"))), 0.75);
}

}  // namespace
}  // namespace orv::game::interfaces::test
