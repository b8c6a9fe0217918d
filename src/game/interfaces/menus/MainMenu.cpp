/*
 * Assembles a fixed picture from bottom to top: painted background, water, clouds, columns,
 * figures and finally the buttons. The helpers return finished children, `construct` pushes them
 * in stacking order, and from then on wires and tweens do the work. The parts that pause read the
 * menu's `visible` as `parent.visible`, so they must stay its direct children.
 */
#include "game/interfaces/menus/MainMenu.h"

#include <string>

#include "framework/Dynamo.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Clip.h"
#include "runtime/Array.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/menus/Eyes.h"
#include "game/interfaces/menus/LevelPickerKit.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "runtime/Function.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Clip;
using rt::Point;

ORV_DEFINE_CLASS(MainMenu, "tests.orvathil.interfaces.MainMenu") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<MainMenu>(rt::arg(a, 0))); });
}

// Built once at the first call, so the reference stays valid afterwards. `construct` turns each
// key into a sheet path, so a key must match the name of its sheet.
const std::array<const char*, 11>& MainMenu::figureKeys() {
  static const std::array<const char*, 11> keys = {"deradi", "vadez",  "cerberus1", "cerberus2", "cerberus3", "cyclops",
                                                   "hades",  "zevuz",  "poseidon",  "dirivo",    "sheep"};
  return keys;
}

namespace {

Value clip(Value params) { return Value(Entity::create<Clip>(std::move(params))); }

/// Holds while the menu is hidden.
Value pausedWhileHidden() { return Value(Wire::not_(Value("parent.visible"))); }

/// The lake: four tiles of the map items' water element.
Value water() {
  Value cells = rt::array({rt::array({0, 2}), rt::array({1, 2}), rt::array({2, 2}), rt::array({3, 2})});
  Value tiles = rt::array({rt::record({{"type", "mmWater"}, {"shift", Value(Point{0, -50})}, {"reverse", true}, {"list", cells}})});
  const Value params = rt::record({{"tiles", tiles}, {"wires", rt::record({{"paused", pausedWhileHidden()}})}});
  // Created by class path, so this code needs no header of the water element; the path must name a
  // registered class.
  return rt::createByPath(kWaterClass, params);
}

/// A cloud drifting right at `rate` pixels per second from `start` to 1500, then from -500 back
/// to `start`, for ever (a cloud starting at -500 only crosses).
Value cloud(const char* frames, double y, double start, double rate) {
  Value params = rt::record({{"rate", rate}});
  auto steps = rt::Array::make();
  // The cloud's first leg. With start 500 and rate 16 it covers 1000 pixels in 62.5 s; the second
  // leg, from -500 back to 500, takes another 62.5 s, so that cloud's round lasts 125 s.
  steps->push(RTAction::Twn(Value("x"), Tween::FromTo(Value(start), Value(1500), params)));
  // A cloud starting at -500 is back at its start as soon as it jumps there, so this leg would
  // have no length and is left out. The exact comparison holds because the literal -500 is passed.
  if (start != -500) steps->push(RTAction::Twn(Value("x"), Tween::FromTo(Value(-500), Value(start), params)));
  // A count of 0 repeats without end, whereas a positive count is the number of further runs.
  steps->push(RTAction::Repeat(Value(0)));
  return clip(rt::record({{"frames", frames},
                          {"rounded", false},
                          {"traits", rt::array({Value(Entity::create<Realtime>())})},
                          {"y", y},
                          {"tween", Tween::Now(Realtime::chain(Value(steps)))},
                          {"wires", rt::record({{"paused", pausedWhileHidden()}})}}));
}

Value button(const char* name, const char* labelKey, Point pos, const char* font = nullptr) {
  Value params = rt::record({{"back", "red"},
                             {"pos", Value(pos)},
                             {"name", name},
                             {"label", localisation::loc(Value(labelKey))},
                             {"on", rt::record({})}});
  // Without a font the key is left out altogether, so the button's own choice of font stands.
  if (font) params = Dynamo::m(params, rt::record({{"labelFont", font}}));
  return Value(Entity::create<MenuButton>(params));
}

Value greeting() {
  return Value(Wire::make(Value("context.currentProfile.name"), Value(rt::fn([](Value args) {
                            const Value name = Dynamo::get(args, ORV_SYM("p0"));
                            // Looked up inside the function rather than captured once, so each run
                            // of the wire uses what `loc` returns at that moment.
                            const Value hello = localisation::loc(Value("hello"));
                            // The match is exact and case-sensitive. The name "Hero" gives the
                            // hello text followed by ", Hero".
                            if (name.isString() && name.str() == "DEBUG") return hello;
                            return Value(toString(hello) + ", " + toString(name));
                          }))));
}

}  // namespace

void MainMenu::construct(const Value& params) {
  Ref<MainMenu> self(this);
  auto children = rt::Array::make();
  // From here on the order of the pushes is the stacking order: a child pushed later covers the
  // earlier ones, so moving a line changes what hides what.
  children->push(clip(rt::record({{"frames", "mainMenu/back.jpg"}, {"pivot", Value()}})));
  children->push(water());
  children->push(clip(rt::record({{"name", "back"}, {"frames", "mainMenu/back"}, {"pivot", Value()}})));
  // The numbers are height, starting x and pixels per second. Six clouds share three pictures, and
  // their different starts and rates keep them from moving as a group.
  children->push(cloud("mainMenu/cloud1", 80, 100, 7));
  children->push(cloud("mainMenu/cloud2", 130, 200, 14));
  children->push(cloud("mainMenu/cloud1", 150, 300, 12));
  children->push(cloud("mainMenu/cloud3", 160, 500, 16));
  children->push(cloud("mainMenu/cloud1", 100, -500, 10));
  children->push(cloud("mainMenu/cloud2", 185, 800, 22));
  children->push(clip(rt::record(
      {{"frames", "mainMenu/waterfall"}, {"pivot", Value()}, {"slowdown", 4}, {"wires", rt::record({{"paused", pausedWhileHidden()}})}})));
  children->push(clip(rt::record({{"frames", "mainMenu/columns"}, {"pivot", Value()}})));
  children->push(clip(rt::record({{"frames", "mainMenu/goldenSheep"}, {"slowdown", 4}, {"pos", Value(Point{922, 715})}})));
  children->push(clip(rt::record({{"frames", "mainMenu/front"}, {"pos", Value(Point{512, 300})}})));
  // The eyes come after the foreground picture so that they lie on top of it.
  for (const char* key : figureKeys())
    children->push(Value(Entity::create<Eyes>(rt::record({{"frames", "mainMenu/eyes/" + std::string(key)}}))));
  // The names are part of the interface: listeners reach the clicks as `playBtn.click` and the
  // like, and the greeting wire below addresses `playerBtn.label`.
  children->push(button("playerBtn", "player", {520, 555}));
  children->push(button("difficultyBtn", "difficulty", {520, 630}));
  children->push(button("optionsBtn", "options", {520, 705}));
  children->push(button("playBtn", "play", {520, 485}, "bigFont"));
  children->push(button("scoresBtn", "scores", {160, 635}));
  children->push(button("exitBtn", "exit", {880, 635}));

  // The greeting wire takes over the label that the player button was created with.
  Value defaults = rt::record({
      {"visible", false},
      {"alignment", Value()},
      {"pivot", Value()},
      {"wires", rt::record({{"playerBtn.label", greeting()}})},
      {"children", Value(children)},
  });
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::interfaces
