// The screen flow driven by the events its screens would write, with stand-ins for the screens.

#include "game/shell/ScreenFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/Machine.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "game/player/ProfileFixture.h"

namespace orv::game::test {
namespace {

using rt::array;
using rt::fn;
using rt::record;

/// A non-strict stand-in for a screen, with the named child stand-ins (its buttons, say).
Value standIn(std::initializer_list<const char*> children = {}) {
  auto params = rt::Dict::makeRecord();
  params->set(ORV_SYM("strict"), Value(false));
  for (const char* c : children) params->set(rt::Sym(c), Value(Entity::create(record({{"strict", false}}))));
  return Value(Entity::create(Value(params)));
}

/// A dialog that, asked to close with an answer, emits the answer as its event (as the level menu
/// and the results dialog do once their animation ends).
Value closingDialog() {
  auto dialog = Entity::create(record({{"strict", false}}));
  rt::Weak<Entity> weak(dialog.get());
  dialog->on(ORV_SYM("close"), Value(fn([weak](Value answer) {
               if (Entity* d = weak.get()) d->call(answer.sym(), Value(true));
             })));
  return Value(dialog);
}

class ScreenFlow : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    Context::define(ORV_SYM("loc"), record({{"exitConfirmation", "Really quit?"},
                                             {"restartConfirmation", "Restart the level?"},
                                             {"cannotSave", "Nothing is saved in {folder} now."},
                                             {"scoreTable", record({{"Ada", 900}, {"Bo", 400}})}}));
    for (const char* name : {"optionsWindow", "pickPlayer", "newPlayer", "confirmationDialog", "pickDifficulty",
                             "scoreTable", "levelScreen", "interfaceLayer", "levelStartButton", "menuBtn"})
      Context::define(rt::Sym(name), standIn());
    Context::define(ORV_SYM("mainMenu"),
                    standIn({"optionsBtn", "playerBtn", "scoresBtn", "difficultyBtn", "playBtn", "exitBtn"}));
    Context::define(ORV_SYM("levelPicker"), standIn({"menuBtn", "bookBtn"}));
    Context::define(ORV_SYM("story"), standIn());
    Context::define(ORV_SYM("level"), standIn({"level", "mapInterface"}));
    Context::define(ORV_SYM("levelMenu"), closingDialog());
    Context::define(ORV_SYM("levelStatistics"), closingDialog());
    Context::call(ORV_SYM("appActive"), Value(true));
    Context::call(ORV_SYM("story.somethingNew"), Value(false));
    Context::call(ORV_SYM("allLevelsAreComplete"), Value(false));
    for (const char* path : {"syncProfiles", "newProfile", "exit", "dropGlContext", "levelStart", "levelRestart",
                             "level.level.started", "levelMenu.close", "levelScreen.hide", "levelStatistics.show",
                             "levelStatistics.close"})
      Context::on(rt::Sym(path), Value(fn([this, path](Value v) { writes.push_back(std::string(path) + "=" + toString(v)); })));
  }

  static std::string state() { return toString(Context::lookup(ORV_SYM("interfaceController.state"))); }
  static bool flag(const char* path) { return Context::lookup(rt::Sym(path)).boolValue(); }

  std::vector<std::string> writes;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : " | ") + l;
  return out;
}

