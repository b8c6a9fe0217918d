#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/FrameRoutine.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "game/effects/EffectsFixture.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"
#include "platform/TempFolder.h"
#include "support/framework/TonePlayer.h"

namespace orv::game::test {

/// A real game sound player that also logs the frame time of each sound it is asked to play.
class TimedSounds : public orv::test::NotingSounds {
 public:
  Value playSound(const Value& x) override {
    if (!x.isListLike()) times.push_back(FrameRoutine::getCurrentTime());
    return NotingSounds::playSound(x);
  }
  /// Forgets the plays noted so far.
  void clear() {
    names.clear();
    handed.clear();
    times.clear();
  }
  std::vector<double> times;
};

/// The scenes' surroundings: a stand-in level whose values entity holds the partner items by uid,
/// a real "gameSounds" player on tones of every sound the scenes book, that logs what it is asked
/// to play with the time, and the map layer "items" the scene item joins.
class SceneTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    values = Entity::create<Entity>(rt::record({{"strict", false}}));
    level = Entity::create<Entity>(rt::record({{"strict", false}, {"level", Value(values)}}));
    Context::define(ORV_SYM("level"), Value(level));
    sounds = rt::make<TimedSounds>();
    sounds->construct(rt::record(
        {{"resources", Value(orv::test::toneFolder(folder.path(), {std::begin(kSceneSounds), std::end(kSceneSounds)}))},
         {"volume", 1}}));
    Context::define(ORV_SYM("gameSounds"), Value(sounds));
  }
  void TearDown() override {
    for (auto& e : made_) e->drop();
    made_.clear();
    values = nullptr;
    level = nullptr;
    sounds = nullptr;
    Context::define(ORV_SYM("level"), Value());
    EffectsTest::TearDown();
  }

  static double now() { return FrameRoutine::getCurrentTime(); }

  /// A partner of the scene, registered in the level under `uid`.
  template <class T = display::Element>
  Ref<T> partner(const char* uid, rt::Point pos) {
    auto e = Entity::create<T>(rt::record({{"strict", false}, {"name", uid}, {"pos", Value(pos)}}));
    values->call(Sym(uid), Value(e));
    made_.emplace_back(e.get());
    return e;
  }

  /// The scene item made by class path, as the level makes it, and put on the map layer; the
  /// fixture drops it at the end unless `keep` is false.
  Ref<display::Element> place(const Value& entry, bool keep = true) {
    const Ref<rt::Object> made = rt::Registry::instance().create("tests.orvathil.mapItems.Custom", rt::Args(&entry, 1));
    Ref<display::Element> item(dynamic_cast<display::Element*>(made.get()));
    items->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(item)})));
    if (keep) made_.emplace_back(item.get());
    return item;
  }

  /// The scene inside a scene item.
  static Ref<display::Element> sceneOf(display::Element& item) {
    auto kids = childrenOf(item);
    return kids.empty() ? nullptr : Ref<display::Element>(dynamic_cast<display::Element*>(kids[0].get()));
  }

  /// Times at which `name` was played.
  [[nodiscard]] std::vector<double> playedAt(const std::string& name) const {
    std::vector<double> out;
    for (size_t i = 0; i < sounds->names.size(); ++i)
      if (sounds->names[i] == name) out.push_back(sounds->times[i]);
    return out;
  }

  static void pause(bool on) { Context::call(ORV_SYM("paused"), Value(on)); }

  Ref<Entity> values;
  Ref<Entity> level;
  static constexpr const char* kSceneSounds[] = {"shipFire",       "lightning",     "enemyLeader",
                                                 "platformStop",   "platformMove",  "ramDeviceHit",
                                                 "colossusBroken", "colossusCrack", "colossusHandBroken"};
  platform::test::TempFolder folder;
  Ref<TimedSounds> sounds;

 private:
  std::vector<Ref<Entity>> made_;
};

}  // namespace orv::game::test
