#pragma once

#include "runtime/Value.h"

namespace orv::game::interfaces {

using rt::Value;

/// The class paths of the map items the level map borrows.
inline constexpr const char* kDecorClass = "tests.orvathil.mapItems.Decor";
inline constexpr const char* kWaterClass = "tests.orvathil.mapItems.Water";
inline constexpr const char* kYOrderedClass = "tests.orvathil.mapItems.YOrdered";
inline constexpr const char* kMenuButtonClass = "tests.orvathil.interfaces.MenuButton";

/// Creates an instance of `classPath` from `params`, as the registry does. While that class is not
/// registered yet, answers a stand-in that keeps the map usable: a decoration becomes a clip that
/// loops its first animation (path + "0"), any other class a plain `display.Element` built from
/// the same record.
Value createByPath(const char* classPath, const Value& params);

}  // namespace orv::game::interfaces
