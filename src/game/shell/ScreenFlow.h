#pragma once

#include "runtime/Value.h"

namespace orv::game::screenFlow {

/// The description of `mainStage`: which full-screen background is up, and whether menu music plays.
rt::Value mainStageDescription();

/// The description of `interfaceController`, the machine that moves between every screen and the
/// running level. The dialog texts and the last level's index are read from the context now.
rt::Value interfaceControllerDescription();

/// Builds both machines, defines them as "mainStage" and "interfaceController" and enters the first
/// screen: player creation (seeding the high-score table) when "startWithNewProfile" is true, the
/// main menu otherwise.
void start();

}  // namespace orv::game::screenFlow
