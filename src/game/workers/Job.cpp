/*
 * Implements two hooks that can be cancelled: a job, and the handle of a picked item. A job keeps
 * its description both as typed fields, which the code here works with, and as the record it came
 * from, which is what scripts read back. Dropping either hook empties it, so a later drop returns
 * at once.
 */
#include "game/workers/Job.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/workers/Worker.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Job, "tests.orvathil.Job") {
  c.property("params", &Job::description, &Job::setDescription)
      .field("worker", &Job::worker)
      .field("finished", &Job::finished)
      .method("finish", [](Job& j) { j.finish(); });
  c.constructor([](rt::Args a) { return Ref<Object>(Job::make(rt::arg(a, 0))); });
}

ORV_DEFINE_CLASS(PickHook, "tests.orvathil.PickHook") {
  c.field("item", &PickHook::item)
      .field("_clickRoutine", &PickHook::clickRoutine)
      .field("_dropRoutine", &PickHook::dropRoutine)
      .method("click", &PickHook::click);
  c.constructor([](rt::Args a) {
    return Ref<Object>(PickHook::make(rt::arg(a, 0), rt::arg(a, 1), rt::arg(a, 2)));
  });
}

Job::Params Job::Params::from(const Value& description) {
  Params p;
  p.availableTo = Dynamo::get(description, ORV_SYM("availableTo"));
  p.demands = Dynamo::get(description, ORV_SYM("demands"));
  p.target = Dynamo::get(description, ORV_SYM("target")).as<Entity>();
  p.pos = Dynamo::get(description, ORV_SYM("pos")).pointValue();
  p.jobMark = closures::IHook::of(Dynamo::get(description, ORV_SYM("jobMark")));
  p.onStart = Dynamo::get(description, ORV_SYM("onStart"));
  p.complete = Dynamo::get(description, ORV_SYM("complete"));
  p.onDrop = Dynamo::get(description, ORV_SYM("onDrop"));
  return p;
}

Value Job::Params::record() const {
  return rt::record({{"availableTo", availableTo},
                     {"demands", demands},
                     {"target", Value(target)},
                     {"pos", Value(pos)},
                     {"jobMark", Value(jobMark)},
                     {"onStart", onStart},
                     {"complete", complete},
                     {"onDrop", onDrop}});
}

Job::Job(Params description) : params(std::move(description)) {}

Job::~Job() = default;

Ref<Job> Job::make(Params description) { return rt::make<Job>(std::move(description)); }

Ref<Job> Job::make(const Value& description) {
  // The typed overload leaves the written record null, so the original is stored afterwards for
  // description() to return unchanged.
  Ref<Job> job = make(Params::from(description));
  job->written_ = description;
  return job;
}

Value Job::description() const {
  if (dropped_) return Value();
  // A job made from typed fields has no written record, so one is built from the current params on
  // each read.
  return written_.isNull() ? params.record() : written_;
}

void Job::setDescription(const Value& description) {
  params = Params::from(description);
  written_ = description;
  // Writing a record to a dropped job makes it live again; writing null marks it dropped without
  // running the mark's drop or onDrop.
  dropped_ = description.isNull();
}

void Job::drop() {
  if (dropped_) return;
  // The calls below may release the last outside reference, so this one keeps the job alive until
  // the end.
  Ref<Job> keep(this);
  // Dropped from the start: whatever the worker's orders or the refund set off may drop it again.
  dropped_ = true;
  // As it stands now: the worker's new orders may end its work, which marks the job finished.
  const bool done = finished;
  // Moved to a local so the mark and onDrop stay usable while the job itself already reads as
  // empty.
  const Params description = std::move(params);
  params = Params();
  written_ = Value();
  walkOrder = Value();
  if (!done && worker && !toBool(Context::lookup(ORV_SYM("level.level.disabledQueue")))) {
    // No action list: the worker walks back to the camp.
    const Ref<Worker> hero = worker;
    hero->order(Value());
  }
  if (description.jobMark) description.jobMark->drop();
  if (!done && description.onDrop.isFunction()) description.onDrop();
}

void PickHook::drop() {
  if (item.isNull()) return;
  Ref<PickHook> keep(this);
  // The copy keeps the routine alive while it runs, even if it replaces the hook's fields. The
  // item is cleared only afterwards, so the routine can still read it.
  const Value routine = dropRoutine;
  routine();
  item = Value();
  clickRoutine = Value();
  dropRoutine = Value();
}

Value PickHook::click() {
  if (item.isNull()) return Value();
  const Value routine = clickRoutine;
  const Value answer = routine();
  // An answer that is not a hook becomes null, so callers get either a hook or nothing.
  return closures::IHook::of(answer) ? answer : Value();
}

}  // namespace orv::game
