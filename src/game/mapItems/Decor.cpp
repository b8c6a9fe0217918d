/*
 * Chooses and plays the sequences of an animated picture, driven by keys the clip handles on
 * itself. construct turns the description into a name-to-asset table, registers the handlers and
 * starts the first sequence. From there a cycle runs: the end of a played sequence, or of a
 * still's wait, sends `nextAnim`, which picks by weighted dice and orders the next one. Forced and
 * appearing sequences go through the same `frame` key and return to the cycle by their `complete`
 * records, while a disappearing one ends by hiding the picture.
 */
#include "game/mapItems/Decor.h"

#include <algorithm>

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/PlayMode.h"
#include "framework/display/Vertical.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::PlayMode;

namespace {

// A record of one key, for completion records whose key is built from a sequence name.
Value single(const std::string& key, const Value& value) {
  auto r = rt::Dict::makeRecord();
  r->set(Sym(key), value);
  return Value(r);
}

// Sends the key instead of calling the method, so a pick after a still goes the same way as one
// ordered by a `complete` record.
void pickNext(display::Element& e, const Value&) { e.call(ORV_SYM("nextAnim"), Value()); }

}  // namespace

ORV_DEFINE_CLASS(Decor, "tests.orvathil.mapItems.Decor") {
  c.field("autoSwitch", &Decor::autoSwitch).field("period", &Decor::period);
  c.staticMethod("create", [](Value description) { return Value(Decor::create(description)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Decor::create(rt::arg(a, 0))); });
}

Ref<Decor> Decor::create(const Value& description) { return Entity::create<Decor>(description); }

// Lists in `more` join those given here and single values replace them, so an `extra` list with
// "appear" yields both "appear" and "disappear".
Ref<Decor> Decor::fire(const Value& more) {
  return create(Dynamo::m(rt::record({
                              {"name", "fire"},
                              {"path", "fx/fire"},
                              {"dice", rt::array({1})},
                              {"extra", rt::array({"disappear"})},
                              {"slowdown", 3},
                              {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(0.8))},
                              {"wires", rt::record({{"paused", "context.paused"}})},
                          }),
                          more));
}

void Decor::construct(const Value& description) {
  Ref<Decor> self(this);
  period = 7.0;
  pivots_ = Dynamo::get(description, ORV_SYM("pivots"));
  defaultPivot_ = Dynamo::hasField(description, ORV_SYM("pivot")) ? Dynamo::get(description, ORV_SYM("pivot"))
                                                                    : display::Alignment::Center();
  disappearance_ = Dynamo::get(description, ORV_SYM("disappearance"));

  // `count` wins over `dice`: 2 gives "anim0" and "anim1" and no picking, and a negative number
  // gives no animations. Without it the number of weights decides, so `dice` [8, 1] also gives
  // two, picked by the decoration itself.
  int count = 0;
  if (Dynamo::hasField(description, ORV_SYM("count"))) {
    count = std::max(0, Dynamo::get(description, ORV_SYM("count")).intValue());
    dice_ = rt::array({1});
    autoSwitch = false;
  } else {
    Value dice = Dynamo::get(description, ORV_SYM("dice"));
    dice_ = dice.isNull() ? rt::array({1}) : Dynamo::array(dice);
    count = static_cast<int>(dice_.array()->size());
    autoSwitch = true;
  }

  const std::string path = toString(Dynamo::get(description, ORV_SYM("path")));
  table_ = rt::Dict::makeHash();
  // With path "fx/fire" and one weight, "anim0" maps to "fx/fire0", and the extra "disappear" to
  // "fx/firedisappear".
  for (int i = 0; i < count; ++i) table_->set(Sym("anim" + std::to_string(i)), Value(path + std::to_string(i)));
  Value extra = Dynamo::get(description, ORV_SYM("extra"));
  if (!extra.isNull())
    rt::forEachItem(extra, [&](const Value& n) { table_->set(Sym(toString(n)), Value(path + toString(n))); });
  current_ = 0;

  const bool appears = table_->exists(ORV_SYM("appear"));
  Value defaults = rt::record({
      {"frames", Value(table_)},
      {"on", rt::record({
                 {"frameSet", bound([](Decor& e, const Value& v) { e.anchor(v); })},
                 {"appear", bound([](Decor& e, const Value&) { e.appear(); })},
                 {"nextAnim", bound([](Decor& e, const Value&) { e.nextAnim(); })},
                 {"force", bound([](Decor& e, const Value& v) { e.force(v); })},
                 {"disappear", bound([](Decor& e, const Value&) { e.disappear(); })},
             })},
      {"visible", !appears},
      {"slowdown", 3},
  });
  // Laid over the defaults, the description can override `slowdown` or `visible`; the keys listed
  // here are kept from the clip.
  static const Value removed = rt::array({"path", "dice", "appear", "disappear"});
  Clip::construct(Dynamo::m(defaults, Dynamo::exclude(description, removed)));

  // A decoration that picks by itself makes its picks and the waits of its stills now, so that
  // its picking in play makes nothing.
  if (autoSwitch) {
    for (int i = 0; i < count; ++i) pickOf(i);
    pickAgain_ = bound(pickNext);
    // Each is made only to be dropped at once: holdStill reuses a routine that is dropped and not
    // stepping.
    for (Ref<FrameRoutine>& kept : stillWaits_) {
      kept = Realtime::delayed(Value(), 0);
      kept->drop();
    }
  }
  // With an "appear" extra nothing is started here; the picture waits for the `appear` order.
  if (!appears) {
    Value first = Dynamo::get(description, ORV_SYM("force"));
    call(ORV_SYM("force"), first.isNull() ? Value("anim0") : first);
  }
}

