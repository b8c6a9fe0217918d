#include "game/interfaces/dialogs/Notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/display/Glyphs.h"
#include "framework/display/Text.h"
#include "game/interfaces/dialogs/ConfirmationDialog.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "game/shell/ScreenFlow.h"
#include "runtime/Reflect.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {
namespace {

/// A notice over a button of the screen below, both in the interface layer as the controller
/// places them; "context.paused" stands for the screen flow.
class NoticeTest : public orv::game::test::WithPointer<orv::game::test::ContentTest> {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    below = shown(Entity::create<MenuButton>(rt::record({{"label", "Below"}, {"x", 120}, {"y", 100}})));
    below->on(ORV_SYM("click"), Value(rt::fn([this](Value) { ++belowClicks; })));
    notice = shown(Entity::create<Notice>(rt::record({{"title", "Not saved"}})));
    program->advance(0.2);
  }
  void TearDown() override {
    notice = nullptr;
    below = nullptr;
    ContentTest::TearDown();
  }

  void paused(const Value& v) { Context::call(ORV_SYM("paused"), v); }
  void tell(const std::string& message) {
    notice->call(ORV_SYM("message"), Value(message));
    notice->call(ORV_SYM("tell"), Value());
    program->advance(0.1);
  }

  /// Where the header's picture, which holds the title, shows.
  platform::Rectangle headerBounds() const {
    for (const Value& c : rt::itemsOf(notice->children()->list()))
      if (auto* header = c.as<display::Element>())
        if (auto* back = header->children()->lookup(ORV_SYM("back")).as<display::Element>())
          return back->globalBounds();
    ADD_FAILURE() << "the notice has no header";
    return {};
  }

  Ref<MenuButton> below;
  int belowClicks = 0;
  Ref<Notice> notice;
};

