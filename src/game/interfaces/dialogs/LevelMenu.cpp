/*
 * Assembles the pause menu and drives its two motions. A write to `show` leads to `open`, which
 * starts the rise; a write to `close` starts the sink and leaves both the hiding and the reason's
 * event to the end of that tween. The menu therefore stays visible while it sinks, and a listener
 * hears the reason only once it is gone. The tweens and the button factory are static and hold no
 * state, so the results dialog uses them too.
 */
#include "game/interfaces/dialogs/LevelMenu.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Clip;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(LevelMenu, "tests.orvathil.interfaces.LevelMenu") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LevelMenu>(rt::arg(a, 0))); });
}

namespace {

// Heights of the button rows, 50 pixels apart. Shadows and buttons both take their place from
// here, and `construct` indexes it by button, so it needs an entry for each one.
constexpr double kRowY[] = {170, 220, 270, 320};

Value clip(const char* frames, Value pivot, double y = 0) {
  return Value(Entity::create<Clip>(record({{"frames", frames}, {"pivot", std::move(pivot)}, {"y", y}})));
}

}  // namespace

Value LevelMenu::riseTween() {
  return Tween::FromTo(record({{"y", 200}, {"alpha", 0}}), record({{"y", 0}, {"alpha", 1}}),
                       record({{"duration", kMotion}, {"easing", "easeOutBack"}}));
}

// Starts from the resting place where `riseTween` ends, so after a finished rise the body leaves
// without a jump.
Value LevelMenu::sinkTween(const Value& complete) {
  return Tween::FromTo(record({{"y", 0}, {"alpha", 1}}), record({{"y", 400}, {"alpha", 0}}),
                       record({{"duration", kMotion}, {"easing", "easeOutCubic"}, {"complete", complete}}));
}

Value LevelMenu::menuButton(const Value& params) { return rt::createByPath(kMenuButtonClass, params); }

void LevelMenu::construct(const Value& params) {
  Ref<LevelMenu> self(this);
  auto body = rt::Array::make();
  body->push(clip("interface/levelDialog/menuColumn", Alignment::B(Horizontal::HCenter(), Vertical::A(100))));
  // The shadows go in after the column and before the buttons, so that they lie between the two.
  for (double y : kRowY)
    body->push(clip("interface/levelDialog/columnShadow", Alignment::B(Horizontal::HCenter(), Vertical::A(15)), y));
  const char* buttons[][2] = {{"continueBtn", "continue"}, {"restartBtn", "restart"}, {"optionsBtn", "options"}, {"exitBtn", "exit"}};
  // Button i sits on row i: for i = 2 that is "optionsBtn" at y 270 with the text for "options".
  for (size_t i = 0; i < std::size(buttons); ++i)
    body->push(menuButton(record({{"name", buttons[i][0]}, {"y", kRowY[i]}, {"label", localisation::loc(buttons[i][1])}})));

  auto children = rt::Array::make();
  // The tweens move this inner body and not the menu, so the menu keeps its own alignment. The
  // test buttons are added beside the body and stay where they are while it moves.
  children->push(Value(Entity::create<display::Element>(record({{"name", "body"},
                                                                 {"traits", array({Value(Entity::create<Realtime>())})},
                                                                 {"pivot", Alignment::V(Vertical::VCenter())},
                                                                 {"dimensions", Value(rt::Point{200, 400})},
                                                                 {"children", Value(body)}}))));
  for (int n = 0; n <= 4; ++n) {
    // `n` is captured by value, so each button keeps its own number after the loop has moved on.
    // Button 4 stands at y 100 + 50 * 4 = 300.
    Value write = Value(rt::fn([n](Value) { Context::call(ORV_SYM("currentProfile.applyLevelResults"), Value(n)); }));
    children->push(menuButton(record({{"name", "testBtn" + std::to_string(n)},
                                      {"label", std::to_string(n) + " Stars"},
                                      {"x", 400},
                                      {"y", 100 + 50 * n},
                                      {"wires", record({{"visible", "context.testMode"}})},
                                      {"on", record({{"click", write}})}})));
  }

  // Makes a listener that fires `event` on the menu itself. It keeps the pointer and not the text,
  // so pass string literals only.
  auto emitOwn = [this](const char* event) {
    return bound([event](Element& e, const Value&) { e.call(rt::Sym(event), Value()); });
  };
  Value defaults = record({
      {"visible", false},
      {"alignment", Alignment::Center()},
      {"children", Value(children)},
      {"on", record({{"show", bound([](LevelMenu& e, const Value&) { e.open(); })},
                     {"close", bound([](LevelMenu& e, const Value& why) { e.close(why); })},
                     {"body.continueBtn.click",
                      bound([](Element& e, const Value&) { e.call(ORV_SYM("close"), Value("continue")); })},
                     {"body.restartBtn.click", emitOwn("askRestart")},
                     {"body.optionsBtn.click", emitOwn("options")},
                     {"body.exitBtn.click", emitOwn("askExit")}})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

void LevelMenu::open() {
  // Without this test a second `show` would start the rise again and throw an open menu back to y
  // 200. As `visible` stays true during the sink, a `show` in that time is ignored too.
  if (visible()) return;
  apply(record({{"visible", true}, {"body.tween", riseTween()}}));
}

void LevelMenu::close(const Value& reason) {
  // A reason that is no key name still ends the menu; it just fires nothing.
  Value done = rt::whileAlive<LevelMenu>(this, [reason](LevelMenu& menu, const Value&) {
    // Hidden before the reason is fired, so a listener of the reason may `show` the menu again at
    // once; `open` would ignore it while the menu was still visible.
    menu.call(ORV_SYM("visible"), Value(false));
    if (reason.isString() && !reason.str().empty()) menu.call(rt::Sym(reason.str()), Value());
  });
  call(ORV_SYM("body.tween"), sinkTween(done));
}

}  // namespace orv::game::interfaces
