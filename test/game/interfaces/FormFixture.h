#pragma once

#include <list>
#include <string>
#include <vector>

#include "game/player/ProfileFixture.h"
#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/ui/Layer.h"
#include "framework/resources/FrameSequence.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/KeyCodes.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::test {

/// The profile fixture with what the screens read from the context: one input layer taking the
/// stage's keys, a picture source that answers at once with a blank picture of the size the
/// generated content gives it, empty font records, a small localisation table, test mode off and
/// the fonts loaded.
class FormTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    root = rt::make<platform::Sprite>();
    program->stage().addChild(root.get());
    layer = Entity::create<display::ui::Layer>(rt::record({{"name", "interfaceLayer"}}));
    display::ui::Layer::init(Value(root), rt::array({Value(layer)}), Value());
    Context::define(ORV_SYM("interfaceLayer"), Value(layer));
    Context::define(ORV_SYM("frames"), rt::record({{"lookup", rt::fn([this](Value name, Value done) {
                                                      pictures.push_back(toString(name));
                                                      auto [w, h] = sizeOf(toString(name));
                                                      auto image = rt::make<platform::BitmapData>(w, h);
                                                      done(Value(resources::FrameSequence::single(image)));
                                                      return Value();
                                                    })}}));
    for (const char* font : {"comicsFont", "flyingFont", "bigFont"}) Context::define(rt::Sym(font), rt::record({}));
    Context::define(ORV_SYM("loc"), rt::record({{"player", "Player"},
                                                {"ok", "OK"},
                                                {"cancel", "Cancel"},
                                                {"new", "New"},
                                                {"deleteConfirmation", "Delete"},
                                                {"userAlreadyExists", "Taken"},
                                                {"pickAName", "Name"},
                                                {"choosePlayer", "Players"},
                                                {"scores", "Scores"}}));
    Context::call(ORV_SYM("testMode"), Value(false));
    Context::call(ORV_SYM("fontsLoaded"), Value(true));
  }
  void TearDown() override {
    layer = nullptr;
    root = nullptr;
    ProfileTest::TearDown();
  }

  /// A key pressed and released through the back end, as a player types it, with the text it typed.
  void key(int code, platform::KeyModifiers mods = {}, const std::string& typed = "") {
    program->backend->injectKeyDown(code, mods, typed);
    program->backend->injectKeyUp(code, mods);
  }
  /// Text typed through the back end, as the window system delivers it.
  void type(const std::string& text) { program->backend->injectTextInput(text); }
  /// A character code written as the input layer writes one, past the back end's own filter.
  static void typeCode(int charCode) { Context::call(ORV_SYM("pressed.charCode"), Value(charCode)); }

  /// Records the values written to a context key, as text.
  std::vector<std::string>& record(const char* path) {
    auto& log = logs.emplace_back();
    Context::on(rt::Sym(path), Value(rt::fn([&log](Value v) { log.push_back(toString(v)); })));
    return log;
  }

  static std::pair<int, int> sizeOf(const std::string& name) {
    if (name == "interface/dialogBack") return {600, 380};
    if (name == "interface/pickProfileBack") return {560, 600};
    if (name == "interface/scoreTableBack") return {600, 660};
    if (name == "interface/headerBack") return {340, 64};
    return {40, 40};
  }

  /// The profile store's start-up traces stay out of the test output.
  orv::test::TraceCapture traces;
  Ref<platform::Sprite> root;
  Ref<display::ui::Layer> layer;
  std::vector<std::string> pictures;
  std::list<std::vector<std::string>> logs;
};

}  // namespace orv::game::test
