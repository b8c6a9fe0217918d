#include "framework/closures/Async.h"

#include <memory>
#include <utility>

#include "framework/Dynamo.h"
#include "runtime/Function.h"
#include "runtime/List.h"

namespace orv::closures {

ORV_DEFINE_CLASS(Async, "closures.Async") {
  c.property("_hook", &Async::hook, &Async::setHook)
      .field("toDo", &Async::toDo_)
      .field("paused", &Async::paused_)
      .property("queue", &Async::queue, &Async::setQueue)
      .method("addJob", [](Async& a, Value job) { return Value(a.addJob(job)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Async>(rt::arg(a, 0))); });
}

void Async::construct(const Value& params) {
  Weak<Async> weak(this);
  Value onDropped = rt::fn([weak](Value) {
    if (Async* a = weak.get()) a->cancelAll();
  });
  Value defaults = rt::record({{"toDo", 0}, {"on", rt::record({{"dropped", onDropped}})}});
  Entity::construct(Dynamo::m(defaults, params));
}

void Async::commitSingleKey(Sym key, const Value& value) {
  // Pausing is part of committing "paused", not a listener a caller's own "paused" handler could
  // replace; it comes before the event, as the queue's handler came before the caller's.
  if (key == ORV_SYM("paused") && hook_ && !hook_->dropped()) hook_->set_paused(toBool(value));
  Entity::commitSingleKey(key, value);
}

namespace {
/// The call a queued item is, or null. A batch runs many jobs: those `addJob` made are plain calls,
/// told by their class without a cast through the hierarchy.
Call* callOf(const Value& job, const rt::ClassInfo* plainCall) {
  rt::Object* o = job.object();
  if (o && o->classInfo() == plainCall) return static_cast<Call*>(o);
  return job.as<Call>();
}
}  // namespace

void Async::setHook(Ref<FrameRoutine> routine) {
  if (routine == hook_) return;
  Ref<FrameRoutine> replaced = std::exchange(hook_, std::move(routine));
  if (replaced) replaced->drop();
}

HookRef Async::addJob(const Value& job) {
  Ref<Async> self(this);
  Ref<Call> call;
  if (!queue_) queue_ = rt::List::make();
  if (!job.isNull()) {
    call = Call::make(job);
    queue_->add(Value(call));
  }
  this->call("toDo", static_cast<int>(queue_->size()));
  if (!hook_ || hook_->dropped()) {
    Weak<Async> weak(this);
    auto skip = std::make_shared<bool>(false);
    hook_ = FrameRoutine::make(Value(rt::fn([weak, skip](double) {
      if (Async* a = weak.get()) a->batch(*skip);
    })));
  }
  return call;
}

void Async::batch(bool& skip) {
  Ref<Async> self(this);
  if (!queue_ || queue_->empty()) {
    call("complete", Value());
    if (Ref<FrameRoutine> h = std::move(hook_)) h->drop();
    return;
  }
  if (skip) {
    skip = false;
    return;
  }
  // What the batch has used is the time since it began: one clock read per job.
  const double start = FrameRoutine::getCurrentTime();
  double elapsed = 0;
  const rt::ClassInfo* plainCall = &Call::staticClass();
  // The list may be replaced by a job: each turn takes from the one in place.
  while (queue_ && !queue_->empty() && elapsed < kBatchBudget) {
    rt::List::Items& items = queue_->items();
    Value job = std::move(items.front());
    items.pop_front();
    // The queue is a list anyone may add to: what is no call is no job.
    if (Call* c = callOf(job, plainCall)) c->apply();
    elapsed = FrameRoutine::getCurrentTime() - start;
  }
  call("toDo", static_cast<int>(queued()));
  skip = true;
}

void Async::cancelAll() {
  if (Ref<FrameRoutine> h = std::move(hook_)) h->drop();
  if (!queue_) return;
  for (const Value& job : queue_->items())
    if (Call* c = callOf(job, &Call::staticClass())) c->drop();
}

void Async::drop() {
  if (isDropped()) return;
  Ref<Async> self(this);
  Entity::drop();
  // Cancelled even when a caller's own "dropped" handler replaced the queue's.
  cancelAll();
}

}  // namespace orv::closures
