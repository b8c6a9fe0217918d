/*
 * Keeps a value together with the function that disposes of it. A plain pin runs that function at
 * its first drop; the counted kind lowers its count and hands over to the plain drop at zero. Both
 * read an empty load as dropped.
 */
#include "framework/closures/Pin.h"

#include <string>

#include "framework/IData.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

namespace orv::closures {

ORV_DEFINE_CLASS(Pin, "closures.Pin") {
  c.field("_killRoutine", &Pin::killRoutine).field("load", &Pin::load);
  c.staticMethod("lookForLoad", [](Value pin) { return Pin::lookForLoad(pin); });
  c.constructor([](rt::Args a) { return Ref<Object>(Pin::make(rt::arg(a, 0), rt::arg(a, 1))); });
}

ORV_DEFINE_CLASS(LockPin, "closures.LockPin") {
  c.property("_count", &LockPin::count, &LockPin::setCount).method("add", &LockPin::add);
  c.constructor([](rt::Args a) { return Ref<Object>(LockPin::make(rt::arg(a, 0), rt::arg(a, 1))); });
}

namespace {
Value defaultKill() {
  static const Value f = Value(rt::fn([](Value load) {
    if (IHook* h = IHook::of(load)) {
      h->drop();
    } else if (auto* e = load.as<IEntity>()) {
      e->call(Sym("drop"), Value());
    }
  }));
  return f;
}
}  // namespace

Pin::Pin(Value pinned, Value routine) : load(std::move(pinned)) {
  killRoutine = routine.isNull() || numericValue(routine) == 1 ? defaultKill() : std::move(routine);
}

void Pin::drop() {
  // Dispose once: a second drop finds nothing left to dispose of.
  Ref<Pin> keep(this);
  // The field is emptied before the routine runs, so a routine that drops this pin again finds
  // nothing to do.
  Value loaded = std::move(load);
  load = Value();
  if (disposed_) return;
  disposed_ = true;
  if (killRoutine.isFunction()) killRoutine(loaded);
}

Value Pin::lookForLoad(const Value& pin) {
  Value v = pin;
  while (auto* p = v.as<Pin>()) v = p->load;
  return v;
}

void LockPin::add() {
  if (dropped()) return;
  if (count_ == kMostUsers) throw rt::Error("A pin counts at most " + std::to_string(kMostUsers) + " users");
  ++count_;
}

// With two users, the first drop leaves 1 and the second reaches 0 and disposes. Without any `add`
// the count is already 0, so the first drop disposes.
void LockPin::drop() {
  if (dropped()) return;
  if (count_ > 0) --count_;
  if (count_ == 0) Pin::drop();
}

}  // namespace orv::closures
