/*
 * Keeps a high-score table in step with the current profile: a write to currentProfile.progress
 * runs rebuildScores, which sums the results and writes a merged table back through scores. The
 * wires carry the table and the current profile between this model and the context. The definition
 * is merged with the incoming params before Model::construct sees either.
 */
#include "game/player/Config.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Config, "tests.orvathil.Config") {
  c.field("scores", &Config::scores).field("currentProfile", &Config::currentProfile);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Config>(rt::arg(a, 0))); });
}

void Config::construct(const Value& params) {
  Value definition = rt::record(
      {{"fields", rt::array({"currentProfile", "scores"})},
       {"guards", rt::record({{"currentProfile", freshOnly()}})},
       {"on", rt::record({{"currentProfile.progress",
                           rt::whileAlive(this, [](Config& self, const Value& p) { self.rebuildScores(p); })}})},
       {"wires", rt::record({{"context.currentProfile", "currentProfile"},
                             {"currentProfile", "context.currentProfile"},
                             {"context.scores", "scores"}})}});
  Model::construct(Dynamo::m(definition, params));
}

void Config::rebuildScores(const Value& progress) {
  double sum = 0;
  rt::forEachItem(progress, [&](const Value& v) { sum += numericValue(v); });
  auto total = rt::Dict::makeHash();
  // Without a named current profile, total stays empty and the table is still rebuilt. For a named
  // player, progress [3, 2, 0] adds one entry of 5.
  Value player = lookup(ORV_SYM("currentProfile.name"));
  if (!player.isNull()) total->set(rt::Sym(toString(player)), Value(static_cast<int>(sum)));
  Value defaults = Dynamo::get(Context::lookup(ORV_SYM("loc")), ORV_SYM("scoreTable"));
  call(ORV_SYM("scores"), Dynamo::m(Dynamo::m(defaults, scores), Value(total)));
}

}  // namespace orv::game
