#include "Realtime.h"

#include <cmath>
#include <limits>

#include "Dynamo.h"
#include "GResult.h"
#include "Maths.h"
#include "RTAction.h"
#include "Transitions.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv {

namespace {

double num(const Value& v) { return v.isNumber() ? v.floatValue() : rt::numericValue(v); }

/// Frame steps are differences of clock readings, so sixty steps of 1/60 s add up to a second only
/// within rounding; times closer than this count as reached.
constexpr double kTimeSlack = 1e-6;

/// A number read from a parameter record; missing or null gives 0.
double param(const Value& params, Sym key) {
  if (params.isNull()) return 0;
  return num(Dynamo::get(params, key));
}

/// A record target's field as the animation aims at it: truncated toward zero to an Int.
double truncatedTarget(const Value& v) {
  double f = std::trunc(num(v));
  if (std::isnan(f)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return f < lo ? lo : (f > hi ? hi : f);
}

IData* dataOf(const Value& v) { return dynamic_cast<IData*>(v.object()); }

/// The state of one animation and its frame step, registered as the routine's per-frame function.
/// It holds its entity weakly; the routine holds it, and it holds the routine weakly.
class Animation final : public rt::Function {
 public:
  enum class Interpolator { Number, None, Point, Fields };

  // What is animated: a key of an entity, or (tweenFloat) a setter function.
  Weak<Entity> entity;
  bool boundToOwner = false;  // the entity was a trait with an owner when the animation started
  Sym key;
  Value setter;

  Interpolator interpolator = Interpolator::Number;
  Value target;
  double from = 0, to = 0;  // the number interpolator, and x of the point interpolator
  double fromY = 0, toY = 0;  // y of the point interpolator
  Ref<rt::Dict> startMap;   // the field interpolator: start values by field
  Ref<rt::Dict> targetMap;  // ... and targets, both by field

  Value params;
  double delay = 0, duration = 0, period = 0;
  Value startAction, completeAction;
  bool functionActionsOnly = false;  // tweenFloat: actions run only as functions without arguments

  Transitions::Equation equation = nullptr;
  Value easing;  // a function value when the easing is not a named equation
  bool easingMissing = false;

  double elapsed = 0, periodTime = 0;
  bool started = false;
  // True while a step may still read or write the state; a rewind waits for it to clear.
  bool busy = false;
  Weak<FrameRoutine> routine;

  Value invoke(rt::Args args) override {
    busy = true;
    struct Done {
      Animation& a;
      ~Done() { a.busy = false; }
    } done{*this};
    step(rt::arg(args, 0).floatValue());
    return {};
  }

  /// A dropped animation put aside for a later run lets go of what it held, unless a step of it is
  /// under way and may still read it.
  void putAside() {
    if (!busy) letGo();
  }

  /// Back to the state of a new animation, for another run on the same routine.
  void reset() {
    letGo();
    entity = nullptr;
    boundToOwner = false;
    key = Sym();
    interpolator = Interpolator::Number;
    from = to = fromY = toY = 0;
    delay = duration = period = 0;
    functionActionsOnly = false;
    equation = nullptr;
    easingMissing = false;
    elapsed = periodTime = 0;
    started = false;
  }

 private:
  void step(double dt) {
    Ref<Animation> keep(this);
    Ref<FrameRoutine> r = routine.lock();
    Ref<Entity> e;
    if (setter.isNull()) {
      e = entity.lock();
      if (!e || e->isDropped() || (boundToOwner && !e->hub())) {
        // The entity is gone: nothing left to animate.
        if (r) r->drop();
        return;
      }
    }
    elapsed += dt;
    if (!started) {
      if (elapsed < delay - kTimeSlack) return;
      started = true;
      runAction(e, startAction);
      if (r && r->dropped()) return;  // the start action cancelled this animation
      if (duration > 0) {
        write(e, valueAt(e, 0));
        return;
      }
      write(e, setter.isNull() ? target : Value(to));
      finish(e, std::move(r));
      return;
    }
    if (elapsed - delay >= duration - kTimeSlack) {
      write(e, valueAt(e, duration));
      finish(e, std::move(r));
      return;
    }
    if (period > 0) {
      periodTime += dt;
      // Due once a whole period has passed: frames that add up to exactly one period write on the
      // last of them, so 1/30 s at 60 frames a second writes every second frame, not every third.
      if (periodTime < period - kTimeSlack) return;
      periodTime -= period;
    }
    write(e, valueAt(e, elapsed - delay));
  }

  /// Drops the routine, then runs "complete", which may start a new animation of the same key.
  void finish(const Ref<Entity>& e, Ref<FrameRoutine> r) {
    if (r) r->drop();
    // Let go before the completion: one that starts the key again reuses this routine only when
    // no one but the trait's list and the step under way holds it.
    r = nullptr;
    Value complete = std::move(completeAction);
    // A finished animation lets go of what it held, so closures in its params cannot keep their
    // entity alive through the trait's list of routines.
    letGo();
    // Nothing of the state is read after this: the completion may rewind the routine.
    busy = false;
    runAction(e, complete);
  }

  void letGo() {
    target = Value();
    startMap = nullptr;
    targetMap = nullptr;
    params = Value();
    startAction = Value();
    completeAction = Value();
    easing = Value();
    setter = Value();
  }

  void runAction(const Ref<Entity>& e, const Value& action) {
    if (functionActionsOnly) {
      if (action.isFunction()) action();
      return;
    }
    Realtime::tryClosure(Value(e), action);
  }

  double ease(double t, double b, double c) {
    if (equation) return equation(t, b, c, duration, params);
    // An easing name that `Transitions` does not know fails like a call of a missing function.
    if (easingMissing) throw rt::Error("Null function call");
    return num(easing(t, b, c, duration, params));
  }

  /// The eased value; at the end, a value that lands on start + change is the target itself, so the
  /// key ends exactly on it whatever the rounding of start + (target − start).
  double eased(double t, double b, double end) {
    double c = end - b;
    double v = ease(t, b, c);
    if (t >= duration && v == b + c) return end;
    return v;
  }

  Value valueAt(const Ref<Entity>& e, double t) {
    switch (interpolator) {
      case Interpolator::Number:
        return Value(eased(t, from, to));
      case Interpolator::None:
        return {};
      case Interpolator::Point: {
        const double x = eased(t, from, to);
        const double y = eased(t, fromY, toY);
        Value current = e->lookup(key);
        if (current.isPoint()) return Value(rt::Point{x, y});
        // The key no longer holds a point: its value's fields change as a record target's do.
        Dynamo::set(current, ORV_SYM("x"), Value(x));
        Dynamo::set(current, ORV_SYM("y"), Value(y));
        return current;
      }
      case Interpolator::Fields: {
        Value current = e->lookup(key);
        for (const auto& f : targetMap->entries()) {
          double s = num(startMap->get(f.key));
          double v = eased(t, s, truncatedTarget(f.value));
          if (current.isPoint()) {
            rt::setField(current, f.key, Value(v));  // a point is a value: change this copy, write it back
          } else {
            Dynamo::set(current, f.key, Value(v));
          }
        }
        return current;
      }
    }
    return {};
  }

  void write(const Ref<Entity>& e, const Value& v) {
    if (!setter.isNull()) {
      setter(num(v));
      return;
    }
    if (!v.isNull()) e->call(key, v);
  }
};

Ref<FrameRoutine> startRoutine(const Ref<Animation>& a) {
  Ref<FrameRoutine> r = FrameRoutine::make(Value(a));
  a->routine = r;
  return r;
}

/// A routine with an animation of nothing, dropped, for a first animation to be rewound on.
Ref<FrameRoutine> idleRoutine() {
  auto a = rt::make<Animation>();
  Ref<FrameRoutine> r = FrameRoutine::makeIdle(Value(a));
  a->routine = r;
  return r;
}

/// The keys a trait's list has room for from the start: most owners animate one or two at a time.
constexpr size_t kKeysRoom = 4;

/// Reads delay, duration, period, the actions and the easing of a parameter record.
void readParams(Animation& a, const Value& params) {
  a.params = params;
  a.delay = param(params, ORV_SYM("delay"));
  a.duration = param(params, ORV_SYM("duration"));
  a.period = param(params, ORV_SYM("period"));
  if (!params.isNull()) {
    a.startAction = Dynamo::get(params, ORV_SYM("start"));
    a.completeAction = Dynamo::get(params, ORV_SYM("complete"));
  }
  Value easing = params.isNull() ? Value() : Dynamo::get(params, ORV_SYM("easing"));
  if (easing.isNull()) {
    a.equation = &Transitions::none;
  } else if (easing.isString()) {
    a.equation = Transitions::find(easing.sym());
    a.easingMissing = a.equation == nullptr;
  } else {
    a.easing = easing;
  }
}

/// A handler that runs once: the first call runs the action on the entity it is given, later calls
/// do nothing. The keys of one "tween" expansion share it.
class OneShot final : public rt::Function {
 public:
  explicit OneShot(Value action) : action_(std::move(action)) {}
  Value invoke(rt::Args args) override {
    Value action = std::move(action_);
    action_ = Value();
    Realtime::tryClosure(rt::arg(args, 0), action);
    return {};
  }

 private:
  Value action_;
};

/// Calls a function after a pausable delay.
class DelayedCall final : public rt::Function {
 public:
  Value f;
  std::vector<Value> args;
  double seconds = 0;
  double elapsed = 0;
  // Set once the routine exists: the routine holds this call, so it outlives every step.
  FrameRoutine* routine = nullptr;
  // True while the call runs: what it calls may drop its routine, which must not be rewound under it.
  bool busy = false;

  Value invoke(rt::Args a) override {
    Ref<DelayedCall> keep(this);
    elapsed += rt::arg(a, 0).floatValue();
    if (elapsed < seconds - kTimeSlack) return {};
    busy = true;
    struct Done {
      DelayedCall& d;
      ~Done() { d.busy = false; }
    } done{*this};
    if (f.isFunction()) f(args);
    routine->drop();
    f = Value();
    args.clear();
    return {};
  }
};

bool holdsKey(const Value& holder, Sym key) {
  if (holder.isHash()) return holder.dict()->exists(key);
  return Dynamo::hasField(holder, key);
}

}  // namespace

ORV_DEFINE_CLASS(Realtime, "Realtime") {
  c.field("paused", &Realtime::paused_).field("_tweens", &Realtime::tweens_);
  using V = const Value&;
  c.staticMethod("tween",
                 [](Ref<Entity> e, Sym key, V t) {
                   if (!e) throw rt::Error("Null entity");
                   return Value(Realtime::tween(*e, key, t));
                 })
      .staticMethod("tweenFloat",
                    [](V setter, double start, double target, V params) {
                      return Value(Realtime::tweenFloat(setter, start, target, params));
                    })
      .staticMethod("delayed", [](V f, double seconds, V args) { return Value(Realtime::delayed(f, seconds, args)); })
      .staticMethod("chain", [](V actions) { return Realtime::chain(actions); })
      .staticMethod("evaluate", [](V e, V v) { return Realtime::evaluate(e, v); })
      .staticMethod("tryClosure", [](V e, V action) { Realtime::tryClosure(e, action); })
      .staticMethod("wireTween",
                    [](V condition, V params, V input) { return Value(Realtime::wireTween(condition, params, input)); })
      .staticMethod("tracks", [](V frames) { return Realtime::tracks(frames); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Realtime>(rt::arg(a, 0))); });
}

