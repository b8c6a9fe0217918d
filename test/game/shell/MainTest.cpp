// The game controller started headless on the generated content: what its construction defines and
// traces, the components it builds behind the loading screen and the order they arrive in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/Collection.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Layer.h"
#include "game/shell/Main.h"
#include "game/shell/MainFixture.h"
#include "game/Package.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "support/BuildFolder.h"
#include "support/Errors.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

using rt::Sym;

using orv::test::contentRoot;

Value ctx(const std::string& key) { return Context::lookup(Sym(key)); }

// Position counts as much as presence here: the same list is compared with the order of
// registration and, index by index, with the children of "interfaceLayer", from "hintBlockScreen"
// at 0 to "saveNotice" at 16.
const std::vector<std::string> kInterfaceNames = {
    "hintBlockScreen", "hints",       "levelPicker",    "mainMenu",      "levelScreen",        "levelStartButton",
    "levelMenu",       "story",       "levelStatistics", "pickPlayer",   "newPlayer",          "pickDifficulty",
    "optionsWindow",   "confirmationDialog", "scoreTable", "miniHint", "saveNotice"};
// "" is the test-mode level number, a child that is not registered.
const std::vector<std::string> kGameNames = {
    "water",        "back",           "underground4",  "floor4",        "underground3", "floor3",  "underground2",
    "floor2",       "underground",    "floor",         "taskMarks",     "groundMark",   "ground",  "items",
    "extraEffects", "front",          "front2",        "indicators",    "lowerIndicators", "",     "menuBtn",
    "jobMarks",     "taskIndicators", "altarIndicators", "bonusTaskIndicator", "hover",     "emissions"};

// Copies the children out in list order so that a test can index them. It finds the layer through
// Layer::named and not through the context, because "sideScreen" and "loadingScreenLayer" are null
// there although both layers have children.
std::vector<Value> childrenOf(const char* layer) {
  std::vector<Value> out;
  rt::forEachItem(display::ui::Layer::named(Value(layer))->children()->list(),
                  [&](const Value& child) { out.push_back(child); });
  return out;
}

using test::MainStart;

