#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/interfaces/ScreenFixture.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/containers/Pool.h"
#include "framework/display/Element.h"
#include "framework/resources/Sounds.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "runtime/Registry.h"
#include "game/mapItems/GRules.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces::test {

/// The screen fixture with what the map's marks reach through the context: their three layers
/// ("jobMarks", "taskMarks", "emissions") in the game layer, the resource list, "paused", and a
/// game sound player (without sounds) that logs every request in `soundRequests`.
class MarkTest : public ScreenTest {
 protected:
  struct SoundRequest {
    std::string name;
    double delay;
  };
  class LoggedSounds : public resources::Sounds {
   public:
    Value playSound(const Value& request) override {
      log->push_back({toString(Dynamo::get(request, Sym("name"))), Dynamo::get(request, Sym("delay")).floatValue()});
      return Sounds::playSound(request);
    }
    std::vector<SoundRequest>* log = nullptr;
  };

  void SetUp() override {
    ScreenTest::SetUp();
    Context::define(Sym("resources"), mapItems::GRules::resources());
    Context::define(Sym("paused"), Value(false));
    for (const char* name : {"taskMarks", "jobMarks", "emissions"}) {
      auto layer = Entity::create<display::Element>(rt::record({{"name", name}}));
      Context::define(Sym(name), Value(layer));
      show(layer, layers[3].get());
    }
    auto player = rt::make<LoggedSounds>();
    player->construct(rt::record({}));
    player->log = &soundRequests;
    Context::define(Sym("gameSounds"), Value(player));
  }

  [[nodiscard]] static display::Element& layer(const char* name) {
    return *Context::lookup(Sym(name)).as<display::Element>();
  }
  [[nodiscard]] static size_t layerSize(const char* name) { return layer(name).children()->size(); }

  void TearDown() override {
    emitter = nullptr;
    ScreenTest::TearDown();
  }

  /// The collected-resources sequence as the map overlay runs it (`MapInterface::showEmission`):
  /// one emission per positive amount from `pool`, each 0.45 s after the one before, with a sound
  /// request in step when `sound` is true.
  void emit(containers::Pool& pool, const Value& resources, const Value& pos, bool sound) {
    if (!emitter) {
      emitter = rt::refCast<MapInterface>(rt::Registry::instance().create("tests.orvathil.interfaces.MapInterface"));
    }
    emitter->emissionsPool = Ref<containers::Pool>(&pool);
    emitter->showEmission(rt::record({{"resources", resources}, {"pos", pos}, {"sound", sound}}));
  }

  /// The map overlay that shows the emissions.
  Ref<MapInterface> emitter;
  std::vector<SoundRequest> soundRequests;
};

}  // namespace orv::game::interfaces::test
