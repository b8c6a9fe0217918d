/*
 * Moves an item through its jobs in step with its core machine. describe loads the next job's
 * settings into the item, started announces the job and puts the core in its state, and ended
 * announces completion and moves the core on. In both transitions the listeners run before the
 * core changes state.
 */
#include "game/mapItems/CoreJobs.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Array.h"

namespace orv::game::mapItems {

std::string CoreJobs::state(const Machine* core) {
  if (!core || !core->state().isString()) return {};
  return toString(core->state());
}

void CoreJobs::describe(display::Element& item, const Value& name, const Value& jobs, const Value& own) {
  Ref<display::Element> keep(&item);
  Value job = rt::record({
      {"duration", 0},
      {"demands", Value()},
      {"workerMode", Value()},
      {"availableTo", Value()},
      {"extraEffects", Value()},
      {"returnMode", Value()},
      {"approachMode", Value()},
  });
  // Later layers win: the item's own defaults replace the resets, the hint replaces theirs, and
  // the named job record comes last. With a null name no job record is applied.
  Dynamo::iterate(own, [&](Sym key, const Value& v) { Dynamo::set(job, key, v); });
  Dynamo::set(job, ORV_SYM("hint"), rt::array({name, item.lookup(ORV_SYM("item"))}));
  if (!name.isNull()) job = Dynamo::m(job, Dynamo::get(jobs, name.sym()));
  item.apply(job);
}

void CoreJobs::started(display::Element& item, const Ref<Machine>& core, const Value& next) {
  Ref<display::Element> keep(&item);
  // Taken first: the "Started" listeners may move `next` on.
  const Value job = next;
  item.call(Sym(toString(job) + "Started"), Value());
  core->call(ORV_SYM("state"), job);
}

void CoreJobs::ended(display::Element& item, const Ref<Machine>& core, const Value& next) {
  Ref<display::Element> keep(&item);
  // Copied before anything is called, so the "Complete" event names the job that ended even if a
  // listener changes the core.
  const std::string ended = state(core.get());
  if (ended == "repair") {
    const MapItem* controller = MapItem::of(Value(&item));
    Context::call(ORV_SYM("level.level.repair"), controller ? controller->taskGroup : Value());
  }
  item.call(Sym(ended + "Complete"), Value());
  core->call(ORV_SYM("state"), next);
}

}  // namespace orv::game::mapItems
