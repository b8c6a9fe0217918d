#include "game/effects/ExtraEffect.h"

#include "framework/Context.h"

#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"

namespace orv::game::effects {

ORV_DEFINE_CLASS(ExtraEffect, "tests.orvathil.effects.ExtraEffect") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ExtraEffect>(rt::arg(a, 0))); });
}

void ExtraEffect::construct(const Value& params) {
  Ref<ExtraEffect> self(this);
  const std::string effect = toString(Dynamo::get(params, ORV_SYM("name")));
  Value delay = Dynamo::get(params, ORV_SYM("delay"));
  Value yShift = Dynamo::get(params, ORV_SYM("yShift"));
  delay_ = delay.isNull() ? 0.0 : delay.floatValue();
  yShift_ = yShift.isNull() ? 0.0 : yShift.floatValue();
  finish_ = bound([](ExtraEffect& e, const Value&) { e.finish(); });
  Value defaults = rt::record({
      {"frames", Value("animations/effects/" + effect)},
      {"slowdown", 3},
      {"visible", false},
      {"on", rt::record({
                 {"show", bound([](ExtraEffect& e, const Value& p) { e.show(p); })},
                 {"context.forceEffectInvisibility", bound([](ExtraEffect& e, const Value&) { e.hide(); })},
             })},
      {"wires", rt::record({{"paused", "context.paused"}})},
  });
  Clip::construct(Dynamo::m(defaults, params));
  // Without the effects layers (a bare context) the effect plays undrawn: a write waiting for a
  // layer that never comes would hold the effect for ever.
  if (!Context::lookup(Sym("extraEffects")).isNull())
    call(Sym("context.extraEffects." + effect + ".children"), containers::CUpdate::Append(rt::array({Value(this)})));
}

void ExtraEffect::show(const Value& p) {
  if (!p.isPoint()) return;
  Ref<ExtraEffect> self(this);
  showing_ = true;
  Value play = rt::record({{"delay", delay_}, {"start", rt::record({{"visible", true}})}, {"complete", finish_}});
  apply(rt::record({
      {"pos", Value(p.pointValue() + rt::Point{0, yShift_})},
      {"frame", display::PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1), play))},
  }));
}

void ExtraEffect::finish() {
  showing_ = false;
  apply(rt::record({{"visible", false}, {"free", Value()}}));
}

void ExtraEffect::hide() {
  Ref<ExtraEffect> self(this);
  apply(rt::record({{"visible", false}, {"frame", "default#0"}}));
  // Cut short, the play never reaches its end: the effect goes back to its pool here instead.
  if (showing_) finish();
}

}  // namespace orv::game::effects
