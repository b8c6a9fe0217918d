#pragma once

#include <span>

#include "Entity.h"
#include "FrameRoutine.h"
#include "Tween.h"
#include "Wire.h"

namespace orv {

/// The animation trait. An entity that lists a `Realtime` among its traits animates any key to
/// which a `Tween` is written: the trait refuses the write with `Invalid`("tweened"), so the tween
/// is never stored, and starts a frame routine that writes the key's values through the owner's
/// `call` frame by frame. One animation runs per key; a newer one replaces it, starting from the
/// value the old one last wrote. The key "tween" takes a tween of several keys at once (a record
/// target) or a script (`Tween.Now`(`Realtime.chain`(...))).
///
/// Writing "paused" on the owner pauses and resumes its animations without a jump; dropping the
/// owner, or releasing it, stops them. Animations hold their entity weakly: one whose entity is gone
/// or dropped stops on its next frame without writing.
///
///     auto owner = Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(Entity::create<Realtime>())})}}));
///     owner->call("x", Tween::To(10, rt::record({{"duration", 1}, {"complete", "arrived"}})));
///
/// The statics are the tween engine and its helpers; they are also reachable by name.
class Realtime : public Entity {
  ORV_CLASS(Realtime, Entity)

 public:
  ~Realtime() override;
  void construct(const Value& params) override;
  /// A `Tween` starts an animation (or, under "tween", expands) and answers `Invalid`("tweened");
  /// any other value passes on to `Entity`.
  Value applySingleKey(Sym key, const Value& value) override;
  [[nodiscard]] bool passesQuietly(Sym key, const Value& value) const override;

  [[nodiscard]] bool paused() const { return paused_; }
  /// Key name to the routine that animates it; null before the first animation and after a drop.
  /// Finished routines stay listed until some key starts a new animation; the trait keeps a few
  /// of those that leave for the next animations of any key to run on. The list and a routine for
  /// the first animation are made with the trait, so that it starts in play without making them.
  [[nodiscard]] const Ref<rt::Dict>& tweens() const { return tweens_; }

  // ---- The tween engine

  /// Starts animating `key` of `entity` (read with its `lookup`, written with its `call`) and answers
  /// the running routine, created unpaused; null for a `Now` (written at once when its value is not
  /// null) and for a `Sequence` that carries a sequence. A `Sequence` of null is a pure timer: delay,
  /// start and complete, no write. Throws "Not a Tween" for any other value.
  ///
  /// Params: "delay" and "duration" in seconds of routine time; "rate" (units per second, a number or
  /// a record by key name) replaces the duration with distance / rate; "period" (at most one write
  /// per period); "easing" (a `Transitions` name or a function (t, b, c, d, params)); "start" and
  /// "complete" actions (`tryClosure`). An unknown easing name throws "Null function call" from the
  /// first frame that needs it.
  static Ref<FrameRoutine> tween(Entity& entity, Sym key, const Value& tween);
  /// The same, run on `reuse` when that is a routine this function answered earlier, now dropped
  /// and done with its last frame: it is rewound with the new animation instead of building a
  /// routine. Otherwise, and whenever the tween needs no routine, as above.
  static Ref<FrameRoutine> tween(Entity& entity, Sym key, const Value& tween, const Ref<FrameRoutine>& reuse);
  /// `tween`(entity, key, `Tween.To`(target, params), reuse) without building the tween value, for
  /// callers that start one animation after another.
  static Ref<FrameRoutine> tweenTo(Entity& entity, Sym key, const Value& target, const Value& params,
                                   const Ref<FrameRoutine>& reuse);
  /// `tween`(entity, key, a tween of case `kind` with these arguments, reuse) without building the
  /// tween value: `args` are the case's arguments in order (for `FromTo`: from, to, params).
  static Ref<FrameRoutine> tween(Entity& entity, Sym key, Tween::Case kind, std::span<const Value> args,
                                 const Ref<FrameRoutine>& reuse);
  /// Whether `tween` would rewind `reuse` rather than build a routine.
  [[nodiscard]] static bool rewinds(const Ref<FrameRoutine>& reuse);
  /// Animates a plain number: `setter` receives every value as a Float. `params` is a parameter
  /// record without "rate", or a number that stands for {duration: number}; "start" and "complete"
  /// are used only when they are functions, called with no arguments.
  static Ref<FrameRoutine> tweenFloat(const Value& setter, double start, double target, const Value& params);
  /// Calls `f` with the items of `args` as its arguments once `seconds` of routine time have passed
  /// (on the first frame when seconds ≤ 0), then drops the routine. Pausing the routine holds the delay.
  static Ref<FrameRoutine> delayed(const Value& f, double seconds, const Value& args = Value());
  /// The same, run on `reuse` when that is a routine this function answered earlier whose call has
  /// been made (or that was dropped before it): it waits again with the new call and arguments.
  static Ref<FrameRoutine> delayed(const Value& f, double seconds, const Value& args, const Ref<FrameRoutine>& reuse);

  // ---- Scripts and actions

  /// A script value from `RTAction` values (see `RTAction::chain`).
  static Value chain(const Value& actions);
  /// A function value called with the entity; anything else as it is.
  static Value evaluate(const Value& entity, const Value& value);
  /// Runs an action value on an entity: a function is called with the entity, a String is written
  /// as a key with null, any other value (a record) is applied; null does nothing.
  static void tryClosure(const Value& entity, const Value& action);
  /// A wire on `condition` whose reaction answers `Tween.To`(the input's value, params), so the
  /// wired key follows its source with an animation. `input` defaults to "p0".
  static Ref<Wire> wireTween(const Value& condition, const Value& params, const Value& input = Value());
  /// One track per key from a sequence of key-frame records: {key: [value per frame]}, each missing
  /// value repeating the key's last one; x and y together become one "pos" track of {x, y} records.
  static Value tracks(const Value& keyFrames);

 private:
  /// The engine behind `tween` and `tweenTo`: `args` are those of a tween of case `kind`.
  static Ref<FrameRoutine> animate(Entity& entity, Sym key, Tween::Case kind, std::span<const Value> args,
                                   const Ref<FrameRoutine>& reuse);
  Value expand(const Value& tween);
  void pauseAll(bool paused);
  void dropAll();
  /// Whether this trait alone holds the routine (its list or its spares, and any step of it under
  /// way), with no weak holder but the routine's own animation.
  [[nodiscard]] static bool heldOnce(const FrameRoutine& r);
  /// Keeps a routine that left the list, finished, for the next animation of any key, while a
  /// place is free and no one else holds it.
  void putAside(Ref<FrameRoutine> r);
  /// A routine put aside, or else a finished one still listed, that only this trait still holds
  /// and that can run another animation.
  Ref<FrameRoutine> takeSpare();

  bool paused_ = false;
  Ref<rt::Dict> tweens_;
  // The list the first animation starts, with room for a few keys; null once taken or dropped.
  Ref<rt::Dict> room_;
  // Routines of animations that left the list, for the next ones to run on.
  Ref<FrameRoutine> spare_[4];
};

}  // namespace orv