TEST_F(NoticeTest, ItShowsWhileNoLevelIsPlayedWaitsOutPlayAndGoesOnlyWithOK) {
  // Before the flow has started nothing is known to be paused: the notice waits.
  tell("Your progress cannot be saved.");
  EXPECT_FALSE(notice->visible());
  EXPECT_TRUE(notice->waiting());
  // Each step: what the flow writes, then whether the notice shows and still waits.
  const struct Step {
    const char* what;
    Value paused;
    bool visible;
    bool waiting;
  } steps[] = {
      {"a menu", true, true, true},
      {"a level is played", false, false, true},
      {"the level is paused", true, true, true},
      {"another screen", true, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    paused(s.paused);
    EXPECT_EQ(notice->visible(), s.visible);
    EXPECT_EQ(notice->waiting(), s.waiting);
  }
  EXPECT_EQ(toString(notice->lookup(ORV_SYM("text.text"))), "Your progress cannot be saved.");

  click(at(*notice, "btns.okBtn"));
  EXPECT_FALSE(notice->visible());
  EXPECT_FALSE(notice->waiting());
  for (bool p : {false, true}) paused(p);
  EXPECT_FALSE(notice->visible()) << "an acknowledged notice stays away";
  tell("Again.");
  EXPECT_TRUE(notice->visible()) << "until it is asked for again";
}

TEST_F(NoticeTest, ItLooksLikeTheConfirmationDialogWithOneButtonAndItsOwnTitle) {
  paused(true);
  tell("Not saved.");
  ASSERT_TRUE(notice->visible());
  EXPECT_EQ(notice->dimensions(), at(*notice, "back").dimensions()) << "the dialog's picture";
  // The header holds the title given at creation; the row holds one OK button.
  std::vector<std::string> titles;
  for (const Value& c : rt::itemsOf(notice->children()->list()))
    if (auto* header = c.as<display::Element>(); header && !header->children()->lookup(ORV_SYM("back")).isNull())
      for (const Value& g : rt::itemsOf(header->children()->list()))
        if (auto* glyphs = g.as<display::Glyphs>())
          for (const Value& line : rt::itemsOf(glyphs->lines())) titles.push_back(toString(line));
  EXPECT_EQ(titles, std::vector<std::string>{"Not saved"});
  EXPECT_EQ(rt::itemsOf(at(*notice, "btns").children()->list()).size(), 1u);
  EXPECT_EQ(toString(at<MenuButton>(*notice, "btns.okBtn").label()), toString(localisation::loc(Value("ok"))));
}

// The game's own text of a save that failed, whatever the folder's path, stays below the dialog's
// header, inside its picture and above its button: a path comes on lines of its own (a text wraps
// only between words, and a path may hold no space, perhaps not even a dot), at most two, each
// within the text's width; one too long for two keeps its beginning and its end around "...".
TEST_F(NoticeTest, TheTextOfAFailedSaveStaysBetweenHeaderAndButtonForAnyPath) {
  paused(true);
  const std::string hundred(100, 'n');
  enum class Shown { Whole, Shortened, Either };
  const struct {
    const char* what;
    std::string path;
    Shown shown;
  } cases[] = {
      {"a long user name", "/home/a-rather-long-user-name/.local/share/Tessavor/Orvathil", Shown::Whole},
      {"no dot", "/srv/players/a-rather-long-user-name/Tessavor/Orvathil", Shown::Whole},
      {"twelve folders", "/one/two/three/four/five/six/seven/eight/nine/ten/Tessavor/Orvathil", Shown::Either},
      {"twelve longer folders",
       "/home/someone/Documents/Games/Saved/Profiles/Backups/December/Week-fifty-one/Evening/Tessavor/Orvathil",
       Shown::Shortened},
      {"a folder name of 100 characters", "/home/someone/" + hundred + "/Tessavor/Orvathil", Shown::Shortened},
      {"spaces, on an external drive",
       "/media/someone/External Drive 2024/Backups from the old laptop/home/someone/.local/share/Tessavor/Orvathil",
       Shown::Shortened},
      {"one name of 100 characters", "/" + hundred, Shown::Shortened},
      {"a name with a line feed", "/home/two\nlines/Tessavor/Orvathil", Shown::Whole},
  };
  auto& text = at<display::Text>(*notice, "text");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tell(screenFlow::notSavedText(c.path, screenFlow::lineFits(Value(&text))));
    ASSERT_TRUE(notice->visible());
    std::vector<std::string> lines, pathLines;
    rt::forEachItem(text.strip()->lookup(ORV_SYM("lines")), [&](const Value& l) {
      lines.push_back(toString(l));
      if (toString(l).rfind('/', 0) == 0 || toString(l).rfind("...", 0) == 0) pathLines.push_back(toString(l));
    });
    std::string all;
    for (const std::string& l : lines) all += l + "|";
    EXPECT_LE(pathLines.size(), screenFlow::kPathLines) << all;
    std::string joined;
    for (const std::string& l : pathLines) joined += l;
    std::string path = c.path;
    std::replace(path.begin(), path.end(), '\n', '?');
    const bool whole = joined == path;
    if (c.shown != Shown::Either) EXPECT_EQ(whole, c.shown == Shown::Whole) << all;
    if (!whole) {
      // The beginning up to a folder, and the end from one.
      ASSERT_EQ(pathLines.size(), 2u) << all;
      EXPECT_EQ(path.rfind(pathLines[0], 0), 0u) << all;
      EXPECT_EQ(pathLines[1].rfind("...", 0), 0u) << all;
      const std::string tail = pathLines[1].substr(3);
      EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << all;
    }
    const platform::Rectangle box = at(*notice, "back").globalBounds();
    const platform::Rectangle drawn = text.strip()->globalBounds();
    const platform::Rectangle header = headerBounds();
    EXPECT_LE(drawn.width, ConfirmationDialog::kTextWidth) << all;
    EXPECT_GE(drawn.x, box.x) << all;
    EXPECT_LE(drawn.x + drawn.width, box.x + box.width) << all;
    EXPECT_GE(drawn.y, header.y + header.height) << "the text starts below the header: " << all;
    EXPECT_LE(drawn.y + drawn.height, at(*notice, "btns").globalBounds().y)
        << "the text ends above the button: " << all;
  }
}

TEST_F(NoticeTest, WhileItShowsTheScreenBelowTakesNoClick) {
  click(*below);
  ASSERT_EQ(belowClicks, 1) << "the button below answers while no notice shows";
  paused(true);
  tell("Not saved.");
  ASSERT_TRUE(notice->visible());
  click(*below);
  EXPECT_EQ(belowClicks, 1) << "the notice's pane took the click";
  click(at(*notice, "btns.okBtn"));
  ASSERT_FALSE(notice->visible());
  click(*below);
  EXPECT_EQ(belowClicks, 2);
}

}  // namespace
}  // namespace orv::game::interfaces::test
