#include "game/workers/StandInHero.h"

#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game::test {

ORV_DEFINE_CLASS(StandInHero, "test.game.StandInHero") {}

Ref<StandInHero> StandInHero::make(const std::string& name) {
  return Entity::create<StandInHero>(rt::record({{"name", name}}));
}

}  // namespace orv::game::test
