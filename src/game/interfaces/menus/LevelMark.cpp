/*
 * Builds a level's badge out of nested elements and keeps it in step with the profile through
 * wires. `construct` turns the one-based `index` into a zero-based `level`, which the wire
 * functions capture to compare with `nextLevel` and to pick an entry of `progress`. That entry
 * goes through `starSet`, whose record is written to `apply`. The helpers build the parts under
 * fixed names, and paths such as "body.body.star0.visible" depend on those names and on the
 * nesting of the two bodies.
 */
#include "game/interfaces/menus/LevelMark.h"

#include <algorithm>
#include <array>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/menus/LevelPickerKit.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Alignment;
using rt::array;
using rt::Point;
using rt::record;

ORV_DEFINE_CLASS(LevelMark, "tests.orvathil.interfaces.LevelMark") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LevelMark>(rt::arg(a, 0))); });
}

namespace {

/// Which of the four stars show for each result: one in the middle, two at the sides, three in a
/// row, and the fourth above the middle one.
constexpr std::array<std::array<bool, 4>, 5> kStars = {{
    {false, false, false, false},
    {false, true, false, false},
    {true, false, true, false},
    {true, true, true, false},
    {true, true, true, true},
}};

/// Item `i` of an array or list; null when there is no such item or no list at all.
Value entryAt(const Value& list, int i) {
  // A negative number cast to `size_t` would become a huge index, so it is answered with null
  // before the cast.
  if (i < 0) return Value();
  const auto k = static_cast<size_t>(i);
  if (list.isArray()) return list.array()->get(k);
  if (list.isList()) return k < list.list()->size() ? list.list()->items()[k] : Value();
  return Value();
}

// A star is a child of the inner body, so its wire reads that body's `paused`: one write to
// "body.body.paused" stops the four stars along with the badge.
Value star(const char* name, Point pos) {
  return rt::createByPath(kDecorClass, record({{"name", name},
                                          {"rounded", false},
                                          {"path", "globalMap/star"},
                                          {"dice", array({6, 3, 1, 1})},
                                          {"slowdown", 3},
                                          {"pos", Value(pos)},
                                          {"wires", record({{"paused", "parent.paused"}})}}));
}

/// The badge, its flames, number and stars; moved up and down by its own tween script.
Value innerBody() {
  // Each leg at 12, 13 or 14 pixels per second, drawn apart so that neighbours bob out of step.
  const int down = 12 + Maths::dice(Value(3));
  // Each leg covers 6 pixels, which takes 0.5 s at rate 12 and about 0.43 s at rate 14. The second
  // leg starts at 3, where the first ends, and ends at -3, where the first starts, so the repeat
  // shows no jump.
  const int up = 12 + Maths::dice(Value(3));
  Value bobbing = Tween::Now(Realtime::chain(array({
      RTAction::Twn(Value("y"), Tween::FromTo(Value(-3), Value(3), record({{"rate", down}}))),
      RTAction::Twn(Value("y"), Tween::FromTo(Value(3), Value(-3), record({{"rate", up}}))),
      RTAction::Repeat(Value(0)),
  })));
  // Alpha starts at 0, so the flames stay unseen until the button's `over` state fades them in.
  Value flames = rt::createByPath(kDecorClass, record({{"name", "flames"},
                                                   {"path", "globalMap/globalMark"},
                                                   {"slowdown", 2},
                                                   {"alpha", 0},
                                                   {"extra", array({"appear"})},
                                                   {"traits", array({Value(Entity::create<Realtime>())})}}));
  // The font settings are looked up in the context when the mark is built. The digits are set by
  // `construct` through "body.body.mark.lines", which relies on the name given here.
  Value number = Value(Entity::create<display::Glyphs>(
      Dynamo::m(Context::lookup(ORV_SYM("flyingFont")), record({{"name", "mark"}, {"x", 1}, {"y", 13}, {"rounded", false}}))));
  Value badge = Value(Entity::create<display::Clip>(record({{"frames", "globalMap/globalMarkBasic"}, {"rounded", false}})));
  // Badge, flames, number and stars share this one moving element, so they keep their distances
  // while its `y` bobs. Smaller `y` is higher: `star3` at -42 stands 17 pixels above `star1` at
  // -25.
  return Value(Entity::create<display::Element>(
      record({{"name", "body"},
              {"rounded", false},
              {"traits", array({Value(Entity::create<Realtime>())})},
              {"tween", bobbing},
              {"children", array({badge, flames, number, star("star0", {-14, -30}), star("star1", {1, -25}),
                                  star("star2", {16, -30}), star("star3", {1, -42})})}})));
}

// The paths run from the mark into its inner body. Both fades give only their end value, so a
// pointer that leaves early fades the flames out from the alpha they have reached. The sound
// belongs to `over` alone, so leaving the mark is silent.
Value button() {
  Value up = record({{"body.body.flames.alpha", Tween::To(Value(0), record({{"duration", 0.5}}))},
                     {"body.body.paused", false}});
  Value over = record({{"body.body.flames.alpha", Tween::To(Value(1), record({{"duration", 0.3}}))},
                       {"body.body.flames.appear", Value()},
                       {"body.body.paused", true},
                       {"context.menuSounds.playSound", "mapButtonOver"}});
  return Value(Entity::create<display::ui::Button>(
      record({{"states", record({{"up", record({{"apply", up}})}, {"over", record({{"apply", over}})}})}})));
}

}  // namespace

