/*
 * Draws one timer shard from layered clips and switches it between lit, fading and frozen. `reset`
 * stores the kind, which doubles as the frame name in the clips, and prepares the record that
 * `turnOff` later applies, so neither the fade nor a frozen look exists before the first `reset`.
 * Freezing swaps the animated front for a still copy and works alongside the fade.
 */
#include "game/interfaces/indicators/TimerShard.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using display::PlayMode;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(TimerShard, "tests.orvathil.interfaces.TimerShard") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<TimerShard>(rt::arg(a, 0))); });
}

namespace {

Value clip(Value description) { return Value(Entity::create<display::Clip>(std::move(description))); }

// For the parts that animate by themselves: they carry the `Realtime` trait, and the wire to
// "context.paused" holds them while the game is paused.
Value animated(const char* name, Value frames, int slowdown) {
  return clip(record({{"name", name},
                      {"frames", std::move(frames)},
                      {"slowdown", slowdown},
                      {"traits", array({Value(Entity::create<Realtime>())})},
                      {"wires", record({{"paused", "context.paused"}})}}));
}

/// A tween is a value nobody changes: one serves every shard.
const Value& fadeOut() {
  // The delay lets the front's closing animation be seen first; the shard is gone 0.3 + 0.5 = 0.8
  // s after it is turned off.
  static const Value fade = Tween::To(Value(0), record({{"delay", 0.3}, {"duration", 0.5}}));
  return fade;
}

}  // namespace

void TimerShard::construct(const Value& params) {
  Ref<TimerShard> self(this);
  // An empty kind marks a shard that has not been reset yet; `turnOff` and `freeze` both test for
  // it.
  kind_.clear();
  // Not every clip has a frame for every kind, and the code that sets frames relies on it: "back"
  // has no "golden", so `reset` uses "shard" there; "glow" has no "shard", so `reset` hides it;
  // "frozen" has no "diamond", so `freeze` stops early. A new kind needs all three looked at.
  const Value children = array({
      clip(record({{"name", "back"},
                   {"frames", record({{"shard", "interface/timers/timerShardBack"}, {"diamond", "interface/timers/timerDiamondBack"}})}})),
      animated("front",
               record({{"shard", "interface/timers/timerShard"},
                       {"diamond", "interface/timers/timerDiamondGold"},
                       {"golden", "interface/timers/timerGolden"}}),
               2),
      clip(record({{"name", "frontMock"},
                   {"frames", record({{"shard", "interface/timers/timerShard"},
                                      {"diamond", "interface/timers/timerDiamond"},
                                      {"golden", "interface/timers/timerGolden"}})}})),
      animated("glow", record({{"golden", "interface/timers/timerGoldenGlow"}, {"diamond", "interface/timers/timerDiamondGlow"}}), 4),
      clip(record({{"name", "frozen"},
                   {"frames", record({{"shard", "interface/timers/timerShardGlow"}, {"golden", "interface/timers/timerShardGlow"}})},
                   {"slowdown", 3},
                   {"visible", false},
                   {"wires", record({{"paused", "context.paused"}})}})),
  });
  // The still copy takes its alpha from the front, so a shard that has been turned off does not
  // reappear when the timer freezes.
  Value defaults = record({
      {"children", children},
      {"on", record({{"reset", bound([](TimerShard& e, const Value& k) { e.reset(k); })},
                     {"turnOff", bound([](TimerShard& e, const Value&) { e.turnOff(); })},
                     {"context.timerFrozen",
                      bound([](TimerShard& e, const Value& f) { e.freeze(toBool(f)); })}})},
      {"wires", record({{"frontMock.alpha", "front.alpha"}})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

void TimerShard::reset(const Value& kind) {
  kind_ = toString(kind);
  // Prepared here because the front's closing animation depends on the kind. It plays from frame 0
  // to the end, which −1 stands for, while both alphas fade; for a plain shard the glow's fade
  // goes unseen, as that clip is hidden.
  turnOff_ = record({{"front.frame", PlayMode::Frames(Value(kind_), Tween::FromTo(Value(0), Value(-1)))},
                     {"front.alpha", fadeOut()},
                     {"glow.alpha", fadeOut()}});
  const bool glows = kind_ == "golden" || kind_ == "diamond";
  // The "#0" puts the front back on its first frame, undoing the closing animation of an earlier
  // turn-off.
  apply(record({{"front.frame", Value(kind_ + "#0")}, {"back.frame", Value(kind_ == "golden" ? std::string("shard") : kind_)}}));
  if (glows) {
    // The glow first runs from a frame drawn by `Maths::dice` to the end, so shards reset together
    // need not glow in step. On completion its frame is set to the bare kind, without a frame
    // number.
    const int start = Maths::dice(Value(10));
    apply(record({{"glow.visible", true},
                  {"glow.alpha", Tween::Now(Value(1))},
                  {"glow.frame", PlayMode::Frames(Value(kind_), Tween::FromTo(Value(start), Value(-1),
                                                                             record({{"complete", record({{"frame", Value(kind_)}})}})))}}));
  } else {
    // A shard that was golden before may be plain now, and its old glow must not show.
    call(ORV_SYM("glow.visible"), Value(false));
  }
  // At once and ending a fade still running from a turn-off just before: a plain write would be
  // overwritten by that fade's next step.
  call(ORV_SYM("front.alpha"), Tween::Now(Value(1)));
}

// `turnOff_` is filled by `reset` alone, so before that there is nothing to apply. The kind is
// kept, and a later freeze still finds its frames.
void TimerShard::turnOff() {
  if (kind_.empty()) return;
  apply(turnOff_);
}

void TimerShard::freeze(bool frozen) {
  apply(record({{"front.visible", !frozen}, {"frontMock.visible", frozen}, {"frozen.visible", frozen}}));
  // Before the first reset the shard has no look to freeze.
  if (kind_.empty()) return;
  // Set on thawing as well as on freezing; the copy is a still of the kind's first frame.
  call(ORV_SYM("frontMock.frame"), Value(kind_ + "#0"));
  // The diamond has no frozen glow. The glow loops only while it shows: a thawed shard keeps a
  // still frame and animates nothing.
  if (kind_ == "diamond") return;
  if (frozen) {
    // The start frame is drawn anew at each freeze, so neighbouring shards need not shimmer
    // together.
    call(ORV_SYM("frozen.frame"),
         PlayMode::Frames(Value(kind_), Tween::FromTo(Value(Maths::dice(Value(75))), Value(-1), record({{"loop", true}}))));
  } else {
    call(ORV_SYM("frozen.frame"), Value(kind_ + "#0"));
  }
}

}  // namespace orv::game::interfaces
