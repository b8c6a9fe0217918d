#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/Context.h"
#include "game/Package.h"
#include "game/shell/Main.h"
#include "platform/TempFolder.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game::test {

/// A headless program with the game registered, a temporary per-user folder and the controller
/// built on the generated content by `build`; `run` plays frames until the loading screen has gone.
/// For what needs the controller itself, its start or the screens it registers together.
class MainStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(orv::test::contentRoot()))
        << orv::test::contentRoot() << " is missing; the build generates it";
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    Context::call(ORV_SYM("profileFolder"), rt::Value(folder.path()));
  }
  void TearDown() override {
    main = nullptr;
    program.reset();
  }

  void build() {
    main = Main::make(orv::test::contentRoot());
    program->stage().addChild(main->sprite().get());
  }
  /// Plays frames until "loadingScreen.visible" is false or `limit` seconds have passed; answers the
  /// program time it went false at (negative when it did not).
  double run(double limit = 20) {
    double hiddenAt = -1;
    Context::on(ORV_SYM("loadingScreen.visible"), rt::Value(rt::fn([&hiddenAt, this](rt::Value v) {
                  if (!toBool(v) && hiddenAt < 0) hiddenAt = program->clock.now();
                })));
    while (hiddenAt < 0 && program->clock.now() < limit) program->frames(1);
    return hiddenAt;
  }

  orv::test::TraceCapture quiet;
  platform::test::TempFolder folder;
  std::unique_ptr<orv::test::Headless> program;
  rt::Ref<Main> main;
};

}  // namespace orv::game::test
