/*
 * Gives services their event hub and links them by listeners on each other's hubs. A message
 * emitted on one service reaches the other's `apply` or `rApply` through `forward`, which holds
 * its target weakly and does nothing once the target is gone.
 */
#include "framework/mvscore/Service.h"

#include "framework/Dynamo.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(Service, "mvscore.Service") {
  c.field("events", &Service::events, rt::keepsObject)
      .field("name", &Service::name)
      .method("rBind", &Service::rBind)
      .method("bind", &Service::bind)
      .method("rApply", &Service::rApply)
      .method("apply", &Service::apply);
  c.constructor([](rt::Args a) { return Ref<Object>(Service::create<Service>(rt::arg(a, 0))); });
}

// `events` must exist before `bind`, which attaches listeners to it. `bind` is left out of the
// merge because it has been used already.
void Service::construct(const Value& config) {
  events = Entity::create(rt::record({{"strict", false}}));
  Value other = Dynamo::get(config, ORV_SYM("bind"));
  if (!other.isNull()) bind(rt::Conv<Ref<Service>>::from(other));
  if (config.isTree() || config.isInstance()) Dynamo::merge(Value(this), Dynamo::exclude(config, rt::array({"bind"})));
}

namespace {

/// A listener that hands a message to `target`'s operation while the service lives; bindings must
/// not keep the services alive, or two bound services would hold each other forever.
template <class F>
Value forward(const Ref<Service>& target, F f) {
  rt::Weak<Service> weak(target);
  return rt::fn([weak, f](Value message) {
    if (Ref<Service> s = weak.lock()) f(*s, message);
  });
}

}  // namespace

void Service::bind(const Ref<Service>& other) {
  if (!other) return;
  Ref<Service> self(this);
  other->events->on(ORV_SYM("data"), forward(self, [](Service& s, const Value& m) { s.apply(m); }));
  events->on(ORV_SYM("data"), forward(other, [](Service& s, const Value& m) { s.apply(m); }));
  // Errors travel in one direction only; passing them both ways would send the same error round
  // without end.
  other->events->on(ORV_SYM("error"), forward(self, [](Service& s, const Value& e) { s.emit(ORV_SYM("error"), e); }));
}

void Service::rBind(const Ref<Service>& other) {
  if (!other) return;
  Ref<Service> self(this);
  other->events->on(ORV_SYM("data"), forward(self, [](Service& s, const Value& m) { s.rApply(m); }));
  events->on(ORV_SYM("rData"), forward(other, [](Service& s, const Value& m) { s.apply(m); }));
}

void Service::rApply(const Value&) {}

void Service::apply(const Value&) {}

void Service::emit(Sym key, const Value& message) {
  // The local reference keeps the hub alive while listeners run, even if one of them releases the
  // service.
  Ref<Entity> hub = events;
  if (hub) hub->call(key, message);
}

}  // namespace orv::mvscore
