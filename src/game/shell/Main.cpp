/*
 * Starts the game: it fills the context with settings, tables and layers, shows the loading screen
 * and then builds the screens piece by piece on the queue "loadingThread". `construct` does the
 * first part itself and leaves the fonts, texts and story to a delayed call. Once all three have
 * reported back, `afterLoading` starts a chain that builds the interface group, then the game
 * group, and finally queues the level. The two component tables drive this: they give each job its
 * class and name, set the order of the layers' children and supply most of the list of classes
 * checked before the start.
 */
#include "game/shell/Main.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Async.h"
#include "framework/closures/Call.h"
#include "framework/display/Alignment.h"
#include "framework/display/Element.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Layer.h"
#include "game/shell/AnimationLayouts.h"
#include "game/shell/ContentSetup.h"
#include "game/shell/Fonts.h"
#include "game/player/GameplayModes.h"
#include "game/level/LevelTable.h"
#include "game/shell/Localisation.h"
#include "game/shell/ScreenFlow.h"
#include "game/mapItems/GRules.h"
#include "runtime/Array.h"
#include "runtime/CreateByPath.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"
#include "runtime/Trace.h"

namespace orv::game {

using closures::Call;
using closures::HookRef;
using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Sym;

// Lets the class be created by its path. The first argument has to be a string; anything else
// throws here, before a Main exists or the context is touched.
ORV_DEFINE_CLASS(Main, "tests.orvathil.Main") {
  c.staticMethod("loc", &Main::loc);
  c.constructor([](rt::Args a) {
    const Value path = rt::arg(a, 0);
    if (!path.isString()) throw rt::Error("tests.orvathil.Main: the first argument must be the content path");
    return Ref<Object>(Main::make(path.str()));
  });
}

namespace {

// These names are shared by the code that creates the objects and by `requiredClasses`, so a
// changed class path reaches the start-up check as well.
constexpr const char* kLoadingScreenClass = "tests.orvathil.interfaces.LoadingScreen";
constexpr const char* kLevelClass = "tests.orvathil.Level";
constexpr const char* kMenuButtonClass = "tests.orvathil.interfaces.MenuButton";

/// One component of a construction group: its context name (null: kept out of the context), its class and
/// the parameters it is created with (computed when its job runs, so that texts are in by then).
struct Component {
  const char* name;
  const char* classPath;
  // A plain function pointer, so a row's lambda cannot capture anything; without one the component
  // is created from a null value. `checkClasses` already builds the tables before "loc" is
  // defined, so a text looked up directly in a row would be null and stay null, because the rows
  // are static.
  Value (*params)() = nullptr;
};

// The row order is both the order in which the jobs are queued and the order of the layer's
// children, so moving a row changes what lies above what. The rows are static because the queued
// jobs keep pointers to them.
const std::vector<Component>& interfaceGroup() {
  static const std::vector<Component> rows = {
      {"hintBlockScreen", "tests.orvathil.mapItems.HintBlockScreen"},
      {"hints", "display.Element"},
      {"levelPicker", "tests.orvathil.interfaces.LevelPicker"},
      {"mainMenu", "tests.orvathil.interfaces.MainMenu"},
      {"levelScreen", "tests.orvathil.interfaces.LevelScreen"},
      {"levelStartButton", kMenuButtonClass,
       [] {
         return rt::record({{"label", Main::loc("clickToStart")},
                            {"alignment", Alignment::Center()},
                            {"wires", rt::record({{"click", "context.levelScreen.click"}})}});
       }},
      {"levelMenu", "tests.orvathil.interfaces.LevelMenu"},
      {"story", "tests.orvathil.interfaces.StoryViewer",
       [] { return rt::record({{"pages", Context::lookup(ORV_SYM("storyDescription"))}}); }},
      {"levelStatistics", "tests.orvathil.interfaces.LevelStatistics"},
      {"pickPlayer", "tests.orvathil.interfaces.PickPlayer"},
      {"newPlayer", "tests.orvathil.interfaces.NewPlayer"},
      {"pickDifficulty", "tests.orvathil.interfaces.PickDifficulty"},
      {"optionsWindow", "tests.orvathil.interfaces.Options"},
      {"confirmationDialog", "tests.orvathil.interfaces.ConfirmationDialog"},
      {"scoreTable", "tests.orvathil.interfaces.ScoreTable"},
      {"miniHint", "tests.orvathil.interfaces.MiniHint"},
      // Above every other screen: what it tells waits for nothing else to close.
      {"saveNotice", "tests.orvathil.interfaces.Notice",
       [] { return rt::record({{"title", Main::loc("cannotSaveTitle")}}); }},
  };
  return rows;
}

constexpr const char* kYOrdered = "tests.orvathil.mapItems.YOrdered";

// The same rules hold as for the interface rows: order of jobs and order of children. The numbered
// levels run from 4 down to the unnumbered one, each "underground" directly before its "floor",
// and the marks and indicators follow the items. A new row has to go in at its depth, not simply
// at the end.
const std::vector<Component>& gameGroup() {
  static const std::vector<Component> rows = {
      {"water", "display.Element"},
      {"back", "display.Element"},
      {"underground4", kYOrdered},
      {"floor4", kYOrdered},
      {"underground3", kYOrdered},
      {"floor3", kYOrdered},
      {"underground2", kYOrdered},
      {"floor2", kYOrdered},
      {"underground", kYOrdered},
      {"floor", kYOrdered},
      {"taskMarks", kYOrdered},
      {"groundMark", "tests.orvathil.interfaces.GroundMark"},
      {"ground", "display.Element"},
      {"items", kYOrdered},
      {"extraEffects", "display.Element",
       [] {
         // The five effects have no rows of their own: they are created inside this one job and
         // get only a `name`, in the order listed. They therefore need no further entry in
         // `requiredClasses`.
         auto children = rt::Array::make();
         for (const char* n : {"boostSparkles", "turmoil", "charm", "rain", "lightning"})
           children->push(Value(Entity::create<display::Element>(rt::record({{"name", n}}))));
         return rt::record({{"children", Value(children)}});
       }},
      {"front", kYOrdered},
      {"front2", kYOrdered},
      {"indicators", "tests.orvathil.interfaces.IndicatorBar"},
      {"lowerIndicators", "tests.orvathil.interfaces.LowerIndicatorBar"},
      // The level number, shown in test mode only.
      {nullptr, kMenuButtonClass,
       [] {
         // The event's first argument is an index counted from zero, while the label counts from
         // one: `p0` = 0 shows "L1" and `p0` = 11 shows "L12".
         Value label = rt::record({{"on", "context.levelStart"}, {"pass", Value(rt::fn([](Value args) {
                                     const int index = static_cast<int>(numericValue(Dynamo::get(args, ORV_SYM("p0"))));
                                     return Value("L" + std::to_string(index + 1));
                                   }))}});
         // The button cannot be clicked and serves only as a label. Its row has no name, so other
         // code cannot look it up in the context; both its visibility and its text arrive through
         // the wires.
         return rt::record({{"x", 880},
                            {"y", 20},
                            {"enabled", false},
                            {"wires", rt::record({{"visible", "context.testMode"}, {"label", label}})}});
       }},
      {"menuBtn", kMenuButtonClass,
       [] { return rt::record({{"x", 980}, {"y", 20}, {"label", Main::loc("menu")}}); }},
      {"jobMarks", "display.Element"},
      {"taskIndicators", "tests.orvathil.interfaces.TaskIndicators",
       [] { return rt::record({{"alignment", Alignment::B(Horizontal::Right(), Vertical::A(Value(50)))}}); }},
      {"altarIndicators", kYOrdered},
      {"bonusTaskIndicator", "tests.orvathil.interfaces.BonusTaskIndicator",
       [] { return rt::record({{"alignment", Alignment::B(Horizontal::Left(), Vertical::A(Value(80)))}}); }},
      {"hover", "tests.orvathil.interfaces.Hover"},
      {"emissions", "display.Element"},
  };
  return rows;
}

constexpr const char* kNoMarkClass = "tests.orvathil.interfaces.NoMark";
constexpr const char* kCampMarkClass = "tests.orvathil.interfaces.CampMark";

/// The component of one job; job "jobMarks" also creates and registers its two marks, the camp
/// arrow first, and holds them as its children.
Value build(const Component& row) {
  Value params = row.params ? row.params() : Value();
  // Compared as text through `string_view`, since `==` on two `const char*` would compare
  // addresses. A renamed row has to be changed here and in `requiredClasses` too, or the two marks
  // are no longer made.
  if (row.name && std::string_view(row.name) == "jobMarks") {
    Value camp = Context::define(ORV_SYM("campMark"), rt::createByPath(kCampMarkClass, Value()));
    Value no = Context::define(ORV_SYM("noMark"), rt::createByPath(kNoMarkClass, Value()));
    // The child order is the reverse of the creation order: the camp mark is created first but
    // comes last among the children. The record replaces whatever parameters the row supplied.
    params = rt::record({{"children", rt::array({no, camp})}});
  }
  Value component = rt::createByPath(row.classPath, params);
  // Both branches answer the component, so a nameless row still becomes a child of its layer.
  return row.name ? Context::define(Sym(row.name), component) : component;
}

// Looks the queue up anew at each call and throws when it is absent. The reference does not own
// the queue, so use it at once instead of storing it.
closures::Async& loadingThread() {
  auto* queue = Context::lookup(ORV_SYM("loadingThread")).as<closures::Async>();
  if (!queue) throw rt::Error(Value("The loading queue \"loadingThread\" is missing"));
  return *queue;
}

/// Builds one group, one job per component in table order, then makes the components the layer's
/// children in that order and calls `next`.
Value constructionGroup(const std::vector<Component>* rows, const char* layer) {
  return Value(rt::fn([rows, layer](Value next) {
    auto members = rt::Array::make();
    for (const Component& row : *rows) {
      // The jobs run after this loop has ended, so they keep a pointer to the row itself. It stays
      // valid because the tables are function-level statics; a table built on the stack would not
      // do.
      const Component* r = &row;
      members->push(Value(rt::fn([r](Value, Value done) {
        // The member is finished only when its job calls `done` with the component, not when the
        // job has been queued. The group therefore waits for the last job of the table.
        return Value(loadingThread().addJob(Value(rt::fn([r, done] { const Value component = build(*r);
          Call::call(done, std::span<const Value>(&component, 1)); }))));
      })));
    }
    // Gives a path such as "interfaceLayer.children". The layer has to be in the context under its
    // name by then, which `defineLayers` sees to before the loading begins.
    std::string children = std::string(layer) + ".children";
    return Value(Call::grouped(Value(members), Value(), Value(rt::fn([children, next](Value components) {
                                 // The children are set before `next` is called, so the following
                                 // step starts with this layer filled.
                                 Context::define(Sym(children), components);
                                 Call::call(next);
                               }))));
  }));
}

/// The last start-up step: queues the creation of the level and reports the queue's length.
Value finalStep() {
  // Takes a continuation like the steps before it but does not call it, since nothing follows in
  // the chain.
  return Value(rt::fn([](Value) {
    loadingThread().addJob(Value(rt::fn([] {
      ORV_TRACE("LEVEL CREATION START >>");
      Context::define(ORV_SYM("level"), rt::createByPath(kLevelClass, Value()));
      ORV_TRACE("LEVEL CREATION FINISH >>");
    })));
    // Nothing here waits for the job above, so code started from this call must not count on
    // "level" being defined already.
    screenFlow::start();
    ORV_TRACE("TO DO >>> " + toString(Context::lookup(ORV_SYM("loadingThread.toDo"))));
  }));
}

/// Runs once the fonts, the texts and the story are in; answers the construction chain.
HookRef afterLoading() {
  // Replaces the false written by `construct` with the value from the loaded table, so it has to
  // run after the localisation step. It also comes before the game group, whose level number is
  // wired to "testMode".
  localisation::applyTestMode();
  ORV_TRACE("HERE >>> 12");
  Context::call(ORV_SYM("fontsLoaded"), Value(true));
  ORV_TRACE(toString(Dynamo::get(Context::lookup(ORV_SYM("loc")), ORV_SYM("hello"))));
  ORV_TRACE("HERE >>> 13");
  ORV_TRACE("CURRENT PROFILE >> " + toString(Context::lookup(ORV_SYM("currentProfile"))));
  ORV_TRACE("HERE >>> 14");
  Context::define(ORV_SYM("bookmark"), Value(0));
  ORV_TRACE("HERE >>> 15");
  // One after the other, each handed the next as its continuation; the chain lets itself go at its end.
  HookRef chain = Call::cps(rt::array({constructionGroup(&interfaceGroup(), "interfaceLayer"),
                                       constructionGroup(&gameGroup(), "gameLayer"), finalStep()}),
                            Value(false), Value());
  LevelTable::listen();
  return chain;
}

// Wraps a plain loading function as a function value that a group can call, and hands the hook it
// returns back to the group. `done` is passed through unchanged: the step itself reports when it
// has finished.
Value startupStep(closures::HookRef (*step)(const Value&, const Value&)) {
  return Value(rt::fn([step](Value ignored, Value done) { return Value(step(ignored, done)); }));
}

// Joins the copies without a separator; a count of zero or less gives an empty text.
Value textRepeated(const char* word, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += word;
  return Value(s);
}

}  // namespace

Ref<Main> Main::make(const std::string& path) {
  auto main = rt::make<Main>();
  // Runs as a second step, when a `Ref` already holds the object, because `construct` takes a weak
  // reference to `this`.
  main->construct(path);
  return main;
}

Main::~Main() {
  // Ends a construction chain that this object still holds. The reference is moved out first, so
  // the member no longer refers to the chain while `drop` runs.
  if (HookRef chain = std::move(construction_)) chain->drop();
}

Value Main::loc(const Value& key) { return localisation::loc(key); }

std::vector<std::string> Main::requiredClasses() {
  std::vector<std::string> out;
  auto note = [&out](const char* classPath) {
    // Keeps the first mention of each class and compares by text: the menu button class serves
    // three rows but is listed once.
    if (std::find(out.begin(), out.end(), classPath) == out.end()) out.emplace_back(classPath);
  };
  note(kLoadingScreenClass);
  for (const Component& row : interfaceGroup()) note(row.classPath);
  for (const Component& row : gameGroup()) {
    // The two marks are created inside `build` and have no rows, so they are added by hand. A
    // class that `build` creates in addition has to be noted here as well.
    if (row.name && std::string_view(row.name) == "jobMarks") {
      note(kCampMarkClass);
      note(kNoMarkClass);
    }
    note(row.classPath);
  }
  note(kLevelClass);
  return out;
}

void Main::checkClasses(const rt::Registry& registry) {
  // Stops at the first class that is not registered, so the error names one class even if several
  // are missing.
  for (const std::string& classPath : requiredClasses())
    if (!registry.findClass(classPath))
      throw rt::Error(Value("The game cannot start: class " + classPath + " is not registered"));
}

void Main::construct(const std::string& path) {
  // Checked before anything is defined, so that a missing class stops the start at once instead of
  // half-way behind the loading screen.
  checkClasses(rt::Registry::instance());
  ORV_TRACE("HERE >>> 1");
  sprite_ = rt::make<platform::Sprite>();
  // The runtime has no collector to switch off while the loading screen shows.
  Context::call(ORV_SYM("testMode"), Value(false));
  ContentSetup::define(path);
  ORV_TRACE("HERE >>> 2");
  ORV_TRACE("HERE >>> 3");
  ORV_TRACE("HERE >>> 4");
  ORV_TRACE("HERE >>> 4_1");
  ORV_TRACE("HERE >>> 4_2");
  ORV_TRACE("HERE >>> 4_3");
  ORV_TRACE("HERE >>> 5");
  ORV_TRACE("HERE >>> 6");
  defineTables();
  ORV_TRACE("HERE >>> 8");
  profiles_ = ProfileManager::start(path);
  ORV_TRACE("HERE >>> 9");
  // Has to come before the show below: it defines "loadingScreen", whose `visible` and `progress`
  // the show writes.
  defineLayers();
  ORV_TRACE("HERE >>> 10");
  // Registers the show and hide handlers, so it has to precede both requests made further down.
  loading_ = LoadingScreenControl::install();
  ORV_TRACE("HERE >>> 11");
  Context::call(ORV_SYM("showLoadingScreen"), Value());
  ORV_TRACE("HERE >>> 11_1");
  // The weak reference keeps the waiting load from holding this object alive. The chain is stored
  // only if the object still exists, which lets the destructor drop it.
  Call::delayed(Value(rt::fn([weak = rt::Weak<Main>(this)] {
                  Call::grouped(rt::array({startupStep(fonts::loadFonts), startupStep(localisation::loadLocalisation),
                                           startupStep(localisation::loadStory)}),
                                Value(), Value(rt::fn([weak](Value) {
                                  HookRef chain = afterLoading();
                                  if (Main* self = weak.get()) self->construction_ = std::move(chain);
                                })));
                })),
                Value(0));
  // Requested right away, not when loading ends: it gives back one of the show's two holds after 3
  // seconds, and the idle queue gives back the other. A load that takes 1 second therefore still
  // shows the screen for at least 3.
  Context::call(ORV_SYM("hideLoadingScreen"), Value(3));
  // The listener ignores the value it receives. It is registered after the show has written its
  // true; placed above that call, it could allow the full-screen toggle while loading has only
  // begun.
  Context::on(ORV_SYM("loadingScreen.visible"),
              Value(rt::fn([](Value) { Context::call(ORV_SYM("userCanToggleFullScreen"), Value(true)); })));
}

const std::vector<std::string>& Main::taskIcons() {
  static const std::vector<std::string> names = {
      "altar",      "cyclops",  "elephant",   "hydra",    "zeus",          "persianWarrior", "greekWarrior",
      "lion",       "centaur",  "city",       "foodDepots", "goldenPalm",  "datePalm",       "griffin",
      "palace",     "acropolis", "poseidon",  "colossus", "dionysus",      "mechHands",      "dragon",
      "dragonGate", "raft",     "village",    "rushmore", "thor",          "cerberus",       "furtherPath",
      "charonBoat", "phoenix",  "prophecyStone", "firePillars", "octopus", "nereid",         "zevuz"};
  return names;
}

void Main::defineTables() {
  GameplayModes::define();
  Context::define(ORV_SYM("gameplay"), mapItems::GRules::get());
  Context::define(ORV_SYM("classMap"), mapItems::GRules::classMap());
  auto icons = rt::Array::make();
  // Copied into a runtime array in the same order, so that code reading the context gets the names
  // as values.
  for (const std::string& icon : taskIcons()) icons->push(Value(icon));
  Context::define(ORV_SYM("taskIcons"), Value(icons));
  // Each pair is a context name and a repeat count: "blabla" becomes "Bla" six times, 18
  // characters, and "blabla8" 28 times, 84 characters.
  const std::pair<const char*, int> blabla[] = {{"blabla", 6},   {"blabla2", 8},  {"blabla3", 12}, {"blabla4", 15},
                                                {"blabla5", 20}, {"blabla6", 24}, {"blabla7", 26}, {"blabla8", 28}};
  for (const auto& [key, times] : blabla) Context::define(Sym(key), textRepeated("Bla", times));
  Context::define(ORV_SYM("resources"), mapItems::GRules::resources());
  Context::define(ORV_SYM("rBasicIndicators"), rt::array({"materials", "gold", "mana"}));
  Context::define(ORV_SYM("waterTiles"), AnimationLayouts::water());
  Context::define(ORV_SYM("birdSetups"), AnimationLayouts::birdSetups());
  Context::define(ORV_SYM("birds"), AnimationLayouts::birds());
  ORV_TRACE("HERE >>> 7");
  LevelTable::define();
}

void Main::defineLayers() {
  using display::ui::Layer;
  auto layer = [](const char* name, const Value& children = Value()) {
    Value params = rt::record({{"name", name}});
    // The `children` member is left out altogether when there are none, so the layer is not
    // created with an explicit null for it.
    if (!children.isNull()) params = rt::record({{"name", name}, {"children", children}});
    return Entity::create<Layer>(params);
  };
  // Both layers start empty and are filled later by `constructionGroup`, which finds them by
  // exactly these context names.
  Value game = Context::define(ORV_SYM("gameLayer"), Value(layer("gameLayer")));
  Value interface = Context::define(ORV_SYM("interfaceLayer"), Value(layer("interfaceLayer")));

  using rt::createByPath;
  const Value band(rt::Point{1280, 400});
  // The four pieces frame the screen area: each is pinned by the edge opposite the one it is
  // aligned to. The first band, for instance, has its bottom edge on the top border and so lies
  // above it. The two side pictures share one file, mirrored for the right.
  Value side = Value(layer(
      "sideScreen",
      rt::array({createByPath("display.Shape",
                              rt::record({{"rect", band},
                                          {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Bottom())},
                                          {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Top())}})),
                 createByPath("display.Shape",
                              rt::record({{"rect", band},
                                          {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Top())},
                                          {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Bottom())}})),
                 createByPath("display.Clip",
                              rt::record({{"frames", "interface/side.jpg"},
                                          {"pivot", Alignment::B(Horizontal::Right(), Vertical::VCenter())},
                                          {"alignment", Alignment::B(Horizontal::Left(), Vertical::VCenter())}})),
                 createByPath("display.Clip",
                              rt::record({{"frames", "interface/side.jpg"},
                                          {"mirror", true},
                                          {"pivot", Alignment::B(Horizontal::Left(), Vertical::VCenter())},
                                          {"alignment", Alignment::B(Horizontal::Right(), Vertical::VCenter())}}))})));
  // The name has to stay "loadingScreen", since the loading screen control writes to the screen
  // through it.
  Value screen = Context::define(ORV_SYM("loadingScreen"), rt::createByPath(kLoadingScreenClass, Value()));
  Value loadingLayer = Value(layer("loadingScreenLayer", rt::array({screen})));
  Layer::init(Value(sprite_), rt::array({side, loadingLayer, interface, game}));
}

}  // namespace orv::game
