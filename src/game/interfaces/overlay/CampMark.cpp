/*
 * Runs the camp arrow on two levels: the mark carries the place and `visible`, while its arrow
 * child carries the bob and the fade. `show` builds a script for the arrow, and the completion of
 * the fade hides the mark again. Each show must therefore restore the arrow's alpha as well as the
 * mark's visibility.
 */
#include "game/interfaces/overlay/CampMark.h"

#include "framework/Dynamo.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::array;
using rt::Point;
using rt::record;

ORV_DEFINE_CLASS(CampMark, "tests.orvathil.interfaces.CampMark") {
  c.method("show", &CampMark::show);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<CampMark>(rt::arg(a, 0))); });
}

void CampMark::construct(const Value& params) {
  // The pause wire and the Realtime trait sit on the arrow because the script runs there, not on
  // the mark.
  Value arrow = Value(Entity::create<display::Clip>(
      record({{"name", "arrow"},
              {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom())},
              {"frames", "interface/campArrow"},
              {"wires", record({{"paused", "context.paused"}})},
              {"traits", array({Value(Entity::create<Realtime>())})}})));
  Element::construct(Dynamo::m(record({{"visible", false}, {"children", array({arrow})}}), params));
}

void CampMark::show(const Value& pos) {
  Ref<CampMark> self(this);
  // The arrow's script is not stopped here; if it still reaches its end, it merely writes
  // `visible` false once more.
  if (pos.isNull()) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  Value hide = rt::whileAlive(this, [](CampMark& m, const Value&) { m.call(ORV_SYM("visible"), Value(false)); });
  // Built anew for each show, since a script binds to its entity and counts its repeats once. Five
  // repeats after the first run make 6 bobs of 0.6 s, or 3.6 s, before the 0.2 s fade.
  Value script = Realtime::chain(array({
      RTAction::Twn(Value("pos"), Tween::To(Value(Point{0, 10}), record({{"duration", 0.3}}))),
      RTAction::Twn(Value("pos"), Tween::To(Value(Point{0, -10}), record({{"duration", 0.3}}))),
      RTAction::Repeat(Value(5)),
      RTAction::Twn(Value("alpha"), Tween::To(Value(0), record({{"duration", 0.2}, {"complete", hide}}))),
  }));
  // The alpha as a tween of no time: it also ends the fade-out of an earlier show, whose
  // completion would otherwise hide the mark just shown.
  apply(record(
      {{"visible", true}, {"pos", pos}, {"arrow.alpha", Tween::Now(Value(1))}, {"arrow.tween", Tween::Now(script)}}));
}

}  // namespace orv::game::interfaces
