/*
 * Runs one puff through repeated plays, driven by writes to its keys. A "show" write places the
 * puff, makes it visible and starts a frame tween; the end of that tween applies `complete_`,
 * whose "free" write hides the puff again. The wires copy the emitter's state through `master`,
 * and the layer is joined when `zLayer` is written, not at each show.
 */
#include "game/effects/DustCloud.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"

namespace orv::game::effects {

ORV_DEFINE_CLASS(DustCloud, "tests.orvathil.effects.DustCloud") {
  c.field("zLayer", &DustCloud::zLayer).property("master", &DustCloud::master, &DustCloud::setMaster);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<DustCloud>(rt::arg(a, 0))); });
}

// A value that is not an entity leaves the puff without a master.
void DustCloud::setMaster(const Value& emitter) { master_ = emitter.as<Entity>(); }

void DustCloud::construct(const Value& params) {
  Ref<DustCloud> self(this);
  // Set before `Clip::construct`, because `show` hands this record to its tween and needs it from
  // the first play on.
  complete_ = rt::record({{"frame", "default#0"}, {"free", Value()}});
  Value defaults = rt::record({
      {"on", rt::record({
                 {"zLayer", bound([](DustCloud& e, const Value& z) { e.joinLayer(z); })},
                 {"master.dropped", bound([](Element& e, const Value&) { e.drop(); })},
                 {"show", bound([](DustCloud& e, const Value& p) { e.show(p); })},
                 {"free", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(false)); })},
             })},
      {"wires", rt::record({
                    {"alpha", "master.alpha"},
                    {"paused", "master.paused"},
                    {"pivot", "master.pivot"},
                    {"slowdown", "master.slowdown"},
                    {"free", "context.forceEffectInvisibility"},
                })},
  });
  Clip::construct(Dynamo::m(defaults, params));
}

void DustCloud::joinLayer(const Value& layerName) {
  if (!layerName.isString()) return;
  // Without that layer (a bare context) the puff plays undrawn.
  if (auto* layer = Context::lookup(layerName.sym()).as<Entity>())
    layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(this)})));
}

// Position is written before visibility, so a reused puff does not appear at the spot of its last
// play.
void DustCloud::show(const Value& p) {
  if (!p.isTree()) return;
  Ref<DustCloud> self(this);
  call(ORV_SYM("pos"), Dynamo::get(p, ORV_SYM("pos")));
  call(ORV_SYM("visible"), Value(true));
  // The roll gives 0 to 7, so a puff of the opening burst may begin at frame 5, while a later one
  // begins at 0.
  const int first = toBool(Dynamo::get(p, ORV_SYM("start"))) ? Maths::dice(Value(8)) : 0;
  Value set = Dynamo::get(p, ORV_SYM("frame"));
  call(ORV_SYM("frame"),
       display::PlayMode::Frames(set.isNull() ? Value() : Value(toString(set)),
                                 Tween::FromTo(Value(first), Value(-1), rt::record({{"complete", complete_}}))));
}

}  // namespace orv::game::effects
