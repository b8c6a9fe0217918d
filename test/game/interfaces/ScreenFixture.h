#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Layer.h"
#include "game/shell/ContentSetup.h"
#include "game/shell/Fonts.h"
#include "game/shell/Localisation.h"
#include "game/Package.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"

namespace orv::game::interfaces::test {

using rt::Ref;
using rt::Sym;
using rt::Value;

using orv::test::contentRoot;

/// A headless program with the game's packages, the content's pictures, fonts and texts loaded
/// at once (no loading queue), and the shell's four input layers under a root sprite on the
/// stage. Every write of "context.singleMenuSound" is logged in `sounds`.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(contentRoot())) << contentRoot() << " is missing; the build generates it";
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    const std::string path = contentRoot();
    ContentSetup::define(path, {.pictures = ContentSetup::Reading::AtOnce,
                                .texts = ContentSetup::Reading::AtOnce,
                                .sounds = ContentSetup::Reading::None});
    int loaded = 0;
    Value done = Value(rt::fn([&loaded](Value) { ++loaded; }));
    fonts::loadFonts(Value(), done);
    localisation::loadLocalisation(Value(), done);
    ASSERT_EQ(loaded, 2) << "the fonts and the texts load at once without a queue";

    root = rt::make<platform::Sprite>();
    program->stage().addChild(root.get());
    auto list = rt::Array::make();
    for (const char* n : {"sideScreen", "loadingScreenLayer", "interfaceLayer", "gameLayer"}) {
      layers.push_back(Entity::create<display::ui::Layer>(rt::record({{"name", n}})));
      list->push(Value(layers.back()));
    }
    display::ui::Layer::init(Value(root), Value(list), Value());
    Context::define(Sym("interfaceLayer"), Value(layers[2]));
    Context::on(Sym("singleMenuSound"), Value(rt::fn([this](Value v) { sounds.push_back(toString(v)); })));
  }
  void TearDown() override {
    layers.clear();
    root = nullptr;
    program.reset();
  }

  [[nodiscard]] display::ui::Layer& loadingLayer() const { return *layers[1]; }
  [[nodiscard]] display::ui::Layer& interfaceLayer() const { return *layers[2]; }

  /// Shows an element in a layer (the interface layer by default).
  template <class T>
  Ref<T> show(Ref<T> e, display::ui::Layer* layer = nullptr) {
    (layer ? *layer : interfaceLayer()).call(Sym("children"), containers::CUpdate::Append(rt::array({Value(e)})));
    return e;
  }

  /// Lets postponed button tile updates run.
  void settle() { program->advance(0.1); }
  /// A pointer move, handled at the next frame.
  void moveTo(double x, double y) {
    program->backend->injectPointerMove(x, y);
    program->frames(1);
  }
  void click(double x, double y) {
    moveTo(x, y);
    program->backend->injectPointerDown(x, y);
    program->backend->injectPointerUp(x, y);
    program->frames(1);
  }
  /// Draws the stage and answers the picture.
  Ref<platform::BitmapData> render() {
    program->backend->render();
    return program->backend->capture();
  }

  std::unique_ptr<orv::test::Headless> program;
  Ref<platform::Sprite> root;
  std::vector<Ref<display::ui::Layer>> layers;
  std::vector<std::string> sounds;
};

}  // namespace orv::game::interfaces::test
