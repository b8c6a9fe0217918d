#pragma once

#include "runtime/Value.h"

// The parts of the heroes' configurations that several heroes share.
namespace orv::game::heroes {

/// The working modes, each in the eight directions, and "happy" facing nowhere.
rt::Value workingModes();
/// Half the frame rate, a third for standing and picking.
rt::Value workingSlowdowns();
/// The women's running sounds, over the worker's own table.
rt::Value womanRunning();

}  // namespace orv::game::heroes
