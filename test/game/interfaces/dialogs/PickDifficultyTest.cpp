/*
 * Checks the dialog that picks one of three game modes, each a row with a label, a radio box and
 * an animated mark. Showing it marks the profile's mode without checking its row; a click checks a
 * row and unchecks the others, and OK stores the pick if there is one and asks for a save either
 * way. The tests read all rows at once through rows(), which keeps checked and marked apart
 * because the two can differ.
 */
#include "game/interfaces/dialogs/PickDifficulty.h"

#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "game/interfaces/dialogs/Options.h"
#include "game/interfaces/widgets/RadioBox.h"
#include "platform/events/KeyCodes.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {
namespace {

// The order matters: rows() prints in it, and the counters of picks are indexed by it.
const char* const kModes[] = {"noTimeLimitMode", "normalMode", "expertMode"};

/// The dialog in the interface layer under its context name, hidden, as the controller makes it.
class PickDifficultyTest : public orv::game::test::WithPointer<orv::game::test::PlayerDataTest> {
 protected:
  void SetUp() override {
    PlayerDataTest::SetUp();
    if (HasFatalFailure()) return;
    registered<PickDifficulty>("pickDifficulty");
    dialog = ctx("pickDifficulty").as<PickDifficulty>();
    ASSERT_NE(dialog, nullptr);
  }
  RadioBox& box(const char* mode) { return at<RadioBox>(*dialog, std::string("content.") + mode + ".radioBox"); }
  display::Clip& mark(const char* mode) { return at<display::Clip>(box(mode), "mark"); }
  /// For each mode in display order: "checked" / "-", then "+" when its mark shows.
  std::string rows() {
    std::string out;
    // Each entry ends with a space, the last one too, so "- - -+ " reads: nothing checked, and the
    // mark shows on the expert row alone.
    for (const char* m : kModes)
      out += std::string(box(m).checked ? "checked" : "-") + (mark(m).visible() ? "+ " : " ");
    return out;
  }
  void show() {
    Context::call(ORV_SYM("pickDifficulty.show"), Value());
    program->advance(0.1);
  }
  void pressOk() { click(at(*dialog, "closeBtns.applyBtn")); }

