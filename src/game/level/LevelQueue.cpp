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
#include "runtime/Function.h"
#include "runtime/Reflect.h"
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
  const std::vector<Value> waiting = queue->items();
  for (const Value& entry : waiting) {
    auto* job = entry.as<Job>();
    if (!job) continue;
    Ref<Job> hold(job);
    if (job->dropped()) {
      queue->remove(entry);
      continue;
    }
    const Value& params = job->params;
    std::vector<Value> candidates;
    const Value allowed = Dynamo::get(params, ORV_SYM("availableTo"));
    if (allowed.isNull()) continue;
    rt::forEachItem(allowed, [&](const Value& name) {
      const Value worker = idleWorker(workers, name);
      if (!worker.isNull()) candidates.push_back(worker);
    });
    if (candidates.empty()) continue;
    // Stable: workers at the same distance keep the order of "availableTo".
    const Value pos = Dynamo::get(params, ORV_SYM("pos"));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Value& a, const Value& b) { return distance(a, pos) < distance(b, pos); });
    const Value worker = candidates.front();
    job->worker = worker;
    queue->remove(entry);
    perform(worker, rt::array({WorkerAction::Busy(Value(true)),
                               WorkerAction::WalkTo(Value("run"), Dynamo::get(params, ORV_SYM("target")),
                                                    Dynamo::get(params, ORV_SYM("complete")),
                                                    Dynamo::get(params, ORV_SYM("jobMark")))}));
    const Value onStart = Dynamo::get(params, ORV_SYM("onStart"));
    if (onStart.isFunction()) onStart();
    return;
  }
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