Realtime::~Realtime() {
  // Released without `drop`: its animations must not outlive it.
  dropAll();
}

void Realtime::construct(const Value& params) {
  Entity::construct(params);
  // What the first animation needs, made now: an entity animates in the middle of play.
  room_ = rt::Dict::makeHash();
  room_->reserve(kKeysRoom);
  spare_[0] = idleRoutine();
  Weak<Realtime> weak(this);
  on(ORV_SYM("paused"), Value(rt::fn([weak](Value v) {
       if (Realtime* r = weak.get()) r->pauseAll(toBool(v));
     })));
  on(ORV_SYM("dropped"), Value(rt::fn([weak](Value) {
       if (Realtime* r = weak.get()) r->dropAll();
     })));
}

void Realtime::pauseAll(bool paused) {
  if (!tweens_) return;
  Ref<rt::Dict> tweens = tweens_;
  for (const auto& e : tweens->entries())
    if (auto* r = e.value.as<FrameRoutine>()) r->set_paused(paused);
}

void Realtime::dropAll() {
  for (Ref<FrameRoutine>& r : spare_) r = nullptr;
  room_ = nullptr;
  if (!tweens_) return;
  {
    Ref<rt::Dict> tweens = std::move(tweens_);
    tweens_ = nullptr;
    for (const auto& e : tweens->entries())
      if (auto* r = e.value.as<FrameRoutine>()) r->drop();
  }
  // Scripts that waited on these animations wait no more.
  RTAction::letGoOfIdle();
}

