/*
 * Slides one level element by a fixed offset each time its parent reports an action. The
 * parameters are read into private fields first, then the element is built with its handlers, and
 * only then is the element found by uid written to cargo. An action puts a tween on movingTick,
 * and the movingTick handler passes each position on to cargo.pos.
 */
#include "game/mapItems/Lift.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using rt::Point;

ORV_DEFINE_CLASS(Lift, "tests.orvathil.mapItems.Lift") {
  c.field("cargo", &Lift::cargo).field("movingTick", &Lift::movingTick);
  c.staticMethod("create", [](Value params) { return Value(Lift::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Lift::create(rt::arg(a, 0))); });
}

Ref<Lift> Lift::create(const Value& params) { return Entity::create<Lift>(params); }

namespace {
double number(const Value& params, const char* key, double otherwise) {
  const Value v = Dynamo::get(params, Sym(key));
  return v.isNull() ? otherwise : rt::numericValue(v);
}
}  // namespace

void Lift::construct(const Value& params) {
  Ref<Lift> self(this);
  movingTick = Point{0, 0};
  const std::string cargoUid = toString(Dynamo::get(params, ORV_SYM("cargo")));
  shift_ = Point{number(params, "xShift", 0), number(params, "yShift", 0)};
  const Value easing = Dynamo::get(params, ORV_SYM("easing"));
  easing_ = easing.isNull() ? Value("easeInOutSine") : easing;
  duration_ = number(params, "duration", 1);
  const Value description = rt::record({
      {"on", rt::record({
                 {"parent.action", bound([](Lift& e, const Value&) { e.action(); })},
                 // Only moves reach the cargo: the resting tick of (0, 0) is not a place.
                 {"movingTick", bound([](Element& e, const Value& p) { e.call(ORV_SYM("cargo.pos"), p); })},
             })},
      {"wires", rt::record({{"paused", "context.paused"}})},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
  });
  // These keys are consumed here and kept from the base; cargo, for one, is a uid in the
  // parameters, while the field has to hold the element itself.
  static const Value own = rt::array({"cargo", "xShift", "yShift", "easing", "duration"});
  Element::construct(Dynamo::m(description, Dynamo::exclude(params, own)));
  call(ORV_SYM("cargo"), Context::lookup(Sym("level.level." + cargoUid)));
}

void Lift::action() {
  Ref<Lift> self(this);
  const Value at = lookup(ORV_SYM("cargo.pos"));
  if (at.isNull()) return;
  const Point from = at.pointValue();
  // The shift is added to the current place, so repeated actions add up: with a shift of (0, -30)
  // a cargo at (100, 50) goes to (100, 20), and the next action takes it to (100, -10).
  call(ORV_SYM("movingTick"), Tween::FromTo(Value(from), Value(from + shift_),
                                            rt::record({{"duration", duration_}, {"easing", easing_}})));
}

}  // namespace orv::game::mapItems
