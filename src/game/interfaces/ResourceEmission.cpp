/*
 * Floats an icon and an amount up from a map point, fades them out and then frees the element.
 * Construction builds the two children and a "show" handler, then joins the "emissions" layer;
 * nothing is seen until "show" arrives with `pos`, `resource` and `amount`. The end of the
 * movement writes "free", which closes the cycle.
 */
#include "game/interfaces/ResourceEmission.h"

#include "game/interfaces/MarkLayer.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using rt::array;
using rt::Point;
using rt::record;

ORV_DEFINE_CLASS(ResourceEmission, "tests.orvathil.interfaces.ResourceEmission") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ResourceEmission>(rt::arg(a, 0))); });
}

namespace {

/// Each resource of the context's list, and the golden wool, to its icon.
Value iconFrames() {
  // The keys are the bare resource names, because "show" writes its `resource` straight into
  // `icon.frame`. If the context has no iterable list, only "goldenWool" gets an icon.
  auto frames = rt::Dict::makeRecord();
  auto add = [&frames](const std::string& name) { frames->set(rt::Sym(name), Value("interface/icons/" + name)); };
  const Value resources = Context::lookup(ORV_SYM("resources"));
  if (rt::isIterable(resources))
    for (const Value& r : rt::itemsOf(resources)) add(toString(r));
  add("goldenWool");
  return Value(frames);
}

}  // namespace

void ResourceEmission::construct(const Value& params) {
  // The element holds the "show" handler and that handler holds `done`, so a strong reference here
  // would form a cycle and keep the element alive for ever.
  rt::Weak<ResourceEmission> weak(this);
  Value done = Value(rt::fn([weak](Value) {
    if (ResourceEmission* e = weak.get()) {
      Ref<ResourceEmission> keep(e);
      e->call(ORV_SYM("free"), Value());
    }
  }));
  Value show = rt::whileAlive(this, [done](ResourceEmission& e, const Value& shown) {
    const Point p = rt::Conv<Point>::from(Dynamo::get(shown, ORV_SYM("pos")));
    // Start values are applied first, so that the tweens below run from them. A `pos` of (100,
    // 200) starts at y 185 and ends at y 125.
    e.apply(record({{"alpha", 1}, {"pos", Value(Point{p.x, p.y - 15})}}));
    // The fade ends at 0.5 + 0.45 = 0.95 s, just before the 1 s movement completes and frees the
    // element, so it is already invisible by then.
    e.apply(record({{"pos", Tween::To(Value(Point{p.x, p.y - 75}), record({{"duration", 1}, {"complete", done}}))},
                    {"alpha", Tween::To(Value(0), record({{"delay", 0.5}, {"duration", 0.45}}))},
                    {"icon.frame", Dynamo::get(shown, ORV_SYM("resource"))},
                    {"value.lines", array({Value(toString(Dynamo::get(shown, ORV_SYM("amount"))))})}}));
  });
  Value icon = Value(Entity::create<display::Clip>(record({{"name", "icon"}, {"x", 10}, {"frames", iconFrames()}})));
  Value value = Value(Entity::create<display::Glyphs>(
      Dynamo::m(Context::lookup(ORV_SYM("flyingFont")), record({{"name", "value"}, {"x", -10}}))));
  Value description = record({{"traits", array({Value(Entity::create<Realtime>())})},
                              {"alpha", 0},
                              {"on", record({{"show", show}})},
                              {"children", array({icon, value})}});
  Element::construct(Dynamo::m(description, params));
  joinMarkLayer(*this, ORV_SYM("emissions"));
}

}  // namespace orv::game::interfaces
