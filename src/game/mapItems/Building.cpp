/*
 * Runs a production building from layered clips, a MapItem controller for the jobs and a second
 * machine, `core`. Entering a core state leads to enterCore, which sets the pictures and writes
 * `nextCoreState`; the handler on that key, describeJob, then rebuilds the job keys.
 * refreshButtons derives stars, arrow and boost button from the core state, the controller state,
 * the two levels and the hover flag, so a change to one of these must lead to a refresh. construct
 * makes the core first, then the element with its children, and enters the first core state last.
 */
#include "game/mapItems/Building.h"

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Transitions.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Row.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/CoreJobs.h"
#include "game/mapItems/ItemLevel.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapItem.h"
#include "game/mapItems/UpgradeBtn.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::Alignment;

ORV_DEFINE_CLASS(Building, "tests.orvathil.mapItems.Building") {
  c.field("core", &Building::core, rt::keepsObject)
      .field("nextCoreState", &Building::nextCoreState)
      .field("production", &Building::production)
      .field("boostMultiplier", &Building::boostMultiplier)
      .field("upgradeLevel", &Building::upgradeLevel)
      .field("maxUpgradeLevel", &Building::maxUpgradeLevel)
      .method("isWorking", [](Building& b) { return b.isWorking(); });
  c.staticMethod("create", [](Value params) { return Value(Building::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Building::create(rt::arg(a, 0))); });
}

namespace {

// makeCore gives each name a machine state and enterCore compares it as text, so a new state needs
// an entry here and a branch there. Without the branch its `next` stays null.
const char* const kCoreStates[] = {"onFire", "extinguish", "broken", "repair", "working", "upgrade", "boost"};
const char* const kJobs[] = {"repair", "upgrade", "extinguish", "boost"};

Value clip(const Value& description) { return Value(Entity::create<display::Clip>(description)); }

/// Each amount of a resource record times `factor`, as Floats.
/// Sets in `out` each resource's amount times `factor`.
void scaleInto(rt::Dict& out, const Value& resources, double factor) {
  Dynamo::iterate(resources, [&](rt::Sym r, const Value& amount) { out.set(r, Value(rt::numericValue(amount) * factor)); });
}

// Builds a fresh record and leaves `resources` untouched: {wood: 4} times 2.5 gives {wood: 10}.
Value scaled(const Value& resources, double factor) {
  Value out = rt::record({});
  scaleInto(*out.dict(), resources, factor);
  return out;
}

}  // namespace

Ref<Building> Building::create(const Value& params) { return Entity::create<Building>(params); }

bool Building::isWorking() const { return coreState() == "working"; }

std::string Building::coreState() const { return CoreJobs::state(core.get()); }

