#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/containers/Collection.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Layer.h"
#include "game/shell/Main.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {

using rt::Ref;
using rt::Sym;
using rt::Value;

/// The content tier (`ContentTest`) with a current profile with keyed data only, and a sound player
/// stand-in that records what it is asked to play. `build` puts a level picker into the interface
/// layer, `layer`.
class PickerTest : public orv::game::test::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::is_directory(contentRoot() + "webp/globalMap")) << contentRoot();
    ASSERT_FALSE(Context::lookup(Sym("flyingFont")).isNull());
    ASSERT_FALSE(Main::loc(Value("book")).isNull());

    sounds = Entity::create(rt::record({{"strict", false}}));
    sounds->on(Sym("playSound"), Value(rt::fn([this](Value name) { played.push_back(toString(name)); })));
    Context::define(Sym("menuSounds"), Value(sounds));
    profile = makeProfile(0, Value());
    Context::define(Sym("currentProfile"), Value(profile));
    layer = layers[2];
  }
  void TearDown() override {
    picker = nullptr;
    layer = nullptr;
    profile = nullptr;
    sounds = nullptr;
    ContentTest::TearDown();
  }

  /// A profile stand-in with the two keys the map follows.
  static Ref<Entity> makeProfile(int nextLevel, const Value& progress) {
    return Entity::create(rt::record({{"strict", false}, {"nextLevel", nextLevel}, {"progress", progress}}));
  }

  /// Builds the picker into the layer and lets its pictures and button areas settle.
  void build() {
    picker = Entity::create<LevelPicker>();
    layer->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(picker)})));
    program->advance(0.1);
  }

  [[nodiscard]] Value at(const std::string& path) const { return picker->lookup(Sym(path)); }
  [[nodiscard]] bool shown(const std::string& path) const { return toBool(at(path + ".visible")); }
  /// The mark of level number `index` (1 to 40): the map layer's child after the three figures.
  [[nodiscard]] display::Element* mark(int index) const {
    std::vector<Value> items;
    rt::forEachItem(at("mapItems.children").as<containers::Collection>()->list(), [&](const Value& v) { items.push_back(v); });
    return items.at(static_cast<size_t>(index + 2)).as<display::Element>();
  }

  Ref<display::ui::Layer> layer;
  Ref<Entity> profile;
  Ref<Entity> sounds;
  Ref<LevelPicker> picker;
  std::vector<std::string> played;
};

}  // namespace orv::game::interfaces::test
