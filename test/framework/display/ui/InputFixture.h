#pragma once

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/DisplayFixture.h"
#include "framework/display/ui/Button.h"
#include "framework/display/ui/Draggable.h"
#include "framework/display/ui/Layer.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"

namespace orv::display::test {

/// The shell's layer set-up on an offscreen stage: "sideScreen", "loadingScreenLayer",
/// "interfaceLayer" and "gameLayer", topmost first, under a root sprite; pointer input is injected
/// into the back end and handled frame by frame.
class InputTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    root = rt::make<platform::Sprite>();
    program->stage().addChild(root.get());
    for (const char* n : {"sideScreen", "loadingScreenLayer", "interfaceLayer", "gameLayer"})
      layers.push_back(Entity::create<ui::Layer>(rt::record({{"name", n}})));
    auto list = rt::Array::make();
    for (const auto& l : layers) list->push(Value(l));
    ui::Layer::init(Value(root), Value(list), Value());
    Context::define(Sym("gameLayer"), Value(game()));
    Context::define(Sym("interfaceLayer"), Value(interface()));
  }
  void TearDown() override {
    layers.clear();
    root = nullptr;
    DisplayTest::TearDown();
  }

  ui::Layer* side() const { return layers[0].get(); }
  ui::Layer* interface() const { return layers[2].get(); }
  ui::Layer* game() const { return layers[3].get(); }

  /// A filled box element with the given traits (a button by default), shown in `layer`.
  Ref<Element> box(ui::Layer* layer, const std::string& name, rt::Point pos, rt::Point size, Value traits = Value()) {
    if (traits.isNull()) traits = rt::array({Value(Entity::create<ui::Button>())});
    auto e = element(rt::record({{"name", name}, {"pos", Value(pos)}, {"dimensions", Value(size)}, {"traits", traits}}));
    auto& g = static_cast<platform::Sprite*>(e->display())->graphics();
    g.beginFill(0x808080);
    g.drawRect(0, 0, size.x, size.y);
    g.endFill();
    if (layer) layer->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(e)})));
    return e;
  }
  static ui::Button* buttonOf(const Ref<Element>& e) {
    return e->traits()->lookup(Sym("Button")).as<ui::Button>();
  }
  static std::string stateOf(const Ref<Element>& e) { return toString(e->lookup(Sym("state"))); }

  /// Lets postponed tile updates run.
  void settle() { program->advance(0.1); }
  /// A pointer move, handled at the next frame.
  void moveTo(double x, double y) {
    program->backend->injectPointerMove(x, y);
    program->frames(1);
  }
  void press(double x, double y) { program->backend->injectPointerDown(x, y); }
  void release(double x, double y) { program->backend->injectPointerUp(x, y); }

  /// Logs the given keys of an entity as "tag:key".
  void watch(Entity& e, const std::string& tag, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
      std::string label = tag + ":" + k;
      e.on(Sym(k), Value(rt::fn([this, label](Value) { events.push_back(label); })));
    }
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }

  rt::Ref<platform::Sprite> root;
  std::vector<Ref<ui::Layer>> layers;
  std::vector<std::string> events;
};

}  // namespace orv::display::test