bool Realtime::passesQuietly(Sym key, const Value& value) const {
  return !Tween::is(value) && Entity::passesQuietly(key, value);
}

Value Realtime::applySingleKey(Sym key, const Value& value) {
  if (!Tween::is(value)) return Entity::applySingleKey(key, value);
  // The owner commits nothing of a tweened key; one verdict says so for every tween.
  static const Value tweened = GResult::Invalid(Value("tweened"));
  Ref<Realtime> self(this);
  if (key == ORV_SYM("tween")) return expand(value);

  if (!tweens_) tweens_ = room_ ? std::move(room_) : rt::Dict::makeHash();
  // The key's finished routine carries the new animation when only this list holds it (and its
  // own step, when its completion starts the key again): whoever kept it must go on seeing it
  // finished.
  Ref<FrameRoutine> reuse;
  if (const Value* old = tweens_->find(key)) {
    auto* r = old->as<FrameRoutine>();
    if (r && heldOnce(*r)) reuse = Ref<FrameRoutine>(r);
  }
  // Otherwise one put aside when another key's animation left the list.
  const bool spare = !rewinds(reuse);
  if (spare) reuse = takeSpare();
  Ref<FrameRoutine> routine = tween(*this, key, value, reuse);
  // A value written at once needs none: the spare goes back.
  if (spare && reuse && reuse != routine) putAside(std::move(reuse));
  reuse = nullptr;
  bool live = routine && !routine->dropped();
  if (live) routine->set_paused(paused_);
  // The new animation exists before the old one stops, so it starts from the old one's last value.
  // (A drop while it was being created, from the owner's own handlers, leaves nothing to keep.)
  if (!tweens_) return tweened;
  Ref<FrameRoutine> replaced;
  if (const Value* old = tweens_->find(key)) {
    if (auto* r = old->as<FrameRoutine>(); r && r != routine.get()) {
      replaced = Ref<FrameRoutine>(r);
      r->drop();
    }
  }
  if (live) tweens_->set(key, Value(routine));
  putAside(std::move(replaced));
  // Removed one at a time: a list of the finished keys would be built on every start.
  for (bool removed = true; removed;) {
    removed = false;
    for (const auto& e : tweens_->entries()) {
      auto* r = e.value.as<FrameRoutine>();
      if (r && !r->dropped()) continue;
      Ref<FrameRoutine> gone(r);
      tweens_->remove(e.key);
      putAside(std::move(gone));
      removed = true;
      break;
    }
  }
  return tweened;
}