Value LevelMark::starSet(int result) {
  // The clamp has to come before the cast and the lookup, because the table has rows 0 to 4 only:
  // a result of 7 reads row 4 and shows four stars, and -1 reads row 0 and shows none.
  const auto& shown = kStars[static_cast<size_t>(std::clamp(result, 0, 4))];
  // The four keys are written for every result, the false ones included. When the result goes from
  // 3 to 1 on a change of profile, `star0` and `star2` are hidden again.
  return record({{"body.body.star0.visible", shown[0]},
                 {"body.body.star1.visible", shown[1]},
                 {"body.body.star2.visible", shown[2]},
                 {"body.body.star3.visible", shown[3]}});
}

void LevelMark::construct(const Value& params) {
  const int index = static_cast<int>(numericValue(Dynamo::get(params, ORV_SYM("index"))));
  const int level = index - 1;

  // A mark of a level not reached yet stands still too: its bobbing and twinkling show nowhere,
  // and forty of them cost a frame more than the map's own water.
  Value paused = Value(Wire::make(array({"parent.visible", "state", "visible"}), Value(rt::fn([](Value args) {
                                    // `p0`, `p1` and `p2` hold the watched values in the order of
                                    // the paths given to the wire, so a path added or moved there
                                    // changes these names.
                                    const Value shown = Dynamo::get(args, ORV_SYM("p0"));
                                    const Value state = Dynamo::get(args, ORV_SYM("p1"));
                                    const Value own = Dynamo::get(args, ORV_SYM("p2"));
                                    // `state` is tested for being a string before it is read as
                                    // one; any other value does not pause the mark.
                                    return Value(!toBool(shown) || !toBool(own) ||
                                                 (state.isString() && state.str() == "over"));
                                  }))));
  Value visible = Value(Wire::make(Value("context.currentProfile.nextLevel"), Value(rt::fn([level](Value args) {
                                     const Value next = Dynamo::get(args, ORV_SYM("p0"));
                                     // A null `nextLevel` hides the mark. Mark 5 has level 4, so
                                     // it shows from `nextLevel` 4 on; at 0 only mark 1 shows.
                                     return Value(!next.isNull() && numericValue(next) >= level);
                                   }))));
  Value stars = Value(Wire::make(Value("context.currentProfile.progress"), Value(rt::fn([level](Value args) {
                                   const Value progress = Dynamo::get(args, ORV_SYM("p0"));
                                   return starSet(static_cast<int>(numericValue(entryAt(progress, level))));
                                 }))));
  Value press = Value(rt::fn([level](Value) { Context::call(ORV_SYM("levelPicked"), Value(level)); }));
  Value shadow = Value(Entity::create<display::Clip>(
      record({{"name", "shadow"}, {"frames", "globalMap/markShadow"}, {"x", -7}, {"y", 40}})));
  // The shadow hangs in the outer body and the rest in the inner one, so the shadow stays put
  // while the badge bobs above it.
  Value body = Value(Entity::create<display::Element>(
      record({{"name", "body"}, {"alignment", Alignment::Center()}, {"children", array({shadow, innerBody()})}})));

  Value description = record({
      // `level` and `episode` are kept as plain keys.
      {"strict", false},
      {"pivot", Alignment::Center()},
      {"dimensions", Value(Point{30, 50})},
      {"traits", array({button()})},
      {"on", record({{"mouseDown", press}})},
      {"wires", record({{"body.body.paused", paused}, {"visible", visible}, {"apply", stars}})},
      {"children", array({body})},
      {"body.body.mark.lines", array({Value(std::to_string(index))})},
  });
  Element::construct(Dynamo::m(description, params));
}

}  // namespace orv::game::interfaces
