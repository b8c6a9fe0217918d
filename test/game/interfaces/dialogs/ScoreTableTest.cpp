/*
 * Opens the score table in the form fixture's running program and checks which rows it fills, in
 * what order, and when its stars animate. Scores reach the table through the context entry
 * "scores", which is defined before "show" is called. The tests then read the rows back by dotted
 * lookups such as "list.item0.visible", so they judge what is displayed and not the sorted data
 * behind it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/containers/CUpdate.h"
#include "framework/resources/Frame.h"
#include "framework/resources/FrameSequence.h"
#include "game/interfaces/FormFixture.h"
#include "game/interfaces/dialogs/ScoreTable.h"
#include "platform/display/BitmapData.h"
#include "runtime/Dict.h"

namespace orv::game::interfaces {
namespace {

using test::FormTest;

class ScoreTableTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    table = Entity::create<ScoreTable>();
    layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(table)})));
  }
  void TearDown() override {
    // The reference is let go before the base class tears down, so the test does not hold the
    // table past its program.
    table = nullptr;
    FormTest::TearDown();
  }

  /// Opens the table on a score record given as name and score pairs, in that order.
  void showScores(std::initializer_list<std::pair<const char*, Value>> scores) {
    auto record = rt::Dict::makeHash();
    for (const auto& [name, score] : scores) record->set(rt::Sym(name), score);
    Context::define(ORV_SYM("scores"), Value(record));
    table->call(ORV_SYM("show"), Value());
  }
  /// The shown rows as "name score".
  std::vector<std::string> shownRows() {
    std::vector<std::string> out;
    for (int i = 0; i < ScoreTable::ROWS; ++i) {
      const std::string item = "list.item" + std::to_string(i);
      // A hidden row is skipped and does not end the loop, so a gap would shorten the list but not
      // hide the rows after it.
      if (!toBool(table->lookup(rt::Sym(item + ".visible")))) continue;
      auto first = [&](const char* part) {
        const auto& lines = rt::itemsOf(table->lookup(rt::Sym(item + part)));
        // Only the first line of a text is read. A visible row without lines gives "?" and so
        // fails the comparison instead of crashing on front().
        return lines.empty() ? std::string("?") : toString(lines.front());
      };
      out.push_back(first(".person.lines") + " " + first(".stars.lines"));
    }
    return out;
  }

  Ref<ScoreTable> table;
};

using Rows = std::vector<std::string>;

TEST_F(ScoreTableTest, TheEightHighestOfTenInDescendingOrder) {
  // The scores are 1 to 10 in mixed order, so with eight rows the two lowest, "g" with 2 and "c"
  // with 1, fall off the end.
  showScores({{"a", 5}, {"b", 10}, {"c", 1}, {"d", 7}, {"e", 3}, {"f", 9}, {"g", 2}, {"h", 8}, {"i", 6}, {"j", 4}});
  EXPECT_TRUE(table->visible());
  EXPECT_EQ(shownRows(), (Rows{"b 10", "f 9", "h 8", "d 7", "i 6", "a 5", "j 4", "e 3"}));
}

TEST_F(ScoreTableTest, EqualScoresStandInTheOrderOfTheirNamesOnEveryOpening) {
  // Nine names tie at 3 behind Cat's 5, which leaves seven rows for them: Amy to Hal get in, Ida
  // and Zed do not. Zed is written first, so an order taken from the record would fail.
  std::initializer_list<std::pair<const char*, Value>> scores = {
      {"Zed", 3}, {"Amy", 3}, {"Bob", 3}, {"Cat", 5}, {"Dan", 3}, {"Eve", 3}, {"Fay", 3}, {"Gus", 3}, {"Hal", 3}, {"Ida", 3}};
  showScores(scores);
  const Rows want = {"Cat 5", "Amy 3", "Bob 3", "Dan 3", "Eve 3", "Fay 3", "Gus 3", "Hal 3"};
  EXPECT_EQ(shownRows(), want);
  table->call(ORV_SYM("hide"), Value());
  showScores(scores);
  EXPECT_EQ(shownRows(), want);
}

TEST_F(ScoreTableTest, RowsPastTheLastEntryHide) {
  showScores({{"Ann", 12}, {"Bob", 40}});
  EXPECT_EQ(shownRows(), (Rows{"Bob 40", "Ann 12"}));
  // Opening on an empty record must also clear the two rows filled just before.
  showScores({});
  EXPECT_TRUE(shownRows().empty());
  Context::define(ORV_SYM("scores"), Value());
  table->call(ORV_SYM("show"), Value());
  EXPECT_TRUE(shownRows().empty());
  EXPECT_TRUE(table->visible()) << "the panel, title and OK still show";
}

TEST_F(ScoreTableTest, ScoresThatAreNoWholeNumbers) {
  // Fractions are cut, so 2.7 shows as 2. 1e300 is held at 2147483647, the largest 32-bit int, and
  // a null score counts as 0, which puts it above -3.
  showScores({{"low", -3}, {"none", Value()}, {"half", 2.7}, {"huge", 1e300}});
  EXPECT_EQ(shownRows(), (Rows{"huge 2147483647", "half 2", "none 0", "low -3"}));
}

TEST_F(ScoreTableTest, TheStarsTurnOnlyWhileTheTableShows) {
  // Eight pictures for the first row's star (the fixture's pictures are single), its loop started anew.
  auto pictures = rt::Array::make();
  for (int i = 0; i < 8; ++i) pictures->push(Value(resources::Frame::noCrop(rt::make<platform::BitmapData>(8, 8))));
  table->call(ORV_SYM("list.item0.star.setFrames"), Value(resources::FrameSequence::make(pictures)));
  table->call(ORV_SYM("list.item0.star.frame"), Value("default"));
  // The pictures of the first row's star shown over one second.
  auto turning = [&] {
    // Collects the distinct frame keys of 30 steps: a single key means the star stood still, more
    // than one that it turned.
    std::set<double> seen;
    for (int i = 0; i < 30; ++i) {
      program->advance(1.0 / 30);
      seen.insert(numericValue(table->lookup(ORV_SYM("list.item0.star.frameKey"))));
    }
    return seen.size();
  };
  EXPECT_EQ(turning(), 1u) << "hidden, it holds still";
  showScores({{"Ann", 1}});
  EXPECT_GT(turning(), 1u);
  table->call(ORV_SYM("btns.applyBtn.click"), Value());
  ASSERT_FALSE(table->visible());
  EXPECT_EQ(turning(), 1u);
  showScores({{"Ann", 1}});
  EXPECT_GT(turning(), 1u) << "shown again, it turns again";
}

TEST_F(ScoreTableTest, OkHidesTheTable) {
  int hides = 0;
  table->on(ORV_SYM("hide"), Value(rt::fn([&hides](Value) { ++hides; })));
  showScores({{"Ann", 1}});
  table->call(ORV_SYM("btns.applyBtn.click"), Value());
  EXPECT_FALSE(table->visible());
  EXPECT_EQ(hides, 1);
  // The size is read after the table has closed, so it must not depend on being shown.
  EXPECT_EQ(table->dimensions(), (rt::Point{600, 660}));
}

}  // namespace
}  // namespace orv::game::interfaces