TEST_F(ScreenFlow, AScriptedRunThroughMenusLevelsAndDialogs) {
  Context::call(ORV_SYM("currentProfile"), standIn());
  Context::call(ORV_SYM("currentProfile.nextLevel"), Value(3));
  Context::call(ORV_SYM("startWithNewProfile"), Value(false));
  {
    orv::test::TraceCapture traces;
    screenFlow::start();
    EXPECT_EQ(joined(traces.lines), "SHOW MAIN MENU >>>  | STATE >> mainMenu");
  }

  struct Step {
    const char* path;
    Value value;
    const char* traces;  // every trace line of the step
    const char* writes;  // the watched context writes of the step
  };
  const Step script[] = {
      // Exit refused, then the options window, whose closing saves the profiles.
      {"mainMenu.exitBtn.click", true, "STATE >> exitConfirmation", ""},
      {"confirmationDialog.confirmation", false, "STATE >> mainMenu", ""},
      {"mainMenu.optionsBtn.click", true, "STATE >> mainMenuOptions", ""},
      {"optionsWindow.hide", true, "STATE >> mainMenu", "syncProfiles=true"},
      // Losing the focus outside the level changes nothing.
      {"appHasFocus", false, "", ""},
      {"mainMenu.playBtn.click", true, "STATE >> levelPicker", "dropGlContext=null"},
      {"appHasFocus", false, "", ""},
      // An older level starts through prevLevel with the picked index.
      {"levelPicked", 1, "SOMETHING NEW >>>>>>>>>> false | STATE >> prevLevel | STATE >> levelStart", "levelStart=1"},
      {"levelStartButton.click", true, "STATE >> gameplay", "level.level.started=true"},
      // Escape opens the level menu; Escape again closes it with "continue" back into the level.
      {"keyDown", 27, "STATE >> levelMenu", ""},
      {"keyDown", 27, "STATE >> gameplay", "levelMenu.close=continue | levelScreen.hide=continue"},
      {"keyDown", 32, "", ""},
      {"appHasFocus", true, "", ""},
      {"appHasFocus", false, "STATE >> levelMenu", ""},
      // Restart refused leaves the menu open; confirmed, the menu closes with "restart" and the level restarts.
      {"levelMenu.askRestart", true, "STATE >> restartConfirmation", ""},
      {"confirmationDialog.confirmation", false, "STATE >> levelMenu", ""},
      {"levelMenu.askRestart", true, "STATE >> restartConfirmation", ""},
      {"confirmationDialog.confirmation", true, "STATE >> levelMenu | STATE >> levelStart",
       "levelRestart=true | levelMenu.close=restart | levelScreen.hide=restart"},
      {"levelStartButton.click", true, "STATE >> gameplay", "level.level.started=true"},
      // Leaving the level through its menu returns to the picker.
      {"menuBtn.click", true, "STATE >> levelMenu", ""},
      {"levelMenu.askExit", true, "STATE >> levelExitConfirmation", ""},
      {"confirmationDialog.confirmation", true, "STATE >> levelMenu | STATE >> levelPicker",
       "levelMenu.close=exit | levelScreen.hide=exit | dropGlContext=null"},
      // The newest level with something new in the story opens the book, whose "nextLevel" starts it.
      {"story.somethingNew", true, "", ""},
      {"levelPicked", 3, "SOMETHING NEW >>>>>>>>>> true | STATE >> nextStory", ""},
      {"story.nextLevel", true, "STATE >> nextLevel | STATE >> levelStart", "levelStart=3"},
      {"levelStartButton.click", true, "STATE >> gameplay", "level.level.started=true"},
      // The results dialog: Escape continues to the picker, this not being the last level.
      {"currentProfile.applyLevelResults", 2, "STATE >> levelStatistics", "levelStatistics.show=2"},
      {"keyDown", 27, "STATE >> levelPicker", "levelStatistics.close=continue | dropGlContext=null"},
      {"levelPicked", 1, "SOMETHING NEW >>>>>>>>>> true | STATE >> prevLevel | STATE >> levelStart", "levelStart=1"},
      {"levelStartButton.click", true, "STATE >> gameplay", "level.level.started=true"},
      // The newest level with nothing new starts at once.
      {"story.somethingNew", false, "", ""},
      {"keyDown", 27, "STATE >> levelMenu", ""},
      {"levelMenu.exit", true, "STATE >> levelPicker", "dropGlContext=null"},
      {"levelPicked", 3, "SOMETHING NEW >>>>>>>>>> false | STATE >> nextLevel | STATE >> levelStart", "levelStart=3"},
      {"levelStartButton.click", true, "STATE >> gameplay", "level.level.started=true"},
      // The results of the last level lead to the book; with every level won its "nextLevel" returns to the picker.
      {"currentProfile.applyLevelResults", 4, "STATE >> levelStatistics", "levelStatistics.show=4"},
      {"levelStatistics.restart", true, "STATE >> levelStart", "levelRestart=true"},
      {"levelStartButton.click", true, "STATE >> gameplay", "level.level.started=true"},
      {"currentProfile.applyLevelResults", 4, "STATE >> levelStatistics", "levelStatistics.show=4"},
      {"levelStart", 39, "", "levelStart=39"},
      {"levelStatistics.continue", true, "STATE >> nextStory", ""},
      {"allLevelsAreComplete", true, "", ""},
      {"story.nextLevel", true, "STATE >> levelPicker", "dropGlContext=null"},
      // The picked level is the newest: news in the story, written later, still open the book.
      {"story.somethingNew", true, "SOMETHING NEW >>>>>>>>>> true | STATE >> nextStory", ""},
      {"story.hide", true, "STATE >> levelPicker", "dropGlContext=null"},
      // Exit confirmed closes the application and the machine stays put.
      {"levelPicker.menuBtn.click", true, "SOMETHING NEW >>>>>>>>>> true | STATE >> mainMenu", ""},
      {"mainMenu.exitBtn.click", true, "STATE >> exitConfirmation", ""},
      {"confirmationDialog.confirmation", true, "", "exit=null"},
  };
  for (const Step& s : script) {
    SCOPED_TRACE(std::string(s.path) + " := " + toString(s.value) + " in " + state());
    writes.clear();
    orv::test::TraceCapture traces;
    Context::call(rt::Sym(s.path), s.value);
    EXPECT_EQ(joined(traces.lines), s.traces);
    EXPECT_EQ(joined(writes), s.writes);
    const std::string now = state();
    EXPECT_EQ(flag("paused"), now != "gameplay");
    EXPECT_EQ(flag("interfaceLayer.modal"), now != "gameplay");
    EXPECT_EQ(flag("levelStartButton.visible"), now == "levelStart");
  }
  EXPECT_EQ(state(), "exitConfirmation");
  EXPECT_EQ(toString(Context::lookup(ORV_SYM("confirmationDialog.message"))), "Really quit?");
}

