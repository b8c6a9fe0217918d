#include "game/shell/MainCPP.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Events.h"
#include "framework/FrameRoutine.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Layer.h"
#include "framework/mvscore/Models.h"
#include "framework/services/Storage.h"
#include "game/Package.h"
#include "game/shell/ScreenFlow.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "platform/io/Unserializer.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"
#include "support/BuildFolder.h"
#include "support/EnvGuard.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"
#include "RefusingHost.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;
using platform::Files;

using orv::test::EnvGuard;

using orv::test::contentRoot;

Value ctx(const char* path) { return Context::lookup(rt::Sym(path)); }

/// The shell on a headless program, with $APPDATA in a temporary folder and no $SystemRoot.
class MainCPPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("APPDATA", appData.path());
    env.set("SystemRoot", std::nullopt);
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  }
  void TearDown() override {
    shell = nullptr;
    program.reset();
  }

  [[nodiscard]] std::string userFolder() const { return appData / "Tessavor/Orvathil"; }

  /// Builds the shell and plays frames until the screen flow has entered its first screen.
  void startToFirstScreen() {
    ASSERT_TRUE(fs::is_directory(contentRoot()));
    shell = MainCPP::main(program->stage(), contentRoot());
    for (int i = 0; i < 60 * 60 && ctx("interfaceController.state").isNull(); ++i) program->frames(1);
    ASSERT_FALSE(ctx("interfaceController.state").isNull()) << "the flow never started";
  }

  platform::test::TempFolder appData;
  EnvGuard env;
  std::unique_ptr<orv::test::Headless> program;
  Ref<MainCPP> shell;
};

TEST_F(MainCPPTest, StartsTheGameUnderItsSpriteAndEntersTheFirstScreen) {
  orv::test::TraceCapture traces;
  startToFirstScreen();
  if (HasFatalFailure()) return;

  EXPECT_EQ(toString(ctx("profileFolder")), userFolder());
  EXPECT_TRUE(Files::exists(userFolder() + "/ts.txt"));
  EXPECT_FALSE(ctx("g31_33").boolValue());
  for (const char* key : {"gpu", "appActive", "appHasFocus"}) EXPECT_TRUE(ctx(key).boolValue()) << key;
  EXPECT_EQ(program->stage().align(), "TOP_LEFT");
  EXPECT_EQ(program->stage().scaleMode(), "NO_SCALE");

  // A first start: player creation comes first, and the controller and the frame clip live under
  // the shell's sprite.
  EXPECT_EQ(toString(ctx("interfaceController.state")), "addProfile");
  EXPECT_NE(std::find(traces.lines.begin(), traces.lines.end(), "STATE >> addProfile"), traces.lines.end());
  EXPECT_NE(std::find(traces.lines.begin(), traces.lines.end(), "IG >> false"), traces.lines.end());
  EXPECT_EQ(shell->controller()->sprite()->parent(), shell->sprite().get());
  EXPECT_EQ(FrameRoutine::eventGenerator()->parent(), shell->sprite().get());
  EXPECT_EQ(shell->sprite()->parent(), &program->stage());
}

TEST_F(MainCPPTest, FollowsTheProfilesFullScreenChoiceAndLetterboxesTheRoot) {
  startToFirstScreen();
  if (HasFatalFailure()) return;
  // The first start's provisional profile plays full screen; the switch comes 0.1 s after the
  // choice was reported and is not taken for the user's own.
  ASSERT_TRUE(ctx("currentProfile.fullScreen").boolValue());
  int published = 0;
  Context::on(ORV_SYM("currentFullScreenState"), Value(rt::fn([&published](Value) { ++published; })));
  program->advance(0.2);
  EXPECT_EQ(published, 0) << "the program's own switch was taken for the player's";
  EXPECT_EQ(program->stage().displayState(), platform::StageDisplayState::FullScreenInteractive);
  EXPECT_FALSE(shell->screenFit()->switchPending());
  const platform::Sprite& root = *shell->sprite();
  double w = program->stage().stageWidth(), h = program->stage().stageHeight();
  double scale = w / h >= 4.0 / 3.0 ? h / 768 : w / 1024;
  EXPECT_DOUBLE_EQ(root.scaleX(), scale);
  EXPECT_DOUBLE_EQ(root.x(), (w - 1024 * scale) / 2);
  EXPECT_DOUBLE_EQ(root.y(), (h - 768 * scale) / 2);

  Context::call(ORV_SYM("currentProfile.fullScreen"), Value(false));
  program->advance(0.05);
  EXPECT_EQ(program->stage().displayState(), platform::StageDisplayState::FullScreenInteractive);
  program->advance(0.1);
  EXPECT_EQ(program->stage().displayState(), platform::StageDisplayState::Normal);
  EXPECT_DOUBLE_EQ(root.scaleX(), 1.0);
}

