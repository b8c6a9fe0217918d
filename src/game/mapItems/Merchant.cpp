/*
 * Assembles a trading post from one parameter record. Options are read first, each with a default
 * for a missing or null key; plate, icon and figure are then created as separate children, and a
 * job controller joins the element as a trait. Element::construct comes last, because it receives
 * the finished children and traits in one merged record. The controller drives the figure only by
 * its name, through the key "button.force", so the name given to the figure and that path have to
 * change together.
 */
#include "game/mapItems/Merchant.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Merchant, "tests.orvathil.mapItems.Merchant") {
  c.staticMethod("create", [](Value params) { return Value(Merchant::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Merchant::create(rt::arg(a, 0))); });
}

namespace {

/// `params`[key], or `fallback` when it is missing or null.
Value given(const Value& params, const char* key, const Value& fallback) {
  const Value v = Dynamo::get(params, Sym(key));
  // Only null selects the fallback, so an explicit false or 0 from the caller is kept.
  return v.isNull() ? fallback : v;
}

}  // namespace

Ref<Merchant> Merchant::create(const Value& params) { return Entity::create<Merchant>(params); }

void Merchant::construct(const Value& params) {
  Ref<Merchant> self(this);
  const bool table = toBool(given(params, "table", Value(true)));
  const double distance = given(params, "tableDistance", Value(23)).floatValue();
  const bool mirrorTable = toBool(given(params, "mirrorTable", Value(false)));
  const bool noTrade = toBool(given(params, "noTrade", Value(false)));
  const double slowdown = given(params, "slowdown", Value(3)).floatValue();
  const bool boostAffected = toBool(given(params, "boostAffected", Value(false)));
  // The plate shows one resource: with several, the last key of `emits`.
  Value offered;
  Dynamo::iterate(Dynamo::get(params, ORV_SYM("emits")), [&](Sym key, const Value&) { offered = Value(key.str()); });

  // These three keys describe the figure and still reach it through `figureParams`; left here,
  // they would act on the whole post as well. The figure in turn goes without "pos" and "visible",
  // which the outer element applies for all its children.
  const Value own = Dynamo::exclude(params, rt::array({"pivot", "dice", "mirror"}));
  Value plate = Value(Entity::create<display::Clip>(rt::record({
      {"visible", table},
      {"frames", "interface/merchantPlate"},
      {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom())},
      {"x", mirrorTable ? -distance : distance},
  })));
  // One frame set for each resource name, so that writing a key of `emits` to the icon's `frame`
  // selects the picture.
  auto icons = rt::Dict::makeHash();
  // The game defines the resource list before any level; a merchant made without it shows no icon.
  const Value resources = Context::lookup(ORV_SYM("resources"));
  if (rt::isIterable(resources)) {
    rt::forEachItem(resources, [&](const Value& name) {
      icons->set(Sym(toString(name)), Value("interface/icons/merchant/" + toString(name)));
    });
  }
  // The icon stays right of the plate on both sides: with a distance of 23, the plate is at 23 and
  // the icon at 27, mirrored they are at -23 and -19.
  Value icon = Value(Entity::create<display::Clip>(rt::record({
      {"visible", table},
      {"name", "icon"},
      {"slowdown", 3},
      {"x", mirrorTable ? 4 - distance : distance + 4},
      {"y", -30},
      {"frame", offered},
      {"frames", Value(icons)},
      {"wires", rt::record({{"paused", "parent.paused"}})},
  })));

  Value button =
      Value(Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}, {"trapRadius", 50}})));
  Value figureParams = Dynamo::m(rt::record({{"name", "button"}, {"extra", rt::array({"trade"})}, {"traits", rt::array({button})}}),
                                 Dynamo::exclude(params, rt::array({"pos", "visible"})));
  if (boostAffected) {
    // A slowdown of 3 with a boost of 2 gives 1.5. A boost of zero or less returns the plain
    // slowdown, which also keeps the division away from zero.
    Value faster = rt::fn([slowdown](Value args) {
      const double boost = Dynamo::get(args, ORV_SYM("boost")).floatValue();
      return Value(boost > 0 ? slowdown / boost : slowdown);
    });
    figureParams = Dynamo::m(
        figureParams,
        rt::record({{"wires", rt::record({{"slowdown", rt::record({{"on", WireIn::Let("context.speedBoostValue", "boost")},
                                                                    {"pass", faster}})}})}}));
  }
  Value figure = Value(Decor::create(figureParams));

  // The "busy" state forces "trade", the sequence listed under `extra` for the figure. With
  // `noTrade` the controller gets null in place of a state table.
  Value trade = noTrade ? Value()
                        : rt::record({{"states", rt::record({{"busy", rt::record({{"apply", rt::record(
                                                                                               {{"button.force", "trade"}})}})}})}});
  Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>()), Value(MapItem::create(trade))})},
      {"children", rt::array({plate, icon, figure})},
  });
  Element::construct(Dynamo::m(description, own));
}

}  // namespace orv::game::mapItems
