#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Element.h"
#include "game/shell/ContentSetup.h"
#include "game/shell/Localisation.h"
#include "platform/media/SoundMixer.h"
#include "runtime/Function.h"
#include "support/game/InterfaceTiers.h"

namespace orv::game::interfaces::test {

using rt::Ref;
using rt::Value;

/// The content tier with the context a screen finds when the controller builds it: the pictures
/// and the sound players on the generated content, both on the loading queue, test mode off, and
/// a stand-in current profile that keeps whatever is written to it.
class DialogTest : public orv::game::test::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    profile = Entity::create(rt::record({{"strict", false}, {"soundVolume", 1}, {"musicVolume", 1}}));
    Context::define(ORV_SYM("currentProfile"), Value(profile));
    // Pictures as well as sounds arrive on the loading queue, as the controller reads them.
    ContentSetup::define(contentRoot(), {.pictures = ContentSetup::Reading::Queued,
                                         .texts = ContentSetup::Reading::None,
                                         .sounds = ContentSetup::Reading::Queued});
    Context::call(ORV_SYM("testMode"), Value(false));
  }
  void TearDown() override {
    profile = nullptr;
    ContentTest::TearDown();
  }

  /// Runs frames until the loading queue has nothing left (pictures and sounds asked for).
  void settle() { program->advance(0.5); }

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

  Ref<Entity> profile;
};

}  // namespace orv::game::interfaces::test