TEST_F(ScreenFlow, TheSideDoorsOfTheMenusAndTheLevelMenuLeadWhereTheyShould) {
  for (const char* path : {"scoreTable.show", "pickDifficulty.show", "pickPlayer.show", "pickPlayer.visible",
                           "confirmationDialog.visible", "optionsWindow.show", "levelMenu.show"})
    Context::on(rt::Sym(path), Value(fn([this, path](Value v) { writes.push_back(std::string(path) + "=" + toString(v)); })));
  // The menu must be gone before the results show: hidden while the state is still the menu's.
  Context::on(ORV_SYM("levelMenu.visible"), Value(fn([this](Value v) {
                writes.push_back("levelMenu.visible=" + toString(v) + " in " + state());
              })));
  Context::call(ORV_SYM("currentProfile"), standIn());
  Context::call(ORV_SYM("startWithNewProfile"), Value(false));
  screenFlow::start();

  struct Step {
    const char* path;
    Value value;
    const char* state;   // the controller's state after the write
    const char* writes;  // the watched context writes, sorted: the flow does not fix their order
  };
  const Step script[] = {
      {"mainMenu.scoresBtn.click", true, "scoreTable", "scoreTable.show=null"},
      {"scoreTable.hide", true, "mainMenu", ""},
      {"mainMenu.difficultyBtn.click", true, "pickDifficulty", "pickDifficulty.show=null"},
      {"pickDifficulty.hide", true, "mainMenu", ""},
      {"mainMenu.playerBtn.click", true, "profiles", "pickPlayer.show=null"},
      // Deleting a player asks first; either answer saves and returns to the list.
      {"pickPlayer.deleteProfile", true, "deleteProfile", "confirmationDialog.visible=true | pickPlayer.visible=false"},
      {"confirmationDialog.confirmation", false, "profiles", "pickPlayer.show=null | syncProfiles=false"},
      {"pickPlayer.deleteProfile", true, "deleteProfile", "confirmationDialog.visible=true | pickPlayer.visible=false"},
      {"confirmationDialog.confirmation", true, "profiles", "pickPlayer.show=null | syncProfiles=true"},
      {"pickPlayer.hide", true, "mainMenu", "syncProfiles=true"},
      // In the level: the level menu's options come back to the menu.
      {"interfaceController.state", "gameplay", "gameplay", ""},
      {"menuBtn.click", true, "levelMenu", "levelMenu.show=null"},
      {"levelMenu.options", true, "levelMenuOptions", "optionsWindow.show=null"},
      {"optionsWindow.hide", true, "levelMenu", "levelMenu.show=null"},
      // A result opened over the level menu hides the menu at once.
      {"levelStatistics.show", 2, "levelStatistics", "levelMenu.visible=false in levelMenu | levelStatistics.show=2"},
      {"interfaceController.state", "gameplay", "gameplay", ""},
      {"menuBtn.click", true, "levelMenu", "levelMenu.show=null"},
      {"currentProfile.applyLevelResults", 0, "levelStatistics",
       "levelMenu.visible=false in levelMenu | levelStatistics.show=0"},
      // From the level itself there is no menu to hide.
      {"interfaceController.state", "gameplay", "gameplay", ""},
      {"levelStatistics.show", 3, "levelStatistics", "levelStatistics.show=3"},
  };
  for (const Step& s : script) {
    SCOPED_TRACE(std::string(s.path) + " := " + toString(s.value) + " in " + state());
    writes.clear();
    Context::call(rt::Sym(s.path), s.value);
    EXPECT_EQ(state(), s.state);
    std::sort(writes.begin(), writes.end());
    EXPECT_EQ(joined(writes), s.writes);
  }
}

