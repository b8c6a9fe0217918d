#include "Context.h"

#include "Wire.h"

namespace orv {

namespace {
Ref<Entity>& root() {
  static auto* r = new Ref<Entity>();
  return *r;
}
}  // namespace

Ref<Entity> Context::get_bindings() {
  if (!root()) root() = Entity::create(rt::record({{"context", Value()}, {"strict", false}}));
  return root();
}

Value Context::define(Sym path, const Value& value) {
  Ref<Entity> r = get_bindings();
  if (value.as<Wire>()) {
    r->wire(path, value);
  } else {
    r->call(path, value);
  }
  return value;
}

Value Context::lookup(Sym path) { return get_bindings()->lookup(path); }

Ref<Entity> Context::e(Sym path) { return Ref<Entity>(lookup(path).as<Entity>()); }

void Context::call(Sym path, const Value& value) { get_bindings()->call(path, value); }

HookRef Context::on(Sym path, const Value& handler, bool once) { return get_bindings()->on(path, handler, once); }

void Context::wire(Sym path, const Value& spec) { get_bindings()->wire(path, spec); }

void Context::emit(Sym name, const Value& data) {
  Ref<Entity> r = get_bindings();
  if (const Ref<Events>& events = r->events()) {
    Ref<Events> keep = events;
    keep->emit(name, data);
  }
}

void Context::reset() {
  Ref<Entity> old = std::move(root());
  if (old) old->drop();
}

const rt::ClassInfo& Context::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("Context", [](rt::StaticsBuilder& c) {
    c.staticMethod("get_bindings", [] { return Value(Context::get_bindings()); })
        .staticMethod("define", [](Sym p, Value v) { return Context::define(p, v); })
        .staticMethod("def", [](Sym p, Value v) { return Context::define(p, v); })
        .staticMethod("lookup", [](Sym p) { return Context::lookup(p); })
        .staticMethod("l", [](Sym p) { return Context::lookup(p); })
        .staticMethod("e", [](Sym p) { return Value(Context::e(p)); })
        .staticMethod("call", [](Sym p, Value v) { Context::call(p, v); })
        .staticMethod("on", [](Sym p, Value h, bool once) { return Value(Context::on(p, h, once)); })
        .staticMethod("wire", [](Sym p, Value spec) { Context::wire(p, spec); })
        .staticMethod("emit", [](Sym n, Value d) { Context::emit(n, d); });
    rt::StaticMember bindings(Sym("bindings"), rt::MemberKind::Property);
    bindings.get = [] { return Value(Context::get_bindings()); };
    c.info().addStatic(std::move(bindings));
  });
  return info;
}

}  // namespace orv
