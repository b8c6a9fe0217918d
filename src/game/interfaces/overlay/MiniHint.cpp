/*
 * Shows one floating text by tweening `alpha`: up to 1 on a show with parameters, down to 0 when
 * the hook it handed out is dropped. `show` keeps that hook so that the next call can drop it
 * first, whoever else still holds it. The fade-out reaches the hint weakly, since the hint owns
 * the hook made from that closure.
 */
#include "game/interfaces/overlay/MiniHint.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/closures/ProxyHook.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::array;
using rt::record;

ORV_DEFINE_CLASS(MiniHint, "tests.orvathil.interfaces.MiniHint") {
  c.field("_hook", &MiniHint::hook).method("show", &MiniHint::show);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<MiniHint>(rt::arg(a, 0))); });
}

void MiniHint::construct(const Value& params) {
  Value own = record({{"traits", array({Value(Entity::create<Realtime>())})}, {"alpha", 0}});
  Glyphs::construct(Dynamo::m(Dynamo::m(Context::lookup(ORV_SYM("flyingFont")), own), params));
}

Value MiniHint::show(const Value& params) {
  Ref<MiniHint> self(this);
  // Dropped before the new `alpha` tween is written: the drop starts a fade to 0, which would
  // otherwise take the place of the fade-in.
  if (closures::HookRef previous = std::move(hook)) previous->drop();
  rt::Weak<MiniHint> weak(this);
  Value fade = Value(rt::fn([weak] {
    if (MiniHint* m = weak.get()) {
      Ref<MiniHint> keep(m);
      m->call(ORV_SYM("alpha"), Tween::To(Value(0), record({{"duration", 0.5}})));
    }
  }));
  if (params.isNull()) {
    fade();
    return Value();
  }
  const Value text = Dynamo::get(params, ORV_SYM("text"));
  apply(record({{"lines", array({text.isNull() ? Value("") : text})},
                {"pos", Dynamo::get(params, ORV_SYM("pos"))},
                {"alpha", Tween::To(Value(1), record({{"duration", 0.2}}))}}));
  hook = closures::ProxyHook::make(fade);
  return Value(hook);
}

}  // namespace orv::game::interfaces