  // Not an owning pointer; it is looked up again in each SetUp, also when a test calls SetUp
  // itself.
  PickDifficulty* dialog = nullptr;
};

TEST_F(PickDifficultyTest, OneRowPerModeInDisplayOrderLabelledWithItsText) {
  std::vector<std::string> names, labels;
  at(*dialog, "content").children()->forEachItem([&](const Value& row) {
    auto& r = element(row);
    names.push_back(toString(r.name()));
    labels.push_back(toString(at<display::Glyphs>(r, "label").lines()));
  });
  EXPECT_EQ(names, (Lines{"noTimeLimitMode", "normalMode", "expertMode"}));
  EXPECT_EQ(labels, (Lines{"[Relaxed, no time limit]", "[Normal]", "[Expert]"}));
  EXPECT_FALSE(dialog->visible());
  EXPECT_EQ(rows(), "- - - ") << "created with every row unchecked and every mark hidden";
}

TEST_F(PickDifficultyTest, ChoosingNoTimeLimitThenOkStoresTheModeAndSavesOnce) {
  ASSERT_EQ(toString(profile().gameplayMode), "expertMode");
  Lines& hides = record("pickDifficulty.hide");
  Lines& syncs = record("syncProfiles");
  show();
  ASSERT_TRUE(dialog->visible());
  // The profile's own mode is marked at its last frame, without being checked.
  EXPECT_EQ(rows(), "- - -+ ");
  // A frame past the first and no playing clip: the mark stands finished instead of being drawn
  // anew, as it is after a click.
  EXPECT_GT(mark("expertMode").frameKey(), 0);
  EXPECT_FALSE(mark("expertMode").playing());

  click(box("noTimeLimitMode"));
  EXPECT_EQ(rows(), "checked+ - - ");
  EXPECT_TRUE(mark("noTimeLimitMode").playing()) << "a click plays the mark";
  pressOk();
  EXPECT_FALSE(dialog->visible());
  program->advance(1);
  EXPECT_EQ(toString(profile().gameplayMode), "noTimeLimitMode");
  EXPECT_EQ(hides.size(), 1u);
  EXPECT_EQ(syncs.size(), 1u);
  // The changed mode and the request to save must end in one write of the store, not one each.
  EXPECT_EQ(storeWrites, 1);
}

TEST_F(PickDifficultyTest, ALabelClickChecksItsRowAndEveryPickUnchecksTheOthers) {
  show();
  std::vector<int> picked(3);
  // The index is captured by value, as each listener needs its own; the counters are shared by
  // reference.
  for (int i = 0; i < 3; ++i) box(kModes[i]).on(ORV_SYM("picked"), Value(rt::fn([&picked, i](Value) { ++picked[i]; })));

  click(at(*dialog, "content.normalMode.label"));
  EXPECT_EQ(rows(), "- checked+ - ");
  click(box("expertMode"));
  EXPECT_EQ(rows(), "- - checked+ ");
  // The checked row again: its mark plays again and the others stay unchecked.
  program->advance(1);
  // The mark has to be at rest first, or finding it playing after the next click would prove
  // nothing.
  ASSERT_FALSE(mark("expertMode").playing());
  click(at(*dialog, "content.expertMode.label"));
  EXPECT_TRUE(mark("expertMode").playing());
  EXPECT_EQ(rows(), "- - checked+ ");
  // Clicking the checked row again counts as a pick, hence 2 for expert. Being unchecked does not,
  // hence 1 for normal, which lost its check to expert.
  EXPECT_EQ(picked, (std::vector<int>{0, 1, 2}));
}

TEST_F(PickDifficultyTest, ClosingWithoutAPickLeavesTheModeAndStillSaves) {
  struct Case {
    const char* name;
    const char* earlierPick;  // checked in an earlier showing, or null
    const char* profileMode;
    const char* shownRows;
  } cases[] = {
      {"no click", nullptr, "expertMode", "- - -+ "},
      {"an earlier pick of another mode is unchecked", "normalMode", "expertMode", "- - -+ "},
      {"a mode without a row marks nothing", nullptr, "unknownMode", "- - - "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new profile and a new dialog, so a pick of one case cannot leak into
    // the next. The test framework's own TearDown then ends the last round.
    TearDown();
    SetUp();
    if (c.earlierPick) {
      show();
      click(box(c.earlierPick));
      // This showing ends without OK and so leaves an unconfirmed pick behind, which the next
      // showing must not carry over.
      dialog->call(ORV_SYM("visible"), Value(false));
    }
    // Set as it is stored, past the profile's own reaction (which knows only the real modes).
    profile().gameplayMode = Value(c.profileMode);
    program->advance(1);
    // Writes caused by the preparation have had time to happen and are dropped, so the count
    // covers the showing below alone.
    storeWrites = 0;
    Lines& syncs = record("syncProfiles");
    show();
    EXPECT_EQ(rows(), c.shownRows);
    pressOk();
    program->advance(1);
    // OK without a pick must keep even a mode that has no row, instead of replacing it with one of
    // the three.
    EXPECT_EQ(toString(profile().gameplayMode), c.profileMode);
    EXPECT_EQ(syncs.size(), 1u);
    EXPECT_EQ(storeWrites, 1);
  }
}

TEST_F(PickDifficultyTest, KeysDoNothingToTheHiddenSettingsDialogs) {
  Lines& events = record("pickDifficulty.hide");
  Lines& options = record("optionsWindow.hide");
  Lines& syncs = record("syncProfiles");
  // The other settings dialog beside it, hidden too.
  registered<Options>("optionsWindow");
  // Both dialogs stay hidden from here on; the frames let the newly registered one settle before
  // keys arrive.
  program->frames(2);
  for (int code : {platform::key::Enter, platform::key::Escape}) {
    // The keys enter at the backend like real ones, so they pass through whatever key handling the
    // program has.
    program->backend->injectKeyDown(code, {});
    program->frames(2);
  }
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(options.empty());
  EXPECT_TRUE(syncs.empty());
  EXPECT_EQ(toString(profile().gameplayMode), "expertMode");
}

}  // namespace
}  // namespace orv::game::interfaces::test
