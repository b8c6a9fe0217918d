/*
 * Stacks two clips, the broken bridge and the whole one, and leaves switching between them to a
 * MapObstacle trait that receives a table of three states. The broken clip carries the Button
 * trait; the whole one is plain decoration. Their alphas add up to 1 in all three states: "ready"
 * and "disabled" set fixed values, while "busy" wires both to the job's progress. construct
 * finishes by setting the starting alphas itself.
 */
#include "game/mapItems/Bridge.h"

#include <string>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "framework/display/Clip.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/MapObstacle.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Bridge, "tests.orvathil.mapItems.Bridge") {
  c.staticMethod("create", [](Value params) { return Value(Bridge::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Bridge::create(rt::arg(a, 0))); });
}

namespace {

Value alphas(double broken, double whole) { return rt::record({{"button.alpha", broken}, {"decor.alpha", whole}}); }

/// A state wire from the job's progress p: `f`(p) for the target key.
Value fromProgress(double (*f)(double)) {
  // The wire hands `progress` to `pass` as p0. A value that is not a number counts as 0, so until
  // the work reports progress the button stays at 1 - 0 = 1 and the decor at 0. At 0.25 they
  // become 0.75 and 0.25.
  return rt::array({rt::record({{"on", WireIn::Let(Value("progress"), Value("p0"))},
                                {"pass", rt::fn([f](Value args) {
                                   const Value p = Dynamo::get(args, ORV_SYM("p0"));
                                   return Value(f(p.isNumber() ? p.floatValue() : 0));
                                 })}})});
}

}  // namespace

Ref<Bridge> Bridge::create(const Value& params) { return Entity::create<Bridge>(params); }

void Bridge::construct(const Value& params) {
  Ref<Bridge> self(this);
  const std::string frames = toString(Dynamo::get(params, ORV_SYM("path"))) + toString(Dynamo::get(params, ORV_SYM("orientation")));
  Value state = Dynamo::get(params, ORV_SYM("state"));
  if (state.isNull()) state = Value("ready");

  const Value button = Value(Entity::create<display::Clip>(
      rt::record({{"name", "button"},
                  {"frames", frames + "Broken"},
                  {"traits", rt::array({Value(Entity::create<display::ui::Button>())})}})));
  const Value decor = Value(Entity::create<display::Clip>(rt::record({{"name", "decor"}, {"frames", frames}})));

  const Value states = rt::record({
      {"ready", rt::record({{"apply", alphas(1, 0)}})},
      {"busy", rt::record({{"wires", rt::record({{"button.alpha", fromProgress([](double p) { return 1 - p; })},
                                                 {"decor.alpha", fromProgress([](double p) { return p; })}})}})},
      {"disabled", rt::record({{"apply", alphas(0, 1)}})},
  });
  // The obstacle receives the starting state here, which is why `state` is left out of the
  // parameters merged into the element below.
  const Value obstacle = Value(MapObstacle::create(rt::record({{"state", state}, {"states", states}})));
  const Value defaults = rt::record(
      {{"children", rt::array({button, decor})}, {"traits", rt::array({Value(Entity::create<Realtime>()), obstacle})}});
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, rt::array({"state"}))));
  // The first state was entered before the pictures existed.
  const std::string first = toString(state);
  // Another starting state, "busy" included, gets no alphas from these two lines.
  if (first == "disabled") apply(alphas(0, 1));
  if (first == "ready") apply(alphas(1, 0));
}

}  // namespace orv::game::mapItems
