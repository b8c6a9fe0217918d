/*
 * Describes an arrow that plays one scripted show and then frees its mark. The `show` handler
 * places the mark, fades the arrow in and starts a script on the arrow; the script's last step
 * calls `free` on the mark. `arrowMark` only returns the description, so another kind of mark can
 * merge it into its own construction, as `construct` does here.
 */
#include "game/interfaces/overlay/BlockerMark.h"

#include "game/interfaces/overlay/MarkLayer.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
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

ORV_DEFINE_CLASS(BlockerMark, "tests.orvathil.interfaces.BlockerMark") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<BlockerMark>(rt::arg(a, 0))); });
}

Value BlockerMark::arrowMark(Element& self, const Arrow& arrow) {
  // The handler outlives this call and `arrow` may be a temporary, as in `construct`, so it
  // captures a copy.
  const Arrow a = arrow;
  Value show = rt::whileAlive(&self, [a](Element& m, const Value& argument) {
    const Point p = rt::Conv<Point>::from(Dynamo::get(argument, ORV_SYM("pos")));
    // Stage y grows downwards: a `pos` of (200, 300) puts the mark at (200, 260). The bob below
    // moves the arrow inside the mark, not the mark itself.
    m.call(ORV_SYM("pos"), Value(Point{p.x, p.y - 40}));
    m.call(ORV_SYM("arrow.alpha"), Tween::FromTo(Value(0), Value(1), record({{"duration", 0.3}})));
    // The callback ends up in a script on the mark's own child; a strong reference there would
    // close a cycle and keep the mark alive.
    rt::Weak<Element> weak(&m);
    Value done = Value(rt::fn([weak](Value) {
      if (Element* e = weak.get()) {
        Ref<Element> keep(e);
        e->call(ORV_SYM("free"), Value());
      }
    }));
    // A fresh script per show: a script binds to its entity and counts its repeats only once.
    Value script = Realtime::chain(array({
        RTAction::Twn(Value("pos"), Tween::To(Value(Point{0, 10}), record({{"duration", a.step}}))),
        RTAction::Twn(Value("pos"), Tween::To(Value(Point{0, -10}), record({{"duration", a.step}}))),
        RTAction::Repeat(Value(a.repeats)),
        RTAction::Twn(Value("alpha"), Tween::To(Value(0), record({{"duration", a.step}}))),
        RTAction::Twn(Value("pos"), Tween::To(Value(Point{0, -15}), record({{"duration", 0.5}, {"complete", done}}))),
    }));
    // With a step of 0.2 and one repeat this is 4 legs or 0.8 s of bobbing, then 0.2 s of fading.
    // The last 0.5 s move an arrow already transparent and so act as a delay before `free`.
    m.call(ORV_SYM("arrow.tween"), Tween::Now(script));
  });
  // Leaves the arrow's position alone, so the next show bobs from wherever the last one stopped.
  Value free =
      rt::whileAlive(&self, [](Element& m, const Value&) { m.call(ORV_SYM("arrow.alpha"), Tween::Now(Value(0))); });
  Value arrowClip = Value(Entity::create<display::Clip>(
      record({{"name", "arrow"},
              {"frames", arrow.frames},
              {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom())},
              {"traits", array({Value(Entity::create<Realtime>())})}})));
  return record({{"children", array({arrowClip})}, {"on", record({{"show", show}, {"free", free}})}});
}

void BlockerMark::construct(const Value& params) {
  Element::construct(Dynamo::m(arrowMark(*this, {"interface/blockingArrow", 0.2, 1}), params));
  // Joins the layer after Element::construct, when the mark's children and handlers are in place.
  joinMarkLayer(*this, ORV_SYM("jobMarks"));
}

}  // namespace orv::game::interfaces
