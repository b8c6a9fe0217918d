/*
 * Checks that the settings window and the player's profile stay in step in both directions.
 * Showing the window loads the profile into two sliders and a check box, a user's change is
 * written to the profile at once, and closing with OK asks for a save. The recurring risk is an
 * echo, a value loaded into a control that comes back as a write, so most tests log the profile's
 * writes and empty the log just before the step they judge. The last tests set the stored full
 * screen choice against the window's real state.
 */
#include "game/interfaces/dialogs/Options.h"

#include <cmath>

#include "game/interfaces/widgets/CheckBox.h"
#include "game/interfaces/widgets/Slider.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {
namespace {

/// The window in the interface layer under its context name, hidden, as the controller makes it.
class OptionsTest : public orv::game::test::WithPointer<orv::game::test::PlayerDataTest> {
 protected:
  void SetUp() override {
    PlayerDataTest::SetUp();
    // A fatal failure in the base set-up returns only from the base, so it has to be asked for
    // here before its results are used.
    if (HasFatalFailure()) return;
    registered<Options>("optionsWindow");
    window = ctx("optionsWindow").as<Options>();
    ASSERT_NE(window, nullptr);
  }
  Slider& slider(const char* row) { return at<Slider>(*window, std::string("content.") + row + ".slider"); }
  CheckBox& checkBox() { return at<CheckBox>(*window, "content.fullScreen.checkBox"); }
  /// Logs the profile's writes of the three settings from now on.
  Lines& profileWrites() {
    // The listeners write into the fixture's member, so a test may clear the log and keep
    // listening. Each call adds another set of listeners, which would log every write twice; call
    // it once in a test.
    Lines& log = writes;
    for (const char* key : {"soundVolume", "musicVolume", "fullScreen"}) {
      std::string k = key;
      profile().on(Sym(key), Value(rt::fn([&log, k](Value v) { log.push_back(k + ":" + toString(v)); })));
    }
    return log;
  }
  void setVolumes(double sound, double music) {
    profile().call(ORV_SYM("soundVolume"), Value(sound));
    profile().call(ORV_SYM("musicVolume"), Value(music));
  }
  void show() {
    Context::call(ORV_SYM("optionsWindow.show"), Value());
    program->advance(0.1);
  }

  // Not an owning pointer: it names the window registered in the context, or the one a test
  // creates and holds itself.
  Options* window = nullptr;
  Lines writes;
};

TEST_F(OptionsTest, ShowingLoadsTheProfileIntoTheControlsAndWritesNothingBack) {
  struct Case {
    double sound, music;
    // Stored volumes outside 0 to 1 are shown at the nearer end: 1.5 puts the slider at 1 and -0.2
    // puts it at 0.
    double soundShown, musicShown;
  } cases[] = {{1, 0.25, 1, 0.25}, {1.5, -0.2, 1, 0}};
  profileWrites();
  Lines& syncs = record("syncProfiles");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    setVolumes(c.sound, c.music);
    // Setting the volumes has just been logged too; only what show() writes may count.
    writes.clear();
    syncs.clear();
    show();
    ASSERT_TRUE(window->visible());
    for (auto [row, shown] : {std::pair{"soundVolume", c.soundShown}, std::pair{"musicVolume", c.musicShown}}) {
      Slider& s = slider(row);
      // With a range of 0 the position check below would compare 0 with 0 and prove nothing.
      ASSERT_GT(s.range, 0);
      EXPECT_EQ(s.buttonPos, shown) << row;
      EXPECT_EQ(at(s, "button").pos().x, shown * s.range) << row;
    }
    EXPECT_TRUE(checkBox().checked) << "the first start's profile plays full screen";
    EXPECT_TRUE(at(checkBox(), "mark").visible());
    EXPECT_EQ(writes, Lines{});
    EXPECT_TRUE(syncs.empty());
    Lines& sounds = record("singleMenuSound");
    click(at(*window, "closeBtns.applyBtn"));
    EXPECT_FALSE(window->visible());
    EXPECT_EQ(sounds.back(), "buttonClick");
    EXPECT_EQ(syncs.size(), 1u) << "closing asks for a save, also when nothing changed";
    EXPECT_EQ(writes, Lines{});
  }
}

TEST_F(OptionsTest, DraggingTheMusicSliderWritesTheVolumeAsItMoves) {
  setVolumes(1, 0.25);
  show();
  profileWrites();
  Slider& s = slider("musicVolume");
  // Taken once, before the drag, so each step is an offset from the press point and not from the
  // last move: 0.25 + 0.25 gives 0.5, then 0.25 + 0.5 gives 0.75.
  const Point from = middleOf(at(s, "button"));
  press(from);
  for (double step : {0.25, 0.5}) {
    moveTo({from.x + step * s.range, from.y});
    EXPECT_EQ(toString(ctx("music.volume")), toString(Value(0.25 + step))) << "the music follows at once";
  }
  // Two ranges to the right would be 2.25 and is held at 1. The release at the same point adds no
  // write, so the log ends with a single "musicVolume:1".
  moveTo({from.x + 2 * s.range, from.y});
  release({from.x + 2 * s.range, from.y});
  EXPECT_EQ(writes, (Lines{"musicVolume:0.5", "musicVolume:0.75", "musicVolume:1"}));
  EXPECT_EQ(toString(profile().soundVolume), "1");

  writes.clear();
  click(checkBox());
  EXPECT_EQ(writes, (Lines{"fullScreen:false"}));
}

