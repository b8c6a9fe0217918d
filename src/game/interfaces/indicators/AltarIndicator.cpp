/*
 * Builds one altar's member of the row: an arrow panel, the god's emblem and the shard display
 * that counts the effect down. The shared row wires move it and pass its end to the next member,
 * while one extra wire turns the altar's effect flag into `active`. That same field decides
 * whether hovering the panel shows a hint, so the flag drives both place and hint.
 */
#include "game/interfaces/indicators/AltarIndicator.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/indicators/AltarEffectIndicator.h"
#include "game/interfaces/indicators/IndicatorRowKit.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(AltarIndicator, "tests.orvathil.interfaces.AltarIndicator") {
  describeRow(c);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<AltarIndicator>(rt::arg(a, 0))); });
}

namespace {

// With `headPos` at 120 an active indicator moves to x = 120 + 120 = 240 and hands 120 + 120 = 240
// on as its tail; an inactive one moves to 100 and passes 120 on unchanged.
constexpr double kActiveShift = 120;
constexpr double kStep = 120;

}  // namespace

void AltarIndicator::construct(const Value& params) {
  Ref<AltarIndicator> self(this);
  // Must come before `Element::construct`, which receives the wires that write these same fields;
  // resetting afterwards could wipe out values they had already delivered.
  resetRow(kStep);
  altar_ = toString(Dynamo::get(params, ORV_SYM("altar")));

  Value back = Value(Entity::create<display::Clip>(record({{"name", "back"},
                                                          {"traits", array({Value(Entity::create<display::ui::Button>())})},
                                                          {"frames", "interface/arrowPanel"},
                                                          {"pivot", Alignment::B(Horizontal::R(Value(0.5)), Vertical::VCenter())}})));
  Value body = Value(Entity::create<display::Clip>(record({{"name", "body"},
                                                          {"x", 60},
                                                          {"slowdown", 3},
                                                          {"wires", record({{"paused", "context.paused"}})},
                                                          {"frames", record({{"altarZeus", "interface/timers/altarZeus"},
                                                                             {"altarAphrodite", "interface/timers/altarAphrodite"},
                                                                             {"altarHermes", "interface/timers/altarHermes"}})},
                                                          {"frame", Value(altar_)}})));
  Value shards = Value(Entity::create<AltarEffectIndicator>(record({{"x", 40}, {"y", -1}, {"altar", Value(altar_)}})));

  // The null y keeps the move horizontal: the row's tween then reads the element's own y when it
  // starts.
  Value wires = rowMemberWires(kActiveShift, Value());
  // An altar name without an effect key gets no `active` wire, so the member stays inactive as
  // `resetRow` left it and takes no room in the row.
  const std::string effect = AltarEffectIndicator::effectKey(altar_);
  if (!effect.empty())
    wires.dict()->set(ORV_SYM("active"), Value(Wire::make(Value("context." + effect), Value(rt::fn([](Value args) {
                                                             // `active` is a bool field, so the flag is converted
                                                             // here rather than passed on as whatever value the
                                                             // context holds.
                                                             return Value(toBool(Dynamo::get(args, ORV_SYM("p0"))));
                                                           })))));
  Value defaults = record({
      {"name", Value(altar_)},
      {"traits", array({Value(Entity::create<Realtime>())})},
      {"wires", wires},
      {"on", record({{"back.mouseOver", bound([](AltarIndicator& indicator, const Value&) {
                        // The hint's text key is the altar's name plus "Effect", such as
                        // "altarZeusEffect". The anchor has to match the name given to the panel
                        // clip above, because `showHint` looks the child up by it and shows
                        // nothing when it is not found.
                        const Value text = localisation::loc(Value(indicator.altar_ + "Effect"));
                        indicator.showHint(ORV_SYM("back"), {0, -30}, text);
                      })},
                     {"back.mouseOut",
                      bound([](AltarIndicator& e, const Value&) { e.hideHint(); })}})},
      {"children", array({back, body, shards})},
  });
  // `altar` has been used up by the name, the emblem, the shards and the effect wire, so it is
  // taken out before the remaining parameters are merged with the defaults.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, array({"altar"}))));
}

}  // namespace orv::game::interfaces