TEST_F(MainCPPTest, PublishesTheWindowsActivityAndFocus) {
  startToFirstScreen();
  if (HasFatalFailure()) return;
  program->backend->injectFocus(false);
  EXPECT_FALSE(ctx("appActive").boolValue());
  EXPECT_FALSE(ctx("appHasFocus").boolValue());
  program->backend->injectFocus(true);
  EXPECT_TRUE(ctx("appActive").boolValue());
  EXPECT_TRUE(ctx("appHasFocus").boolValue());
}

TEST_F(MainCPPTest, ExitWritesThePendingSaveAtOnceAndClosesATenthOfASecondLater) {
  startToFirstScreen();
  if (HasFatalFailure()) return;
  std::string store = userFolder() + "/profiles.dat";
  Context::call(ORV_SYM("newProfile"), Value("Ann"));
  ASSERT_FALSE(Files::exists(store)) << "the save is merged with later ones";

  Context::call(ORV_SYM("exit"), Value(true));
  Context::call(ORV_SYM("exit"), Value(true));  // a second "exit" starts a second close; harmless
  ASSERT_TRUE(Files::exists(store));
  EXPECT_NE(Files::readText(store).find("Ann"), std::string::npos);
  program->advance(0.05);
  EXPECT_FALSE(program->backend->closeRequested());
  program->advance(0.06);
  EXPECT_TRUE(program->backend->closeRequested());

  // The ending the entry point runs clears the heartbeat, so a restart at once is not refused.
  shell->close();
  shell->close();
  EXPECT_FALSE(Files::exists(userFolder() + "/ts.txt"));
}