namespace {

/// The building's own pictures, bottom first: the button holding the broken and the whole figure,
/// the field, the fire, the boost button on its back, the upgrade arrow and the upgrade stars.
/// `own` is the item's description without the job keys.
Value figure(const std::string& path, const Value& own) {
  // The clips inherit the building's description, but the outer element already applies the
  // position. Copied down, it would shift them a second time.
  const Value lessPos = Dynamo::exclude(own, rt::array({"pos"}));
  const Value lessPosAndVisible = Dynamo::exclude(own, rt::array({"pos", "visible"}));
  const Value paused = rt::record({{"paused", "context.paused"}});
  // The name is merged last, so a `name` in the building's own description does not replace the
  // one that keys such as "button.broken.alpha" rely on.
  const Value broken = clip(Dynamo::m(
      Dynamo::m(rt::record({{"alignment", Alignment::Center()}, {"frames", path + "Broken"}}), lessPos),
      rt::record({{"name", "broken"}})));
  // One clip holds both looks of the whole building; enterCore picks "std" or "boost" by frame
  // name.
  const Value normal = clip(Dynamo::m(
      Dynamo::m(rt::record({{"alignment", Alignment::Center()},
                            {"slowdown", 3},
                            {"frames", rt::record({{"std", path}, {"boost", path + "Boost"}})}}),
                lessPosAndVisible),
      rt::record({{"name", "normal"}})));
  const Value button = Value(Entity::create<display::Element>(rt::record({
      {"name", "button"},
      {"dimensions", rt::Point{150, 150}},
      {"pivot", Alignment::Center()},
      {"traits", rt::array({Value(Entity::create<display::ui::Button>(
                     rt::record({{"pixelWise", true}, {"trapRadius", 50}})))})},
      {"children", rt::array({broken, normal})},
  })));
  const Value field = clip(Dynamo::m(
      Dynamo::m(rt::record({{"frames", path + "Field"}, {"slowdown", 4}, {"wires", paused}}), lessPos),
      rt::record({{"name", "field"}})));
  const Value fire = Value(Decor::fire(rt::record({{"y", 20}})));
  const Value boostBack = clip(rt::record({{"name", "boostButtonBack"}, {"frames", "interface/buttonBack"}}));
  const Value boost = clip(rt::record({
      {"name", "boostButton"},
      {"y", 15},
      {"frames", rt::record({{"up", "interface/boostBtn0"}, {"over", "interface/boostBtn1"}})},
      {"frame", "up"},
      {"wires", paused},
  }));
  const Value upgrade = Value(UpgradeBtn::create(rt::record({{"name", "upgradeButton"}, {"x", 35}, {"y", 15}})));
  // The stars are named star0 to star2. refreshButtons addresses star1 and star2 by name, so a
  // different count needs changes there too.
  auto stars = rt::Array::make();
  for (int i = 0; i < 3; ++i)
    stars->push(clip(rt::record({{"name", "star" + std::to_string(i)},
                                 {"frames", "interface/upgradeStar"},
                                 {"slowdown", 3},
                                 {"autoBounds", false},
                                 {"wires", paused}})));
  const Value indicator = Value(Entity::create<display::Row>(rt::record(
      {{"name", "upgradeIndicator"}, {"pivot", Alignment::Center()}, {"y", -35}, {"gap", -10}, {"children", Value(stars)}})));
  return rt::array({button, field, fire, boostBack, boost, upgrade, indicator});
}

}  // namespace

void Building::construct(const Value& params) {
  Ref<Building> self(this);
  const std::string path = toString(Dynamo::get(params, ORV_SYM("path")));
  Value first = Dynamo::get(params, ORV_SYM("state"));
  if (first.isNull()) first = Value("broken");
  jobs_ = rt::record({});
  // A job missing from `params` is stored as null.
  for (const char* job : kJobs) Dynamo::set(jobs_, Sym(job), Dynamo::get(params, Sym(job)));
  // describeJob reads the job records from jobs_, so the element does not need them. `state` is
  // taken out because in `params` it means the core's first state, while the element's own `state`
  // key belongs to the controller.
  const Value own = Dynamo::exclude(params, rt::array({"repair", "upgrade", "extinguish", "boost", "state"}));

  // Made before the element is built, because the handlers installed there read the core through
  // coreState.
  makeCore();
  const Value controller = Value(MapItem::create(rt::record({{"states", controllerStates()}})));
  const Value children = figure(path, own);
  const Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>()), controller})},
      {"children", children},
      {"on", handlers()},
      {"wires", rt::record({{"button.normal.paused", "paused"}, {"boostButtonBack.pos", "boostButton.pos"}})},
  });
  Element::construct(Dynamo::m(description, own));
  // Picks up the state the controller has reached by now, so refreshButtons does not depend on the
  // "state" handler having heard it.
  controllerState_ = lookup(ORV_SYM("state"));
  // The same condition that rollOut leaves behind: the pointer is away, so the boost button stays
  // hidden until a rollOver.
  call(ORV_SYM("upgradeButton.wrapper.visible"), Value(false));
  // The core enters its first state only once the pictures exist.
  core->call(ORV_SYM("state"), first);
}

void Building::makeCore() {
  Value coreStates = rt::record({});
  for (const char* name : kCoreStates) {
    // Copied into a string that the closure captures, so each state passes its own name to
    // enterCore.
    const std::string state = name;
    Dynamo::set(coreStates, Sym(state),
                rt::record({{"apply", rt::record({{"_", rt::whileAlive(this, [state](Building& b, const Value&) {
                                                     b.enterCore(state);
                                                   })}})}}));
  }
  core = Entity::create<Machine>(rt::record({{"states", coreStates}}));
  core->call(ORV_SYM("master"), Value(this));
}