bool Realtime::heldOnce(const FrameRoutine& r) {
  // A step under way holds its routine too, and its own animation holds it weakly; anyone else's
  // weak hold would see it run another animation.
  auto* a = dynamic_cast<Animation*>(r.function().object());
  const uint32_t own = a && a->routine.get() == &r ? 1 : 0;
  return static_cast<int64_t>(r.refCount()) - r.stepping() == 1 && r.weakCount() == own;
}

void Realtime::putAside(Ref<FrameRoutine> r) {
  if (!r || !r->dropped() || !heldOnce(*r)) return;
  auto* a = dynamic_cast<Animation*>(r->function().object());
  if (!a) return;
  for (Ref<FrameRoutine>& spare : spare_) {
    if (spare) continue;
    a->putAside();
    spare = std::move(r);
    return;
  }
}

Ref<FrameRoutine> Realtime::takeSpare() {
  for (Ref<FrameRoutine>& spare : spare_) {
    // Someone may have taken hold of it since, through the routine an animation answers.
    if (spare && heldOnce(*spare) && rewinds(spare)) return std::move(spare);
  }
  // None put aside: a finished animation still listed leaves the list now instead of after this
  // start. (The key's own was offered first.)
  if (!tweens_) return nullptr;
  for (const auto& e : tweens_->entries()) {
    auto* r = e.value.as<FrameRoutine>();
    if (!r || !r->dropped() || !heldOnce(*r)) continue;
    Ref<FrameRoutine> finished(r);
    if (!rewinds(finished)) continue;
    tweens_->remove(e.key);
    return finished;
  }
  return nullptr;
}