TEST_F(MainCPPTest, EveryPlayerSurvivesThreeStartsWithAPlayerAddedInTheSecond) {
  const std::string store = userFolder() + "/profiles.dat";
  // One start of the game on the same per-user folder, ended as the player quits.
  auto play = [&](const std::function<void()>& turn) {
    startToFirstScreen();
    if (HasFatalFailure()) return;
    turn();
    Context::call(ORV_SYM("exit"), Value(true));
    program->advance(0.2);
    shell->close();
    shell = nullptr;
    program.reset();
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  };
  orv::test::TraceCapture traces;
  play([] { Context::call(ORV_SYM("newProfile"), Value("Ann")); });
  if (HasFatalFailure()) return;
  // A returning player: the window was never resized by the user this time.
  play([&] {
    program->advance(0.2);  // Ann's choice switches the window to full screen
    Context::call(ORV_SYM("newProfile"), Value("Bob"));
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(Files::readText(store).find("fullScreenn"), std::string::npos) << "a profile was stored without its choice";
  std::map<std::string, std::string> choices;  // player -> full-screen choice
  play([&] {
    for (const Value& p : rt::itemsOf(ctx("models").as<mvscore::Models>()->filter("profile")))
      choices[toString(Dynamo::get(p, ORV_SYM("name")))] = toString(Dynamo::get(p, ORV_SYM("fullScreen")));
  });
  // The first start plays full screen; the second starts in a window and switches to Ann's full
  // screen before Bob is made, who takes the state the window is in.
  EXPECT_EQ(choices, (std::map<std::string, std::string>{{"DEBUG", "true"}, {"Ann", "true"}, {"Bob", "true"}}));
  for (const auto& line : traces.lines) {
    EXPECT_EQ(line.find("Damaged profile store"), std::string::npos) << line;
    EXPECT_EQ(line.find("Mended profile store"), std::string::npos) << line;
  }
}

// Ann ticks Full screen in Options on a screen without a window manager, which nobody carries out;
// later starts alternate between a screen with one and a screen without.
TEST_F(MainCPPTest, AFullScreenTheWindowRefusesIsNeitherShownNorStoredWhileAChoiceMadeElsewhereIsKept) {
  const std::string store = userFolder() + "/profiles.dat";
  // Ann's full-screen choice as the store holds it.
  auto stored = [&] {
    std::string choice = "none";
    rt::forEachItem(platform::Unserializer::run(Files::readText(store), services::Storage::types(), store),
                    [&](const Value& entry) {
                      rt::EnumValue* e = entry.enumValue();
                      if (!e || toString(e->arg(0)) != "profile") return;
                      if (toString(Dynamo::get(e->arg(2), ORV_SYM("name"))) == "Ann")
                        choice = toString(Dynamo::get(e->arg(2), ORV_SYM("fullScreen")));
                    });
    return choice;
  };
  auto fullScreen = [&] { return program->stage().displayState() == platform::StageDisplayState::FullScreenInteractive; };
  // Ticks the box as a click does.
  auto tick = [&] {
    Context::call(ORV_SYM("optionsWindow.show"), Value());
    Context::call(ORV_SYM("optionsWindow.content.fullScreen.checkBox.checked"), Value(true));
    program->advance(0.2);
  };
  struct Start {
    const char* name;
    bool windowManager;
    bool ticks;
    bool fullScreen;  // the window, at the end of the start
    bool boxTicked;
    const char* storedAfter;
  };
  const Start starts[] = {
      // The first start, where Ann is made (in a window) and ticks the box.
      {"no window manager, Ann ticks", false, true, false, false, "false"},
      {"a window manager, Ann ticks", true, true, true, true, "true"},
      // The box shows the window, not the choice nobody carried out, and the choice is kept.
      {"no window manager: the window stays a window", false, false, false, false, "true"},
      {"no window manager, Ann ticks the choice she holds", false, true, false, false, "true"},
      {"a window manager: Ann's choice is honoured", true, false, true, true, "true"},
  };
  bool first = true;
  for (const Start& s : starts) {
    SCOPED_TRACE(s.name);
    {
      orv::test::RefusingHost refusing(program->stage(), *program->backend);
      if (!s.windowManager) program->stage().setHost(&refusing);
      startToFirstScreen();
      if (HasFatalFailure()) return;
      // The player acts once the loading screen has gone.
      for (int i = 0; i < 60 * 20 && !ctx("userCanToggleFullScreen").boolValue(); ++i) program->frames(1);
      ASSERT_TRUE(ctx("userCanToggleFullScreen").boolValue());
      if (first) Context::call(ORV_SYM("newProfile"), Value("Ann"));
      first = false;
      ASSERT_EQ(toString(ctx("currentProfile.name")), "Ann");
      program->advance(0.2);  // the stored choice's switch
      if (s.ticks) {
        tick();
      } else {
        Context::call(ORV_SYM("optionsWindow.show"), Value());
      }
      EXPECT_EQ(fullScreen(), s.fullScreen);
      EXPECT_EQ(ctx("optionsWindow.content.fullScreen.checkBox.checked").boolValue(), s.boxTicked);
      Context::call(ORV_SYM("optionsWindow.hide"), Value());
      Context::call(ORV_SYM("exit"), Value(true));
      program->advance(0.2);
      shell->close();
      shell = nullptr;
    }
    EXPECT_EQ(stored(), s.storedAfter);
    program.reset();
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  }
}

// A player whose folder takes no save (read-only, or on a full disk) plays on and is told once, in
// the game's own dialog above the screen the save failed under. (The player data's tests hold the
// other ways a save fails.)
TEST_F(MainCPPTest, AFolderThatTakesNoSaveIsToldOnceInTheGamesOwnDialogAndPlayGoesOn) {
  enum class Fault { ReadOnly, FullDisk };
  const struct {
    const char* name;
    Fault fault;
  } cases[] = {{"a read-only folder", Fault::ReadOnly}, {"a full disk", Fault::FullDisk}};
  const std::string store = userFolder() + "/profiles.dat";
  auto element = [](const char* path) { return ctx(path).as<display::Element>(); };
  auto clickOn = [this](const display::Element& e) {
    const platform::Rectangle r = e.globalBounds();
    const double x = r.x + r.width / 2, y = r.y + r.height / 2;
    program->backend->injectPointerMove(x, y);
    program->frames(1);
    program->backend->injectPointerDown(x, y);
    program->frames(1);
    program->backend->injectPointerUp(x, y);
    program->frames(1);
    program->backend->injectPointerMove(1, 1);
    program->advance(0.1);
  };
  auto state = [] { return toString(ctx("interfaceController.state")); };
  auto button = [](const display::Element& dialog, const char* row, const char* name) -> const display::Element* {
    const auto* r = dialog.children()->lookup(rt::Sym(row)).as<display::Element>();
    return r ? r->children()->lookup(rt::Sym(name)).as<display::Element>() : nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startToFirstScreen();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 60 * 20 && !ctx("userCanToggleFullScreen").boolValue(); ++i) program->frames(1);
    // Permissions do not stop root: there the file layer fails as it does for a read-only folder.
    if (c.fault == Fault::ReadOnly && ::geteuid() != 0) ASSERT_EQ(::chmod(userFolder().c_str(), 0555), 0);
    const int error = c.fault == Fault::FullDisk ? ENOSPC : EACCES;
    if (c.fault == Fault::FullDisk || ::geteuid() == 0)
      Files::setWriteHook([error](Files::WriteStep step, const std::string& path) {
        if (step == Files::WriteStep::TempWritten)
          throw rt::Error("Can't write file " + path + ": " + std::strerror(error));
      });
    int told = 0;
    Context::on(ORV_SYM("saveNotice.tell"), Value(rt::fn([&told](Value) { ++told; })));

    // A new player is made, and saved while the difficulty is chosen.
    Context::call(ORV_SYM("newPlayer.addPlayer"), Value("Ann"));
    ASSERT_EQ(state(), "pickDifficulty");
    program->advance(0.6);
    auto* notice = element("saveNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->visible());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toString(ctx("saveNotice.message")),
              screenFlow::notSavedText(userFolder(), screenFlow::lineFits(ctx("saveNotice.text"))))
        << "the folder is named";
    auto* difficulty = element("pickDifficulty");
    EXPECT_TRUE(difficulty->visible()) << "the dialog below stays";
    const auto layer = rt::itemsOf(display::ui::Layer::named(Value("interfaceLayer"))->children()->list());
    auto indexOf = [&layer](const display::Element* e) {
      return std::find_if(layer.begin(), layer.end(), [e](const Value& v) { return v.object() == e; }) - layer.begin();
    };
    EXPECT_GT(indexOf(notice), indexOf(difficulty)) << "the notice is drawn above it";

    // The dialog below waits for the notice's OK, then goes on as ever; its save fails unseen.
    const display::Element* pick = button(*difficulty, "closeBtns", "applyBtn");
    ASSERT_NE(pick, nullptr);
    clickOn(*pick);
    EXPECT_EQ(state(), "pickDifficulty");
    clickOn(*button(*notice, "btns", "okBtn"));
    EXPECT_FALSE(notice->visible());
    clickOn(*pick);
    EXPECT_EQ(state(), "mainMenu");
    Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("expertMode"));
    program->advance(0.6);
    EXPECT_FALSE(notice->visible());
    EXPECT_EQ(told, 1) << "once a run";
    EXPECT_EQ(toString(ctx("currentProfile.name")), "Ann");
    EXPECT_FALSE(Files::occupied(store)) << "nothing half-written is left";

    Files::setWriteHook(nullptr);
    ::chmod(userFolder().c_str(), 0755);
    shell->close();
    shell = nullptr;
    program.reset();
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  }
}

