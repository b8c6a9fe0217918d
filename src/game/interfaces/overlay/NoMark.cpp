/*
 * Plays a clip once at a given point and hides it by calling its own `show` with null after a
 * delay. The delay is started by the tween's completion, so its 0.3 s count from the last frame,
 * however long the animation is.
 */
#include "game/interfaces/overlay/NoMark.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/PlayMode.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::record;

ORV_DEFINE_CLASS(NoMark, "tests.orvathil.interfaces.NoMark") {
  c.method("show", &NoMark::show);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<NoMark>(rt::arg(a, 0))); });
}

void NoMark::construct(const Value& params) {
  Clip::construct(Dynamo::m(record({{"frames", "interface/noMark"}, {"visible", false}}), params));
}

void NoMark::show(const Value& pos) {
  Ref<NoMark> self(this);
  if (pos.isNull()) {
    // Writes `visible` alone: a hide still pending is left in place and would merely write false
    // again.
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  // Kept as the clip's animation, so the next frame written (a new show) drops the pending hide.
  Value played = rt::whileAlive(this, [](NoMark& m, const Value&) {
    m.hook_ = Realtime::delayed(rt::whileAlive(&m, [](NoMark& n, const Value&) { n.show(Value()); }), 0.3);
  });
  apply(record({{"visible", true},
                {"pos", pos},
                {"frame", display::PlayMode::Frames(
                              Value("default"), Tween::FromTo(Value(0), Value(-1), record({{"complete", played}})))}}));
}

}  // namespace orv::game::interfaces
