/*
 * Keeps one entity per run and sends reads, writes, wires, hooks and events to it by path. The
 * operations reach it through `get_bindings`, which creates it when the run has none, so callers
 * need no set-up step. `e` and `p` are `lookup` followed by a narrowing to one type. The reflected
 * table at the end forwards to the same methods, with `def` and `l` as short names.
 */
#include "Context.h"

#include "Wire.h"
#include "framework/containers/Pool.h"
#include "runtime/Run.h"

namespace orv {

namespace {
/// The global context entity of one run; dropped when the run is reset.
struct Root {
  Root() = default;
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;
  ~Root() {
    // The entity is moved into a local first: the member no longer holds it while `drop` runs, and
    // the local keeps it alive until `drop` has returned.
    Ref<Entity> old = std::move(entity);
    if (old) old->drop();
  }
  Ref<Entity> entity;
};

rt::RunLocal<Root> theRoot;

Ref<Entity>& root() { return theRoot->entity; }
}  // namespace

Ref<Entity> Context::get_bindings() {
  if (!root()) root() = Entity::create(rt::record({{"context", Value()}, {"strict", false}}));
  return root();
}

Value Context::define(Sym path, const Value& value) {
  Ref<Entity> r = get_bindings();
  // A wire handed to `call` would be stored as a plain value instead of being bound, so the type
  // picks the route.
  if (value.as<Wire>()) {
    r->wire(path, value);
  } else {
    r->call(path, value);
  }
  return value;
}

Value Context::lookup(Sym path) { return get_bindings()->lookup(path); }

Ref<Entity> Context::e(Sym path) { return Ref<Entity>(lookup(path).as<Entity>()); }

Ref<containers::Pool> Context::p(Sym path) { return Ref<containers::Pool>(lookup(path).as<containers::Pool>()); }

void Context::call(Sym path, const Value& value) { get_bindings()->call(path, value); }

HookRef Context::on(Sym path, const Value& handler, bool once) { return get_bindings()->on(path, handler, once); }

void Context::wire(Sym path, const Value& spec) { get_bindings()->wire(path, spec); }

void Context::emit(Sym name, const Value& data) {
  Ref<Entity> r = get_bindings();
  if (const Ref<Events>& events = r->events()) {
    // A second reference, so a listener that makes the root let go of its registry cannot destroy
    // it in mid-emit.
    Ref<Events> keep = events;
    keep->emit(name, data);
  }
}

const rt::ClassInfo& Context::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("Context", [](rt::StaticsBuilder& c) {
    // The root as it stands: null before first use; a write replaces it for the rest of the run.
    c.staticFieldAt("_bindings", []() -> Ref<Entity>& { return root(); })
        .staticMethod("get_bindings", [] { return Value(Context::get_bindings()); })
        .staticMethod("define", [](Sym path, Value v) { return Context::define(path, v); })
        .staticMethod("def", [](Sym path, Value v) { return Context::define(path, v); })
        .staticMethod("lookup", [](Sym path) { return Context::lookup(path); })
        .staticMethod("l", [](Sym path) { return Context::lookup(path); })
        .staticMethod("e", [](Sym path) { return Value(Context::e(path)); })
        .staticMethod("p", [](Sym path) { return Value(Context::p(path)); })
        .staticMethod("call", [](Sym path, Value v) { Context::call(path, v); })
        .staticMethod("on", [](Sym path, Value h, bool once) { return Value(Context::on(path, h, once)); })
        .staticMethod("wire", [](Sym path, Value spec) { Context::wire(path, spec); })
        .staticMethod("emit", [](Sym n, Value d) { Context::emit(n, d); });
    // Unlike the field `_bindings`, this property goes through `get_bindings`, so reading it
    // creates the root when there is none.
    rt::StaticMember bindings(Sym("bindings"), rt::MemberKind::Property);
    bindings.get = [] { return Value(Context::get_bindings()); };
    c.info().addStatic(std::move(bindings));
  });
  return info;
}

}  // namespace orv
