#include "game/interfaces/LevelPickerKit.h"

#include <span>
#include <string>
#include <string_view>

#include "framework/Dynamo.h"
#include "framework/display/Clip.h"
#include "framework/display/Element.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace orv::game::interfaces {

Value createByPath(const char* classPath, const Value& params) {
  auto& registry = rt::Registry::instance();
  if (registry.findClass(classPath)) return Value(registry.create(classPath, std::span<const Value>(&params, 1)));
  if (std::string_view(classPath) == kDecorClass) {
    // The decoration's own keys mean nothing to a clip.
    static const Value decorKeys = rt::array({"path", "dice", "count", "extra"});
    // The first animation is the path with "0" added: "map/tree" gives "map/tree0".
    const std::string first = toString(Dynamo::get(params, ORV_SYM("path"))) + "0";
    Value clip = Dynamo::m(rt::record({{"frames", first}, {"frame", "default"}}), Dynamo::exclude(params, decorKeys));
    return Value(Entity::create<display::Clip>(clip));
  }
  return Value(Entity::create<display::Element>(params));
}

}  // namespace orv::game::interfaces
