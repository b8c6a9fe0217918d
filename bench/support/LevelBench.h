#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "game/level/Level.h"
#include "game/Package.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/YOrdered.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/BenchProgram.h"
#include "support/Content.h"

namespace orv::bench {

using rt::Ref;
using rt::Value;

/// The solution's clicks of `level` (content/solutions) up to `until` seconds after the start:
/// uid and time.
inline std::vector<std::pair<std::string, double>> solutionClicks(const std::string& level, double until) {
  std::vector<std::pair<std::string, double>> clicks;
  const Value doc = platform::Json::parse(platform::Files::readText(contentRoot() + "solutions/" + level + ".json"));
  rt::forEachItem(Dynamo::get(doc, ORV_SYM("clicks")), [&](const Value& c) {
    const double at = rt::numericValue(Dynamo::get(c, ORV_SYM("at")));
    if (at <= until) clicks.emplace_back(toString(Dynamo::get(c, ORV_SYM("uid"))), at);
  });
  return clicks;
}

/// What the level `level` reaches in the context while it builds and runs, on the generated content: the
/// loading queue, the level files, the real pictures, the rules and their item classes. A class the
/// rules name that is not written yet is stood in for by a plain entity, so the measure follows the
/// item classes as they come.
class LevelBench {
 public:
  /// `root`: another content folder to read (ending in "/").
  explicit LevelBench(std::string level, const std::string& root = contentRoot()) : name_(std::move(level)) {
    game::registerPackage();
    Maths::seed(7);
    game::ContentSetup::define(root, {.pictures = game::ContentSetup::Reading::AtOnce,
                                      .texts = game::ContentSetup::Reading::Queued,
                                      .sounds = game::ContentSetup::Reading::None});
    Context::define(ORV_SYM("gameplay"), game::mapItems::GRules::get());
    const Value standIn = Value(rt::fn([](Value config) {
      return Value(Entity::create(Dynamo::m(config, rt::record({{"strict", false}}))));
    }));
    auto classes = rt::Dict::makeRecord();
    const Value known = game::mapItems::GRules::classMap();
    for (const auto& [name, cls] : known.dict()->entries())
      classes->set(name, cls.isString() ? standIn : cls);
    Context::define(ORV_SYM("classMap"), Value(classes));
    items_ = game::mapItems::YOrdered::create();
    Context::define(ORV_SYM("items"), Value(items_));
    const Value quiet = Value(rt::fn([](Value) {}));
    Context::define(ORV_SYM("gameSounds"), rt::record({{"bookSound", quiet}, {"playSound", quiet}}));
    Context::define(ORV_SYM("speedBoostValue"), Value(1));
    Context::define(ORV_SYM("gameplayMode"), Value("normalMode"));
    Context::define(ORV_SYM("normalModeTimeAddition"), Value(90));
    Context::define(ORV_SYM("paused"), Value(false));
    level_ = Entity::create<game::Level>();
    Context::define(ORV_SYM("level"), Value(level_));
  }
  LevelBench(const LevelBench&) = delete;
  LevelBench& operator=(const LevelBench&) = delete;
  ~LevelBench() {
    level_->drop();
    items_->drop();
  }

  /// Resets the level and runs frames until its build has ended (the level pauses itself then);
  /// false when it never does within `frames`.
  bool load(bench::Program& program, int frames = 600) {
    Context::define(ORV_SYM("paused"), Value(false));
    level_->reset(Value(name_));
    for (int i = 0; i < frames; ++i) {
      program.frame();
      if (rt::toBool(Context::lookup(ORV_SYM("paused")))) return true;
    }
    return false;
  }

  /// As `load`, but a level that is refused or never finishes building ends `state` with the
  /// reason (the refusal's own text) instead of the program.
  bool load(benchmark::State& state, bench::Program& program, int frames = 600) {
    try {
      if (load(program, frames)) return true;
      state.SkipWithError("the level never finished building");
    } catch (const rt::Error& e) {
      state.SkipWithError(e.what());
    }
    return false;
  }

  [[nodiscard]] game::Level& level() const { return *level_; }

 private:
  std::string name_;
  Ref<game::Level> level_;
  Ref<game::mapItems::YOrdered> items_;
};

}  // namespace orv::bench