// The order of the parts matters: capture traces, build, attach listeners, play frames until the
// loading screen goes, and only then compare traces, registrations and layers, since the
// components arrive while the frames play.
TEST_F(MainStart, ConstructionTracesItsStepsInOrderAndBuildsBothGroupsInTableOrder) {
  // The greeting is read from the content itself, so the trace expected below follows the text in
  // localization.json instead of a copy of it.
  const Value hello = Dynamo::get(platform::Json::parseFile(contentRoot() + "localization.json"), ORV_SYM("hello"));
  ASSERT_TRUE(hello.isString());

  // Every registration of a component, in order, and whether the fonts were in by then.
  std::vector<std::string> registered;
  bool fontsBeforeFirst = false;
  std::vector<std::string> watched = kInterfaceNames;
  watched.insert(watched.end(), kGameNames.begin(), kGameNames.end());
  watched.insert(watched.end(), {"noMark", "campMark"});
  orv::test::TraceCapture traces;
  build();
  // The listeners go in before run(), which plays the frames in which the components register.
  // Each closure copies its own name but refers to the two locals, so it depends on this
  // function's frame.
  for (const std::string& name : watched) {
    if (name.empty()) continue;
    Context::on(Sym(name), Value(rt::fn([&registered, &fontsBeforeFirst, name](Value) {
                  // Sampled at the first registration only; a later sample could be true even if
                  // that first component had come too early.
                  if (registered.empty()) fontsBeforeFirst = toBool(ctx("fontsLoaded"));
                  registered.push_back(name);
                })));
  }
  EXPECT_TRUE(ctx("fontsLoaded").isNull()) << "the fonts are read behind the loading screen";
  double lastBusy = 0;
  // Keeps the program time of the last report with work left; a report of 0 does not move it, so
  // the idle time can be measured from it.
  Context::on(ORV_SYM("loadingThread.toDo"), Value(rt::fn([&lastBusy, this](Value n) {
                if (numericValue(n) > 0) lastBusy = program->clock.now();
              })));
  const double hiddenAt = run();
  ASSERT_GT(hiddenAt, 0) << "the loading screen never went away";
  EXPECT_GE(hiddenAt, 3.0) << "shown for at least 3 s";
  // With the last busy report at 2.5 s the screen may go at 3.5 s at the earliest. The small
  // tolerance absorbs rounding in the difference of two clock readings.
  EXPECT_GE(hiddenAt - lastBusy, 1.0 - 1e-9) << "hidden before the queue was idle for 60 frames";
  EXPECT_EQ(toString(ctx("userCanToggleFullScreen")), "true");

  std::vector<std::string> steps;
  for (const std::string& line : traces.lines) {
    if (line.rfind("HERE >>> ", 0) == 0 || line.rfind("BRANCH >> ", 0) == 0 || line == hello.str()) {
      steps.push_back(line);
    } else if (line.rfind("CURRENT PROFILE >> ", 0) == 0) {
      steps.push_back("CURRENT PROFILE >> ");
    }
  }
  const std::vector<std::string> expected = {
      "HERE >>> 1",   "HERE >>> 2",   "HERE >>> 3",   "HERE >>> 4",   "HERE >>> 4_1", "HERE >>> 4_2",
      "HERE >>> 4_3", "HERE >>> 5",   "HERE >>> 6",   "HERE >>> 7",   "HERE >>> 8",   "HERE >>> 8_1",
      "HERE >>> 8_2", "HERE >>> 8_3", "HERE >>> 8_4", "HERE >>> 8_5", "HERE >>> 8_6", "HERE >>> 8_7",
      "BRANCH >> 2",  "HERE >>> 9",   "HERE >>> 10",  "HERE >>> 11",  "HERE >>> 11_1", "HERE >>> 12",
      hello.str(),    "HERE >>> 13",  "CURRENT PROFILE >> ", "HERE >>> 14", "HERE >>> 15"};
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(fontsBeforeFirst) << "a component was built before the fonts were in";
  auto level = std::find(traces.lines.begin(), traces.lines.end(), "LEVEL CREATION START >>");
  ASSERT_NE(level, traces.lines.end());
  // The two lines must be neighbours: anything traced while the level is created would fail here.
  EXPECT_EQ(*(level + 1), "LEVEL CREATION FINISH >>");
  EXPECT_FALSE(ctx("level").isNull());

  // Registered one job at a time in table order; the camp arrow and the no-mark inside "jobMarks".
  std::vector<std::string> order = kInterfaceNames;
  for (const std::string& name : kGameNames) {
    // The two marks register before the "jobMarks" that holds them, camp mark first, while its
    // child list further down has them the other way round. With the unnamed entry left out this
    // makes 17 + 2 + 26 = 45 registrations.
    if (name == "jobMarks") order.insert(order.end(), {"campMark", "noMark"});
    if (!name.empty()) order.push_back(name);
  }
  EXPECT_EQ(registered, order);

  struct LayerCase {
    const char* layer;
    const std::vector<std::string>* names;
  } layers[] = {{"interfaceLayer", &kInterfaceNames}, {"gameLayer", &kGameNames}};
  for (const LayerCase& c : layers) {
    SCOPED_TRACE(c.layer);
    const std::vector<Value> children = childrenOf(c.layer);
    // Fatal on a mismatch, because the loop below indexes the name table by child number.
    ASSERT_EQ(children.size(), c.names->size());
    for (size_t i = 0; i < children.size(); ++i) {
      const std::string& name = (*c.names)[i];
      if (name.empty()) {
        // The unnamed child has no key to look up, so it is checked the other way round: it must
        // not be the object behind any of the game names.
        for (const std::string& other : kGameNames) {
          if (!other.empty()) {
            EXPECT_FALSE(children[i].same(ctx(other))) << "the level number is registered as " << other;
          }
        }
      } else {
        EXPECT_TRUE(children[i].same(ctx(name))) << "child " << i << " is not " << name;
      }
    }
    EXPECT_TRUE(ctx(c.layer).as<display::ui::Layer>() == display::ui::Layer::named(Value(c.layer)).get());
  }
  auto* marks = ctx("jobMarks").as<display::Element>();
  ASSERT_NE(marks, nullptr);
  std::vector<Value> markChildren;
  rt::forEachItem(marks->children()->list(), [&](const Value& m) { markChildren.push_back(m); });
  ASSERT_EQ(markChildren.size(), 2u);
  EXPECT_TRUE(markChildren[0].same(ctx("noMark")));
  EXPECT_TRUE(markChildren[1].same(ctx("campMark")));

  // The level number follows the level to start and shows in test mode only.
  auto* number = childrenOf("gameLayer")[19].as<Entity>();
  ASSERT_NE(number, nullptr);
  // A placeholder keeps no "label"; the wire's write is seen as the event.
  Value label;
  number->on(ORV_SYM("label"), Value(rt::fn([&label](Value v) { label = v; })));
  Context::call(ORV_SYM("levelStart"), Value(4));
  // The level is counted from 0 and shown from 1: starting level 4 writes "L5".
  EXPECT_EQ(toString(label), "L5");
  Context::call(ORV_SYM("testMode"), Value(true));
  EXPECT_EQ(toString(number->lookup(ORV_SYM("visible"))), "true");

  EXPECT_EQ(childrenOf("sideScreen").size(), 4u);
  EXPECT_EQ(childrenOf("loadingScreenLayer").size(), 1u);
  EXPECT_TRUE(childrenOf("loadingScreenLayer")[0].same(ctx("loadingScreen")));
  // These two layers exist and have children but have no context entry under their names, unlike
  // "interfaceLayer" and "gameLayer".
  EXPECT_TRUE(ctx("sideScreen").isNull());
  EXPECT_TRUE(ctx("loadingScreenLayer").isNull());
  EXPECT_EQ(toString(ctx("bookmark")), "0");
}

