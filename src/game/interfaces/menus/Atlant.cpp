/*
 * Assembles a map figure from three decorations and ties them together with wires and events. When
 * the figure starts one of its animations, a handler writes that animation's name to the small
 * glow's `frame`, and a wire copies it on to the big glow. Pausing is passed down in steps too,
 * from the parent's visibility to this element's `paused` and from there to each decoration.
 */
#include "game/interfaces/menus/Atlant.h"

#include <string>

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "game/interfaces/menus/LevelPickerKit.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using rt::array;
using rt::record;

ORV_DEFINE_CLASS(Atlant, "tests.orvathil.interfaces.Atlant") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Atlant>(rt::arg(a, 0))); });
}

void Atlant::construct(const Value& params) {
  const Value followParent = record({{"paused", "parent.paused"}});
  auto decor = [&followParent](Value keys) { return rt::createByPath(kDecorClass, Dynamo::m(keys, record({{"wires", followParent}}))); };
  const std::string figure = "globalMap/atlants/" + toString(Dynamo::get(params, ORV_SYM("name"))) + "Atlant";
  Value children = array({
      decor(record({{"name", "thingBig"}, {"path", "globalMap/atlants/atlantManaBig"}, {"count", 3}, {"slowdown", 4}, {"visible", false}})),
      decor(record({{"name", "thing"}, {"path", "globalMap/atlants/atlantMana"}, {"count", 3}, {"slowdown", 4}})),
      decor(record({{"name", "atlant"}, {"path", figure}, {"slowdown", 4}, {"dice", array({5, 1, 1})}})),
  });
  // The glows play whatever the figure plays.
  auto follow = [this](const char* anim) {
    // `anim` is kept as a bare pointer, so it has to be a string literal, as in the three calls
    // below.
    return rt::whileAlive(this, [anim](Atlant& a, const Value&) { a.call(ORV_SYM("thing.frame"), Value(anim)); });
  };
  // `thing` and `thingBig` take opposite values from `big`, so one write to it swaps the two
  // glows.
  Value description = record({
      // `big` and `paused` are kept, so the glows and decorations find them when they wire up.
      {"strict", false},
      {"children", children},
      {"wires", record({{"paused", Value(Wire::not_(Value("parent.visible")))},
                        {"thingBig.frame", "thing.frame"},
                        {"thingBig.visible", "big"},
                        {"thing.visible", Value(Wire::not_(Value("big")))}})},
      {"on", record({{"atlant.anim0Started", follow("anim0")},
                     {"atlant.anim1Started", follow("anim1")},
                     {"atlant.anim2Started", follow("anim2")}})},
  });
  Element::construct(Dynamo::m(description, params));
}

}  // namespace orv::game::interfaces