TEST_F(ScreenFlow, TheMainStageShowsOneBackgroundAndPlaysMenuMusicOutsideTheLevel) {
  Context::call(ORV_SYM("startWithNewProfile"), Value(false));
  screenFlow::start();
  struct Case {
    const char* controllerState;
    const char* stage;
    bool mainMenu, picker, story;
  } cases[] = {{"mainMenu", "menu", true, false, false},
               {"levelPicker", "picker", false, true, false},
               {"levelStart", "gameplay", false, false, false},
               {"nextStory", "book", false, false, true},
               {"restartConfirmation", "book", false, false, true}};  // leaves the stage alone
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controllerState);
    Context::call(ORV_SYM("interfaceController.state"), Value(c.controllerState));
    EXPECT_EQ(toString(Context::lookup(ORV_SYM("mainStage.state"))), c.stage);
    EXPECT_EQ(flag("mainMenu.visible"), c.mainMenu);
    EXPECT_EQ(flag("levelPicker.visible"), c.picker);
    EXPECT_EQ(flag("story.visible"), c.story);
    EXPECT_EQ(flag("playMenuMusic"), std::string(c.stage) != "gameplay");
  }
  Context::call(ORV_SYM("appActive"), Value(false));
  EXPECT_FALSE(flag("playMenuMusic"));
  Context::call(ORV_SYM("appActive"), Value(true));
  EXPECT_TRUE(flag("playMenuMusic"));
  EXPECT_EQ(toString(Context::lookup(ORV_SYM("confirmationDialog.message"))), "Restart the level?");
}

TEST_F(ScreenFlow, TheTutorialPausePausesGameplayOnly) {
  Context::call(ORV_SYM("startWithNewProfile"), Value(false));
  screenFlow::start();
  EXPECT_TRUE(flag("paused"));
  Context::call(ORV_SYM("interfaceController.state"), Value("gameplay"));
  EXPECT_FALSE(flag("paused"));
  Context::call(ORV_SYM("level.level.tutorialPause"), Value(true));
  EXPECT_TRUE(flag("paused"));
  EXPECT_TRUE(flag("interfaceLayer.modal"));
  Context::call(ORV_SYM("level.level.tutorialPause"), Value(false));
  EXPECT_FALSE(flag("paused"));
  Context::call(ORV_SYM("interfaceController.state"), Value("levelMenu"));
  EXPECT_TRUE(flag("paused"));
}

