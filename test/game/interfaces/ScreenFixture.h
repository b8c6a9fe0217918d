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
#include "game/Package.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {

using rt::Ref;
using rt::Sym;
using rt::Value;

using orv::test::contentRoot;

/// The content tier (`ContentTest`: the game's pictures, fonts and texts loaded at once, the shell's
/// four input layers under a root sprite on the stage), with every write of
/// "context.singleMenuSound" logged in `sounds`.
class ScreenTest : public orv::game::test::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    Context::on(Sym("singleMenuSound"), Value(rt::fn([this](Value v) { sounds.push_back(toString(v)); })));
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

  std::vector<std::string> sounds;
};

}  // namespace orv::game::interfaces::test
