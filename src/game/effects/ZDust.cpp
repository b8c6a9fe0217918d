/*
 * Emits dust around a point by switching on and off through its own keys. "show" sets `pos` and
 * then `visible`, whose handler calls `switchTo`; that fires a burst, starts the emission routine
 * and sets a timer. The timer writes "hide", which clears `visible` and leads back to `switchTo`,
 * where a fade ends in "free". Puffs come from `pool_` through `spawn`, while `puffs_` records
 * those made so that they can be dropped with the emitter.
 */
#include "game/effects/ZDust.h"

#include <cmath>

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "game/effects/DustCloud.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"

namespace orv::game::effects {

namespace {

// The flattened circle a puff starts on: a point at distance range × (1 − spread × u) from the
// centre in a random direction, turned into the isometric ground ellipse and pushed 5 % of the
// range away from the horizontal centre line.
Point dustOffset(double range, double spread) {
  // With a range of 80 and a spread of 0.6, the distance lies between 32 and 80; a spread of 0
  // puts each puff on the rim.
  const double r = range * (1 - spread * Maths::random());
  // A random angle in degrees, turned into radians for `sin` and `cos`.
  const double theta = Maths::random() * 360 * 0.017453292519943295;
  const Point p{r * std::sin(theta), -r * std::cos(theta)};
  const Point q = Maths::isoSpaceToScreen(p, 2.25);
  return {q.x, Maths::sign(q.y) * (std::fabs(q.y) + range * 0.05)};
}

// The size of a burst (23 puffs by default), kept to what one spot on the map can show for any
// rate and boost: a million puffs, each an entity with its picture and tweens, took gigabytes.
constexpr int kMaxBurst = 1000;
int burstSize(double startBoost, double rate) {
  const double n = std::ceil(startBoost * rate);
  // Written as a negated test so that NaN gives 0 too, along with zero and negative sizes.
  if (!(n > 0)) return 0;
  // Compared as a double before the cast, since converting a value too large for int is undefined.
  // A rate of 12 with the boost of 1.5 gives 18 puffs.
  return n < kMaxBurst ? static_cast<int>(n) : kMaxBurst;
}

}  // namespace

ORV_DEFINE_CLASS(ZDust, "tests.orvathil.effects.ZDust") {
  c.field("cGen", &ZDust::cGen)
      .field("slowdown", &ZDust::slowdown)
      .field("pivot", &ZDust::pivot)
      .field("mute", &ZDust::mute)
      .field("paused", &ZDust::paused)
      .field("frames", &ZDust::frames)
      .field("frameSet", &ZDust::frameSet)
      .field("delay", &ZDust::delay)
      .field("startBoost", &ZDust::startBoost)
      .field("duration", &ZDust::duration)
      .field("rate", &ZDust::rate)
      .field("zLayer", &ZDust::zLayer)
      .field("pos", &ZDust::pos)
      .field("alpha", &ZDust::alpha)
      .field("visible", &ZDust::visible)
      .field("name", &ZDust::name);
  c.staticMethod("create", [](Value params) { return Value(ZDust::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(ZDust::create(rt::arg(a, 0))); });
}

Ref<ZDust> ZDust::create(const Value& params) { return Entity::create<ZDust>(params); }

// Covers an emitter that goes without `drop`. After a `drop` both calls find their members empty
// and do nothing.
ZDust::~ZDust() {
  stopRoutines();
  dropPuffs();
}

void ZDust::construct(const Value& params) {
  Ref<ZDust> self(this);
  Value rangeValue = Dynamo::get(params, ORV_SYM("range"));
  Value spreadValue = Dynamo::get(params, ORV_SYM("spread"));
  const double range = rangeValue.isNull() ? 10.0 : rangeValue.floatValue();
  const double spread = spreadValue.isNull() ? 0.0 : spreadValue.floatValue();
  // Captures the two numbers and not the emitter, so the function held in `cGen` does not keep its
  // owner alive.
  cGen = Value(rt::fn([range, spread] { return Value(dustOffset(range, spread)); }));
  // Read here because `particle` is taken out of `params` before they reach `Entity::construct`.
  particle_ = Dynamo::get(params, ORV_SYM("particle"));

  // The position must be written first: the `visible` write starts the burst, and `spawn` reads
  // `pos` for each puff. A "show" without a point starts at the last position.
  Value onShow = rt::whileAlive(this, [](ZDust& z, const Value& p) {
    if (p.isPoint()) z.call(ORV_SYM("pos"), p);
    z.call(ORV_SYM("visible"), Value(true));
  });
  Value onHide = rt::whileAlive(this, [](ZDust& z, const Value&) { z.call(ORV_SYM("visible"), Value(false)); });
  Value onVisible = rt::whileAlive(this, [](ZDust& z, const Value& v) { z.switchTo(toBool(v)); });
  Value onPaused = rt::whileAlive(this, [](ZDust& z, const Value& v) { z.pauseRoutines(toBool(v)); });
  // With no `frameSet` given, the emitter's name serves as one, and `params` can override each of
  // these defaults.
  Value defaults = rt::record({
      {"frameSet", Dynamo::get(params, ORV_SYM("name"))},
      {"delay", 0.15},
      {"rate", 15},
      {"duration", 5},
      {"startBoost", 1.5},
      {"zLayer", "items"},
      {"pivot", display::Alignment::Center()},
      {"slowdown", 2},
      {"visible", false},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"on", rt::record({{"show", onShow}, {"hide", onHide}, {"visible", onVisible}, {"paused", onPaused}})},
      {"wires", rt::record({{"paused", "context.paused"}, {"hide", "context.forceEffectInvisibility"}})},
  });
  // Inputs of this method that have no field on the class, so they are kept out of the keys
  // applied to the entity.
  static const Value ownKeys = rt::array({"range", "spread", "particle"});
  // Should these writes already switch the emitter on, `spawn` finds no pool yet and returns
  // without a puff.
  Entity::construct(Dynamo::m(defaults, Dynamo::exclude(params, ownKeys), Value(true)));

  puffs_ = rt::List::make();
  // The emitter owns the pool and the pool its generator, so the generator must hold the emitter
  // weakly to avoid a cycle.
  rt::Weak<ZDust> weak(this);
  pool_ = containers::Pool::make(Value(rt::fn([weak] {
    ZDust* z = weak.get();
    if (!z) return Value();
    // Layer and frames are read when a puff is made, so a later change does not pass through here
    // for puffs already in the pool. The keys of `particle` go on top.
    Value description = Dynamo::m(
        rt::record({{"zLayer", z->zLayer}, {"master", Value(z)}, {"frames", z->frames}}), z->particle_, Value(true));
    Value puff(Entity::create<DustCloud>(description));
    z->puffs_->add(puff);
    return puff;
  })));
  // One puff before the first emission, so its frames are ready when dust first rises.
  if (auto* first = pool_->allocate().as<Entity>()) first->call(ORV_SYM("free"), Value());
}

// A second call returns at once. The routines stop first so that no emission runs during the
// teardown, and the local reference keeps the emitter alive until its puffs are gone.
void ZDust::drop() {
  if (isDropped()) return;
  Ref<ZDust> self(this);
  stopRoutines();
  Entity::drop();
  dropPuffs();
}

// Each reference is moved out before its routine is dropped, so the member no longer names a
// routine that is ending. This matters when the timer itself leads here through "hide".
void ZDust::stopRoutines() {
  if (Ref<FrameRoutine> r = std::move(emission_)) r->drop();
  if (Ref<FrameRoutine> r = std::move(timer_)) r->drop();
}

// Puffs may already have dropped themselves on "master.dropped", hence the test on each; a
// repeated call finds no list and returns.
void ZDust::dropPuffs() {
  Ref<rt::List> puffs = std::move(puffs_);
  if (!puffs) return;
  for (const Value& puff : puffs->items())
    if (auto* e = puff.as<Entity>(); e && !e->isDropped()) e->drop();
}

// Either routine may be missing: neither exists while the emitter is off, and there is no timer
// when `duration` is 0 or less.
void ZDust::pauseRoutines(bool value) {
  for (FrameRoutine* r : {emission_.get(), timer_.get()})
    if (r && !r->dropped()) r->set_paused(value);
}

// Stops the old routines first in both directions, so switching on twice restarts the emission
// instead of running two at once.
void ZDust::switchTo(bool on) {
  stopRoutines();
  if (!on) {
    // Emission has ended by now, but the emitter is freed only after the half-second fade, as its
    // puffs follow its `alpha`.
    call(ORV_SYM("alpha"), Tween::To(Value(0), rt::record({{"duration", 0.5}, {"complete", "free"}})));
    return;
  }
  call(ORV_SYM("alpha"), Tween::To(Value(1), rt::record({{"delay", delay}, {"duration", 0.35}})));
  // The opening burst passes true, so its puffs start at mixed frames and the cloud looks already
  // risen.
  if (!mute)
    for (int i = burstSize(startBoost, rate); i > 0; --i) spawn(true);
  elapsed_ = 0;
  emission_ = FrameRoutine::make(rt::whileAlive(this, [](ZDust& z, const Value& dt) {
    z.elapsed_ += dt.floatValue();
    // A rate of 15 asks for more than 1/16 = 0.0625 s between puffs: at 60 frames a second that is
    // every fourth frame, 15 puffs a second. Adding 1 keeps the division finite at a rate of 0. At
    // most one puff is made per call, and the time left over is discarded.
    if (z.elapsed_ > 1 / (z.rate + 1)) {
      z.elapsed_ = 0;
      // Checked at each emission, so `mute` can change while the emitter runs.
      if (!z.mute) z.spawn(false);
    }
  }));
  // Without a positive duration the emitter runs until something hides it.
  if (duration > 0)
    timer_ = Realtime::delayed(
        rt::whileAlive(this, [](ZDust& z, const Value&) { z.call(ORV_SYM("hide"), Value()); }), duration);
  // Routines started while the game is paused wait for it like the running ones.
  if (paused) pauseRoutines(true);
}

// Accepts a single name, a list with equal chances, or a record of names to weights. An empty list
// or record gives null, which `spawn` passes on as no frame set.
Value ZDust::chooseFrame() const {
  if (frameSet.isString()) return frameSet;
  if (rt::Array* names = frameSet.array()) {
    if (names->empty()) return Value();
    return names->get(static_cast<size_t>(Maths::dice(Value(static_cast<int>(names->size())))));
  }
  if (!frameSet.isTree()) return frameSet;
  Value split = Dynamo::unzip(frameSet);
  rt::Array* keys = Dynamo::get(split, ORV_SYM("keys")).array();
  if (!keys || keys->empty()) return Value();
  // The roll over the values gives an index into the keys, so {boostDust0: 4, boostDust1: 1} picks
  // the first in about four of five puffs.
  return keys->get(static_cast<size_t>(Maths::dice(Dynamo::get(split, ORV_SYM("values")))));
}

// Builds the record that `DustCloud::show` reads and hands it to the pool, which reuses a freed
// puff or makes a new one.
void ZDust::spawn(bool start) {
  if (isDropped() || !pool_) return;
  Value offset = cGen.isFunction() ? cGen() : Value();
  Value frame = chooseFrame();
  auto show = rt::Dict::makeRecord();
  if (start) show->set(ORV_SYM("start"), Value(true));
  show->set(ORV_SYM("frame"), frame.isNull() ? Value() : Value(toString(frame)));
  // The offset is relative to the emitter: `pos` (100, 50) with an offset of (10, -4) places the
  // puff at (110, 46).
  show->set(ORV_SYM("pos"), Value(pos + offset.pointValue()));
  ++spawned_;
  pool_->allocate(rt::record({{"show", Value(show)}}));
}

}  // namespace orv::game::effects