TEST_F(MainCPPTest, TheChipTestLooksForEitherDriverUnderTheSystemFolder) {
  platform::test::TempFolder system;
  struct Case {
    const char* name;
    const char* file;  // under "<root>\SysWOW64\", empty: none
    bool rootSet;      // false: the content path takes the place of $SystemRoot
    bool expected;
  } cases[] = {
      {"no driver", "", true, false},
      {"the first driver", "igdumdx32.dll", true, true},
      {"the second driver", "igdumd32.dll", true, true},
      {"another file", "igdumd64.dll", true, false},
      {"no $SystemRoot: the content path", "igdumd32.dll", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::test::TempFolder root;
    // The folder is joined with backslashes, as the chip's system names it.
    if (*c.file) Files::writeText(root.path() + "\\SysWOW64\\" + c.file, "");
    env.set("SystemRoot", c.rootSet ? std::optional<std::string>(root.path()) : std::nullopt);
    orv::test::TraceCapture traces;
    EXPECT_EQ(MainCPP::checkIfG31_33(c.rootSet ? "./no-content" : root.path()), c.expected);
    EXPECT_EQ(ctx("g31_33").boolValue(), c.expected);
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_EQ(traces.lines[0], std::string("IG >> ") + (c.expected ? "true" : "false"));
  }
}

TEST_F(MainCPPTest, DroppingTheGraphicsContextIsHeardAndChangesNothing) {
  startToFirstScreen();
  if (HasFatalFailure()) return;
  const Ref<Events>& events = Context::get_bindings()->events();
  ASSERT_TRUE(events && events->hasListeners(ORV_SYM("dropGlContext")));
  program->advance(0.2);  // the first start's own switch to full screen
  const auto state = program->stage().displayState();
  const Value fullScreen = ctx("currentProfile.fullScreen");
  // On the chips it was meant for as on the others, the event reads and takes no step.
  for (bool chip : {true, false}) {
    Context::define(ORV_SYM("g31_33"), Value(chip));
    Context::call(ORV_SYM("dropGlContext"), Value());
    program->advance(0.2);
    EXPECT_EQ(program->stage().displayState(), state);
    EXPECT_TRUE(dynEquals(ctx("currentProfile.fullScreen"), fullScreen));
  }
}

TEST_F(MainCPPTest, ItsFieldsAndOperationsAnswerByName) {
  startToFirstScreen();
  if (HasFatalFailure()) return;
  const Value self(shell);
  EXPECT_EQ(toString(rt::getField(self, "path")), contentRoot());
  rt::setField(self, "path", Value("./elsewhere/"));
  EXPECT_EQ(shell->path(), "./elsewhere/");
  rt::setField(self, "path", Value(contentRoot()));

  // While the program says a resize is its own, a resize does not count as the player's choice.
  int published = 0;
  Context::on(ORV_SYM("currentFullScreenState"), Value(rt::fn([&published](Value) { ++published; })));
  program->advance(0.2);  // the first start's own switch to full screen
  EXPECT_FALSE(rt::getField(self, "_ownResize").boolValue());
  rt::setField(self, "_ownResize", Value(true));
  EXPECT_TRUE(rt::getField(self, "_ownResize").boolValue());
  const Value none;
  rt::callField(self, "this_onResize", rt::Args(&none, 1));
  EXPECT_EQ(published, 0);
  rt::setField(self, "_ownResize", Value(false));
  EXPECT_FALSE(rt::getField(self, "_ownResize").boolValue());
  rt::callField(self, "this_onResize", rt::Args(&none, 1));
  EXPECT_EQ(published, 1) << "the resize handler by name publishes like the stage's";

  {
    orv::test::TraceCapture traces;
    EXPECT_EQ(toString(rt::callField(self, "checkIfG31_33")), "false");
    EXPECT_EQ(traces.lines, std::vector<std::string>{"IG >> false"});
  }
  // Run again on a running shell, the set-up steps change nothing: the folder is there, and the
  // shell's own heartbeat is not another instance.
  rt::callField(self, "setupAppData");
  EXPECT_EQ(toString(ctx("profileFolder")), userFolder());
  rt::callField(self, "testIfAlreadyRunning");
  rt::callField(self, "this_onAddedToStage", rt::Args(&none, 1));
  EXPECT_EQ(shell->sprite()->numChildren(), 2) << "the frame clip and the controller, once each";
}

TEST_F(MainCPPTest, MainByNamePutsAShellOnTheStage) {
  const rt::ClassInfo* info = rt::Registry::instance().findClass("MainCPP");
  ASSERT_NE(info, nullptr);
  const Value path(contentRoot());
  const Value made = rt::callField(info->value(), "main", rt::Args(&path, 1));
  shell = Ref<MainCPP>(made.as<MainCPP>());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->path(), contentRoot());
  EXPECT_EQ(shell->sprite()->parent(), &program->stage());
  EXPECT_TRUE(Files::exists(userFolder() + "/ts.txt"));
}

TEST_F(MainCPPTest, AFolderThatCannotBeMadeStopsTheConstructionAndLeavesNoHeartbeat) {
  Files::writeText(appData / "Tessavor", "a file in the way");
  try {
    shell = MainCPP::main(program->stage(), contentRoot());
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.text(), "Could not create directory:" + appData / "Tessavor");
  }
  EXPECT_EQ(program->stage().numChildren(), 1);  // the frame clip alone
}

}  // namespace
}  // namespace orv::game
