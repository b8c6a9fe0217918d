/*
 * Builds a map item from a pixel-wise button on a `Decor`, a `MapItem` job controller and a wired
 * yield. Visibility arrives as "show" or as a false "context.goldenSheepVisible", and both end in
 * `show`. When a job starts, the controller's busy state applies "gather", which puts the button
 * away. The button's enabled flag tells `show` whether there is still something to hide.
 */
#include "game/mapItems/GoldenSheep.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(GoldenSheep, "tests.orvathil.mapItems.GoldenSheep") {
  c.staticMethod("create", [](Value params) { return Value(GoldenSheep::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(GoldenSheep::create(rt::arg(a, 0))); });
}

namespace {

// Wires address these flags from the element, hence the "context." prefix; `yield` reads the same
// two through `Context` without it.
const char* const kBonusComplete = "context.level.level.bonusTaskComplete";
const char* const kBonusExpired = "context.level.level.bonusTimeExpired";

/// Wool only while the bonus can still be earned.
Value yield() {
  if (toBool(Context::lookup(Sym("level.level.bonusTaskComplete"))) ||
      toBool(Context::lookup(Sym("level.level.bonusTimeExpired"))))
    return rt::record({{"gold", 3}, {"goldenWool", Value()}});
  return rt::record({{"gold", 1}, {"goldenWool", 1}});
}

}  // namespace

Ref<GoldenSheep> GoldenSheep::create(const Value& params) { return Entity::create<GoldenSheep>(params); }

void GoldenSheep::construct(const Value& params) {
  Ref<GoldenSheep> self(this);
  const Value own = Dynamo::exclude(params, rt::array({"pivot", "dice", "mirror"}));
  Value button = Value(Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}, {"trapRadius", 30}})));
  Value picture = Value(Decor::create(Dynamo::m(
      rt::record({{"name", "button"}, {"traits", rt::array({button})}, {"extra", rt::array({"appear", "disappear"})}}),
      Dynamo::exclude(params, rt::array({"pos"})))));

  // Entering "busy" applies "gather", so the handler below hides the sheep as soon as its job
  // starts, not when it ends.
  Value controller = Value(MapItem::create(
      rt::record({{"states", rt::record({{"busy", rt::record({{"apply", rt::record({{"gather", Value()}})}})}})}})));
  // The value set at construction would go stale, so a change of either flag runs `yield` again;
  // the flag's own value is ignored.
  Value emission = rt::record({{"on", WireIn::Or(rt::array({WireIn::On(kBonusComplete), WireIn::On(kBonusExpired)}))},
                               {"pass", rt::fn([](Value) { return yield(); })}});
  Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>()), controller})},
      {"on", rt::record({{"show", rt::whileAlive(this, &GoldenSheep::show)},
                         {"gather", rt::whileAlive(this, [](GoldenSheep& s, const Value&) { s.gather(); })},
                         {"context.goldenSheepVisible", rt::whileAlive(this, [](GoldenSheep& s, const Value& v) {
                            // Only a false value acts here: turning the flag on does not bring the
                            // sheep out, that takes "show".
                            if (!toBool(v)) s.show(Value(false));
                          })}})},
      {"wires", rt::record({{"emits", emission}})},
      {"children", rt::array({picture})},
      {"emits", yield()},
  });
  Element::construct(Dynamo::m(description, own));
}

void GoldenSheep::show(const Value& flag) {
  Ref<GoldenSheep> self(this);
  if (toBool(flag)) {
    // A busy sheep, or one already visible, ignores a further show, so the appear sequence isn't
    // restarted.
    if (toString(lookup(ORV_SYM("state"))) == "ready" && !toBool(lookup(ORV_SYM("button.visible")))) {
      call(ORV_SYM("button.enabled"), Value(true));
      call(ORV_SYM("button.appear"), Value());
    }
    return;
  }
  // `gather` has already cleared this flag, so hiding during a job returns here and leaves that
  // job running.
  if (!toBool(lookup(ORV_SYM("button.enabled")))) return;
  call(ORV_SYM("button.enabled"), Value(false));
  if (toBool(lookup(ORV_SYM("button.visible")))) call(ORV_SYM("button.disappear"), Value());
  // The job goes first, then the state returns to "ready", without which the next `show` with true
  // would be refused.
  call(ORV_SYM("dropJob"), Value());
  call(ORV_SYM("state"), Value("ready"));
}

void GoldenSheep::gather() {
  Ref<GoldenSheep> self(this);
  call(ORV_SYM("button.disappear"), Value());
  call(ORV_SYM("button.enabled"), Value(false));
}

}  // namespace orv::game::mapItems
