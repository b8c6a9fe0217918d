#pragma once

namespace orv::game::effects {

/// Registers every class of the effects package ("tests.orvathil.effects.*"); the game's
/// `registerPackage` calls it. Safe to call more than once.
void registerPackage();

}  // namespace orv::game::effects
