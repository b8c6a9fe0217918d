#pragma once

#include "framework/Context.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/YOrdered.h"
#include "runtime/Value.h"
#include "support/StubFrames.h"

namespace orv::game::test {

/// What a level and its items read from the context besides the level's own file, for a level
/// built without the game: one-frame pictures, the map layer "items", a game sound player that
/// has no sounds (bookings stay empty, plays start nothing), normal mode with its time addition
/// of 90 s, speed 1, not paused.
inline void defineLevelContext() {
  Context::define(ORV_SYM("frames"), orv::test::oneFrameSource());
  Context::define(ORV_SYM("items"), rt::Value(mapItems::YOrdered::create()));
  auto silent = rt::make<resources::Sounds>();
  silent->construct(rt::record({}));
  Context::define(ORV_SYM("gameSounds"), rt::Value(silent));
  Context::define(ORV_SYM("speedBoostValue"), rt::Value(1));
  Context::define(ORV_SYM("gameplayMode"), rt::Value("normalMode"));
  Context::define(ORV_SYM("normalModeTimeAddition"), rt::Value(90));
  Context::define(ORV_SYM("paused"), rt::Value(false));
}

}  // namespace orv::game::test
