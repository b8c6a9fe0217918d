#pragma once

#include "runtime/Value.h"

namespace orv::game::mapItems {

/// Books `names` (a name or a list of names) on the context's "gameSounds" player; answers the
/// booking hook, or null when there is no player that books.
rt::Value bookGameSounds(const rt::Value& names);

/// Plays a sound on the context's "gameSounds" player (a name, or a record {name, delay, ...});
/// answers the playing fragment when the player hands one back, else null.
rt::Value playGameSound(const rt::Value& sound);

}  // namespace orv::game::mapItems