Value Realtime::expand(const Value& tween) {
  Value self(this);
  auto keys = rt::Dict::makeHash();
  Value params, start, target, sequence;
  const auto& a = tween.enumValue()->args();
  switch (Tween::caseOf(tween)) {
    case Tween::Case::To:
      params = a[1];
      target = evaluate(self, a[0]);
      break;
    case Tween::Case::FromTo:
      params = a[2];
      start = evaluate(self, a[0]);
      target = evaluate(self, a[1]);
      break;
    case Tween::Case::Now:
      // A script starts here, as the value is evaluated.
      Dynamo::merge(Value(keys), evaluate(self, a[0]));
      break;
    case Tween::Case::Sequence:
      params = a[1];
      sequence = evaluate(self, a[0]);
      break;
  }
  if (!params.isNull()) {
    Value startAction = Dynamo::get(params, ORV_SYM("start"));
    Value completeAction = Dynamo::get(params, ORV_SYM("complete"));
    if (!startAction.isNull() || !completeAction.isNull()) {
      // One wrapper per handler, shared by every key: "start" runs when the first key starts and
      // "complete" when the first key completes.
      Value wrappers = rt::record(
          {{"start", startAction.isNull() ? Value() : Value(rt::make<OneShot>(startAction))},
           {"complete", completeAction.isNull() ? Value() : Value(rt::make<OneShot>(completeAction))}});
      params = Dynamo::mergeTrees(rt::array({params, wrappers}));
    }
  }
  if (!sequence.isNull()) {
    Dynamo::iterate(sequence, [&](Sym k, const Value& v) { keys->set(k, Tween::Sequence(v, params)); });
  }
  if (!target.isNull()) {
    Dynamo::iterate(target, [&](Sym k, const Value& v) {
      if (!start.isNull() && holdsKey(start, k)) {
        keys->set(k, Tween::FromTo(Dynamo::get(start, k), v, params));
      } else {
        keys->set(k, Tween::To(v, params));
      }
    });
  }
  apply(Value(keys));
  return GResult::Invalid(Value("tweened"));
}

// ---- The tween engine

Ref<FrameRoutine> Realtime::tween(Entity& entity, Sym key, const Value& tween) {
  return Realtime::tween(entity, key, tween, nullptr);
}

Ref<FrameRoutine> Realtime::tween(Entity& entity, Sym key, const Value& tween, const Ref<FrameRoutine>& reuse) {
  const Tween::Case kind = Tween::caseOf(tween);  // throws for anything else
  return animate(entity, key, kind, tween.enumValue()->args(), reuse);
}

Ref<FrameRoutine> Realtime::tweenTo(Entity& entity, Sym key, const Value& target, const Value& params,
                                    const Ref<FrameRoutine>& reuse) {
  const Value args[] = {target, params};
  return animate(entity, key, Tween::Case::To, args, reuse);
}

Ref<FrameRoutine> Realtime::tween(Entity& entity, Sym key, Tween::Case kind, std::span<const Value> args,
                                  const Ref<FrameRoutine>& reuse) {
  const size_t arity = kind == Tween::Case::FromTo ? 3 : kind == Tween::Case::Now ? 1 : 2;
  if (args.size() != arity) throw rt::Error("Invalid Arg Count");
  return animate(entity, key, kind, args, reuse);
}

