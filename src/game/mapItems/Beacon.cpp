/*
 * Gathers the listed heroes at one point of the map and reports their arrivals. "fire" gives each
 * hero found in the level a chain of orders, and the arrival callbacks share one lock that tells
 * when the last of them is there. "stop" looks the heroes up again and gives them a standing pose.
 */
#include "game/mapItems/Beacon.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Call.h"
#include "framework/closures/Lock.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Beacon, "tests.orvathil.mapItems.Beacon") {
  c.staticMethod("create", [](Value params) { return Value(Beacon::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Beacon::create(rt::arg(a, 0))); });
}

namespace {

/// The number under `key`, or `fallback` when it is missing or null.
double seconds(const Value& params, const char* key, double fallback) {
  const Value v = Dynamo::get(params, Sym(key));
  return v.isNull() ? fallback : v.floatValue();
}

}  // namespace

Ref<Beacon> Beacon::create(const Value& params) { return Entity::create<Beacon>(params); }

void Beacon::construct(const Value& params) {
  Ref<Beacon> self(this);
  workers_ = Dynamo::get(params, ORV_SYM("workers"));
  // Only a null or missing list is replaced by the default one; an empty list stays empty and
  // calls nobody.
  if (workers_.isNull()) workers_ = Worker::defaultList();
  delay_ = seconds(params, "delay", 0.3);
  startDelay_ = seconds(params, "startDelay", 0);
  const Value reset = Dynamo::get(params, ORV_SYM("resetQueue"));
  // A missing or null `resetQueue` counts as true, so a script has to switch it off explicitly.
  resetQueue_ = reset.isNull() || toBool(reset);
  Value defaults = rt::record({
      {"traits", rt::array({Value(MapItem::create(Value()))})},
      {"on", rt::record({{"fire", bound([](Beacon& e, const Value&) { e.fire(); })},
                         {"stop", bound([](Beacon& e, const Value&) { e.stop(); })}})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

Ref<Worker> Beacon::hero(const Value& name) {
  // The name is resolved on each call, so heroes may appear or leave between "fire" and "stop".
  // Something other than a `Worker` under that name yields null.
  const Value found = Context::lookup(Sym("level.level." + toString(name)));
  return Ref<Worker>(found.as<Worker>());
}

void Beacon::fire() {
  Ref<Beacon> self(this);
  if (resetQueue_) {
    call(ORV_SYM("context.level.level.resetQueue"), Value());
    call(ORV_SYM("context.level.level.disabledQueue"), Value(true));
  }
  auto lock = rt::make<closures::Lock>();
  // Grows only for heroes that are present. With `startDelay` 1, `delay` 0.3 and the second of
  // three absent, the first waits 1 s and the third 1.3 s.
  double start = startDelay_;
  Weak<Beacon> weak(this);
  rt::forEachItem(workers_, [&](const Value& name) {
    Ref<Worker> h = hero(name);
    if (!h) return;  // absent heroes do not shift the others
    lock->add();
    const Sym arrived(toString(name) + "Arrived");
    // The hero is given this callback as part of its order, so the callback holds hero and beacon
    // weakly instead of keeping them alive.
    Weak<Worker> weakHero(h.get());
    Value onArrival = Value(rt::fn([weak, weakHero, arrived, lock] {
      Beacon* b = weak.get();
      Worker* w = weakHero.get();
      if (!b || !w) return;
      Ref<Beacon> keep(b);
      Ref<Worker> keepHero(w);
      // `workerMode` is looked up on arrival, so a change made while the hero walks still takes
      // effect.
      w->order(rt::array({WorkerAction::Play(b->lookup(ORV_SYM("workerMode")), Value(b), Value(0))}));
      // The hero's own event precedes the drop, so the last hero's "Arrived" comes before
      // "allArrived".
      b->call(arrived, Value());
      lock->drop();
    }));
    // The busy mark stands ahead of the delay so that it already covers the waiting time.
    h->order(rt::array({WorkerAction::Busy(Value(true)), WorkerAction::Delay(Value(start)),
                        WorkerAction::WalkTo(Value("run"), Value(this), onArrival)}));
    start += delay_;
  });
  // With no listed hero present there is no arrival to wait for, and "allArrived" is not fired.
  if (lock->keys() == 0) return;
  (void)lock->request(Value(rt::fn([weak] {
    Beacon* b = weak.get();
    if (!b) return;
    // Held by the beacon, so dropping it cancels the call.
    b->remember(closures::Call::delayed(Value(rt::fn([weak] {
                                          // The beacon may be gone by the time the delay ends, so
                                          // the weak reference is checked a second time.
                                          if (Beacon* again = weak.get()) {
                                            Ref<Beacon> keep(again);
                                            again->call(ORV_SYM("allArrived"), Value());
                                          }
                                        })),
                                        Value(0.3)));
  })));
}

void Beacon::stop() {
  Ref<Beacon> self(this);
  rt::forEachItem(workers_, [&](const Value& name) {
    if (Ref<Worker> h = hero(name)) h->order(rt::array({WorkerAction::Play(Value("stay"), Value(this), Value(0))}));
  });
}

}  // namespace orv::game::mapItems
