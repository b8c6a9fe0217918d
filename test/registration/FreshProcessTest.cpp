// Runs alone in its own program, so the registry starts empty: whatever can be created by path here
// was registered by the program object, not by an earlier test touching the class.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"
#include "framework/Context.h"
#include "framework/program/Program.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "runtime/Function.h"
#include "game/Package.h"
#include "runtime/Array.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"

namespace orv {
namespace {

// Every class path and enumeration the game's design names, so that a registration deleted from a
// package fails here: none is touched by C++ code before something of it is made, so only the
// packages' registration can make them known.
const char* const kClasses[] = {
    "ApplicationMain", "Context", "Dynamo", "Entity", "EntityMark", "Events", "FrameRoutine", "IData", "IEvents",
    "Machine", "MainCPP", "Maths", "MultiRoutine", "Realtime", "Transitions", "Wire", "_Events.ListenerWrapper",
    "closures._Call.TimerToken", "closures._Lock.PersistentKey", "closures._Requests.DeferredRequest",
    "closures.Async", "closures.Call", "closures.Externals", "closures.IHook", "closures.Lock", "closures.LockPin",
    "closures.Pin", "closures.ProxyHook", "closures.Requests", "containers.Collection", "containers.FastPool",
    "containers.FastPoolItem", "containers.Hierarchy", "containers.Pool", "display.Clip", "display.Column",
    "display.Constrained", "display.Element", "display.Filters", "display.Glyphs", "display.Row", "display.Shape",
    "display.Spatial", "display.Stretchy", "display.Text", "display.ui.Button", "display.ui.Draggable",
    "display.ui.Layer", "display.Utils", "graphs.Graph", "graphs.IEdge", "graphs.INode", "graphs.Path",
    "graphs.PathLink", "graphs.PathLinkCell", "mvscore.Model", "mvscore.ModelRef", "mvscore.ModelRequest",
    "mvscore.Models", "mvscore.Service", "mvscore.View", "mvscore.Views", "nme.installer.Assets", "resources.Frame",
    "resources.Frames", "resources.FrameSequence", "resources.FrameSequenceBig", "resources.Resources",
    "resources.SoundFragment", "resources.Sounds", "scaffolding.Clicker", "scaffolding.FPS", "services.Storage",
    "tests.orvathil.AnimationLayouts", "tests.orvathil.Config", "tests.orvathil.Deradi", "tests.orvathil.Dirivo",
    "tests.orvathil.editor.CloseBtn", "tests.orvathil.editor.KillCross", "tests.orvathil.editor.LabeledBtn",
    "tests.orvathil.editor.LayerIndicator", "tests.orvathil.editor.YesBtn", "tests.orvathil.editor.YesMark",
    "tests.orvathil.effects.ExtraEffect", "tests.orvathil.effects.ExtraEffects", "tests.orvathil.effects.ZDust",
    "tests.orvathil.interfaces.Atlant", "tests.orvathil.interfaces.BonusTaskIndicator",
    "tests.orvathil.interfaces.CampMark", "tests.orvathil.interfaces.CheckBox",
    "tests.orvathil.interfaces.ConfirmationDialog", "tests.orvathil.interfaces.DebugLevelPicker",
    "tests.orvathil.interfaces.Eyes", "tests.orvathil.interfaces.GroundMark", "tests.orvathil.interfaces.Hover",
    "tests.orvathil.interfaces.IndicatorBar", "tests.orvathil.interfaces.InputField",
    "tests.orvathil.interfaces.LevelMark", "tests.orvathil.interfaces.LevelMenu",
    "tests.orvathil.interfaces.LevelPicker", "tests.orvathil.interfaces.LevelScreen",
    "tests.orvathil.interfaces.LevelStatistics", "tests.orvathil.interfaces.LoadingScreen",
    "tests.orvathil.interfaces.LowerIndicatorBar", "tests.orvathil.interfaces.MainMenu",
    "tests.orvathil.interfaces.MenuButton", "tests.orvathil.interfaces.MiniHint",
    "tests.orvathil.interfaces.NewPlayer", "tests.orvathil.interfaces.NoMark", "tests.orvathil.interfaces.Options",
    "tests.orvathil.interfaces.PickDifficulty", "tests.orvathil.interfaces.PickPlayer",
    "tests.orvathil.interfaces.PlayerProfile", "tests.orvathil.interfaces.RadioBox",
    "tests.orvathil.interfaces.ScoreTable", "tests.orvathil.interfaces.Slide", "tests.orvathil.interfaces.Slider",
    "tests.orvathil.interfaces.Star", "tests.orvathil.interfaces.StoryViewer",
    "tests.orvathil.interfaces.TaskIndicators", "tests.orvathil.Job", "tests.orvathil.Level", "tests.orvathil.Main",
    "tests.orvathil.Map", "tests.orvathil.MapEdge", "tests.orvathil.mapItems.Altar",
    "tests.orvathil.mapItems.Beacon", "tests.orvathil.mapItems.BigItem", "tests.orvathil.mapItems.Blockage",
    "tests.orvathil.mapItems.Bonfire", "tests.orvathil.mapItems.Bridge", "tests.orvathil.mapItems.Building",
    "tests.orvathil.mapItems.BurningShip", "tests.orvathil.mapItems.BurningShips", "tests.orvathil.mapItems.Camp",
    "tests.orvathil.mapItems.Colossus", "tests.orvathil.mapItems.ColossusRam",
    "tests.orvathil.mapItems.ColossusTower", "tests.orvathil.mapItems.Column", "tests.orvathil.mapItems.Custom",
    "tests.orvathil.mapItems.DebugTracer", "tests.orvathil.mapItems.Decor", "tests.orvathil.mapItems.FColossus",
    "tests.orvathil.mapItems.GoldenSheep", "tests.orvathil.mapItems.GRules", "tests.orvathil.mapItems.Guard",
    "tests.orvathil.mapItems.Hint", "tests.orvathil.mapItems.HintBlockScreen", "tests.orvathil.mapItems.Lift",
    "tests.orvathil.mapItems.MapItem", "tests.orvathil.mapItems.MapObstacle", "tests.orvathil.mapItems.Merchant",
    "tests.orvathil.mapItems.RCBlockage", "tests.orvathil.mapItems.Scenery", "tests.orvathil.mapItems.UpgradeBtn",
    "tests.orvathil.mapItems.Water", "tests.orvathil.mapItems.YOrdered", "tests.orvathil.MapNode",
    "tests.orvathil.PickHook", "tests.orvathil.Profile", "tests.orvathil.Task", "tests.orvathil.Vadez",
    "tests.orvathil.Worker", "tests.orvathil.Zevuz"};
// These paths are looked up as plain strings, so an entry has to match the registered spelling
// exactly, package prefix included. The list is used twice: each path must be unknown before the
// program is built and known after it. An enumeration that is registered but missing here goes
// unnoticed by those two checks, though the last loop of the test still makes its cases.
const char* const kEnums[] = {
    "GResult", "RTAction", "Tween", "WireIn", "containers.CUpdate", "containers.ContainerMode", "display.Alignment",
    "display.CSys", "display.FilterMode", "display.Horizontal", "display.PlayMode", "display.Vertical",
    "mvscore.CRUD", "resources.EAbsent", "tests.orvathil.WorkerAction"};

// The order of the steps is the test: first every path must be absent, then building the program
// registers the packages, then the same paths must be present, and only then are objects made from
// them. Anything that touches one of these classes ahead of the program would make the first step
// fail. The later loops walk what the registry itself reports, not the two lists, so a newly
// registered class is also constructed here without being listed.
TEST(FreshProcess, TheProgramRegistersEveryClassAndEnumSoEachIsCreatedByPath) {
  // One registry serves the whole process. The same reference is asked before and after the
  // program is built, so a path that turns from unknown to known did so while the program was
  // being constructed.
  rt::Registry& registry = rt::Registry::instance();
  // A non-fatal check, so one run reports every path that is known too early instead of stopping
  // at the first.
  for (const char* path : kClasses) EXPECT_EQ(registry.findClass(path), nullptr) << path << " known before the program";
  for (const char* path : kEnums) EXPECT_EQ(registry.findEnum(path), nullptr) << path << " known before the program";

  // The packages the game's entry point registers.
  Program program(Program::Headless{.packages = {&game::registerPackage, &app::ApplicationMain::registerPackage}});

  // This catches a listed class whose registration is gone. It doesn't catch the opposite, a
  // registered class that nobody added to the list.
  for (const char* path : kClasses) EXPECT_NE(registry.findClass(path), nullptr) << path;
  for (const char* path : kEnums) EXPECT_NE(registry.findEnum(path), nullptr) << path;

  // The screens and widgets ask the context's picture source for their pictures; one that never
  // answers will do here.
  Context::define(rt::Sym("frames"),
                  rt::record({{"lookup", rt::Value(rt::fn([](rt::Value, rt::Value) { return rt::Value(); }))}}));

  // The constructors that cannot do without arguments, given them (made by path as well).
  const std::map<std::string, std::vector<rt::Value>> arguments = {
      {"containers.Hierarchy",
       {rt::array({registry.createEnum("containers.ContainerMode", rt::Sym("List"))})}},
      {"resources.Frames",
       {rt::record({{"resources", rt::Value(registry.create("resources.Resources", rt::Args()))}})}},
  };
  // The controller builds the whole game on the content folder; its creation by path is shown
  // with the game's start (MainTest).
  const std::set<std::string> madeElsewhere = {"tests.orvathil.Main"};
  // Every class: a creatable one is created, a statics-only one answers its class value.
  for (const std::string& path : registry.classPaths()) {
    // The path came from the registry's own list, so a null here means that the list and the
    // lookup disagree. The check after it is fatal because the rest of the loop body reads through
    // the pointer.
    const rt::ClassInfo* info = registry.findClass(path);
    ASSERT_NE(info, nullptr) << path;
    // The skip comes after the lookup, so a class made elsewhere must still be registered under
    // its path.
    if (madeElsewhere.count(path)) continue;
    // A class with statics only has no constructor to call by path, and asking the registry to
    // create one is an error. Its class value is checked instead, and the loop moves on.
    if (!info->creatable()) {
      const rt::ClassRef* cls = info->value().classRef();
      ASSERT_NE(cls, nullptr) << path;
      // Addresses are compared: the class value has to lead back to the very description the
      // registry holds, not to another one with the same path.
      EXPECT_EQ(&cls->info(), info) << path;
      continue;
    }
    // The try block sits inside the loop, so a constructor that throws a runtime error costs only
    // its own class and the remaining ones are still tried. An exception of another type is not
    // caught here and leaves the test.
    try {
      auto given = arguments.find(path);
      // A path without an entry in the map is created with no arguments. For example,
      // "containers.Hierarchy" has an entry and gets one argument, an array holding the List mode.
      rt::Ref<rt::Object> made = registry.create(path, given == arguments.end() ? rt::Args() : rt::Args(given->second));
      ASSERT_NE(made, nullptr) << path;
      // The relation is asked of the made object's class towards the requested one, so an instance
      // of a subclass passes, while an instance of a base or unrelated class fails and is named in
      // the message.
      EXPECT_TRUE(made->classInfo()->isA(info)) << path << " made a " << made->classInfo()->path();
    } catch (const rt::Error& e) {
      // Records the failure with the error's text and lets the loop continue.
      ADD_FAILURE() << path << ": " << e.text();
    }
  }
  // Every enumeration: every case, with as many null arguments as it takes.
  for (const std::string& path : registry.enumPaths()) {
    const rt::EnumInfo* info = registry.findEnum(path);
    ASSERT_NE(info, nullptr) << path;
    for (const rt::EnumInfo::Case& c : info->cases()) {
      // The vector is filled with default values, which are null. A case of arity 2 gets two nulls
      // and a case of arity 0 gets an empty vector; any other count would be refused when the case
      // is made.
      std::vector<rt::Value> args(static_cast<size_t>(c.arity));
      // Unlike the class loop there is no catch here, so an error thrown while making a case ends
      // the test.
      rt::Value v = registry.createEnum(path, c.name, args);
      // Fatal, because the next two checks read through this pointer.
      ASSERT_NE(v.enumValue(), nullptr) << path << "." << c.name.str();
      EXPECT_EQ(&v.enumValue()->info(), info) << path << "." << c.name.str();
      // The case was asked for by name, so this shows that the name led to its own case and not to
      // a neighbour with the same arity.
      EXPECT_EQ(v.enumValue()->caseName(), c.name) << path;
    }
  }
}

}  // namespace
}  // namespace orv