Ref<FrameRoutine> Realtime::animate(Entity& entity, Sym key, Tween::Case kind, std::span<const Value> args,
                                    const Ref<FrameRoutine>& reuse) {
  Ref<Entity> keepEntity(&entity);
  Value self(&entity);
  // A value written at once and a sequence for a clip need no animation.
  if (kind == Tween::Case::Now) {
    Value v = evaluate(self, args[0]);
    if (!v.isNull()) entity.call(key, v);
    return nullptr;
  }
  if (kind == Tween::Case::Sequence && !evaluate(self, args[0]).isNull()) return nullptr;
  // Held here: evaluating the tween's values runs outside code, which may change the caller's.
  Ref<FrameRoutine> routine = rewinds(reuse) ? reuse : nullptr;
  Ref<Animation> a = routine ? Ref<Animation>(static_cast<Animation*>(routine->function().object())) : rt::make<Animation>();
  if (routine) {
    a->reset();
    // Not to be taken by a tween started meanwhile.
    a->busy = true;
  }
  struct Ready {
    Animation& a;
    ~Ready() { a.busy = false; }
  } ready{*a};
  a->entity = &entity;
  a->boundToOwner = entity.hub() != nullptr;
  a->key = key;

  Value start, target, params;
  switch (kind) {
    case Tween::Case::To:
      target = evaluate(self, args[0]);
      start = entity.lookup(key);
      params = args[1];
      break;
    case Tween::Case::FromTo:
      target = evaluate(self, args[1]);
      start = evaluate(self, args[0]);
      if (start.isNull()) start = entity.lookup(key);
      params = args[2];
      break;
    case Tween::Case::Now:
      break;
    case Tween::Case::Sequence:
      // A pure timer: its sequence is null.
      params = args[1];
      break;
  }

  readParams(*a, params);

  Value rate = params.isNull() ? Value() : Dynamo::get(params, ORV_SYM("rate"));
  if (!rate.isNull()) {
    double r = rate.isNumber() ? rate.floatValue() : num(Dynamo::get(rate, key));
    if (r > 0) {
      // Two numbers (frame indices) and two points (walks) are common enough to spare the path its
      // array and its records.
      double distance = 0;
      if (start.isNumber() && target.isNumber()) distance = std::abs(target.floatValue() - start.floatValue());
      else if (start.isPoint() && target.isPoint())
        distance = std::hypot(target.pointValue().x - start.pointValue().x, target.pointValue().y - start.pointValue().y);
      else distance = Maths::pathLength(rt::array({start, target}));
      a->duration = distance / r;
    }
  }

  a->target = target;
  if (target.isNumber()) {
    a->interpolator = Animation::Interpolator::Number;
    a->from = num(start);
    a->to = target.floatValue();
  } else if (target.isNull() || target.isString() || target.isBool()) {
    a->interpolator = Animation::Interpolator::None;
  } else if (target.isPoint() && start.isPoint()) {
    // A point moving to a point, as every walk and slide does: two numbers, no field records.
    a->interpolator = Animation::Interpolator::Point;
    a->from = start.pointValue().x;
    a->fromY = start.pointValue().y;
    a->to = truncatedTarget(Value(target.pointValue().x));
    a->toY = truncatedTarget(Value(target.pointValue().y));
  } else {
    a->interpolator = Animation::Interpolator::Fields;
    Value targetMap = Dynamo::toHash(target);
    a->targetMap = targetMap.dict() ? Ref<rt::Dict>(targetMap.dict()) : rt::Dict::makeHash();
    // A copy: the start map is completed below, and the caller's map must not change.
    a->startMap = rt::Dict::makeHash();
    Value startMap = Dynamo::toHash(start);
    if (rt::Dict* s = startMap.dict())
      for (const auto& e : s->entries()) a->startMap->set(e.key, e.value);
    Value current;
    bool currentRead = false;
    for (const auto& f : a->targetMap->entries()) {
      if (!f.value.isNumber() || a->startMap->exists(f.key)) continue;
      if (!currentRead) {
        current = entity.lookup(key);
        currentRead = true;
      }
      a->startMap->set(f.key, Dynamo::get(current, f.key));
    }
  }
  if (routine) {
    routine->rewind();
    return routine;
  }
  return startRoutine(a);
}

bool Realtime::rewinds(const Ref<FrameRoutine>& reuse) {
  if (!reuse || !reuse->dropped()) return false;
  auto* earlier = dynamic_cast<Animation*>(reuse->function().object());
  return earlier && !earlier->busy && !earlier->functionActionsOnly;
}

Ref<FrameRoutine> Realtime::tweenFloat(const Value& setter, double start, double target, const Value& params) {
  auto a = rt::make<Animation>();
  Value p = params.isNumber() ? rt::record({{"duration", params}}) : params;
  readParams(*a, p);
  a->setter = setter.isNull() ? Value(rt::fn([](double) {})) : setter;
  a->functionActionsOnly = true;
  a->interpolator = Animation::Interpolator::Number;
  a->from = start;
  a->to = target;
  a->target = Value(target);
  return startRoutine(a);
}