void Decor::drop() {
  if (Ref<FrameRoutine> f = std::move(fade_)) f->drop();
  for (Ref<FrameRoutine>& kept : stillWaits_) kept = nullptr;
  Clip::drop();
}

// A sequence already in the library is judged by its length alone. One that is not there counts as
// present only while the table names it and the lock still holds keys.
bool Decor::hasSequence(const std::string& name) const {
  if (const Value* s = frames_->find(Sym(name))) {
    auto* sequence = s->as<resources::FrameSequence>();
    return sequence && sequence->get_length() > 0;
  }
  return table_->exists(Sym(name)) && lock_ && lock_->keys() > 0;
}

void Decor::anchor(const Value& sequence) {
  if (sequence.isNull()) return;
  const Sym name(toString(sequence));
  call(ORV_SYM("pivot"), Dynamo::hasField(pivots_, name) ? Dynamo::get(pivots_, name) : defaultPivot_);
}

void Decor::nextAnim() {
  if (!autoSwitch) return;
  Ref<Decor> self(this);
  // With weights 8 and 1, "anim0" follows itself 8 times in 9, while after "anim1" only "anim0" is
  // left.
  current_ = current_ == 0 ? Maths::dice(dice_) : Maths::anotherDiceThrow(dice_, Value(current_));
  const Pick& pick = pickOf(current_);
  const Value* found = frames_->find(pick.name);
  auto* sequence = found ? found->as<resources::FrameSequence>() : nullptr;
  // A sequence that is not in the library takes the still's branch too, so the cycle goes on after
  // `period` seconds instead of waiting for an end that never comes.
  if (sequence && sequence->get_length() > 1) {
    call(ORV_SYM("frame"), pick.playOnce);
  } else {
    call(ORV_SYM("frame"), Value(pick.name));
    // Held as the clip's play routine: the clip counts as playing meanwhile, and any later play
    // stops the clip's routine first, which cancels this pick.
    hook_ = holdStill();
    // The new wait knows nothing of a pause already in force.
    if (paused_) hook_->set_paused(true);
  }
  call(pick.started, Value());
}

// A null name marks a slot not yet filled. The returned reference holds only until a higher index
// makes `picks_` grow; construct fills the range in advance for a decoration that picks by itself.
const Decor::Pick& Decor::pickOf(int index) {
  if (static_cast<size_t>(index) >= picks_.size()) picks_.resize(static_cast<size_t>(index) + 1);
  Pick& pick = picks_[static_cast<size_t>(index)];
  if (pick.name.isNull()) {
    const std::string name = "anim" + std::to_string(index);
    pick.name = Sym(name);
    pick.started = Sym(name + "Started");
    pick.playOnce = PlayMode::Frames(Value(name), Tween::FromTo(Value(0), Value(-1),
                                                                rt::record({{"complete", rt::record({{"nextAnim", Value()}})}})));
  }
  return pick;
}