TEST_F(OptionsTest, SlidersWithoutARangeWriteNoVolumeAndTakeUpTheProfilesOnceItArrives) {
  freshFrames();
  auto own = shown(Entity::create<Options>(), false);
  window = own.get();
  setVolumes(1, 0.25);
  window->call(ORV_SYM("show"), Value());
  ASSERT_TRUE(window->visible());
  ASSERT_EQ(slider("soundVolume").range, 0) << "the pictures are still loading";
  profileWrites();
  // Without a range, a button at 7 would be the fraction 7 / 0. Neither this nor the forced
  // position may reach the profile yet.
  slider("soundVolume").call(ORV_SYM("button.x"), Value(7));
  slider("musicVolume").call(ORV_SYM("forceButtonPos"), Value(0.5));
  EXPECT_EQ(writes, Lines{});

  // Waits for both sliders to get their range; the bound of 300 frames ends the wait if one never
  // does.
  for (int i = 0; i < 300 && !(slider("musicVolume").range > 0 && slider("soundVolume").range > 0); ++i)
    program->frames(1);
  // The move without a range stood for no fraction: the forced one is taken up.
  EXPECT_EQ(slider("soundVolume").buttonPos, 1);
  EXPECT_EQ(slider("musicVolume").buttonPos, 0.5);
  EXPECT_EQ(toString(profile().soundVolume), "1");
  EXPECT_EQ(toString(profile().musicVolume), "0.5");
  // The number behind the colon is parsed; stod also reads "nan" and "inf", so a division by a
  // zero range would be caught here.
  for (const std::string& w : writes) EXPECT_TRUE(std::isfinite(std::stod(w.substr(w.find(':') + 1)))) << w;
}

// The box shows what the window is, whatever the stored choice says: without a window manager a
// choice of full screen is never carried out, and the window stays a window.
TEST_F(OptionsTest, TheBoxShowsTheWindowsRealStateAndAChoiceHeldAlreadyChangesNothing) {
  const struct {
    const char* name;
    bool choice, window;
  } cases[] = {{"full screen chosen, a window", true, false},
               {"a window chosen, full screen", false, true},
               {"full screen chosen and carried out", true, true},
               {"a window chosen and kept", false, false}};
  profileWrites();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profile().call(ORV_SYM("fullScreen"), Value(c.choice));
    // Set after the choice, so that the window's state stands whatever the choice may have set
    // off.
    Context::call(ORV_SYM("currentFullScreenState"), Value(c.window));
    show();
    EXPECT_EQ(checkBox().checked, c.window);
    EXPECT_EQ(at(checkBox(), "mark").visible(), c.window);
    // A click asks for the other state: where that is the choice held already, the window kept its
    // state when asked, so nothing is written and the box shows the window again.
    writes.clear();
    click(checkBox());
    // A click asks for the opposite of what the box shows, which is news to the profile only if
    // choice and window agree. Both true: the click writes "fullScreen:false". Choice true in a
    // window: the click asks for true, which is held already, so nothing is written and the box
    // returns to unchecked.
    const bool changes = c.choice == c.window;
    EXPECT_EQ(writes, changes ? Lines{std::string("fullScreen:") + (c.window ? "false" : "true")} : Lines{});
    EXPECT_EQ(checkBox().checked, changes ? !c.window : c.window);
    EXPECT_TRUE(toBool(profile().fullScreen) == (changes ? !c.choice : c.choice));
    // Closed again, so that the next case's show() loads the box anew.
    Context::call(ORV_SYM("optionsWindow.hide"), Value());
  }
}

TEST_F(OptionsTest, TheDisplaysFullScreenChangeReachesTheCheckBoxWithoutAnEcho) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible);
    // The first pass leaves the window hidden, since the box has to follow the profile then too.
    if (visible) show();
    Lines heard;
    checkBox().on(ORV_SYM("checked"), Value(rt::fn([&heard](Value v) { heard.push_back(toString(v)); })));
    // Setting both states in turn makes at least one of them a real change, whatever the box held
    // before.
    for (bool state : {false, true}) {
      Context::call(ORV_SYM("currentProfile.userFullScreen"), Value(state));
      EXPECT_EQ(checkBox().checked, state);
      EXPECT_EQ(at(checkBox(), "mark").visible(), state);
    }
    EXPECT_EQ(heard, Lines{}) << "the window heard no change of its own to write back";
  }
}

}  // namespace
}  // namespace orv::game::interfaces::test
