#pragma once

namespace orv::game::interfaces {

/// The class paths of the map items the level map borrows.
inline constexpr const char* kDecorClass = "tests.orvathil.mapItems.Decor";
inline constexpr const char* kWaterClass = "tests.orvathil.mapItems.Water";
inline constexpr const char* kYOrderedClass = "tests.orvathil.mapItems.YOrdered";

}  // namespace orv::game::interfaces
