#pragma once

#include <string>

#include "runtime/List.h"
#include "runtime/Registry.h"

namespace orv::game::effects {

using rt::Ref;
using rt::Value;

/// The level's player of named one-shot effects: one pool per effect name ("charm", "turmoil",
/// "rain", "lightning", "buildDust", "boostDust", "boostSparkles"), each warmed up with one effect
/// at construction. `show` takes an effect from its pool and starts it at a point; the effect
/// returns itself when it has played, so a level reuses the same few objects. The player owns
/// every effect it made and drops them when it goes.
class ExtraEffects : public rt::Object {
  ORV_CLASS(ExtraEffects, rt::Object)

 public:
  ~ExtraEffects() override;
  /// A player with its seven pools, each holding one effect.
  static Ref<ExtraEffects> make();

  /// Plays the effect `name` at `pos` (map pixels). A position that is not a point shows nothing;
  /// a name without a pool throws "Unknown extra effect: <name>".
  virtual void show(const std::string& name, const Value& pos);

  /// Effect name to its `containers::Pool`.
  Value pools;

  /// Effects made so far, over all pools.
  [[nodiscard]] size_t effectCount() const { return effects_->size(); }

 private:
  // Runs once the player is held: the pools' generators hold it weakly.
  void build();

  Ref<rt::List> effects_ = rt::List::make();
};

}  // namespace orv::game::effects