Ref<FrameRoutine> Realtime::delayed(const Value& f, double seconds, const Value& args) {
  return delayed(f, seconds, args, nullptr);
}

Ref<FrameRoutine> Realtime::delayed(const Value& f, double seconds, const Value& args, const Ref<FrameRoutine>& reuse) {
  auto* earlier = reuse && reuse->dropped() ? dynamic_cast<DelayedCall*>(reuse->function().object()) : nullptr;
  if (earlier && !earlier->busy) {
    earlier->f = f;
    earlier->seconds = seconds;
    earlier->elapsed = 0;
    earlier->args.clear();
    if (!args.isNull()) rt::forEachItem(args, [&](const Value& v) { earlier->args.push_back(v); });
    reuse->rewind();
    return reuse;
  }
  auto d = rt::make<DelayedCall>();
  d->f = f;
  d->seconds = seconds;
  if (!args.isNull()) d->args = rt::itemsOf(args);
  Ref<FrameRoutine> r = FrameRoutine::make(Value(d));
  d->routine = r.get();
  return r;
}

// ---- Scripts and actions

Value Realtime::chain(const Value& actions) { return RTAction::chain(actions); }

Value Realtime::evaluate(const Value& entity, const Value& value) {
  if (value.isFunction()) return value(entity);
  return value;
}

void Realtime::tryClosure(const Value& entity, const Value& action) {
  if (action.isNull()) return;
  if (action.isFunction()) {
    action(entity);
    return;
  }
  if (action.isString()) {
    if (auto* e = entity.as<Entity>()) {
      Ref<Entity> keep(e);
      e->call(action.sym(), Value());
    } else if (!entity.isNull()) {
      // Not an entity: its function member of that name, if any, with null.
      Dynamo::call(entity, action.sym(), rt::array({Value()}));
    }
    return;
  }
  if (IData* d = dataOf(entity)) {
    Value keep = entity;
    d->apply(action);
  } else if (!entity.isNull()) {
    Dynamo::merge(entity, action);
  }
}

Ref<Wire> Realtime::wireTween(const Value& condition, const Value& params, const Value& input) {
  Sym name = input.isNull() ? Sym("p0") : Sym(toString(input));
  return Wire::make(condition,
                    Value(rt::fn([params, name](Value inputs) { return Tween::To(Dynamo::get(inputs, name), params); })));
}

Value Realtime::tracks(const Value& keyFrames) {
  auto result = rt::Dict::makeRecord();
  std::vector<Value> items = rt::itemsOf(keyFrames);
  if (items.empty() || items[0].isNull()) return Value(result);

  std::vector<Sym> keys = Dynamo::keyList(items[0]);
  Sym x = ORV_SYM("x"), y = ORV_SYM("y"), pos = ORV_SYM("pos");
  bool hasX = std::find(keys.begin(), keys.end(), x) != keys.end();
  bool hasY = std::find(keys.begin(), keys.end(), y) != keys.end();
  bool withPos = hasX && hasY;
  Ref<rt::Array> posTrack;
  if (withPos) {
    std::erase(keys, x);
    std::erase(keys, y);
    posTrack = rt::Array::make();
    result->set(pos, Value(posTrack));
  }
  std::vector<Ref<rt::Array>> tracks;
  for (Sym k : keys) {
    tracks.push_back(rt::Array::make());
    result->set(k, Value(tracks.back()));
  }

  std::vector<Value> last(keys.size());
  Value lastX, lastY;
  for (const Value& item : items) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!item.isNull() && holdsKey(item, keys[i])) last[i] = Dynamo::get(item, keys[i]);
      tracks[i]->push(last[i]);
    }
    if (withPos) {
      if (!item.isNull() && holdsKey(item, x)) lastX = Dynamo::get(item, x);
      if (!item.isNull() && holdsKey(item, y)) lastY = Dynamo::get(item, y);
      posTrack->push(rt::record({{"x", lastX.isNull() ? Value(0) : lastX}, {"y", lastY.isNull() ? Value(0) : lastY}}));
    }
  }
  return Value(result);
}

}  // namespace orv