// These handlers belong to "ready", so hovering over the arrow does not change the job of a busy
// building. The arrow passes its pointer events on to the button: a press on it counts as a press
// on the building, with the job that `nextCoreState` names at that moment.
Value Building::controllerStates() {
  // Added to the job controller's own states, never in their place.
  const Value ready = rt::record({{"on", rt::record({
      {"upgradeButton.mouseOverFlag", rt::whileAlive(this, [](Building& b, const Value& over) {
         // The arrow is offered only while working; a stray flag must not make a broken building boost.
         if (b.isWorking()) b.call(ORV_SYM("nextCoreState"), Value(toBool(over) ? "upgrade" : "boost"));
         b.call(ORV_SYM("button.mouseOverFlag"), over);
       })},
      {"upgradeButton.mouseDown",
       rt::whileAlive(this, [](Building& b, const Value&) { b.call(ORV_SYM("button.mouseDown"), Value()); })},
  })}});
  return rt::record({{"ready", ready}, {"busy", CoreJobs::busy(this)}});
}

Value Building::handlers() {
  auto refresh = [](Building& b, const Value&) { b.refreshButtons(); };
  return rt::record({
      {"nextCoreState", rt::whileAlive(this, &Building::describeJob)},
      {"button.rollOver", rt::whileAlive(this, [](Building& b, const Value&) {
         b.call(ORV_SYM("upgradeButton.wrapper.visible"), Value(true));
       })},
      {"button.rollOut", rt::whileAlive(this, [](Building& b, const Value&) {
         b.call(ORV_SYM("upgradeButton.wrapper.visible"), Value(false));
       })},
      {"maxUpgrade2", rt::whileAlive(this, [](Building& b, const Value&) { b.call(ORV_SYM("maxUpgradeLevel"), Value(2)); })},
      {"context.level.doEmit", rt::whileAlive(this, [](Building& b, const Value&) { b.produce(); })},
      {"progress", rt::whileAlive(this, [](Building& b, const Value& p) {
         // Other jobs are ignored here, since enterCore has already fixed their pictures on entry.
         if (b.coreState() != "repair" || !p.isNumber()) return;
         const double t = p.floatValue();
         // Both pictures ease out, so their alphas do not add up to 1. At t = 0.5 each gets 1 -
         // 0.5 * 0.5 * 0.5 = 0.875, which keeps the building nearly opaque halfway through the
         // repair.
         b.showAlphas(Transitions::progress(Sym("easeOutCubic"), 1 - t), Transitions::progress(Sym("easeOutCubic"), t));
       })},
      {"upgradeLevel", rt::whileAlive(this, refresh)},
      {"maxUpgradeLevel", rt::whileAlive(this, refresh)},
      // Heard before the controller takes the new state.
      {"state", rt::whileAlive(this, [](Building& b, const Value& s) {
         // Stored before the refresh, because a lookup of `state` would still give the old value
         // at this point.
         b.controllerState_ = s;
         b.refreshButtons();
       })},
      {"upgradeButton.wrapper.visible", rt::whileAlive(this, refresh)},
      // "over" also while the building's button is pressed: the pointer is on it.
      {"button.state", rt::whileAlive(this, [](Building& b, const Value& s) {
         b.call(ORV_SYM("boostButton.frame"), Value(s.isNull() || toString(s) == "up" ? "up" : "over"));
       })},
  });
}

// Resets fire, frame and alphas to a neutral picture first and then lets the branch add what is
// special to the state, so a branch need not undo what the previous state showed.
void Building::enterCore(const std::string& name) {
  Ref<Building> self(this);
  call(ORV_SYM("fire.visible"), Value(false));
  call(ORV_SYM("button.normal.frame"), Value("std"));
  // A building being upgraded or boosted is still whole. One under repair starts from the broken
  // picture, and the "progress" handler fades in the new one.
  const bool whole = name == "working" || name == "upgrade" || name == "boost";
  showAlphas(whole ? 0 : 1, whole ? 1 : 0);
  // In a resting state `next` names the job to offer; in a job state it names the state that
  // follows. "broken" leads to "repair", and "repair" leads to "working".
  Value next;
  if (name == "onFire") {
    call(ORV_SYM("fire.visible"), Value(true));
    call(ORV_SYM("fire.frame"), Value("anim0"));
    next = Value("extinguish");
  } else if (name == "extinguish") {
    call(ORV_SYM("fire.visible"), Value(true));
    call(ORV_SYM("fire.disappear"), Value());
    next = Value("broken");
  } else if (name == "broken") {
    next = Value("repair");
  } else if (name == "repair") {
    next = Value("working");
  } else if (name == "working") {
    next = Value("boost");
  } else if (name == "upgrade") {
    // Set through `call` so that the handler on `upgradeLevel` hears it and updates the stars. The
    // level rises on entry, so a building created with "upgrade" as its first state gains one too.
    call(ORV_SYM("upgradeLevel"), Value(upgradeLevel + 1));
    next = Value("working");
  } else if (name == "boost") {
    call(ORV_SYM("button.normal.frame"), Value("boost"));
    next = Value("working");
  }
  // This write is what makes describeJob rebuild the job keys. It has to follow the branches,
  // which choose the value.
  call(ORV_SYM("nextCoreState"), next);
  if (name == "working") {
    if (ItemLevel* level = ItemLevel::current()) level->massProductionCycle(Value());
  }
  // Needed even though several handlers refresh the buttons: none of them listens to the core's
  // state.
  refreshButtons();
}

