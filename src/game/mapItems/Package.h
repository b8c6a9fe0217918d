#pragma once

namespace orv::game::mapItems {

/// Registers every class of the map item package ("tests.orvathil.mapItems.*"); the game's
/// `registerPackage` calls it. Safe to call more than once.
void registerPackage();

}  // namespace orv::game::mapItems
