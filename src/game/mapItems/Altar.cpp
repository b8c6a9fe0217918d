/*
 * Runs an altar as two cooperating machines: `core` holds its condition, and a job controller
 * trait offers the work that changes it. Entering a core state sets the pictures and calls
 * "nextCoreState", whose handler describes the matching job to the controller. Both sides share
 * `jobs_`, filled during construction before the first state is entered. Level emissions and
 * repair progress arrive as events and are acted on only in the fitting core state.
 */
#include "game/mapItems/Altar.h"

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/CoreJobs.h"
#include "game/mapItems/ItemLevel.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::Alignment;

ORV_DEFINE_CLASS(Altar, "tests.orvathil.mapItems.Altar") {
  c.field("boostMultiplier", &Altar::boostMultiplier)
      .field("production", &Altar::production)
      .field("core", &Altar::core, rt::keepsObject)
      .field("nextCoreState", &Altar::nextCoreState)
      .method("isWorking", [](Altar& a) { return a.isWorking(); });
  c.staticMethod("create", [](Value params) { return Value(Altar::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Altar::create(rt::arg(a, 0))); });
}

namespace {

// These names are compared as plain strings in `enterCore`, `isWorking` and the progress handler,
// so a renamed state has to change in all of them.
const char* const kCoreStates[] = {"broken", "repair", "idle", "boost"};
// The exclusion list in `construct` repeats these names; a job added only here would also reach
// the altar and its pictures as an ordinary key.
const char* const kJobs[] = {"repair", "upgrade", "boost"};

}  // namespace

Ref<Altar> Altar::create(const Value& params) { return Entity::create<Altar>(params); }

bool Altar::isWorking() const { return coreState() == "idle"; }

std::string Altar::coreState() const { return CoreJobs::state(core.get()); }

void Altar::construct(const Value& params) {
  Ref<Altar> self(this);
  const std::string path = toString(Dynamo::get(params, ORV_SYM("path")));
  Value first = Dynamo::get(params, ORV_SYM("state"));
  // A missing or null `state` starts the altar as "broken".
  if (first.isNull()) first = Value("broken");
  jobs_ = rt::record({});
  for (const char* job : kJobs) Dynamo::set(jobs_, Sym(job), Dynamo::get(params, Sym(job)));
  const Value config = Dynamo::exclude(params, rt::array({"repair", "upgrade", "boost", "state"}));
  // `own` keeps `pos` and `visible` for the altar but drops `pivot`, while `forPictures` below
  // does the reverse.
  const Value own = Dynamo::exclude(config, rt::array({"pivot"}));

  // The core enters its first state only once the pictures exist (below).
  Value coreStates = rt::record({});
  for (const char* name : kCoreStates) {
    const std::string state = name;
    // The state name is captured by value as a string, because the handler runs long after this
    // loop has ended. The altar owns the core, so a counted reference back from the handler would
    // keep both alive.
    Dynamo::set(coreStates, Sym(state),
                rt::record({{"apply", rt::record({{"_", rt::whileAlive(this, [state](Altar& a, const Value&) {
                                                     a.enterCore(state);
                                                   })}})}}));
  }
  core = Entity::create<Machine>(rt::record({{"states", coreStates}}));
  core->call(ORV_SYM("master"), Value(this));

  const Value controllerStates = rt::record({{"busy", CoreJobs::busy(this)}});
  const Value controller = Value(MapItem::create(rt::record({{"states", controllerStates}})));

  const Value forPictures = Dynamo::exclude(config, rt::array({"pos", "visible"}));
  // The name is merged last, so a `name` in the configuration cannot replace "broken", which
  // `showAlphas` needs in its path.
  const Value broken = Value(Entity::create<display::Clip>(
      Dynamo::m(Dynamo::m(rt::record({{"alignment", Alignment::Center()}, {"frames", path + "Broken"}}), forPictures),
                rt::record({{"name", "broken"}}))));
  const Value normal = Value(Decor::create(Dynamo::m(Dynamo::m(rt::record({{"alignment", Alignment::Center()},
                                                                           {"path", path},
                                                                           {"slowdown", 3},
                                                                           {"frame", "std"},
                                                                           {"force", Value()},
                                                                           {"dice", Dynamo::get(params, ORV_SYM("dice"))},
                                                                           {"extra", rt::array({"std", "boost"})}}),
                                                               forPictures),
                                                     rt::record({{"name", "normal"}}))));
  const Value button = Value(Entity::create<display::Element>(rt::record({
      {"name", "button"},
      {"dimensions", rt::Point{100, 100}},
      {"pivot", Alignment::Center()},
      {"traits", rt::array({Value(Entity::create<display::ui::Button>(
                     rt::record({{"trapRadius", 50}, {"pixelWise", true}})))})},
      {"children", rt::array({broken, normal})},
  })));

  const Value description = rt::record({
      {"taskGroup", "altar"},
      {"traits", rt::array({Value(Entity::create<Realtime>()), controller})},
      {"children", rt::array({button})},
      {"on", rt::record({
                 {"nextCoreState", rt::whileAlive(this, &Altar::describeJob)},
                 {"context.level.doEmit", rt::whileAlive(this, [](Altar& a, const Value&) { a.produce(); })},
                 {"progress", rt::whileAlive(this, [](Altar& a, const Value& p) {
                    // Progress of a boost must not touch the pictures, so only "repair"
                    // cross-fades. At 0.25 the broken picture has alpha 0.75 and the normal one
                    // 0.25.
                    if (a.coreState() != "repair" || !p.isNumber()) return;
                    a.showAlphas(1 - p.floatValue(), p.floatValue());
                  })},
             })},
      {"wires", rt::record({{"button.normal.paused", "context.paused"}})},
  });
  Element::construct(Dynamo::m(description, own));
  // The first state goes through `enterCore` like later ones: an altar created "idle" sets up its
  // boost at once and, inside a level, starts the mass production cycle.
  core->call(ORV_SYM("state"), first);
}

