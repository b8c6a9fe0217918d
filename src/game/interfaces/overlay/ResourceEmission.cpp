/*
 * Floats a resource icon and its amount up from a point, fades both and reports itself free for
 * the next use. `construct` builds the children, the two tweens and the `show` handler once; each
 * show then stores its point in `origin_` and writes those same tweens again. The end of the rise
 * calls `free`, so the cycle closes without a timer of its own.
 */
#include "game/interfaces/overlay/ResourceEmission.h"

#include "game/interfaces/widgets/AmountText.h"
#include "game/interfaces/overlay/MarkLayer.h"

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
  auto frames = rt::Dict::makeRecord();
  auto add = [&frames](const std::string& name) { frames->set(rt::Sym(name), Value("interface/icons/" + name)); };
  const Value resources = Context::lookup(ORV_SYM("resources"));
  // A list that is absent or cannot be iterated leaves the golden wool as the one icon.
  if (rt::isIterable(resources))
    for (const Value& r : rt::itemsOf(resources)) add(toString(r));
  add("goldenWool");
  return Value(frames);
}

}  // namespace

void ResourceEmission::construct(const Value& params) {
  // The emission holds `rise_`, which is built from these closures, so a strong reference in them
  // would make a cycle that keeps it alive for good.
  rt::Weak<ResourceEmission> weak(this);
  Value done = Value(rt::fn([weak](Value) {
    if (ResourceEmission* e = weak.get()) {
      Ref<ResourceEmission> keep(e);
      e->call(ORV_SYM("free"), Value());
    }
  }));
  // The tween is called with the trait that runs it, so the emission is reached through `weak`.
  rise_ = Tween::To(Value(rt::fn([weak](Value) {
                      const ResourceEmission* e = weak.get();
                      const Point p = e ? e->origin_ : Point{};
                      // With `pos` at y 200 the icon is put at 185 and this target is 125, so it
                      // rises 60.
                      return Value(Point{p.x, p.y - 75});
                    })),
                    record({{"duration", 1}, {"complete", done}}));
  fade_ = Tween::To(Value(0), record({{"delay", 0.5}, {"duration", 0.45}}));
  Value show = rt::whileAlive(this, [](ResourceEmission& e, const Value& shown) { e.show(shown); });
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

void ResourceEmission::show(const Value& shown) {
  // Read before any write: the record may be the overlay's, filled again for the next icon.
  const Value at = Dynamo::get(shown, ORV_SYM("pos"));
  const Value resource = Dynamo::get(shown, ORV_SYM("resource"));
  const Value amount = Dynamo::get(shown, ORV_SYM("amount"));
  const Point p = rt::Conv<Point>::from(at);
  // Set before `rise_` is written, because the tween works out its target from `origin_`; an old
  // value would send the icon towards the previous point.
  origin_ = p;
  call(ORV_SYM("alpha"), Value(1));
  call(ORV_SYM("pos"), Value(Point{p.x, p.y - 15}));
  call(ORV_SYM("pos"), rise_);
  // Ends at 0.5 + 0.45 = 0.95 s, just before the 1 s rise frees the emission, so it is already
  // transparent when handed back.
  call(ORV_SYM("alpha"), fade_);
  call(ORV_SYM("icon.frame"), resource);
  call(ORV_SYM("value.lines"), amountLines(amount));
}

}  // namespace orv::game::interfaces