// Only build() is called, so the checks see what the constructor leaves before run() would play a
// frame.
TEST_F(MainStart, ConstructionDefinesTheTablesAndTheFirstStartValues) {
  build();
  const Value icons = ctx("taskIcons");
  ASSERT_TRUE(icons.isArray());
  EXPECT_EQ(icons.array()->size(), 35u);
  EXPECT_EQ(toString(icons.array()->get(0)), "altar");
  EXPECT_EQ(toString(icons.array()->get(34)), "zevuz");
  EXPECT_EQ(toString(ctx("rBasicIndicators")), "[materials,gold,mana]");
  const std::pair<const char*, size_t> blabla[] = {{"blabla", 18},  {"blabla2", 24}, {"blabla3", 36}, {"blabla4", 45},
                                                   {"blabla5", 60}, {"blabla6", 72}, {"blabla7", 78}, {"blabla8", 84}};
  for (const auto& [key, length] : blabla) EXPECT_EQ(toString(ctx(key)).size(), length) << key;
  EXPECT_EQ(toString(ctx("totalLevels")), "40");
  // Compares two derived answers instead of fixing one: the flag has to be true exactly when the
  // next level equals the total of 40.
  EXPECT_EQ(toBool(ctx("allLevelsAreComplete")), toString(ctx("currentProfile.nextLevel")) == "40");
  EXPECT_EQ(toString(Dynamo::get(ctx("levelMap").array()->get(9), ORV_SYM("name"))), "levelS2");
  // No profile store yet: a first start.
  EXPECT_EQ(toString(ctx("startWithNewProfile")), "true");
  EXPECT_EQ(toString(ctx("currentFullScreenState")), "true");
  for (const char* loader : {"loadingThread", "frameResources", "frames", "fonts", "config", "menuSounds", "music"})
    EXPECT_FALSE(ctx(loader).isNull()) << loader;
  EXPECT_EQ(toString(ctx("testMode")), "false");
  EXPECT_EQ(toString(ctx("loadingScreen.visible")), "true");
  EXPECT_TRUE(ctx("userCanToggleFullScreen").isNull()) << "the first show is not seen by the permission";
  const Value hello("hello");
  EXPECT_TRUE(rt::callField(Main::staticClass().value(), ORV_SYM("loc"), std::span<const Value>(&hello, 1)).isNull())
      << "reachable by name; the table is not read yet";
}

