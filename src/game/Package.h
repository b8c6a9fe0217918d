#pragma once

namespace orv::game {

/// Registers every class and enumeration of the game: its root package ("tests.orvathil.*") and,
/// through their own registration functions, its sub-packages. The game hands it to the program
/// object, which runs it after the framework's packages; safe to call more than once.
void registerPackage();

}  // namespace orv::game
