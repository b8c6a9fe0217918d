#pragma once

#include <string>

#include "framework/Context.h"
#include "framework/resources/Sounds.h"
#include "game/Package.h"
#include "game/level/Level.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/YOrdered.h"
#include "game/shell/ContentSetup.h"
#include "runtime/Value.h"
#include "support/Headless.h"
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

/// A headless program with the game registered, for a level that `makeLevel` builds from its file
/// without the game.
class LevelFileTest : public orv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    game::registerPackage();
  }
  void TearDown() override {
    if (level) level->drop();
    level = nullptr;
    FrameworkTest::TearDown();
  }

  /// Defines what a level's build reads, the level files of the content folder `root` (with its
  /// trailing "/", read on the loading queue), the rules table, the item classes `classMap` and
  /// the level context, then makes the level, "level".
  void makeLevel(const std::string& root, const rt::Value& classMap) {
    ContentSetup::define(root, {.pictures = ContentSetup::Reading::None,
                                .texts = ContentSetup::Reading::Queued,
                                .sounds = ContentSetup::Reading::None});
    Context::define(ORV_SYM("gameplay"), mapItems::GRules::get());
    Context::define(ORV_SYM("classMap"), classMap);
    defineLevelContext();
    level = Entity::create<Level>();
    Context::define(ORV_SYM("level"), rt::Value(level));
  }

  /// Runs frames until the level has paused itself (the end of the build), at most `limit` frames;
  /// answers the frames run, or -1.
  int framesToPause(int limit = 600) {
    for (int n = 1; n <= limit; ++n) {
      program->frames(1);
      if (toBool(Context::lookup(ORV_SYM("paused")))) return n;
    }
    return -1;
  }

  rt::Ref<Level> level;
};

}  // namespace orv::game::test
