#pragma once

// The tiers of the fixtures for the game's screens and widgets, lightest first; a test takes the
// lightest that can show its fault:
// - `InterfaceTest`: the game's classes on a headless program and the shell's four input layers
//   on the stage, no content (widgets that draw shapes);
// - `ContentTest`: that, with the content's pictures, fonts and texts read at once;
// - `PlayerDataTest`: that, with the sound players and the player data of a first start in a
//   folder of its own (settings dialogs that read and save the profile).
// `WithPointer<Tier>` adds the pointer and element helpers a widget test drives the tier with.
// The player forms stand beside them on `FormTest` (game/interfaces/FormFixture.h). What needs the
// controller itself, its start or the screens it registers together starts the game in `MainStart`
// (game/shell/MainFixture.h); a whole level played through the program is the play-through's
// (test/playthrough).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Layer.h"
#include "game/Package.h"
#include "game/player/GameplayModes.h"
#include "game/player/Profile.h"
#include "game/player/ProfileManager.h"
#include "game/shell/ContentSetup.h"
#include "game/shell/Fonts.h"
#include "game/shell/Localisation.h"
#include "platform/TempFolder.h"
#include "platform/display/Sprite.h"
#include "platform/io/Files.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game::test {

/// Loads what a screen finds once the start has run, at once and without the loading queue: the
/// content's pictures, fonts and localisation table under `root`. False when the fonts or the
/// texts did not load.
inline bool loadContentAtOnce(const std::string& root) {
  ContentSetup::define(root, {.pictures = ContentSetup::Reading::AtOnce,
                              .texts = ContentSetup::Reading::AtOnce,
                              .sounds = ContentSetup::Reading::None});
  int loaded = 0;
  const rt::Value done = rt::Value(rt::fn([&loaded](rt::Value) { ++loaded; }));
  fonts::loadFonts(rt::Value(), done);
  localisation::loadLocalisation(rt::Value(), done);
  return loaded == 2;
}

/// Counts from now on the finished writes of the file at `path` into `count`, until the hook is
/// cleared (`platform::Files::setWriteHook(nullptr)`).
inline void countWrites(const std::string& path, int& count) {
  platform::Files::setWriteHook([path, &count](platform::Files::WriteStep step, const std::string& written) {
    if (step == platform::Files::WriteStep::Renamed && written == path) ++count;
  });
}

/// A headless program for the tiers to fill; the program and its context go at the end of each test.
class ProgramTest : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;
  using Point = rt::Point;
  template <class T>
  using Ref = rt::Ref<T>;
  using Sym = rt::Sym;
  using Value = rt::Value;

  void TearDown() override { program.reset(); }

  static std::string contentRoot() { return orv::test::contentRoot(); }
  /// The context's value at a path ("optionsWindow.visible").
  [[nodiscard]] static Value ctx(const char* path) { return Context::lookup(rt::Sym(path)); }

  /// Replaces the frames library with a new one that has loaded nothing yet, so that pictures
  /// asked for from now on arrive on the loading queue, in later frames.
  static void freshFrames() {
    ContentSetup::define(contentRoot(), {.pictures = ContentSetup::Reading::Queued,
                                         .texts = ContentSetup::Reading::None,
                                         .sounds = ContentSetup::Reading::None});
  }

  std::unique_ptr<orv::test::Headless> program;
};

/// The pointer and element helpers of a tier whose program has an "interfaceLayer".
template <class Tier>
class WithPointer : public Tier {
 protected:
  using Point = rt::Point;