TEST_F(ScreenFlow, AConfirmationAnsweredEarlierDoesNotAnswerTheNextDialog) {
  // A yes left on the dialog by a restart must not close the application when exit is asked later.
  Context::call(ORV_SYM("startWithNewProfile"), Value(false));
  Context::call(ORV_SYM("confirmationDialog.confirmation"), Value(true));
  screenFlow::start();
  writes.clear();
  Context::call(ORV_SYM("mainMenu.exitBtn.click"), Value(true));
  EXPECT_EQ(state(), "exitConfirmation");
  EXPECT_EQ(joined(writes), "");
}

TEST_F(ScreenFlow, AFirstStartLandsInPlayerCreationAndSeedsTheScores) {
  start();  // an empty store: only the provisional profile
  ASSERT_TRUE(flag("startWithNewProfile"));
  {
    orv::test::TraceCapture traces;
    screenFlow::start();
    EXPECT_EQ(joined(traces.lines), "SHOW MAIN MENU >>>  | STATE >> profiles | STATE >> addProfile");
  }
  EXPECT_EQ(toString(Context::lookup(ORV_SYM("mainStage.state"))), "menu");
  Value scores = Context::lookup(ORV_SYM("scores"));
  EXPECT_EQ(Dynamo::get(scores, ORV_SYM("Ada")).intValue(), 900);
  EXPECT_EQ(Dynamo::get(scores, ORV_SYM("Bo")).intValue(), 400);

  // Leaving player creation without a name returns to the player list; a name creates the player.
  Context::call(ORV_SYM("newPlayer.hide"), Value(true));
  EXPECT_EQ(state(), "profiles");
  Context::call(ORV_SYM("pickPlayer.addProfile"), Value(true));
  writes.clear();
  Context::call(ORV_SYM("newPlayer.addPlayer"), Value("Cy"));
  EXPECT_EQ(state(), "pickDifficulty");
  EXPECT_EQ(joined(writes), "newProfile=Cy");
  EXPECT_EQ(toString(current()->name), "Cy");
  Context::call(ORV_SYM("pickDifficulty.hide"), Value(true));
  EXPECT_EQ(state(), "mainMenu");
}

// A save that failed reaches the notice with the folder in its text, whether it failed while the
// game was starting (a mended store written at once) or later in play.
TEST_F(ScreenFlow, ASaveThatFailedIsToldInTheNotice) {
  for (bool beforeTheScreens : {true, false}) {
    SCOPED_TRACE(beforeTheScreens ? "before the screens exist" : "in play");
    TearDown();
    SetUp();
    Context::define(ORV_SYM("saveNotice"), standIn());
    std::vector<std::string> told;
    Context::on(ORV_SYM("saveNotice.tell"), Value(fn([&told](Value) {
                  told.push_back(toString(Context::lookup(ORV_SYM("saveNotice.message"))));
                })));
    start();
    // Something else than a file where the store belongs: every save fails.
    platform::Files::createDirectories(storePath());
    if (beforeTheScreens) {
      Context::call(ORV_SYM("syncProfiles"), Value());
      program->advance(0.6);
      EXPECT_EQ(told.size(), 0u);
    }
    screenFlow::start();
    addPlayer("Cy");
    program->advance(0.6);
    EXPECT_EQ(told, std::vector<std::string>{"Nothing is saved in " + folder.path() + " now."});
  }
  // A long path is broken before a "/"; a table whose text has no place for the folder shows it on
  // a line of its own.
  EXPECT_EQ(screenFlow::notSavedText("/home/a-rather-long-user-name/.local/share/Tessavor/Orvathil"),
            "Nothing is saved in /home/a-rather-long-user-name\n/.local/share/Tessavor/Orvathil now.");
  Context::define(ORV_SYM("loc"), record({{"cannotSave", "Not saved."}}));
  EXPECT_EQ(screenFlow::notSavedText("/a/b"), "Not saved.\n/a/b");
}

TEST_F(ScreenFlow, AFirstStartWithoutAModelStoreSaysWhatIsMissing) {
  Context::call(ORV_SYM("startWithNewProfile"), Value(true));
  try {
    screenFlow::start();
    FAIL() << "expected an error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.text(), "The model store \"models\" is missing");
  }
}

}  // namespace
}  // namespace orv::game::test
