/*
 * Supplies the wires that lay indicators out in a row, and a helper that shows hints through the
 * level's map interface. Inside a member, `headPos`, `active` and `step` determine its position
 * and its `tailPos`; between members, each tail feeds the next head, so one member's change
 * travels down the row. Tails jump at once and only positions are animated, so all affected
 * members can start moving together.
 */
#include "game/interfaces/indicators/IndicatorRowKit.h"

#include <memory>
#include <span>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using rt::Point;
using rt::record;

namespace {

constexpr double kInactiveShift = -20;
constexpr double kMoveSeconds = 0.3;

}  // namespace

Value rowMemberWires(double activeShift, const Value& y) {
  const Value moveParams = record({{"duration", kMoveSeconds}, {"easing", "easeInOutSine"}});
  // The wire fires whenever the row settles; a tween is never changed once made, so the same move
  // is handed out again rather than built anew.
  struct LastMove {
    double x = 0;
    Value tween;
  };
  // Shared because the wire's function outlives this call and has to find the last move again each
  // time it runs.
  auto last = std::make_shared<LastMove>();
  Value place = Value(rt::fn([activeShift, y, moveParams, last](Value args) {
    const double head = numericValue(Dynamo::get(args, ORV_SYM("p0")));
    const double x = head + (toBool(Dynamo::get(args, ORV_SYM("p1"))) ? activeShift : kInactiveShift);
    if (y.isNumber()) {
      // The null test covers the first run: `x` starts at 0, so a first target of 0 would
      // otherwise look unchanged and an empty tween would be returned.
      if (last->tween.isNull() || last->x != x) {
        last->x = x;
        last->tween = Tween::To(Value(Point{x, y.floatValue()}), moveParams);
      }
      return last->tween;
    }
    // The target is read when the move starts, so y stays wherever the element is then.
    Value target = Value(rt::fn([x](Value e) {
      auto* entity = e.as<Entity>();
      // An entity without a point for `pos` is moved to y = 0.
      const Value pos = entity ? entity->lookup(ORV_SYM("pos")) : Value();
      return Value(Point{x, pos.isPoint() ? pos.pointValue().y : 0.0});
    }));
    return Tween::To(target, moveParams);
  }));
  // The argument order differs from `place`: here p0 is `active` and p1 is `headPos`, following
  // the list given to this wire. With head 120 and step 120 the tail is 240 while active and 120
  // while not.
  Value tail = Value(rt::fn([](Value args) {
    const double head = numericValue(Dynamo::get(args, ORV_SYM("p1")));
    return Value(toBool(Dynamo::get(args, ORV_SYM("p0"))) ? head + numericValue(Dynamo::get(args, ORV_SYM("p2"))) : head);
  }));
  return record({{"pos", Value(Wire::make(rt::array({"headPos", "active"}), place))},
                 {"tailPos", Value(Wire::make(rt::array({"active", "headPos", "step"}), tail))}});
}

Value rowChainWires(const std::vector<std::string>& names) {
  auto wires = rt::Dict::makeRecord();
  // Starts at the second name, so the first member's `headPos` gets no wire here and a list of
  // none or one yields an empty record. For names a and b the single entry makes "b.headPos"
  // follow "a.tailPos".
  for (size_t i = 1; i < names.size(); ++i) wires->set(Sym(names[i] + ".headPos"), Value(names[i - 1] + ".tailPos"));
  return Value(wires);
}

Value showMapHint(const Value& pos, const Value& text) {
  const Value mapInterface = Context::lookup(ORV_SYM("level.mapInterface"));
  if (mapInterface.isNull()) return Value();
  const Value hint = record({{"pos", pos}, {"text", text}});
  return rt::callField(mapInterface, ORV_SYM("hint"), std::span<const Value>(&hint, 1));
}

}  // namespace orv::game::interfaces
