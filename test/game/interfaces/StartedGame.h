#pragma once

// The game started headless on the generated content, the heaviest of the interface fixture tiers
// (support/game/InterfaceTiers.h): the context holds the fonts, the texts, the frames library, the
// input layers, the player data (the first start's profile "DEBUG") and every screen the
// controller registers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/display/Root.h"
#include "framework/display/ui/Layer.h"
#include "game/shell/Main.h"
#include "game/Package.h"
#include "game/player/Profile.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {

using rt::Point;
using rt::Ref;
using rt::Sym;
using rt::Value;

class StartedGame : public orv::game::test::WithPointer<orv::game::test::ProgramTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(contentRoot())) << contentRoot() << " is missing; the build generates it";
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    Context::call(ORV_SYM("profileFolder"), Value(folder.path()));
    main = Main::make(contentRoot());
    program->stage().addChild(main->sprite().get());
    bool hidden = false;
    Context::on(ORV_SYM("loadingScreen.visible"), Value(rt::fn([&hidden](Value v) { hidden = hidden || !toBool(v); })));
    while (!hidden && program->clock.now() < 20) program->frames(1);
    ASSERT_TRUE(hidden) << "the game did not start";
    orv::game::test::countWrites(folder / "profiles.dat", storeWrites);
  }
  void TearDown() override {
    platform::Files::setWriteHook(nullptr);
    main = nullptr;
    ProgramTest::TearDown();
  }

  static Profile& profile() { return *ctx("currentProfile").as<Profile>(); }

  orv::test::TraceCapture quiet;
  platform::test::TempFolder folder;
  Ref<Main> main;
  int storeWrites = 0;
};

}  // namespace orv::game::interfaces::test
