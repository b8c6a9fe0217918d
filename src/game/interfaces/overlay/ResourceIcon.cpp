/*
 * Lays out a picture, an amount and a sign in one centred element and refreshes them from a single
 * record. `construct` builds the children and wires the sign's place to the width of the amount;
 * the `show` handler passes its record to `showValue`, which picks the picture, text and sign, and
 * decides whether the icon is visible. The glow is driven apart from these, by tweens written to
 * `filterStrength`.
 */
#include "game/interfaces/overlay/ResourceIcon.h"

#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/FilterMode.h"
#include "framework/display/Filters.h"
#include "framework/display/Glyphs.h"
#include "game/interfaces/widgets/AmountText.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using rt::Point;

ORV_DEFINE_CLASS(ResourceIcon, "tests.orvathil.interfaces.ResourceIcon") {
  c.field("emitIcon", &ResourceIcon::emitIcon_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ResourceIcon>(rt::arg(a, 0))); });
}

void ResourceIcon::construct(const Value& params) {
  Ref<ResourceIcon> self(this);
  emitIcon_ = false;

  auto pictures = rt::Dict::makeRecord();
  auto addPicture = [&pictures](const Value& name) {
    const std::string n = toString(name);
    pictures->set(Sym(n), Value("interface/icons/" + n));
  };
  // The frames are collected here, once: a `key` given to `show` later has to be one of these
  // names to have a picture.
  const Value iconList = Dynamo::get(params, ORV_SYM("iconList"));
  if (!iconList.isNull()) rt::forEachItem(iconList, addPicture);
  addPicture(Value("goldenWool"));

  // The names of these children and of `content` are segments of the paths used by the wire and by
  // `showValue`, so they have to change together.
  Value icon = Value(Entity::create<display::Clip>(rt::record({{"name", "icon"},
                                                               {"slowdown", 3},
                                                               {"wires", rt::record({{"paused", "context.paused"}})},
                                                               {"frames", Value(pictures)}})));
  Value value = Value(Entity::create<display::Glyphs>(
      Dynamo::m(Context::lookup(ORV_SYM("interfaceFont")), rt::record({{"name", "value"}, {"x", -10}, {"y", -7}}))));
  Value sign = Value(Entity::create<display::Clip>(
      rt::record({{"name", "sign"},
                  {"frames", rt::record({{"plus", "interface/plus"}, {"minus", "interface/minus"}})},
                  {"frame", "plus"},
                  {"x", -22},
                  {"y", -7}})));
  Value content = Value(Entity::create<display::Element>(rt::record(
      {{"name", "content"}, {"alignment", Alignment::Center()}, {"children", rt::array({icon, value, sign})}})));

  // A longer amount pushes the sign further left.
  Value signX = Value(Wire::make(Value("content.value.dimensions"), Value(rt::fn([](Value args) {
                                   const Value size = Dynamo::get(args, ORV_SYM("p0"));
                                   // An amount 40 wide gives -16 - 20 = -36; while the size is not
                                   // a point, its width counts as 0 and the sign stands at -16.
                                   return Value(-16 - 0.5 * (size.isPoint() ? size.pointValue().x : 0.0));
                                 }))));
  Value defaults = rt::record({
      {"pivot", Alignment::Center()},
      {"dimensions", Value(Point{50, 40})},
      {"emitIcon", false},
      {"filterStrength", 0},
      {"filterQuality", 4},
      {"filterColor", 0xFF0000},
      {"filterMode", display::FilterMode::Glow()},
      {"traits", rt::array({Value(Entity::create<Realtime>()), Value(Entity::create<display::Filters>())})},
      {"children", rt::array({content})},
      {"wires", rt::record({{"content.sign.x", signX}})},
      {"on", rt::record({{"show", bound([](ResourceIcon& e, const Value& v) { e.showValue(v); })}})},
  });
  // `iconList` is used up above to make the frames, so it is kept out of the description handed to
  // the element.
  static const Value ownKeys = rt::array({"iconList"});
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, ownKeys)));
}

void ResourceIcon::showValue(const Value& v) {
  Ref<ResourceIcon> self(this);
  if (v.isNull()) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  call(ORV_SYM("content.icon.frame"), Dynamo::get(v, ORV_SYM("key")));
  const Value amount = Dynamo::get(v, ORV_SYM("value"));
  // Without an amount the picture is set but stays hidden.
  if (amount.isNull() || numericValue(amount) == 0) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  call(ORV_SYM("content.value.visible"), Value(true));
  call(ORV_SYM("content.sign.visible"), Value(true));
  // An amount of -25 is shown as 25, since the direction is told by the sign picture, which
  // follows `emitIcon_` and not the number. `fabs` gives a double, so an Int amount also goes
  // through the Float lists of `amountLines`.
  call(ORV_SYM("content.value.lines"), amountLines(Value(std::fabs(numericValue(amount)))));
  call(ORV_SYM("content.sign.frame"), Value(emitIcon_ ? ORV_SYM("plus") : ORV_SYM("minus")));
  // Made visible after the picture, text and sign are set, so the icon does not appear with what
  // it showed before.
  call(ORV_SYM("visible"), Value(true));
  // Tweens are values nobody changes, so every icon shares these.
  static const Value pulse = Tween::FromTo(
      Value(0), Value(kPulseStrength),
      rt::record({{"duration", kPulseHalf},
                  {"complete", rt::record({{"filterStrength", Tween::To(Value(0), rt::record({{"duration", kPulseHalf}}))}})}}));
  static const Value calm = Tween::Now(Value(0));
  // Written on each show that gets this far: an icon used again after a shortage has its pulse
  // replaced by a plain 0 instead of pulsing on.
  call(ORV_SYM("filterStrength"), toBool(Dynamo::get(v, ORV_SYM("shortage"))) ? pulse : calm);
}

}  // namespace orv::game::interfaces