TEST_F(MainStart, MadeByClassPathWithTheContentPathItLoadsLikeTheShellsOwn) {
  auto& registry = rt::Registry::instance();
  const Value path(contentRoot());
  // create() answers a general reference. Wrapping the cast pointer in a Ref takes a share before
  // that temporary ends with the statement, and a failed cast leaves null for the assertion below.
  main = Ref<Main>(dynamic_cast<Main*>(registry.create("tests.orvathil.Main", rt::Args(&path, 1)).get()));
  ASSERT_NE(main, nullptr);
  program->stage().addChild(main->sprite().get());
  EXPECT_GT(run(), 0) << "the loading screen never went";
  EXPECT_FALSE(Context::lookup(ORV_SYM("interfaceController")).isNull());
}

TEST(MainByPath, WithoutAContentPathItSaysSo) {
  auto program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  try {
    (void)rt::Registry::instance().create("tests.orvathil.Main", rt::Args());
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.text(), "tests.orvathil.Main: the first argument must be the content path");
  }
}

TEST_F(MainStart, ASecondLayerSetUpIsRefused) {
  build();
  // build() has already set up the layers, so this call is the second one; errorOf hands back the
  // error's text for the comparison.
  EXPECT_EQ(orv::test::errorOf([this] { display::ui::Layer::init(Value(main->sprite()), rt::array({})); }),
            "Layers already initialized!");
}

TEST(MainClasses, EveryClassTheStartMakesIsRegisteredByTheGamePackage) {
  orv::test::Headless program(Program::Headless{.packages = {&game::registerPackage}});
  EXPECT_NO_THROW(Main::checkClasses(rt::Registry::instance()));
  // A check that passes says nothing about a class left off the list, so four paths are looked up
  // in the list itself.
  const std::vector<std::string> required = Main::requiredClasses();
  for (const char* path : {"tests.orvathil.interfaces.LoadingScreen", "tests.orvathil.interfaces.CampMark",
                           "tests.orvathil.interfaces.NoMark", "tests.orvathil.Level"})
    EXPECT_NE(std::find(required.begin(), required.end(), path), required.end()) << path;
}

// A registry holding every game class but one: the start names the missing one before it defines
// anything, instead of failing half-way behind the loading screen.
TEST(MainClasses, AMissingClassStopsTheStartNamingIt) {
  orv::test::Headless program(Program::Headless{.packages = {&game::registerPackage}});
  for (const char* missing :
       {"tests.orvathil.interfaces.LoadingScreen", "tests.orvathil.interfaces.MiniHint",
        "tests.orvathil.interfaces.NoMark", "tests.orvathil.mapItems.YOrdered", "tests.orvathil.Level"}) {
    SCOPED_TRACE(missing);
    rt::Registry partial;
    // The full registry was filled by the headless program's package; copying it path by path
    // keeps everything but one class, so one missing name is the only reason to refuse.
    for (const std::string& path : rt::Registry::instance().classPaths())
      if (path != missing) partial.add(*rt::Registry::instance().findClass(path));
    EXPECT_EQ(orv::test::errorOf([&] { Main::checkClasses(partial); }),
              "The game cannot start: class " + std::string(missing) + " is not registered");
  }
}

}  // namespace
}  // namespace orv::game
