#pragma once

#include <string>

#include "game/interfaces/ScreenFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/Glyphs.h"
#include "game/mapItems/GRules.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces::test {

/// The screens' fixture with what the map overlay reads from the context: the twelve resource
/// names, the pause flag and a map layer of 1000 x 700.
class HoverTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Context::define(Sym("resources"), mapItems::GRules::resources());
    Context::define(Sym("paused"), Value(false));
    mapLayer = Entity::create<display::Element>(rt::record({{"dimensions", Value(rt::Point{1000, 700})}}));
    Context::define(Sym("gameLayer"), Value(mapLayer));
  }
  void TearDown() override {
    mapLayer = nullptr;
    ScreenTest::TearDown();
  }

  /// A stand-in map item: any key, with a position.
  static Ref<Entity> item(rt::Point pos) {
    return Entity::create(rt::record({{"strict", false}, {"pos", Value(pos)}, {"progress", 0}}));
  }

  Ref<display::Element> mapLayer;
};

/// The element at a dotted path of child names below `root`.
template <class T = display::Element>
T& at(Entity& root, const char* path) {
  Entity* e = &root;
  for (const Sym name : Sym(path).segments()) {
    auto* parent = dynamic_cast<display::Element*>(e);
    e = parent && parent->children() ? parent->children()->lookup(name).as<Entity>() : nullptr;
    if (!e) break;
  }
  auto* found = dynamic_cast<T*>(e);
  if (!found) throw rt::Error(Value(std::string("nothing at ") + path));
  return *found;
}

/// The first line a glyph text shows ("" for none).
inline std::string firstLine(Entity& root, const char* path) {
  const Value lines = at<display::Glyphs>(root, path).lines();
  if (lines.isNull() || rt::itemsOf(lines).empty()) return "";
  return rt::toString(rt::itemsOf(lines).front());
}

}  // namespace orv::game::interfaces::test
