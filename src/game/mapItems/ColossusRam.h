#pragma once

#include "game/mapItems/Decor.h"

namespace orv::game::mapItems {

/// The battering ram of the colossus scene: a decoration that swings at random, with its impact
/// sound half a second after each swing starts. "forceNeutral" sends it back to its first
/// animation; it keeps switching afterwards.
///
/// Registered as "tests.orvathil.mapItems.ColossusRam".
class ColossusRam : public Decor {
  ORV_CLASS(ColossusRam, Decor)

 public:
  void construct(const Value& params) override;
  static Ref<ColossusRam> create(const Value& params);
};

}  // namespace orv::game::mapItems
