#pragma once

namespace orv::game::interfaces {

/// Registers every class of the screen and widget package ("tests.orvathil.interfaces.*"); the
/// game's `registerPackage` calls it. Safe to call more than once.
void registerPackage();

}  // namespace orv::game::interfaces