Ref<FrameRoutine> Decor::holdStill() {
  // Needed when `autoSwitch` was turned on after construction, since construct makes the call only
  // for a decoration that starts with it.
  if (pickAgain_.isNull()) pickAgain_ = bound(pickNext);
  // Kept routines take turns: the one whose call is picking now cannot carry the next wait.
  for (Ref<FrameRoutine>& kept : stillWaits_) {
    if (kept && (!kept->dropped() || kept->stepping() > 0)) continue;
    kept = Realtime::delayed(pickAgain_, period, Value(), kept);
    return kept;
  }
  // Both kept routines are busy, so a fresh one is used this once.
  return Realtime::delayed(pickAgain_, period);
}

void Decor::force(const Value& sequence) {
  if (sequence.isNull()) return;
  const std::string name = toString(sequence);
  // Forcing the sequence already set does nothing and emits no events.
  if (!frameSet_.isNull() && toString(frameSet_) == name) return;
  Ref<Decor> self(this);
  Value complete = Dynamo::m(single(name + "Complete", Value()), rt::record({{"nextAnim", Value()}}));
  const Sym started(name + "Started");
  // Emitted from the tween's start, because the forced play may first wait for the current
  // sequence to end.
  Value start = Value(rt::fn([started](Value clip) {
    if (auto* e = clip.as<Entity>()) e->call(started, Value());
  }));
  Value play = PlayMode::Frames(Value(name), Tween::FromTo(Value(0), Value(-1),
                                                           rt::record({{"start", start}, {"complete", complete}})));
  if (frameSet_.isNull() || toString(frameSet_) == Clip::DEFAULT()) {
    call(ORV_SYM("frame"), play);
    return;
  }
  // The current sequence first runs on to its last frame at full speed.
  call(ORV_SYM("frame"),
       PlayMode::Frames(frameSet_, Tween::To(Value(-1), rt::record({{"slowdown", 1},
                                                                     {"complete", rt::record({{"frame", play}})}}))));
}

void Decor::appear() {
  Ref<Decor> self(this);
  const char* name = hasSequence("appear") ? "appear" : "anim0";
  apply(rt::record({{"visible", true},
                    {"frame", PlayMode::Frames(Value(name),
                                               Tween::FromTo(Value(0), Value(-1),
                                                             rt::record({{"complete", rt::record({{"nextAnim", Value()}})}})))}}));
}

// Tries three ways in turn: the "disappear" sequence, a fade described by `disappearance`, then
// alpha 0 at once. When "disappear" is already the current sequence, the first way is passed over.
void Decor::disappear() {
  Ref<Decor> self(this);
  if (hasSequence("disappear") && !frameSet_.isNull() && toString(frameSet_) != "disappear") {
    Value vanish = PlayMode::Frames(
        Value("disappear"),
        Tween::FromTo(Value(0), Value(-1), rt::record({{"complete", rt::record({{"visible", false}})}})));
    call(ORV_SYM("frame"),
         PlayMode::Frames(frameSet_, Tween::FromTo(Value(frameKey_), Value(-1),
                                                   rt::record({{"slowdown", 1},
                                                               {"complete", rt::record({{"frame", vanish}})}}))));
    return;
  }
  if (!disappearance_.isNull()) {
    fadeOut(Tween::To(Value(0), Dynamo::m(rt::record({{"delay", 0}, {"duration", 0}}), disappearance_)));
    return;
  }
  call(ORV_SYM("alpha"), Value(0));
}

void Decor::fadeOut(const Value& tween) {
  bool animated = false;
  forEachTrait([&](Entity& trait) {
    animated = dynamic_cast<Realtime*>(&trait) != nullptr;
    // Stops at the first match; going on would let a later trait overwrite `animated`.
    return !animated;
  });
  if (animated) {
    call(ORV_SYM("alpha"), tween);
    return;
  }
  // Without an animation trait the fade runs on its own routine, one at a time.
  if (Ref<FrameRoutine> f = std::move(fade_)) f->drop();
  fade_ = Realtime::tween(*this, ORV_SYM("alpha"), tween);
  if (fade_ && paused_) fade_->set_paused(true);
}

}  // namespace orv::game::mapItems
