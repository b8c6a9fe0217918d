#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/mvscore/Models.h"
#include "game/player/GameplayModes.h"
#include "game/Package.h"
#include "game/player/Profile.h"
#include "game/player/ProfileManager.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "runtime/Reflect.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game::test {

using rt::Value;

/// A headless program with the game registered, the mode values defined, a 40-level table and a
/// temporary per-user folder for the profile store. `start` sets the player data up as the
/// controller does.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    Context::call(ORV_SYM("profileFolder"), Value(folder.path()));
    Context::call(ORV_SYM("totalLevels"), Value(40));
    GameplayModes::define();
  }
  void TearDown() override {
    manager = nullptr;
    program.reset();
  }

  ProfileManager& start() {
    manager = ProfileManager::start("./content");
    return *manager;
  }
  [[nodiscard]] std::string storePath() const { return folder / "profiles.dat"; }
  void writeStore(const std::string& text) const { platform::Files::writeText(storePath(), text); }
  [[nodiscard]] std::string readStore() const { return platform::Files::readText(storePath()); }
  [[nodiscard]] bool storeExists() const { return platform::Files::exists(storePath()); }

  [[nodiscard]] std::vector<Ref<Profile>> profiles() const {
    std::vector<Ref<Profile>> out;
    rt::forEachItem(manager->models->filter("profile"), [&](const Value& p) { out.emplace_back(p.as<Profile>()); });
    return out;
  }
  [[nodiscard]] std::vector<std::string> profileNames() const {
    std::vector<std::string> out;
    for (const auto& p : profiles()) out.push_back(toString(p->name));
    return out;
  }
  [[nodiscard]] static Value ctx(const char* key) { return Context::lookup(rt::Sym(key)); }
  [[nodiscard]] static Profile* current() { return ctx("currentProfile").as<Profile>(); }
  /// Creates a player through the context event, as the new-player dialog does.
  static void addPlayer(const char* name) { Context::call(ORV_SYM("newProfile"), Value(name)); }

  platform::test::TempFolder folder;
  std::unique_ptr<orv::test::Headless> program;
  Ref<ProfileManager> manager;
};

}  // namespace orv::game::test