  template <class T = display::Element>
  static T& element(const rt::Value& v) {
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
      e = e->children()->lookup(rt::Sym(path.substr(from, dot - from))).as<display::Element>();
      from = dot + 1;
    }
    return element<T>(rt::Value(e));
  }

  /// Shows an element in the interface layer, over what is already there, and lets its pictures
  /// load and its buttons take their places unless `settle` is false.
  template <class T>
  rt::Ref<T> shown(rt::Ref<T> e, bool settle = true) {
    display::ui::Layer::named(rt::Value("interfaceLayer"))
        ->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({rt::Value(e)})));
    if (settle) this->program->advance(0.1);
    return e;
  }

  /// Makes a `T`, shows it in the interface layer and defines it in the context under `name`, as
  /// the controller makes its screens.
  template <class T>
  rt::Ref<T> registered(const char* name) {
    rt::Ref<T> e = shown(Entity::create<T>());
    Context::define(rt::Sym(name), rt::Value(e));
    return e;
  }

  /// The middle of an element on the stage.
  static Point middleOf(const display::Element& e) {
    const platform::Rectangle r = e.globalBounds();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void moveTo(Point p) {
    this->program->backend->injectPointerMove(p.x, p.y);
    this->program->frames(1);
  }
  void press(Point p) {
    moveTo(p);
    this->program->backend->injectPointerDown(p.x, p.y);
    this->program->frames(1);
  }
  void release(Point p) {
    this->program->backend->injectPointerUp(p.x, p.y);
    this->program->frames(1);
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
    Context::on(rt::Sym(path), rt::Value(rt::fn([list = log.get()](rt::Value v) { list->push_back(toString(v)); })));
    return *log;
  }

  std::vector<std::unique_ptr<std::vector<std::string>>> logs;
};

/// The game's classes on a headless program, and the shell's four input layers ("sideScreen",
/// "loadingScreenLayer", "interfaceLayer", "gameLayer") under a root sprite on the stage.
class InterfaceTest : public ProgramTest {
 protected:
  void SetUp() override {
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    root = rt::make<platform::Sprite>();
    program->stage().addChild(root.get());
    auto list = rt::Array::make();
    for (const char* n : {"sideScreen", "loadingScreenLayer", "interfaceLayer", "gameLayer"}) {
      layers.push_back(Entity::create<display::ui::Layer>(rt::record({{"name", n}})));
      list->push(rt::Value(layers.back()));
    }
    display::ui::Layer::init(rt::Value(root), rt::Value(list), rt::Value());
    Context::define(ORV_SYM("interfaceLayer"), rt::Value(layers[2]));
  }
  void TearDown() override {
    layers.clear();
    root = nullptr;
    ProgramTest::TearDown();
  }

  rt::Ref<platform::Sprite> root;
  std::vector<rt::Ref<display::ui::Layer>> layers;
};

/// `InterfaceTest` with the content's pictures, fonts and texts read at once.
class ContentTest : public InterfaceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(contentRoot())) << contentRoot() << " is missing; the build generates it";
    InterfaceTest::SetUp();
    ASSERT_TRUE(loadContentAtOnce(contentRoot())) << "the fonts and the texts load at once without a queue";
  }
};

/// `ContentTest` with the game's sound players (their sounds read at once) and the player data of
/// a first start in a folder of its own, as the controller sets them up: the gameplay modes, the
/// profile store with the provisional profile "DEBUG" current (expert mode, full volumes, full
/// screen), "syncProfiles" saving it, and `storeWrites` counting the store's finished writes.
class PlayerDataTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    ContentSetup::define(contentRoot(), {.pictures = ContentSetup::Reading::None,
                                         .texts = ContentSetup::Reading::None,
                                         .sounds = ContentSetup::Reading::AtOnce});
    GameplayModes::define();
    Context::call(ORV_SYM("profileFolder"), rt::Value(folder.path()));
    // No player-list views: no screen here shows the players.
    profiles = ProfileManager::start(contentRoot(), rt::record({}));
    ASSERT_NE(Context::lookup(ORV_SYM("currentProfile")).as<Profile>(), nullptr);
    countWrites(folder / "profiles.dat", storeWrites);
  }
  void TearDown() override {
    platform::Files::setWriteHook(nullptr);
    profiles = nullptr;
    ContentTest::TearDown();
  }

  static Profile& profile() { return *Context::lookup(ORV_SYM("currentProfile")).as<Profile>(); }

  orv::test::TraceCapture quiet;
  platform::test::TempFolder folder;
  rt::Ref<ProfileManager> profiles;
  int storeWrites = 0;
};

}  // namespace orv::game::test
