/*
 * Wraps a scripted scene in a plain map item. The "image" of the level entry selects a scene
 * class, which is created through the registry by its path and becomes the only child. The item
 * itself keeps the placement and follows the game's pause.
 */
#include "game/mapItems/Custom.h"

#include "framework/Dynamo.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Custom, "tests.orvathil.mapItems.Custom") {
  c.field("zLayer", &Custom::zLayer).field("uid", &Custom::uid).field("paused", &Custom::paused);
  c.staticMethod("create", [](Value params) { return Value(Custom::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Custom::create(rt::arg(a, 0))); });
}

Ref<Custom> Custom::create(const Value& params) { return Entity::create<Custom>(params); }

// An image that is not a string or not in the table gives an empty path, and construct then makes
// an item without children.
std::string Custom::sceneClass(const Value& image) {
  if (!image.isString()) return {};
  static const struct {
    const char* image;
    const char* classPath;
  } kScenes[] = {
      {"colossus", "tests.orvathil.mapItems.FColossus"},
      {"burningShips", "tests.orvathil.mapItems.BurningShips"},
      {"column", "tests.orvathil.mapItems.Column"},
      {"lift", "tests.orvathil.mapItems.Lift"},
      {"tracer", "tests.orvathil.mapItems.DebugTracer"},
  };
  for (const auto& s : kScenes)
    if (image.str() == s.image) return s.classPath;
  return {};
}

void Custom::construct(const Value& params) {
  Ref<Custom> self(this);
  const std::string scene = sceneClass(Dynamo::get(params, ORV_SYM("image")));
  const Value placement = Dynamo::extract(params, rt::array({"pos", "zLayer", "uid"}));
  auto children = rt::Array::make();
  if (!scene.empty()) {
    // The scene gets the rest of the entry, uid included, while pos and zLayer stay with the
    // wrapper, so the offset is not applied twice.
    const Value config = Dynamo::exclude(params, rt::array({"pos", "zLayer"}));
    children->push(Value(rt::Registry::instance().create(scene, rt::Args(&config, 1))));
  }
  const Value description = rt::record({{"zLayer", "items"},
                                        {"wires", rt::record({{"paused", "context.paused"}})},
                                        {"children", Value(children)}});
  // Merged second, a zLayer given in the entry replaces the default "items".
  Element::construct(Dynamo::m(description, placement));
}

}  // namespace orv::game::mapItems
