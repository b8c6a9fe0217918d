/*
 * Tests the status line and the headline, two texts on a panel that grows to fit them. A "show"
 * with a text starts the panel small and the text transparent, and moving time on lets the panel
 * grow and the text fade in. The status line can show a progress bar in place of a text-sized
 * panel, and the headline can skip the growth. Null hides both.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/overlay/HoverFixture.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/overlay/Headline.h"
#include "game/interfaces/widgets/ProgressBar.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "game/interfaces/overlay/StatusBar.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;

// The width of the drawn back panel, which the animation changes; the text's own width is measured
// on "content".
double panelWidth(Element& e) { return numericValue(e.lookup(Sym("back.width"))); }
double textAlpha(Element& e) { return at(e, "content").alpha(); }

class StatusLineTest : public HoverTest {
 protected:
  template <class T>
  Ref<T> widget() {
    return show(Entity::create<T>(rt::record({{"pos", Value(rt::Point{300, 300})}})));
  }
};

TEST_F(StatusLineTest, TheStatusPanelGrowsToItsTextOrToTheBar) {
  const struct {
    const char* what;
    Value shown;
    bool bar;
  } cases[] = {
      {"a text", rt::record({{"text", "shortage"}}), false},
      {"an empty text", rt::record({{"text", ""}}), false},
      {"the bar, whatever the text", rt::record({{"text", "shortage"}, {"progressBar", true}}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = widget<StatusBar>();
    line->call(Sym("show"), c.shown);
    // The expected text goes through the same localisation as the widget's, so the test holds for
    // whatever wording is loaded.
    const std::string text = toString(localisation::loc(Dynamo::get(c.shown, Sym("text"))));
    EXPECT_EQ(firstLine(*line, "content"), text) << "the text is written with the bar too";
    const double textWidth = at(*line, "content").dimensions().x;
    EXPECT_EQ(text.empty(), textWidth == 0);
    EXPECT_EQ(panelWidth(*line), 30) << "every show starts at 30";
    EXPECT_EQ(textAlpha(*line), 0);
    EXPECT_TRUE(line->visible());
    EXPECT_EQ(at(*line, "progressBar").visible(), c.bar);

    program->advance(0.1);
    EXPECT_EQ(textAlpha(*line), 0) << "the text waits 0.15 s";
    // 0.7 s after the show, when both the growth and the delayed fade are over.
    program->advance(0.6);
    EXPECT_EQ(textAlpha(*line), 1);
    // The panel adds its own 10 and never goes below 30.
    const double expected = c.bar ? 115 : std::max(textWidth + 10 + 10, 30.0);
    EXPECT_EQ(panelWidth(*line), expected);
  }
}

TEST_F(StatusLineTest, TheBarKeepsItsProgressWhileTheLineIsHidden) {
  auto line = widget<StatusBar>();
  line->call(Sym("show"), rt::record({{"text", ""}, {"progressBar", true}}));
  // Set while the bar is shown, the progress has to survive both the hiding and a later show
  // without the bar, since neither passes a new value.
  line->call(Sym("progressBar.progress"), Value(0.4));
  line->call(Sym("show"), Value());
  EXPECT_FALSE(line->visible()) << "null hides at once";
  line->call(Sym("show"), rt::record({{"text", "noPath"}}));
  EXPECT_FALSE(at(*line, "progressBar").visible());
  EXPECT_EQ(numericValue(at<ProgressBar>(*line, "progressBar").lookup(Sym("progress"))), 0.4);
}

TEST_F(StatusLineTest, AHeadlineAppearsLikeTheStatusLineOrStandsAtOnce) {
  auto title = widget<Headline>();
  title->call(Sym("show"), rt::record({{"text", "shortage"}}));
  const double textWidth = at(*title, "content").dimensions().x;
  ASSERT_GT(textWidth, 0);
  EXPECT_EQ(textAlpha(*title), 0);
  program->advance(0.7);
  EXPECT_EQ(panelWidth(*title), textWidth + 10 + 10);
  EXPECT_EQ(textAlpha(*title), 1);

  // Mid-growth, a still headline takes the padded width at once (without the panel's 10) and stays.
  title->call(Sym("show"), rt::record({{"text", "noPath"}}));
  // 0.05 s leaves the growth for "noPath" unfinished, so the next show has to cancel it as well as
  // set the width.
  program->advance(0.05);
  title->call(Sym("show"), rt::record({{"text", "shortage"}, {"appear", false}}));
  EXPECT_EQ(panelWidth(*title), textWidth + 10);
  EXPECT_EQ(textAlpha(*title), 1);
  // Long enough for the cancelled growth to have ended: had it gone on, the panel would have left
  // its width. For a text 50 px wide that is 60 here, against 70 for a headline that grew.
  program->advance(0.7);
  EXPECT_EQ(panelWidth(*title), textWidth + 10);
  EXPECT_EQ(textAlpha(*title), 1);

  title->call(Sym("show"), Value());
  EXPECT_FALSE(title->visible());
}

}  // namespace
}  // namespace orv::game::interfaces::test
