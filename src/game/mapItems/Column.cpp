/*
 * Moves a platform clip between fixed heights as the stages of another level element are
 * completed. Construction sets up the wires and listeners first, then fills in the emitter and the
 * exit they refer to. A finished stage calls moveTo, whose tween sends "movingSound" at its start
 * and "stopSound" at its end, and the listeners for these start and fade the sound held in
 * moving_. The exit needs no code of its own during a move, because a wire derives its position
 * from the platform's.
 */
#include "game/mapItems/Column.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/resources/SoundFragment.h"
#include "framework/resources/Sounds.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using rt::Point;

ORV_DEFINE_CLASS(Column, "tests.orvathil.mapItems.Column") {
  c.field("exit", &Column::exit).field("emitter", &Column::emitter);
  c.staticMethod("create", [](Value params) { return Value(Column::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Column::create(rt::arg(a, 0))); });
}

Ref<Column> Column::create(const Value& params) { return Entity::create<Column>(params); }

void Column::construct(const Value& params) {
  Ref<Column> self(this);
  const std::string emitterUid = toString(Dynamo::get(params, ORV_SYM("emitter")));
  const std::string exitUid = toString(Dynamo::get(params, ORV_SYM("exit")));
  // Places the exit under the platform: with the platform at (524, 466) it is at (524, 616).
  const Value below = Value(rt::fn([](Value args) {
    return Value(Dynamo::get(args, ORV_SYM("p0")).pointValue() + Point{0, EXIT_BELOW});
  }));
  // The clip comes from its own description only: the rest of the entry is not for it.
  Clip::construct(rt::record({
      {"frames", "animations/custom/column/column"},
      {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::Top())},
      {"exit.visible", true},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"on", rt::record({
                 {"movingSound", bound([](Column& e, const Value&) { e.movingSound(); })},
                 {"stopSound", bound([](Column& e, const Value&) { e.stopSound(); })},
                 {"emitter.doneStage0", bound([](Column& e, const Value&) { e.moveTo(DOWN_Y, 2); })},
                 {"emitter.doneStage1", bound([](Column& e, const Value&) { e.moveTo(UP_Y, 1); })},
             })},
      {"wires", rt::record({
                    {"context.level.level.dropRestQueue", "emitter.interact"},
                    {"context.level.level.resetBoysQueue", "emitter.startedStage2"},
                    {"paused", "context.paused"},
                    {"exit.pos", Value(Wire::make(Value("pos"), below))},
                })},
  }));
  // The params hold only uids; a uid "a" is looked up as "level.level.a". This happens once, here,
  // so the level must already hold both elements when the column is built.
  call(ORV_SYM("emitter"), Context::lookup(Sym("level.level." + emitterUid)));
  call(ORV_SYM("exit"), Context::lookup(Sym("level.level." + exitUid)));
  // The fixed coordinates count from the map origin, so the wrapping item, which may have been
  // placed elsewhere, is moved to (0, 0) before the start position is set.
  on(ORV_SYM("parent.parentChain"), bound([](Element& e, const Value&) {
       e.call(ORV_SYM("parent.pos"), Value(Point{0, 0}));
       e.call(ORV_SYM("pos"), Value(Point{X, START_Y}));
     }),
     true);
  // Held in a local: the player's answer is the only owner of the hook until it is remembered.
  const Value booking = resources::Sounds::book(ORV_SYM("gameSounds"), rt::array({"platformStop", "platformMove"}));
  if (auto* hook = closures::IHook::of(booking)) remember(HookRef(hook));
}

// Gives only the target, so the tween sets out from the current position: 313 px down from 153 to
// 466 in 2 s, then 134 px up to 332 in 1 s.
void Column::moveTo(double y, double seconds) {
  call(ORV_SYM("pos"), Tween::To(Value(Point{X, y}), rt::record({{"duration", seconds},
                                                                 {"start", "movingSound"},
                                                                 {"complete", "stopSound"},
                                                                 {"easing", "easeOutSine"}})));
}

// Keeps the playing fragment so that stopSound can fade it; if play returns something else,
// moving_ is null.
void Column::movingSound() {
  moving_ = Ref<resources::SoundFragment>(
      resources::Sounds::play(ORV_SYM("gameSounds"), Value("platformMove")).as<resources::SoundFragment>());
}

// Moving the reference out empties moving_, so one fragment is faded only once. The stop sound
// plays even when there was none to fade.
void Column::stopSound() {
  if (Ref<resources::SoundFragment> fragment = std::move(moving_)) fragment->forceFadeOut();
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("platformStop"));
}

}  // namespace orv::game::mapItems
