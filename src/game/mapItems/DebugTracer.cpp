/*
 * Turns each entry of the `watch` list into one listener while the element is constructed; after
 * that the listeners alone do the tracing.
 */
#include "game/mapItems/DebugTracer.h"

#include <string>

#include "framework/Dynamo.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(DebugTracer, "tests.orvathil.mapItems.DebugTracer") {
  c.staticMethod("create", [](Value params) { return Value(DebugTracer::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(DebugTracer::create(rt::arg(a, 0))); });
}

Ref<DebugTracer> DebugTracer::create(const Value& params) { return Entity::create<DebugTracer>(params); }

void DebugTracer::construct(const Value& params) {
  Element::construct(params);
  const Value watch = Dynamo::get(params, ORV_SYM("watch"));
  // Anything that is not iterable is ignored, leaving a plain element.
  if (!rt::isIterable(watch)) return;
  for (const Value& entry : rt::itemsOf(watch)) {
    const std::string path = toString(entry);
    // Entry "gold" listens on "context.level.level.gold"; the path is captured by value since the
    // listener outlives the loop.
    on(Sym("context.level.level." + path), Value(rt::fn([path](Value) { ORV_TRACE(" >> FIRED >> " + path); })));
  }
}

}  // namespace orv::game::mapItems
