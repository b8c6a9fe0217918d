/*
 * Turns a list of tile sets into looping water clips, one for each listed cell, and passes them as
 * children to Element::construct. Each clip works out its own position by a wire from its
 * dimensions, so no tile size is needed here. Pausing also goes by wire, from the `paused` field
 * of the water to its tiles.
 */
#include "game/mapItems/Water.h"

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::PlayMode;

namespace {

Value keyOr(const Value& set, const char* key, const Value& fallback) {
  const Value v = Dynamo::get(set, Sym(key));
  return v.isNull() ? fallback : v;
}

// The first pass starts at a random frame; then the sequence loops (backwards when reversed).
Value startMode(bool reverse) {
  // Forward, the first pass goes from k to the last frame and then writes "default", which loops
  // from there on. In reverse that would play forwards again, so completion writes an explicit
  // backward loop instead: k = 4 runs 4 to 0, then from the last frame to 0 repeatedly.
  const Value k(Maths::dice(Value(10)));
  if (!reverse)
    return PlayMode::Frames(Value("default"),
                            Tween::FromTo(k, Value(-1), rt::record({{"complete", rt::record({{"frame", "default"}})}})));
  const Value loop =
      PlayMode::Frames(Value("default"), Tween::FromTo(Value(-1), Value(0), rt::record({{"loop", true}})));
  return PlayMode::Frames(Value("default"),
                          Tween::FromTo(k, Value(0), rt::record({{"complete", rt::record({{"frame", loop}})}})));
}

Value tile(const Value& set, const Value& cell) {
  const std::string type = toString(keyOr(set, "type", Value("seaWater")));
  const Value shiftValue = Dynamo::get(set, ORV_SYM("shift"));
  const rt::Point shift = shiftValue.isNull() ? rt::Point{} : shiftValue.pointValue();
  const double overlap = keyOr(set, "overlap", Value(10)).floatValue();
  // A cell that is no list counts as column 0, row 0, and a missing row counts as 0.
  const std::vector<Value> xy = rt::isIterable(cell) ? rt::itemsOf(cell) : std::vector<Value>();
  const double c = xy.size() > 0 ? xy[0].floatValue() : 0;
  const double r = xy.size() > 1 ? xy[1].floatValue() : 0;
  // Column c starts at c·w less the overlap of each tile before it on both sides.
  Value place = Value(rt::fn([=](Value args) {
    // With a width of 100, an overlap of 10 and no shift, column 0 starts at -10 and column 1 at
    // 70. The first tile ends at 90, so the two share 20 px. Rows follow the same rule with the
    // height.
    const rt::Point size = Dynamo::get(args, ORV_SYM("p0")).pointValue();
    return Value(rt::Point{c * size.x - (2 * c + 1) * overlap + shift.x, r * size.y - (2 * r + 1) * overlap + shift.y});
  }));
  return Value(Entity::create<display::Clip>(rt::record({
      {"frames", Value("animations/custom/water/" + type)},
      {"pivot", Value()},
      {"slowdown", keyOr(set, "slowdown", Value(2))},
      {"mirror", toBool(Dynamo::get(set, ORV_SYM("mirror")))},
      {"wires", rt::record({{"pos", Value(Wire::make(Value("dimensions"), place))}, {"paused", "parent.paused"}})},
      {"frame", startMode(toBool(Dynamo::get(set, ORV_SYM("reverse"))))},
  })));
}

}  // namespace

ORV_DEFINE_CLASS(Water, "tests.orvathil.mapItems.Water") {
  // The tiles read this field by name through "parent.paused", so it has to stay registered.
  c.field("paused", &Water::paused);
  c.constructor([](rt::Args a) { return Ref<Object>(Water::create(rt::arg(a, 0))); });
}

Ref<Water> Water::create(const Value& params) { return Entity::create<Water>(params); }

void Water::construct(const Value& params) {
  auto tiles = rt::Array::make();
  const Value sets = Dynamo::get(params, ORV_SYM("tiles"));
  if (rt::isIterable(sets)) {
    for (const Value& set : rt::itemsOf(sets)) {
      const Value cells = Dynamo::get(set, ORV_SYM("list"));
      // A set without a usable cell list is skipped and the others are still built. Tiles are
      // appended in listing order, which becomes the order of the children.
      if (!rt::isIterable(cells)) continue;
      for (const Value& cell : rt::itemsOf(cells)) tiles->push(tile(set, cell));
    }
  }
  Element::construct(Dynamo::m(rt::record({{"children", Value(tiles)}}), params));
}

}  // namespace orv::game::mapItems
