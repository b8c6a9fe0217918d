#include "game/mapItems/RCBlockage.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "game/mapItems/Guard.h"
#include "game/mapItems/MapObstacle.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(RCBlockage, "tests.orvathil.mapItems.RCBlockage") {
  c.staticMethod("create", [](Value params) { return Value(RCBlockage::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(RCBlockage::create(rt::arg(a, 0))); });
}

Ref<RCBlockage> RCBlockage::create(const Value& params) { return Entity::create<RCBlockage>(params); }

void RCBlockage::construct(const Value& params) {
  Ref<RCBlockage> self(this);
  const Value own = Dynamo::exclude(params, rt::array({"pivot", "dice", "mirror"}));
  Value states = rt::record({
      {"ready", rt::record({{"apply", rt::record({{"alpha", 1}})}})},
      {"disabled", rt::record({{"apply", rt::record({{"button.disappear", Value()}})}})},
  });
  // `hint` is the job controller's key, so the controller hears every write of it, a null one
  // included; an entry without the key writes nothing and leaves the blockage clickable.
  Value follow = bound([](Element& e, const Value& hint) { e.call(ORV_SYM("mute"), Value(hint.isNull())); });
  Value controller = Value(MapObstacle::create(rt::record({{"states", states}, {"on", rt::record({{"hint", follow}})}})));
  Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>()), controller})},
      {"children", rt::array({Guard::figure(params, 35)})},
  });
  Element::construct(Dynamo::m(description, own));
}

}  // namespace orv::game::mapItems
