#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/interfaces/ScreenFixture.h"
#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/closures/ProxyHook.h"
#include "framework/display/Element.h"
#include "game/mapItems/GRules.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces::test {

/// The screen bench plus what the controller defines before it builds the indicators (the
/// resource list, the basic counters, the task icons, the effect durations) and a stand-in level:
/// "context.level" holds the level values entity "level" and a map interface whose `hint` calls
/// are logged in `hints` and answer hooks that count their drops in `hintDrops`.
class IndicatorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    Context::define(Sym("resources"), mapItems::GRules::resources());
    Context::define(Sym("rBasicIndicators"), rt::array({"materials", "gold", "mana"}));
    Context::define(Sym("taskIcons"), rt::array({"altar", "zeus", "city"}));
    Context::call(Sym("paused"), Value(false));
    Context::call(Sym("testMode"), Value(false));
    values = Entity::create(rt::record({{"strict", false}, {"emitCycleProgress", 0}, {"bonusTimeExpired", false}}));
    Value mapInterface = rt::record({{"hint", Value(rt::fn([this](Value request) {
                                        hints.push_back(request);
                                        return Value(closures::ProxyHook::make(Value(rt::fn([this] { ++hintDrops; }))));
                                      }))}});
    level = Entity::create(rt::record({{"strict", false}, {"level", Value(values)}, {"mapInterface", mapInterface}}));
    Context::define(Sym("level"), Value(level));
  }

  /// Writes a level value, as the running level does.
  void setLevelValue(const char* key, const Value& v) { Context::call(Sym(std::string("level.level.") + key), v); }

  /// Child `i` of an element, in child order.
  static display::Element& childAt(display::Element& e, size_t i) {
    std::vector<Value> all;
    e.children()->forEachItem([&](const Value& c) { all.push_back(c); });
    if (i >= all.size()) throw rt::Error(Value("no child " + std::to_string(i)));
    return *all[i].as<display::Element>();
  }
  /// The child named `path` (dotted) below `e`.
  static display::Element& child(display::Element& e, const std::string& path) {
    display::Element* at = &e;
    size_t from = 0;
    while (at) {
      const size_t dot = path.find('.', from);
      at = at->children()->lookup(Sym(path.substr(from, dot - from))).as<display::Element>();
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
    if (!at) throw rt::Error(Value("no child " + path));
    return *at;
  }

  Ref<Entity> values;
  Ref<Entity> level;
  std::vector<Value> hints;
  int hintDrops = 0;
};

}  // namespace orv::game::interfaces::test
