#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Maths.h"
#include "framework/display/Element.h"
#include "framework/resources/Frame.h"
#include "framework/resources/FrameSequence.h"
#include "game/Package.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::game::test {

/// A headless program with the game's classes, a seeded random source, the display layers the
/// effects and decorations join ("items" and "extraEffects" with one child per effect), and a frames
/// library kept in memory: a sequence has `lengths`[name] frames (8 for a name not listed there),
/// and every name asked for is recorded in `asked`.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    Maths::seed(20261214);
    Context::define(ORV_SYM("frames"), rt::record({{"lookup", Value(rt::fn([this](Value name, Value callback) {
                                                       callback(Value(sequence(toString(name))));
                                                       return Value();
                                                     }))}}));
    Context::define(ORV_SYM("paused"), Value(false));
    items = layer("items");
    auto effects = rt::Array::make();
    for (const char* n : {"boostSparkles", "turmoil", "charm", "rain", "lightning"})
      effects->push(Value(Entity::create<display::Element>(rt::record({{"name", n}}))));
    Context::define(ORV_SYM("extraEffects"),
                    Value(Entity::create<display::Element>(rt::record({{"children", Value(effects)}}))));
    // Routines start on a running loop, as in the game.
    program->frames(1);
  }
  void TearDown() override { program.reset(); }

  /// A display layer in the context under `name`.
  static Ref<display::Element> layer(const char* name) {
    auto e = Entity::create<display::Element>();
    Context::define(Sym(name), Value(e));
    return e;
  }

  Ref<resources::FrameSequence> sequence(const std::string& name) {
    asked.push_back(name);
    int n = 8;
    if (auto it = lengths.find(name); it != lengths.end()) n = it->second;
    auto list = rt::Array::make();
    for (int i = 0; i < n; ++i) list->push(Value(resources::Frame::noCrop(rt::make<platform::BitmapData>(8, 8))));
    return resources::FrameSequence::make(list);
  }

  /// Runs whole frames for about `s` seconds.
  void seconds(double s) { program->frames(static_cast<int>(s * 60 + 0.5)); }

  /// The children of a display element, in order.
  static std::vector<Ref<Entity>> childrenOf(Entity& e) {
    std::vector<Ref<Entity>> out;
    if (auto* c = e.lookup(ORV_SYM("children")).as<containers::Collection>())
      c->forEachItem([&](const Value& v) {
        if (auto* child = v.as<Entity>()) out.emplace_back(child);
      });
    return out;
  }

  std::unique_ptr<orv::test::Headless> program;
  Ref<display::Element> items;
  std::map<std::string, int> lengths;
  std::vector<std::string> asked;
};

}  // namespace orv::game::test
