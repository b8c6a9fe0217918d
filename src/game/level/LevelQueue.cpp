// The job queue: jobs wait in queue order and go, one per dispatch, to the nearest idle worker
// allowed to take them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Dynamo.h"
#include "game/workers/Job.h"
#include "game/level/Level.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/ReuseLone.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

/// The walk order of the worker who takes `job`: made with the job, and again only when its
/// description changed since.
const Value& walkOrderOf(Job& job) {
  const Job::Params& p = job.params;
  auto* walk = job.walkOrder.enumValue();
  if (!walk || walk->arg(1).object() != p.target.get() || !walk->arg(2).same(p.complete) ||
      walk->arg(3).object() != p.jobMark.get())
    job.walkOrder = WorkerAction::WalkTo(Value(ORV_SYM("run")), Value(p.target), p.complete, Value(p.jobMark));
  return job.walkOrder;
}

}  // namespace

Worker* Level::hero(Sym name) const {
  for (const Hero& h : workers)
    if (h.name == name) return h.worker.get();
  return nullptr;
}

void Level::setWorkers(const Value& named) {
  std::vector<Hero> heroes;
  Dynamo::iterate(named, [&](Sym name, const Value& w) {
    if (auto* worker = w.as<Worker>()) heroes.push_back({name, Ref<Worker>(worker)});
  });
  workers = std::move(heroes);
  auto record = rt::Dict::makeRecord();
  for (const Hero& h : workers) record->set(h.name, Value(h.worker));
  workersByName_ = Value(record);
}

Value Level::addJob(const Value& params) {
  if (params.isNull()) return Value();
  return addJob(Job::Params::from(params));
}

Value Level::addJob(Job::Params params) {
  if (!resourceShortage(params.demands).isNull()) return Value();
  chargeResources(params.demands);
  rt::Weak<Level> weak(this);
  // In place of any drop the caller gave: the refund of what was just paid.
  params.onDrop = Value(rt::fn([weak, demands = params.demands] {
    if (Level* l = weak.get()) l->refundResources(demands);
  }));
  auto job = Job::make(std::move(params));
  walkOrderOf(*job);
  jobs.push_back(job);
  dispatchJobs(Value());
  return Value(job);
}

void Level::dispatchJobs(const Value& busy) {
  if (toBool(busy)) return;
  if (toBool(levelValue(ORV_SYM("disabledQueue")))) return;
  if (jobs.empty()) return;
  if (std::none_of(workers.begin(), workers.end(), [](const Hero& h) { return !h.worker->busy(); })) return;
  Ref<Level> keep(this);
  // Walked in place: nothing runs game code before the job handed out has left the queue.
  for (size_t i = 0; i < jobs.size();) {
    const Ref<Job> job = jobs[i];
    if (job->dropped()) {
      jobs.erase(jobs.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    ++i;
    const Job::Params& params = job->params;
    if (params.availableTo.isNull()) continue;
    // The nearest idle worker; of workers at the same distance, the first in "availableTo".
    Worker* worker = nullptr;
    double nearest = 0;
    rt::forEachItem(params.availableTo, [&](const Value& name) {
      Worker* idle = name.isString() ? hero(name.sym()) : nullptr;
      if (!idle || idle->busy()) return;
      const rt::Point at = idle->pos();
      const double d = std::hypot(at.x - params.pos.x, at.y - params.pos.y);
      if (!worker || d < nearest) {
        worker = idle;
        nearest = d;
      }
    });
    if (!worker) continue;
    job->worker = worker;
    jobs.erase(jobs.begin() + static_cast<ptrdiff_t>(i - 1));
    const Ref<Worker> taker(worker);
    {
      // A copy, so that a dispatch from within the worker's orders fills a list of its own.
      const Value orders = dispatchOrders(*job);
      taker->order(orders);
    }
    // Not holding the job's item and callbacks until the next dispatch.
    if (auto* kept = dispatchOrders_.as<rt::Array>(); kept && kept->heldOnlyBy(1)) kept->items().clear();
    const Value onStart = job->params.onStart;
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
  const std::vector<Ref<Job>> old = std::move(jobs);
  jobs.clear();
  for (const Ref<Job>& job : old) job->drop();
}

void Level::sendWorkersToCamp(const char* except) {
  Ref<Level> keep(this);
  const std::vector<Hero> heroes = workers;
  for (const Hero& h : heroes) {
    if (except && h.name.str() == except) continue;
    h.worker->order(rt::array({WorkerAction::Busy(Value(false)), WorkerAction::WalkTo(Value("run"), Value(camp))}));
  }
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
