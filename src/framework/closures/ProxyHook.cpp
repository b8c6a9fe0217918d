/*
 * Builds hooks from pairs of functions and, on top of those, groups, races and event listeners.
 * State that both functions of a hook need sits in a small object they capture together. In a
 * race, a finishing source reaches `complete`, which drops the group, whose members call
 * `complete` again; the emptied group field and the cleared flags end that circle before the
 * target runs.
 */
#include "framework/closures/ProxyHook.h"

#include "platform/events/EventValue.h"

#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::closures {

ORV_DEFINE_CLASS(ProxyHook, "closures.ProxyHook") {
  c.field("droppedProxy", &ProxyHook::droppedProxy).field("dropProxy", &ProxyHook::dropProxy);
  c.staticMethod("kill", [](Value h) { return ProxyHook::kill(h); })
      .staticMethod("dead", [](Value h) { return ProxyHook::dead(h); })
      .staticMethod("closure", [](Value h) { return ProxyHook::closure(h); })
      .staticMethod("multi", [](Value hooks) { return Value(ProxyHook::multi(hooks)); })
      .staticMethod("entangled", [](Value sources, Value target) { return Value(ProxyHook::entangled(sources, target)); })
      .staticMethod("block", [](Value source) { return Value(ProxyHook::block(source)); })
      .staticMethod("native", [](Value dispatcher, Value type, Value listener, Value once) {
        auto* d = dispatcher.as<platform::EventDispatcher>();
        if (!d) throw rt::Error("Invalid event dispatcher: " + toString(dispatcher));
        return Value(ProxyHook::native(Ref<platform::EventDispatcher>(d), toString(type), listener, toBool(once)));
      });
  c.constructor([](rt::Args a) { return Ref<Object>(ProxyHook::make(rt::arg(a, 0), rt::arg(a, 1))); });
}

namespace {
// Shared by hooks given no test of their own. Such a hook still reads as dropped once its drop
// function has run, because `drop` nulls the field and `dropped` takes null as true.
Value neverDropped() {
  static const Value f = Value(rt::fn([] { return false; }));
  return f;
}
}  // namespace

ProxyHook::ProxyHook(Value drop, Value isDropped)
    : droppedProxy(isDropped.isNull() ? neverDropped() : std::move(isDropped)), dropProxy(std::move(drop)) {}

Ref<ProxyHook> ProxyHook::make(Value drop, Value isDropped) {
  return rt::make<ProxyHook>(std::move(drop), std::move(isDropped));
}

// Once the test answers true, both functions are released: the answer stays true and a later
// `drop` does nothing.
bool ProxyHook::dropped() {
  if (droppedProxy.isNull()) return true;
  Value f = droppedProxy;
  if (toBool(f())) {
    droppedProxy = Value();
    dropProxy = Value();
    return true;
  }
  return false;
}

void ProxyHook::drop() {
  if (dropProxy.isNull()) return;
  Ref<ProxyHook> keep(this);
  Value f = dropProxy;
  // Runs before the fields are cleared, so a drop function that throws can be tried again, and one
  // that re-enters `drop` is called a second time and must guard itself.
  f();
  droppedProxy = Value();
  dropProxy = Value();
}

Value ProxyHook::kill(const Value& hook) {
  IHook::dropValue(hook);
  return {};
}

bool ProxyHook::dead(const Value& hook) {
  IHook* h = IHook::of(hook);
  return !h || h->dropped();
}

Value ProxyHook::closure(const Value& hook) {
  return Value(rt::fn([hook] { IHook::dropValue(hook); }));
}

namespace {
struct Group : rt::Object {
  Value hooks;
  bool held = true;
};
}  // namespace

Ref<ProxyHook> ProxyHook::multi(const Value& hooks) {
  auto g = rt::make<Group>();
  g->hooks = hooks;
  Value drop = rt::fn([g] {
    if (!g->held) return;
    Value members = g->hooks;  // a member's drop may re-enter and forget the group meanwhile
    rt::forEachItem(members, [](const Value& h) { IHook::dropValue(h); });
    // Cleared after the walk: a member that throws leaves the group held, and one that re-enters
    // walks the members again.
    g->held = false;
    g->hooks = Value();
  });
  Value isDropped = rt::fn([g] { return !g->held; });
  return make(drop, isDropped);
}

namespace {
struct Race : rt::Object {
  Ref<ProxyHook> group;
  Value target;
  bool building = true;
  bool completedEarly = false;
};

// Taking the group out of the race makes this work once; later calls find null and return. The
// members are cancelled before the target is called.
void complete(const Ref<Race>& race) {
  if (race->building) {
    // A source that completes while the race is still being set up: finish once it is built.
    race->completedEarly = true;
    return;
  }
  if (!race->group) return;
  Ref<ProxyHook> g = std::move(race->group);
  g->drop();
  Value target = std::move(race->target);
  if (target.isFunction()) target();
}
}  // namespace

// Dropping the returned hook also reaches `complete` through its first member, so the target runs
// then too. With no sources nothing calls `complete`, and the target is not run.
Ref<ProxyHook> ProxyHook::entangled(const Value& sources, const Value& target) {
  auto race = rt::make<Race>();
  race->target = target;
  Value done = rt::fn([race] { complete(race); });
  auto members = rt::List::make();
  rt::forEachItem(sources, [&](const Value& source) {
    Value started = source(done);
    Value memberDrop;
    if (IHook::of(started)) {
      auto held = rt::make<Group>();
      held->hooks = started;
      // `complete` may come back into this same function through the group, so `held` makes sure
      // the source's own hook is dropped once.
      memberDrop = rt::fn([race, held] {
        complete(race);
        if (held->held) {
          held->held = false;
          Value h = std::move(held->hooks);
          IHook::dropValue(h);
        }
      });
    } else {
      memberDrop = done;
    }
    members->add(Value(make(memberDrop)));
  });
  race->group = multi(Value(members));
  // Kept aside because `complete` moves the group out of the race, which an early finish does just
  // below.
  Ref<ProxyHook> result = race->group;
  race->building = false;
  if (race->completedEarly) complete(race);
  return result;
}

namespace {
struct NativeRegistration : rt::Object {
  rt::Weak<platform::EventDispatcher> dispatcher;
  platform::ListenerId id = 0;
  // An id of 0 means no registration, so a repeated call does nothing. The weak reference lets the
  // dispatcher go first.
  void remove() {
    if (id == 0) return;
    if (auto* d = dispatcher.get()) d->off(id);
    id = 0;
  }
};
}  // namespace

Ref<ProxyHook> ProxyHook::native(const Ref<platform::EventDispatcher>& dispatcher, const std::string& type,
                                 const Value& listener, bool once) {
  auto reg = rt::make<NativeRegistration>();
  reg->dispatcher = dispatcher.get();
  reg->id = dispatcher->on(type, [reg, listener, once](platform::Event& e) {
    if (reg->id == 0) return;  // the once-wrapper after its registration was removed
    // Removed ahead of the call, so an event of the same type sent from inside the listener does
    // not reach it again.
    if (once) reg->remove();
    if (listener.isFunction()) listener(platform::eventValue(e));
  });
  return make(Value(rt::fn([reg] { reg->remove(); })), Value(rt::fn([reg] { return reg->id == 0; })));
}

Ref<ProxyHook> ProxyHook::block(const Value& source) { return entangled(rt::array({source}), Value()); }

}  // namespace orv::closures
