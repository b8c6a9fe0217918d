/*
 * Passes sound requests to whatever the context holds as "gameSounds". A native `Sounds` object is
 * called directly, and any other value is called by name if it has a field for the request.
 * Without either, booking answers null, while playing writes the sound to a context key.
 */
#include "game/mapItems/GameSounds.h"

#include "framework/Context.h"
#include "framework/resources/Sounds.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using rt::Value;

Value bookGameSounds(const Value& names) {
  const Value player = Context::lookup(ORV_SYM("gameSounds"));
  if (auto* sounds = player.as<resources::Sounds>()) return sounds->bookSound(names);
  if (rt::hasField(player, ORV_SYM("bookSound"))) return rt::callField(player, ORV_SYM("bookSound"), rt::Args(&names, 1));
  return Value();
}

Value playGameSound(const Value& sound) {
  const Value player = Context::lookup(ORV_SYM("gameSounds"));
  if (auto* sounds = player.as<resources::Sounds>()) return sounds->playSound(sound);
  if (rt::hasField(player, ORV_SYM("playSound"))) return rt::callField(player, ORV_SYM("playSound"), rt::Args(&sound, 1));
  // A stand-in entity takes the write as a key.
  Context::call(ORV_SYM("gameSounds.playSound"), sound);
  return Value();
}

}  // namespace orv::game::mapItems
