/*
 * Builds an element from three child clips (mark, body, fire) and a roof clip that is kept in a
 * field instead of the children list. Wires keep the roof and the fire placed to suit the body.
 * Event handlers carry the roof through the camp's life: it is appended to the parent the camp
 * gets and dropped when the camp is dropped. Context events drive the mark, whose alpha goes to 0
 * when the loading screen hides and is flashed when the level starts.
 */
#include "game/mapItems/Camp.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/containers/CUpdate.h"
#include "framework/containers/Collection.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/resources/Sounds.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using display::Clip;

namespace {

constexpr double kFireX = 48;
constexpr double kFireY = 16;

Value clip(const Value& description) { return Value(Entity::create<Clip>(description)); }

}  // namespace

ORV_DEFINE_CLASS(Camp, "tests.orvathil.mapItems.Camp") {
  c.field("roof", &Camp::roof)
      .field("access", &Camp::access)
      .field("mapBinding", &Camp::mapBinding)
      .field("zLayer", &Camp::zLayer);
  c.constructor([](rt::Args a) { return Ref<Object>(Camp::create(rt::arg(a, 0))); });
}

Ref<Camp> Camp::create(const Value& params) { return Entity::create<Camp>(params); }

void Camp::construct(const Value& params) {
  // Holds a reference for the whole of construction, so that a temporary one taken and released
  // below cannot be the last.
  Ref<Camp> self(this);
  // Made before Element::construct runs, because the wires and handlers passed there address the
  // roof.
  roof = clip(rt::record({{"frames", "animations/buildings/campRoof"},
                          {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom())}}));
  mapBinding = Value(containers::Collection::make(Value()));

  // These keys stay with the camp itself; whatever else params holds is also given to the body,
  // over its default frames. The name "body" is merged last because the wires below find the clip
  // by it.
  static const Value notForTheBody = rt::array({"pos", "children", "on", "wires", "name", "traits", "strict"});
  const Value body = clip(Dynamo::m(
      Dynamo::m(rt::record({{"frames", "animations/buildings/camp"}}), Dynamo::exclude(params, notForTheBody)),
      rt::record({{"name", "body"}})));
  const Value mark = clip(rt::record({{"name", "mark"},
                                      {"frames", "interface/campMark"},
                                      {"slowdown", 2},
                                      {"traits", rt::array({Value(Entity::create<Realtime>())})},
                                      {"wires", rt::record({{"paused", "context.paused"}})}}));
  const Value fire = clip(rt::record({{"name", "fire"},
                                      {"frames", "fx/fire0"},
                                      {"slowdown", 3},
                                      {"displayProps", rt::record({{"scaleX", 0.6}, {"scaleY", 0.6}})},
                                      {"wires", rt::record({{"paused", "context.paused"}})}}));

  // Wraps a one-argument callable as an event listener; an event sent without arguments reaches it
  // as null.
  auto handler = [](auto f) {
    return Value(rt::fn([f](rt::Args a) {
      (void)a;
      f(a.empty() ? Value() : a[0]);
    }));
  };
  // The camp is handed these handlers, so a strong reference inside them would form a cycle and
  // keep it alive. Each handler checks that the camp still exists.
  Weak<Camp> weak(this);
  Value on = rt::record({
      {"parent", handler([weak](const Value& p) {
         Ref<Camp> camp(weak.get());
         if (!camp || p.isNull()) return;
         if (auto* layer = p.as<Entity>()) layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({camp->roof})));
       })},
      {"dropped", handler([weak](const Value&) {
         if (Ref<Camp> camp{weak.get()}) camp->call(ORV_SYM("roof.drop"), Value());
       })},
      {"context.hideLoadingScreen", handler([weak](const Value&) {
         if (Ref<Camp> camp{weak.get()}) camp->call(ORV_SYM("mark.alpha"), Value(0));
       })},
      {"context.level.level.started", handler([weak](const Value&) {
         Ref<Camp> camp(weak.get());
         if (!camp) return;
         // In over 0.2 s, held 3 s, out over 0.5 s.
         const Value out = Tween::To(Value(0), rt::record({{"delay", 3}, {"duration", 0.5}}));
         // The fade-out is nested in the fade-in's completion, so its 3 s delay counts from the
         // moment alpha reaches 1: 0.2 + 3 + 0.5 = 3.7 s in all.
         camp->call(ORV_SYM("mark.alpha"),
                    Tween::FromTo(Value(0), Value(1),
                                  rt::record({{"duration", 0.2}, {"complete", rt::record({{"alpha", out}})}})));
         Context::call(ORV_SYM("campMark.show"), camp->lookup(ORV_SYM("pos")));
       })},
      {"interact", handler([](const Value&) {})},
  });
  // Puts the fire on the other side when the body is mirrored: (48, 16) becomes (-48, 16).
  Value firePlace = Value(rt::fn([](Value args) {
    return Value(rt::Point{toBool(Dynamo::get(args, ORV_SYM("p0"))) ? -kFireX : kFireX, kFireY});
  }));
  // The roof's bottom edge lies on the body's: with its bottom-centre pivot it covers the body.
  Value roofPlace = Value(rt::fn([](Value args) {
    // p0 is the camp's pos and p1 the body's dimensions, in the order the wire lists them. With
    // pos (100, 200) and a body 80 high, the roof goes to (100, 240).
    const rt::Point at = Dynamo::get(args, ORV_SYM("p0")).pointValue();
    const rt::Point size = Dynamo::get(args, ORV_SYM("p1")).pointValue();
    return Value(rt::Point{at.x, at.y + size.y * 0.5});
  }));
  Value wires = rt::record({
      {"fire.pos", Value(Wire::make(Value("body.mirror"), firePlace))},
      {"roof.pos", Value(Wire::make(rt::array({"pos", "body.dimensions"}), roofPlace))},
      {"roof.mirror", Value(Wire::make(Value("body.mirror")))},
  });
  Value defaults = rt::record({
      {"strict", false},
      {"children", rt::array({mark, body, fire})},
      {"on", on},
      {"wires", wires},
  });
  // The params are merged second, so they override the defaults above.
  Element::construct(Dynamo::m(defaults, params));
  const Value booking = resources::Sounds::book(ORV_SYM("gameSounds"), rt::array({"workerIn", "workerOut"}));
  if (auto* hook = closures::IHook::of(booking)) remember(HookRef(hook));
}

}  // namespace orv::game::mapItems
