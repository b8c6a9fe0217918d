#pragma once

// The game started headless on the generated content, for the tests of its screens and widgets:
// the context holds the fonts, the texts, the frames library, the input layers, the player data
// (the first start's profile "DEBUG") and every screen the controller registers.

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
#include "game/shell/ContentSetup.h"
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

namespace orv::game::interfaces::test {

using rt::Point;
using rt::Ref;
using rt::Sym;
using rt::Value;

class StartedGame : public ::testing::Test {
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
    platform::Files::setWriteHook([this](platform::Files::WriteStep step, const std::string& path) {
      if (step == platform::Files::WriteStep::Renamed && path == folder / "profiles.dat") ++storeWrites;
    });
  }
  void TearDown() override {
    platform::Files::setWriteHook(nullptr);
    main = nullptr;
    program.reset();
  }

  static std::string contentRoot() { return orv::test::contentRoot(); }

  static Value ctx(const char* path) { return Context::lookup(Sym(path)); }
  static Profile& profile() { return *ctx("currentProfile").as<Profile>(); }
  template <class T = display::Element>
  static T& element(const Value& v) {
    T* e = v.as<T>();
    EXPECT_NE(e, nullptr);
    return *e;
  }
  /// The element at a path of child names below `root` ("content.fullScreen.checkBox").
  template <class T = display::Element>
  static T& at(display::Element& root, const std::string& path) {
    display::Element* e = &root;
    size_t from = 0;
    while (e && from <= path.size()) {
      const size_t dot = std::min(path.find('.', from), path.size());
      e = e->children()->lookup(Sym(path.substr(from, dot - from))).as<display::Element>();
      from = dot + 1;
    }
    return element<T>(Value(e));
  }

  /// Shows an element in the interface layer, over the screens already there, and lets its
  /// pictures load and its buttons take their places unless `settle` is false.
  template <class T>
  Ref<T> shown(Ref<T> e, bool settle = true) {
    display::ui::Layer::named(Value("interfaceLayer"))
        ->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(e)})));
    if (settle) program->advance(0.1);
    return e;
  }
  /// Replaces the frames library with a new one that has loaded nothing yet, so that pictures
  /// asked for from now on arrive on the loading queue, in later frames.
  static void freshFrames() {
    ContentSetup::define(contentRoot(), {.pictures = ContentSetup::Reading::Queued,
                                         .texts = ContentSetup::Reading::None,
                                         .sounds = ContentSetup::Reading::None});
  }

  /// The middle of an element on the stage.
  static Point middleOf(const display::Element& e) {
    const platform::Rectangle r = e.globalBounds();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void moveTo(Point p) {
    program->backend->injectPointerMove(p.x, p.y);
    program->frames(1);
  }
  void press(Point p) {
    moveTo(p);
    program->backend->injectPointerDown(p.x, p.y);
    program->frames(1);
  }
  void release(Point p) {
    program->backend->injectPointerUp(p.x, p.y);
    program->frames(1);
  }
  /// A press and a release over the middle of `e`, then a rest off it.
  void click(const display::Element& e) {
    const Point p = middleOf(e);
    press(p);
    release(p);
    moveTo({1, 1});
  }

  /// Records every value written to a context path, as text.
  std::vector<std::string>& record(const char* path) {
    auto& log = logs.emplace_back(std::make_unique<std::vector<std::string>>());
    Context::on(Sym(path), Value(rt::fn([list = log.get()](Value v) { list->push_back(toString(v)); })));
    return *log;
  }

  orv::test::TraceCapture quiet;
  platform::test::TempFolder folder;
  std::unique_ptr<orv::test::Headless> program;
  Ref<Main> main;
  int storeWrites = 0;
  std::vector<std::unique_ptr<std::vector<std::string>>> logs;
};

}  // namespace orv::game::interfaces::test