// Runs on entry to a core state and names the state that the next job leads to: "broken" gives
// "repair", "repair" and "boost" give "idle", "idle" gives "boost".
void Altar::enterCore(const std::string& name) {
  Ref<Altar> self(this);
  const bool whole = name == "idle" || name == "boost";
  showAlphas(whole ? 0 : 1, whole ? 1 : 0);
  Value next;
  if (name == "broken") {
    next = Value("repair");
  } else if (name == "repair") {
    next = Value("idle");
  } else if (name == "idle") {
    call(ORV_SYM("button.normal.force"), Value("anim0"));
    // The boost's yield is a new record, because `produce` still hands out the plain `production`.
    // With a multiplier of 3, an amount of 10 becomes 30 here and stays 10 there.
    Value yield = rt::record({});
    Dynamo::iterate(production, [&](Sym r, const Value& amount) {
      Dynamo::set(yield, r, Value(rt::numericValue(amount) * boostMultiplier));
    });
    call(ORV_SYM("emits"), yield);
    next = Value("boost");
  } else if (name == "boost") {
    call(ORV_SYM("button.normal.force"), Value("boost"));
    next = Value("idle");
  }
  // Called after "emits" is set, since this event makes `describeJob` describe the job that pays
  // that yield.
  call(ORV_SYM("nextCoreState"), next);
  // There may be no current level; the altar then changes state without these level effects.
  ItemLevel* level = ItemLevel::current();
  if (name == "idle" && level) level->massProductionCycle(Value());
  if (name == "boost" && level) level->altarEffect(lookup(ORV_SYM("item")));
}

void Altar::describeJob(const Value& name) {
  // No `sound` and no `emits` here: the idle state sets the boost's yield, and a sound stays until
  // a later job names another.
  CoreJobs::describe(*this, name, jobs_, rt::record({{"workerSound", Value()}}));
}

void Altar::produce() {
  // Regular output stops during a boost as well as before and during the repair, because only
  // "idle" counts as working.
  if (!isWorking()) return;
  Ref<Altar> self(this);
  if (ItemLevel* level = ItemLevel::current()) level->addResources(production, lookup(ORV_SYM("pos")), Value());
}

void Altar::showAlphas(double broken, double normal) {
  call(ORV_SYM("button.broken.alpha"), Value(broken));
  call(ORV_SYM("button.normal.alpha"), Value(normal));
}

}  // namespace orv::game::mapItems
