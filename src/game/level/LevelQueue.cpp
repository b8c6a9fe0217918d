// The job queue: jobs wait in queue order and go, one per dispatch, to the nearest idle worker
// allowed to take them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Dynamo.h"
#include "game/workers/Job.h"
#include "game/level/Level.h"
#include "game/workers/WorkerAction.h"
#include "runtime/Array.h"
#include "runtime/Enum.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/ReuseLone.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

Value idleWorker(const Value& workers, const Value& name) {
  const Value worker = Dynamo::get(workers, name.sym());
  if (worker.isNull() || toBool(Dynamo::get(worker, ORV_SYM("busy")))) return Value();
  return worker;
}

double distance(const Value& worker, const Value& pos) {
  const rt::Point a = Dynamo::get(worker, ORV_SYM("pos")).pointValue();
  const rt::Point b = pos.pointValue();
  return std::hypot(a.x - b.x, a.y - b.y);
}

/// The walk order of the worker who takes `job`: made with the job, and again only when its
/// description changed since.
const Value& walkOrderOf(Job& job) {
  const Value& params = job.params;
  const Value target = Dynamo::get(params, ORV_SYM("target"));
  const Value complete = Dynamo::get(params, ORV_SYM("complete"));
  const Value jobMark = Dynamo::get(params, ORV_SYM("jobMark"));
  auto* walk = job.walkOrder.enumValue();
  if (!walk || !walk->arg(1).same(target) || !walk->arg(2).same(complete) || !walk->arg(3).same(jobMark))
    job.walkOrder = WorkerAction::WalkTo(Value(ORV_SYM("run")), target, complete, jobMark);
  return job.walkOrder;
}

void perform(const Value& worker, const Value& actions) {
  if (auto* hero = worker.as<Entity>()) hero->call(ORV_SYM("perform"), actions);
}

}  // namespace

Value Level::addJob(const Value& params) {
  if (params.isNull()) return Value();
  const Value demands = Dynamo::get(params, ORV_SYM("demands"));
  if (!resourceShortage(demands).isNull()) return Value();
  chargeResources(demands);
  rt::Weak<Level> weak(this);
  const Value refund = Value(rt::fn([weak, demands] {
    if (Level* l = weak.get()) l->refundResources(demands);
  }));
  auto job = Job::make(Dynamo::m(params, rt::record({{"onDrop", refund}})));
  walkOrderOf(*job);
  if (jobs.isNull()) jobs = Value(rt::Array::make());
  Dynamo::push(jobs, Value(job));
  dispatchJobs(Value());
  return Value(job);
}

void Level::dispatchJobs(const Value& busy) {
  if (toBool(busy)) return;
  if (toBool(levelValue(ORV_SYM("disabledQueue")))) return;
  auto* queue = jobs.as<rt::Array>();
  if (!queue) return;
  bool anyIdle = false;
  Dynamo::iterate(workers, [&](Sym, const Value& w) { anyIdle = anyIdle || !toBool(Dynamo::get(w, ORV_SYM("busy"))); });
  if (!anyIdle) return;
  Ref<Level> keep(this);
  // Walked in place: nothing runs game code before the job handed out has left the queue.
  for (size_t i = 0; i < queue->size();) {
    const Value entry = queue->get(i);
    auto* job = entry.as<Job>();
    if (!job) {
      ++i;
      continue;
    }
    Ref<Job> hold(job);
    if (job->dropped()) {
      queue->remove(entry);
      continue;
    }
    ++i;
    const Value& params = job->params;
    const Value allowed = Dynamo::get(params, ORV_SYM("availableTo"));
    if (allowed.isNull()) continue;
    // The nearest idle worker; of workers at the same distance, the first in "availableTo".
    const Value pos = Dynamo::get(params, ORV_SYM("pos"));
    Value worker;
    double nearest = 0;
    rt::forEachItem(allowed, [&](const Value& name) {
      const Value idle = idleWorker(workers, name);
      if (idle.isNull()) return;
      const double d = distance(idle, pos);
      if (worker.isNull() || d < nearest) {
        worker = idle;
        nearest = d;
      }
    });
    if (worker.isNull()) continue;
    job->worker = worker;
    queue->remove(entry);
    {
      // A copy, so that a dispatch from within the worker's orders fills a list of its own.
      const Value orders = dispatchOrders(*job);
      perform(worker, orders);
    }
    // Not holding the job's item and callbacks until the next dispatch.
    if (auto* kept = dispatchOrders_.as<rt::Array>(); kept && kept->refCount() == 1) kept->items().clear();
    const Value onStart = Dynamo::get(params, ORV_SYM("onStart"));
    if (onStart.isFunction()) onStart();
    return;
  }
}

const Value& Level::dispatchOrders(Job& job) {
  if (busyOrder_.isNull()) busyOrder_ = WorkerAction::Busy(Value(true));
  // The list is filled again when nobody kept the last one (a worker copies its orders).
  rt::Array& orders = rt::reuseLone<rt::Array>(dispatchOrders_, [] { return rt::Array::make(); });
  orders.push(busyOrder_);
  orders.push(walkOrderOf(job));
  return dispatchOrders_;
}

void Level::resetJobQueue(const Value&) {
  const Value old = jobs;
  jobs = Value(rt::Array::make());
  if (!old.isNull()) rt::forEachItem(old, [](const Value& job) { closures::IHook::dropValue(job); });
}

void Level::sendWorkersToCamp(const char* except) {
  Ref<Level> keep(this);
  const Value heroes = workers;
  Dynamo::iterate(heroes, [&](Sym name, const Value& worker) {
    if (except && name.str() == except) return;
    perform(worker, rt::array({WorkerAction::Busy(Value(false)), WorkerAction::WalkTo(Value("run"), Value(camp))}));
  });
}

void Level::listenQueueEvents() {
  on(ORV_SYM("level.dropRestQueue"), rt::whileAlive(this, [](Level& l, const Value&) { l.resetJobQueue(Value()); }));
  on(ORV_SYM("level.disableQueue"),
     rt::whileAlive(this, [](Level& l, const Value&) { l.call(ORV_SYM("level.disabledQueue"), Value(true)); }));
  on(ORV_SYM("level.resetQueue"), rt::whileAlive(this, [](Level& l, const Value&) {
       l.resetJobQueue(Value());
       l.sendWorkersToCamp(nullptr);
     }));
  on(ORV_SYM("level.resetQueue"), Value(rt::fn([](Value) { ORV_TRACE("RESET QUEUE"); })));
  on(ORV_SYM("level.resetBoysQueue"), rt::whileAlive(this, [](Level& l, const Value&) {
       l.resetJobQueue(Value());
       l.sendWorkersToCamp("Zevuz");
     }));
}

}  // namespace orv::game