void Building::describeJob(const Value& name) {
  const bool boost = !name.isNull() && toString(name) == "boost";
  // A boost pays its amount in one sum: production {wood: 5} with multiplier 3 at level 2 gives
  // {wood: 30}. Other jobs get null. As the sum is computed here, a later change of `production`
  // shows up only when the job is described again.
  CoreJobs::describe(*this, name, jobs_,
                     rt::record({
                         {"sound", Value()},
                         // Taken now, at the upgrade level of this moment.
                         {"emits", boost ? scaled(production, static_cast<double>(boostMultiplier) * upgradeLevel) : Value()},
                     }));
}

void Building::produce() {
  // Regular output also rests during an upgrade or a boost, since the core is then in the job's
  // state and not in "working".
  if (!isWorking()) return;
  Ref<Building> self(this);
  ItemLevel* level = ItemLevel::current();
  if (!level) return;
  // Someone may have kept the record of the last cycle, and refilling it would change the amounts
  // they hold. The dictionary is reused if this field is its sole holder; otherwise a new one
  // takes its place.
  if (produced_.isNull() || !produced_.dict()->heldOnlyBy(1)) {
    produced_ = scaled(production, upgradeLevel);
  } else {
    // Cleared first so that a resource no longer in `production` does not linger. {food: 4} at
    // level 3 then fills in as {food: 12}.
    produced_.dict()->clearKeepingRoom();
    scaleInto(*produced_.dict(), production, upgradeLevel);
  }
  level->addResources(produced_, lookup(ORV_SYM("pos")), Value());
}

void Building::showAlphas(double broken, double normal) {
  call(ORV_SYM("button.broken.alpha"), Value(broken));
  call(ORV_SYM("button.normal.alpha"), Value(normal));
  // The field follows the whole building's picture.
  call(ORV_SYM("field.alpha"), Value(normal));
}

void Building::refreshButtons() {
  if (!core) return;
  Ref<Building> self(this);
  const std::string s = coreState();
  const bool ready = controllerState_.isString() && toString(controllerState_) == "ready";
  const bool working = s == "working";
  call(ORV_SYM("upgradeIndicator.level"), Value(upgradeLevel));
  call(ORV_SYM("upgradeIndicator.visible"), Value(working || s == "upgrade" || s == "boost"));
  // star0 is not switched here, so level 1 shows one star, level 2 shows two and level 3 or higher
  // shows three.
  call(ORV_SYM("upgradeIndicator.star1.visible"), Value(upgradeLevel > 1));
  call(ORV_SYM("upgradeIndicator.star2.visible"), Value(upgradeLevel > 2));
  // The limit is strict: with a maximum of 2 the arrow is offered at level 1 and gone at level 2.
  const bool arrow = upgradeLevel < maxUpgradeLevel && ready && working;
  call(ORV_SYM("upgradeButton.visible"), Value(arrow));
  // The arrow sits at x = 35, so -35 places the two buttons evenly about the centre. Alone, the
  // boost button moves to the middle; its back follows through the wire on `pos`.
  call(ORV_SYM("boostButton.x"), Value(arrow ? -35 : 0));
  // rollOver and rollOut keep the wrapper's flag, which here tells whether the pointer is on the
  // building. This method writes "upgradeButton.visible" but not the wrapper's flag, so it does
  // not set off the handler that calls it.
  const bool boostShown = ready && working && toBool(lookup(ORV_SYM("upgradeButton.wrapper.visible")));
  call(ORV_SYM("boostButton.visible"), Value(boostShown));
  call(ORV_SYM("boostButtonBack.visible"), Value(boostShown));
}

}  // namespace orv::game::mapItems
