#include "game/interfaces/menus/Eyes.h"

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/closures/Call.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

ORV_DEFINE_CLASS(Eyes, "tests.orvathil.interfaces.Eyes") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Eyes>(rt::arg(a, 0))); });
}

namespace {
int pending = 0;

/// Drops a pending hook and counts it off.
template <class H>
void dropPending(H& hook) {
  if (hook && !hook->dropped()) {
    hook->drop();
    --pending;
  }
  hook = nullptr;
}
}  // namespace

int Eyes::pendingTimers() { return pending; }

void Eyes::construct(const Value& params) {
  Ref<Eyes> self(this);
  Value defaults = rt::record({
      {"visible", false},
      {"pivot", Value()},
      {"on", rt::record({{"parent.visible", bound([](Eyes& e, const Value& v) { e.blinkControl(v); })}})},
  });
  Clip::construct(Dynamo::m(defaults, params));
}

Eyes::~Eyes() {
  // Released without a drop: the routine and the timer would outlive the eyes otherwise.
  dropPending(wait_);
  dropPending(reopening_);
}

void Eyes::drop() {
  // No hiding write: a dropped clip announces nothing more.
  dropPending(wait_);
  dropPending(reopening_);
  Clip::drop();
}

void Eyes::blinkControl(const Value& shown) {
  if (toBool(shown)) {
    startCycle();
  } else {
    cancel();
  }
}

void Eyes::cancel() {
  dropPending(wait_);
  dropPending(reopening_);
  if (visible_) call(ORV_SYM("visible"), Value(false));
}

void Eyes::startCycle() {
  // One cycle per eye however often the menu is shown.
  cancel();
  const double seconds = kShortestWait + kWaitSpread * Maths::random();
  ++pending;
  wait_ = Realtime::delayed(rt::whileAlive(this, [](Eyes& e, const Value&) { e.shut(); }), seconds);
}

void Eyes::shut() {
  if (wait_ && !wait_->dropped()) --pending;
  wait_ = nullptr;
  call(ORV_SYM("visible"), Value(true));
  ++pending;
  reopening_ = closures::Call::delayed(rt::whileAlive(this, [](Eyes& e, const Value&) { e.reopen(); }), Value(kBlinkSeconds));
}

void Eyes::reopen() {
  --pending;
  reopening_ = nullptr;
  call(ORV_SYM("visible"), Value(false));
  startCycle();
}

}  // namespace orv::game::interfaces
