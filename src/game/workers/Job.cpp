#include "game/workers/Job.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Job, "tests.orvathil.Job") {
  c.field("params", &Job::params)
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

void Job::drop() {
  if (params.isNull()) return;
  Ref<Job> keep(this);
  const Value description = params;
  walkOrder = Value();
  if (finished) {
    params = Value();
    closures::IHook::dropValue(Dynamo::get(description, ORV_SYM("jobMark")));
    return;
  }
  if (!toBool(Context::lookup(ORV_SYM("level.level.disabledQueue"))) && !worker.isNull()) {
    // No action list: the worker walks back to the camp.
    if (auto* hero = worker.as<Entity>()) hero->call(ORV_SYM("perform"), Value());
  }
  closures::IHook::dropValue(Dynamo::get(description, ORV_SYM("jobMark")));
  const Value onDrop = Dynamo::get(description, ORV_SYM("onDrop"));
  if (onDrop.isFunction()) onDrop();
  params = Value();
}

void PickHook::drop() {
  if (item.isNull()) return;
  Ref<PickHook> keep(this);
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
  return closures::IHook::of(answer) ? answer : Value();
}

}  // namespace orv::game
