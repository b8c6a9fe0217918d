#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/shell/ContentSetup.h"
#include "framework/closures/Call.h"
#include "framework/display/Element.h"
#include "game/shell/Fonts.h"
#include "game/shell/Localisation.h"
#include "game/Package.h"
#include "platform/media/SoundMixer.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"

namespace orv::game::interfaces::test {

using rt::Ref;
using rt::Value;

using orv::test::contentRoot;

/// A headless program with the game registered and the context a screen finds when the controller
/// builds it: the loaders on the generated content (pictures, fonts, texts, sounds), the six fonts
/// and the localisation table loaded, test mode off, and a stand-in current profile that keeps
/// whatever is written to it.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    const std::string root = contentRoot();
    ASSERT_TRUE(std::filesystem::is_directory(root))
        << root << " is missing; the build generates it (target orv_content)";
    profile = Entity::create(rt::record({{"strict", false}, {"soundVolume", 1}, {"musicVolume", 1}}));
    Context::define(ORV_SYM("currentProfile"), Value(profile));
    ContentSetup::define(root);
    Context::call(ORV_SYM("testMode"), Value(false));

    Value done;
    auto step = [](closures::HookRef (*f)(const Value&, const Value&)) {
      return Value(rt::fn([f](Value ignored, Value next) { return Value(f(ignored, next)); }));
    };
    closures::Call::grouped(rt::array({step(fonts::loadFonts), step(localisation::loadLocalisation)}), Value(),
                            Value(rt::fn([&done](Value r) { done = r; })));
    for (int i = 0; i < 600 && done.isNull(); ++i) program->frames(1);
    ASSERT_FALSE(done.isNull()) << "the fonts and the texts did not load";
  }
  void TearDown() override {
    profile = nullptr;
    program.reset();
  }

  /// Runs frames until the loading queue has nothing left (pictures and sounds asked for).
  void settle() { program->advance(0.5); }

  [[nodiscard]] static Value ctx(const char* path) { return Context::lookup(rt::Sym(path)); }
  [[nodiscard]] static std::string loc(const char* key) { return toString(localisation::loc(Value(key))); }
  /// The sound files playing now, by file name without folder and extension, in starting order.
  [[nodiscard]] static std::vector<std::string> playing() {
    std::vector<std::string> out;
    for (const auto& channel : platform::SoundMixer::current().channels()) {
      std::string path = channel->sound()->path();
      path = path.substr(path.rfind('/') + 1);
      out.push_back(path.substr(0, path.rfind('.')));
    }
    return out;
  }

  /// The volume of the first channel playing that sound file, or -1 when none plays it.
  [[nodiscard]] static double volumeOf(const std::string& sound) {
    for (const auto& channel : platform::SoundMixer::current().channels()) {
      const std::string& path = channel->sound()->path();
      if (path.size() > sound.size() + 4 && path.compare(path.size() - sound.size() - 4, sound.size(), sound) == 0)
        return channel->transform().volume;
    }
    return -1;
  }
  /// The element reached from `root` through children of these names, or null.
  [[nodiscard]] static display::Element* child(display::Element& root, std::initializer_list<const char*> names) {
    display::Element* at = &root;
    for (const char* n : names) {
      at = at && at->children() ? at->children()->lookup(rt::Sym(n)).as<display::Element>() : nullptr;
    }
    return at;
  }

  /// Records every value written to or fired under a key of an entity.
  struct Log {
    std::vector<std::string> entries;
    HookRef hook;
    Log(Entity& e, const char* key) {
      hook = e.on(rt::Sym(key), Value(rt::fn([this](Value v) { entries.push_back(toString(v)); })));
    }
    [[nodiscard]] size_t size() const { return entries.size(); }
  };

  std::unique_ptr<orv::test::Headless> program;
  Ref<Entity> profile;
};

}  // namespace orv::game::interfaces::test
