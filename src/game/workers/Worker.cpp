#include "game/workers/Worker.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/PlayMode.h"
#include "framework/display/Vertical.h"
#include "framework/resources/SoundFragment.h"
#include "framework/resources/Sounds.h"
#include "game/workers/Deradi.h"
#include "game/workers/Dirivo.h"
#include "game/map/Map.h"
#include "game/map/MapEdge.h"
#include "game/map/MapNode.h"
#include "game/workers/Vadez.h"
#include "game/workers/WorkerAction.h"
#include "game/workers/WorkerLevel.h"
#include "game/workers/WorkSite.h"
#include "game/workers/Zevuz.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "runtime/ReuseLone.h"
#include "runtime/Run.h"
#include "runtime/CreateByPath.h"
#include "runtime/Trace.h"

namespace orv::game {

using containers::CUpdate;
using display::Alignment;
using display::Horizontal;
using display::PlayMode;
using display::Vertical;
using rt::Point;

namespace {

constexpr const char* kDustClass = "tests.orvathil.effects.ZDust";
constexpr double kRadiansToDegrees = 57.29577951308232;

/// A hero's sounds play on the game's sound player.
Value playSoundOf(const Value& description) { return resources::Sounds::play(ORV_SYM("gameSounds"), description); }

Point pointOf(const Value& v) { return v.isPoint() ? v.pointValue() : Point{}; }

/// The camp of the running level; null without one.
Value levelCamp() {
  WorkerLevel* level = WorkerLevel::current();
  return level ? Value(level->heroCamp()) : Value();
}

// The speed boost multiplies every walking speed; a game without one walks at the plain speed.
double speedBoost() {
  Value v = Context::lookup(ORV_SYM("speedBoostValue"));
  return v.isNumber() ? v.floatValue() : 1.0;
}

Value defaultSoundModes() {
  return rt::record({
      {"repairWooden", rt::record({{"delay", 0.35}})},
      {"repairStone", rt::record({{"delay", 0.35}})},
      {"repairBuilding", rt::record({{"delay", 0.35}})},
      {"hack", rt::record({{"delay", 0.35}})},
      {"chop", rt::record({{"delay", 0.35}})},
      {"run", rt::record({{"name", "runningMan"}, {"count", 100}})},
      {"runHidden", rt::record({{"name", "runningManHidden"}, {"count", 100}})},
  });
}

Value dustDescription() {
  auto frameSet = rt::Array::make();
  auto frames = rt::Dict::makeRecord();
  for (int i = 1; i <= 6; ++i) {
    std::string name = "runDust" + std::to_string(i);
    frameSet->push(Value(name));
    frames->set(Sym(name), Value("fx/" + name));
  }
  return rt::record({
      {"frameSet", Value(frameSet)},
      {"frames", Value(frames)},
      {"rate", 15},
      {"range", 5},
      {"duration", 0},
      {"startBoost", 0},
      {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::R(0.75))},
  });
}

}  // namespace

/// The orders still to run, first at the front. Called, they go on with the next one: each is
/// its own continuation, so an order that waits builds no handler.
struct Worker::Orders : rt::Function {
  /// The orders; those before `head` have run. A vector refilled keeps its room, where a queue
  /// moving along would take a new block every few orders.
  std::vector<Value> items;
  size_t head = 0;
  Weak<Worker> worker;

  /// Forgets the orders, keeping their room.
  void clear() {
    items.clear();
    head = 0;
  }

  Value invoke(rt::Args) override {
    Worker* w = worker.get();
    if (!w) return {};
    Ref<Worker> keep(w);
    w->run(Ref<Orders>(this));
    return {};
  }
};

/// One walk order on its way: the steps still to walk and what to do on arrival. It is also the
/// completion of each of its legs, so a leg builds no handler: the last leg arrives, the others
/// walk on. The worker keeps its last walk for the next one (see `freshWalk`).
struct Worker::Walk : rt::Function {
  std::vector<Map::Step> steps;
  size_t next = 0;
  bool lastLeg = false;
  bool arrived = false;  // the walk is over: the call left is the item's interaction
  Map::Step last;
  Point arrival;
  Value target;
  Value complete;
  Value jobMark;
  Ref<Orders> orders;
  Weak<Worker> worker;

  /// Forgets the walk, keeping only the room of its steps.
  void clear() {
    steps.clear();
    next = 0;
    lastLeg = false;
    arrived = false;
    last = {};
    arrival = {};
    target = Value();
    complete = Value();
    jobMark = Value();
    orders = nullptr;
  }

  Value invoke(rt::Args) override {
    Worker* w = worker.get();
    if (!w) return {};
    Ref<Worker> keep(w);
    Ref<Walk> self(this);
    if (arrived) w->interact(self);
    else if (lastLeg) w->arrive(self, false);
    else w->step(self);
    return {};
  }
};

ORV_DEFINE_CLASS(Worker, "tests.orvathil.Worker") {
  c.field("_soundHook", &Worker::soundHook_)
      .field("_jobMark", &Worker::jobMark_)
      .field("_actionHook", &Worker::actionHook_)
      .field("running", &Worker::running_)
      .field("dust", &Worker::dust_)
      .field("single", &Worker::single_)
      .field("slowdowns", &Worker::slowdowns_)
      .field("walkSpeed", &Worker::walkSpeed_)
      .field("busy", &Worker::busy_)
      .field("direction", &Worker::direction_)
      .field("mode", &Worker::mode_)
      .field("currentNode", &Worker::currentNode_)
      .field("layer", &Worker::layer_)
      .field("soundMode", &Worker::soundMode_)
      .field("soundModes", &Worker::soundModes_)
      .method("perform", &Worker::perform);
  c.staticMethod("classMap", [] { return Worker::classMap(); })
      .staticMethod("defaultList", [] { return Worker::defaultList(); })
      .staticMethod("dirName", [](Value from, Value to) { return Value(Worker::dirName(pointOf(from), pointOf(to))); })
      .staticMethod("D8", [] { return Worker::D8(); })
      .staticMethod("D2", [] { return Worker::D2(); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Worker>(rt::arg(a, 0))); });
}

// ---- Statics

Value Worker::classMap() {
  return rt::record({
      {"Zevuz", Zevuz::staticClass().value()},
      {"Dirivo", Dirivo::staticClass().value()},
      {"Deradi", Deradi::staticClass().value()},
      {"Vadez", Vadez::staticClass().value()},
  });
}

Value Worker::defaultList() { return rt::array({"Dirivo", "Deradi", "Zevuz"}); }

Value Worker::D8() { return rt::array({"1", "2", "3", "4", "5", "6", "7", "8"}); }

Value Worker::D2() { return rt::array({"right", "right", "right", "right", "left", "left", "left", "left"}); }

std::string Worker::directionOfBearing(double a) {
  for (int i = 1; i <= 7; ++i)
    if (45.0 * i - 22.5 < a && a <= 45.0 * i + 22.5) return std::to_string(i + 1);
  return "1";
}

std::string Worker::dirName(Point from, Point to) {
  double dx = to.x - from.x;
  double dy = to.y - from.y;
  // Negated, not subtracted from zero: the zero vector must reach atan2 as (-0, -0), giving 180°.
  return directionOfBearing(Maths::normalized360(-std::atan2(-dx, -dy) * kRadiansToDegrees));
}

// ---- Construction

void Worker::construct(const Value& params) {
  Ref<Worker> self(this);
  walkSpeed_ = 150;
  running_ = false;

  Value name = Dynamo::get(params, ORV_SYM("name"));
  std::string prefix = "animations/workers/" + toString(name);
  auto frameSets = rt::Dict::makeRecord();
  Dynamo::iterate(Dynamo::get(params, ORV_SYM("modes")), [&](Sym mode, const Value& directions) {
    rt::forEachItem(directions, [&](const Value& d) {
      std::string m = mode.str();
      std::string dir = toString(d);
      std::string set = m.empty() || dir.empty() ? m + dir : m + "_" + dir;
      frameSets->set(Sym(set), Value(prefix + "_" + set));
    });
  });
  Value bodyParams = rt::record({
      {"name", "body"},
      {"slowdown", 2},
      {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::R(0.65))},
  });
  // The sets load through the context's frames library; a program without one (a bare registry
  // check) gets a figure without pictures rather than no figure.
  if (!Context::lookup(ORV_SYM("frames")).isNull()) Dynamo::set(bodyParams, ORV_SYM("frames"), Value(frameSets));
  auto body = Entity::create<display::Clip>(bodyParams);

  auto handler = [this](void (*f)(Worker&, const Value&)) { return rt::whileAlive<Worker>(this, f); };
  Value updateSound = handler([](Worker& w, const Value&) { w.updateSoundMode(); });
  Value select = handler([](Worker& w, const Value&) { w.selectAnimation(); });
  Value dustPos = handler([](Worker& w, const Value&) { w.moveDust(); });
  Value dustMute = handler([](Worker& w, const Value&) { w.muteDust(); });
  Value on = rt::record({
      {"hide", handler([](Worker& w, const Value&) {
         w.order(rt::array({WorkerAction::Busy(true), WorkerAction::Play(Value(), Value(), 0)}));
       })},
      {"paused", handler([](Worker& w, const Value& v) { w.onPaused(v); })},
      {"dropped", handler([](Worker& w, const Value&) { w.onDropped(); })},
      {"context.speedBoost", handler([](Worker& w, const Value& v) {
         if (!w.dust_.isNull()) w.call(toBool(v) ? ORV_SYM("dust.show") : ORV_SYM("dust.hide"), Value());
       })},
      {"soundModes", handler([](Worker& w, const Value& table) { w.bookSounds(table); })},
      {"playSound", handler([](Worker& w, const Value& n) { w.playSound(n); })},
      {"running", rt::array({updateSound, dustMute, handler([](Worker& w, const Value& v) {
                               if (toBool(v)) w.playSound(Value(w.visible_ ? ORV_SYM("run") : ORV_SYM("runHidden")));
                             })})},
      {"visible", rt::array({updateSound, dustMute})},
      {"soundMode", updateSound},
      {"layer", dustMute},
      {"mode", rt::array({select, handler([](Worker& w, const Value& v) {
                            // The stay pose has no work sound.
                            if (v.isString() && v.str() == "stay") w.call(ORV_SYM("soundMode"), Value());
                          })})},
      {"direction", select},
      {"pos", dustPos},
      {"context.speedBoostValue", handler([](Worker& w, const Value& v) {
         if (v.isNumber() && v.floatValue() > 0) w.makeRunningPoses(v.floatValue());
       })},
  });
  Value wires = rt::record({{"dropped", "context.level.levelComplete"}, {"paused", "context.paused"}});

  const Value dustEmitter = rt::createByPath(kDustClass, dustDescription());

  Value defaults = rt::record({
      {"soundModes", defaultSoundModes()},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"children", rt::array({Value(body)})},
      {"on", on},
      {"wires", wires},
      {"dust", dustEmitter},
  });
  Element::construct(Dynamo::m(defaults, params, true));
  body->on(ORV_SYM("loopStart"), updateSound);
  moveDust();
  muteDust();

  // What play surely needs is made now, so that playing on makes nothing: the poses, the orders
  // lists, the walk, the waits' routines (dropped until a wait takes one) and the records filled
  // for each play, leg and item reached.
  makePoses(Dynamo::get(params, ORV_SYM("modes")), speedBoost());
  for (Value& kept : spareOrders_) {
    auto orders = rt::make<Orders>();
    orders->worker = this;
    orders->items.reserve(4);  // room for the lists the game hands out
    kept = Value(orders);
  }
  auto walk = rt::make<Walk>();
  walk->worker = this;
  spareWalk_ = Value(walk);
  for (Ref<FrameRoutine>& kept : delays_) {
    kept = Realtime::delayed(Value(), 0);
    kept->drop();
  }
  poseKeys_ = rt::record({{"mode", Value()}, {"direction", Value()}});
  walkParams_ = rt::record({{"rate", Value()}, {"complete", Value()}});
  for (Value& kept : interactions_) kept = rt::record({{"worker", Value()}});
  call(ORV_SYM("layer"), Value("items"));
  if (Ref<Entity> items = Context::e(ORV_SYM("items")))
    items->call(ORV_SYM("children"), CUpdate::Append(rt::array({Value(this)})));
}

display::Clip* Worker::body() const {
  if (!children_) return nullptr;
  return children_->lookup(ORV_SYM("body")).as<display::Clip>();
}

// ---- The action runner

void Worker::order(const Value& actions) {
  if (isDropped()) return;
  call(ORV_SYM("perform"), actions);
}

void Worker::perform(const Value& actions) {
  if (isDropped()) return;
  Ref<Worker> self(this);
  // A kept list is filled again when nothing runs or waits on it any more; a finished wait may
  // hold the last one until its routine is reused, so a few take turns.
  Ref<Orders> orders(&rt::reuseLone<Orders>(spareOrders_, [this] {
    auto made = rt::make<Orders>();
    made->worker = this;
    return made;
  }));
  if (actions.isNull()) {
    orders->items.push_back(WorkerAction::Busy(false));
    orders->items.push_back(WorkerAction::WalkTo("run", levelCamp()));
  } else {
    rt::forEachItem(actions, [&](const Value& a) { orders->items.push_back(a); });
  }
  run(orders);
}

void Worker::run(const Ref<Orders>& orders) {
  if (orders->head >= orders->items.size()) return;
  Value order = std::move(orders->items[orders->head++]);
  execute(order, orders);
}

Ref<FrameRoutine> Worker::delay(const Value& call, double seconds) {
  // Kept routines take turns: the one whose call is running now cannot carry the next wait, even
  // when that call dropped it (a new order drops the wait it continues from).
  for (Ref<FrameRoutine>& kept : delays_) {
    if (kept && (!kept->dropped() || kept->stepping() > 0)) continue;
    kept = Realtime::delayed(call, seconds, Value(), kept);
    return kept;
  }
  return Realtime::delayed(call, seconds);
}

void Worker::hold(const Ref<FrameRoutine>& routine) {
  if (routine && paused_) routine->set_paused(true);
  actionHook_ = Value(routine);
}

void Worker::execute(const Value& order, const Ref<Orders>& orders) {
  // Whatever the previous order still waited for is cancelled: only one list runs.
  Value pending = std::move(actionHook_);
  actionHook_ = Value();
  closures::IHook::dropValue(pending);
  closures::IHook::dropValue(jobMark_);
  letGoOfWalk();

  if (!WorkerAction::is(order)) return;
  rt::EnumValue* e = order.enumValue();
  switch (static_cast<WorkerAction::Case>(e->index())) {
    case WorkerAction::Case::Play:
      play(e->arg(0), e->arg(1), e->arg(2), orders);
      break;
    case WorkerAction::Case::WalkTo:
      walkTo(e->arg(0), e->arg(1), e->arg(2), e->arg(3), orders);
      break;
    case WorkerAction::Case::Reset:
      reset(e->arg(0), orders);
      break;
    case WorkerAction::Case::Busy:
      call(ORV_SYM("busy"), Value(!e->arg(0).isNull() && toBool(e->arg(0))));
      // Deliberately not dropping what a listener of "busy" may have stored meanwhile: a job handed
      // out from that listener holds its own delay, runs first and then cancels this one.
      hold(delay(Value(orders), 0.1));
      break;
    case WorkerAction::Case::Delay: {
      Value s = e->arg(0);
      double d = s.isNumber() && s.floatValue() > 0 ? s.floatValue() : 0.1;
      hold(delay(Value(orders), d));
      break;
    }
  }
}

void Worker::play(const Value& mode, const Value& facing, const Value& duration, const Ref<Orders>& orders) {
  call(ORV_SYM("running"), Value(false));
  Value d;
  if (auto* target = facing.as<Entity>()) {
    d = Value(Sym(dirName(pos_, pointOf(target->lookup(ORV_SYM("pos"))))));
  } else if (facing.isString()) {
    d = facing;
  } else {
    d = Value("5");
  }
  // One record, filled again for each pose while nothing kept the last one.
  if (poseKeys_.isNull() || !poseKeys_.dict()->heldOnlyBy(1)) poseKeys_ = rt::record({{"mode", Value()}, {"direction", Value()}});
  {
    const Value keys = poseKeys_;
    keys.dict()->set(ORV_SYM("mode"), mode);
    keys.dict()->set(ORV_SYM("direction"), d);
    apply(keys);
  }
  if (duration.isNumber() && duration.floatValue() > 0)
    hold(delay(Value(orders), duration.floatValue()));
}

void Worker::reset(const Value& node, const Ref<Orders>& orders) {
  call(ORV_SYM("running"), Value(false));
  currentNode_ = node.as<MapNode>();
  closures::IHook::dropValue(actionHook_);
  actionHook_ = Value();
  const Value at = currentNode_ ? Value(currentNode_->pos) : Value();
  apply(rt::record({{"pos", Tween::Now(at)}, {"mode", "stay"}}));
  call(ORV_SYM("visible"), Value(false));
  run(orders);
}

void Worker::walkTo(const Value& mode, const Value& target, const Value& complete, const Value& jobMark,
                    const Ref<Orders>& orders) {
  jobMark_ = jobMark;
  call(ORV_SYM("mode"), mode);
  Value bound = Dynamo::get(target, ORV_SYM("mapBinding"));
  WorkerLevel* level = WorkerLevel::current();
  Ref<Walk> walk = freshWalk();
  walk->target = target;
  walk->complete = complete;
  walk->jobMark = jobMark;
  walk->orders = orders;
  Value result;
  bool found = false;
  if (Map* map = level ? level->heroMap() : nullptr) found = map->route(Value(currentNode_), bound, walk->steps, result);

  if (found) {
    walk->last = walk->steps.back();
    walk->steps.pop_back();
    Point tp = pointOf(Dynamo::get(target, ORV_SYM("pos")));
    Value accessValue = Dynamo::get(target, ORV_SYM("access"));
    double access = accessValue.isNumber() ? accessValue.floatValue() : 0;
    const Point lastPos = walk->last.node ? walk->last.node->pos : Point{};
    double dx = lastPos.x - tp.x;
    double dy = lastPos.y - tp.y;
    double a = -std::atan2(-dx, -dy);
    walk->arrival = Point{tp.x + access * std::sin(a), tp.y - access * std::cos(a)};
    if (level && currentNode_ && currentNode_.get() == level->heroCampNode()) playSoundOf(Value(ORV_SYM("workerOut")));
    step(walk);
    call(ORV_SYM("running"), Value(true));
  } else if (result.isNull()) {
    arrive(walk, true);
  } else {
    ORV_TRACE(" >>>> No path available!");
    // The job goes back to its item, which can be ordered again.
    if (WorkSite* site = WorkSite::of(target)) site->giveBack(*this);
    call(ORV_SYM("busy"), Value(false));
  }
}

Ref<FrameRoutine> Worker::walkTween(Point to, const Ref<Walk>& walk) {
  const Value rate(walkSpeed_ * speedBoost());
  // The leg's parameters are written over the last leg's when nothing else holds them (a leg cut
  // short keeps its own until its routine is reused).
  if (!walkParams_.isNull() && walkParams_.dict()->heldOnlyBy(1)) {
    walkParams_.dict()->set(ORV_SYM("rate"), rate);
    walkParams_.dict()->set(ORV_SYM("complete"), Value(walk));
  } else {
    walkParams_ = rt::record({{"rate", rate}, {"complete", Value(walk)}});
  }
  // The last leg's routine, finished, carries this one.
  walkRoutine_ = Realtime::tweenTo(*this, ORV_SYM("pos"), Value(to), walkParams_, walkRoutine_);
  return walkRoutine_;
}

void Worker::step(const Ref<Walk>& walk) {
  while (!isDropped()) {
    if (walk->next < walk->steps.size()) {
      const Map::Step& link = walk->steps[walk->next++];
      const Ref<MapNode> node = link.node;
      Point from = pos_;
      Point to = node ? node->pos : Point{};
      if (from.x == to.x && from.y == to.y) continue;
      segment(to, from, link.edge ? link.edge->extra : Value());
      hold(walkTween(to, walk));
      call(ORV_SYM("currentNode"), Value(node));
      return;
    }
    Point from = pos_;
    segment(walk->arrival, from, walk->last.edge ? walk->last.edge->extra : Value());
    walk->lastLeg = true;
    hold(walkTween(walk->arrival, walk));
    return;
  }
}

void Worker::segment(Point to, Point from, const Value& extra) {
  call(ORV_SYM("direction"), Value(Sym(dirName(from, to))));
  Value shown = Dynamo::get(extra, ORV_SYM("visible"));
  call(ORV_SYM("visible"), shown.isNull() ? Value(true) : shown);
  Value layerName = Dynamo::get(extra, ORV_SYM("layer"));
  static const Value items("items");
  if (layerName.isNull()) layerName = items;
  if (!layerName.same(layer_) && toString(layerName) != toString(layer_)) {
    call(ORV_SYM("layer"), layerName);
    if (Ref<Entity> layer = Context::e(Sym(toString(layerName))))
      layer->call(ORV_SYM("children"), CUpdate::Append(rt::array({Value(this)})));
  }
}

void Worker::letGoOfWalk() {
  // The kept parameters would otherwise hold the walk, its orders and its item until the next leg.
  if (rt::Dict* params = walkParams_.dict()) params->set(ORV_SYM("complete"), Value());
}

void Worker::arrive(const Ref<Walk>& walk, bool delayed) {
  letGoOfWalk();
  call(ORV_SYM("running"), Value(false));
  if (!walk->target.isNull() && walk->target.same(levelCamp())) {
    call(ORV_SYM("visible"), Value(false));
    playSoundOf(Value(ORV_SYM("workerIn")));
  }
  closures::IHook::dropValue(walk->jobMark);
  if (walk->complete.isFunction()) walk->complete(rt::Args{});
  walk->arrived = true;
  hold(delay(Value(walk), delayed ? 0.1 : 0));
}

void Worker::interact(const Ref<Walk>& walk) {
  // A request nobody else holds is filled again; one an item kept stays as the item got it.
  Ref<rt::Dict> request(&rt::reuseLone<rt::Dict>(interactions_, [] { return Ref<rt::Dict>(rt::record().dict()); }));
  request->set(ORV_SYM("worker"), Value(this));
  // An item's job controller takes the hero as it is; any other target hears the request alone.
  if (WorkSite* site = WorkSite::of(walk->target)) site->arrive(*this, Value(request));
  else Dynamo::call(walk->target, ORV_SYM("interact"), Value(request));
  // Not holding the worker while the request waits to be handed out again (its slot and this hold
  // it). One an item keeps weakly is let go of as it is: it would keep the worker, and the item
  // reads it gone.
  if (request->heldOnlyBy(2)) {
    request->set(ORV_SYM("worker"), Value());
  } else if (request->refCount() == 2) {
    for (Value& kept : interactions_)
      if (kept.object() == request.get()) kept = Value();
  }
  // The walk is over: it holds nothing of it while it waits to be filled again.
  const Ref<Orders> orders = std::move(walk->orders);
  walk->clear();
  run(orders);
}

Ref<Worker::Walk> Worker::freshWalk() {
  // The last walk is filled again once nothing but the worker holds it (a leg cut short may still
  // be held by its routine), so its steps keep their room.
  return Ref<Walk>(&rt::reuseLone<Walk>(spareWalk_, [this] {
    auto made = rt::make<Walk>();
    made->worker = this;
    return made;
  }));
}

// ---- Pictures

namespace {
Sym keyOf(const Value& v) { return v.isString() ? v.sym() : Sym(toString(v)); }

// Whether `merged` still carries every entry of `mode`: a table written in place changes the mode
// without replacing it.
bool stillMerged(const Value& merged, const Value& mode) {
  bool same = true;
  Dynamo::iterate(mode, [&](Sym k, const Value& v) { same = same && Dynamo::get(merged, k).same(v); });
  return same;
}

bool namesSet(const Value& frameSet, const Value& name) {
  return frameSet.isString() ? frameSet.str() == name.str() : toString(frameSet) == name.str();
}
}  // namespace

namespace {

/// The play modes of poses that do not depend on the worker, shared by every worker: a loop is
/// the same for the same name and slowdown, a run for the same name and speed boost. Nothing
/// writes into a play mode once it is made, so a clip playing one never changes another's.
struct SharedPoses {
  struct Entry {
    bool running = false;
    double boost = 0;
    Value slowdown;
    Value playMode;
  };
  std::unordered_map<Sym, std::vector<Entry>> byName;
};

rt::RunLocal<SharedPoses> sharedPoses;

Value sharedPlayMode(Sym name, bool running, double boost, const Value& slowdown) {
  std::vector<SharedPoses::Entry>& entries = sharedPoses->byName[name];
  for (const SharedPoses::Entry& e : entries) {
    if (e.running != running) continue;
    if (running ? e.boost == boost : dynEquals(e.slowdown, slowdown)) return e.playMode;
  }
  const Value frames(name);
  Value playMode;
  if (running) {
    Value turned = rt::record({{"slowdown", 2 / boost}, {"frame", frames}});
    playMode = PlayMode::Frames(frames, Tween::To(-1, rt::record({{"complete", turned}})));
  } else {
    Value params = rt::record({{"loop", true}, {"start", "loopStart"}});
    if (!slowdown.isNull()) Dynamo::set(params, ORV_SYM("slowdown"), slowdown);
    playMode = PlayMode::Frames(frames, Tween::FromTo(0, -1, params));
  }
  entries.push_back({running, boost, slowdown, playMode});
  return playMode;
}

}  // namespace

const Worker::Pose& Worker::pose(Sym mode, Sym direction, bool running, double boost) {
  bool once = false;
  Value slowdown;
  if (!running) {
    boost = 0;
    if (!single_.isNull()) {
      const Value named(mode);
      rt::forEachItem(single_, [&](const Value& m) { once = once || dynEquals(m, named); });
    }
    slowdown = Dynamo::get(slowdowns_, mode);
    if (slowdown.isNull()) slowdown = Dynamo::get(slowdowns_, ORV_SYM("default"));
  }
  Pose* slot = nullptr;
  for (Pose& p : poses_) {
    if (p.mode != mode || p.direction != direction || p.running != running) continue;
    // One running pose per speed boost: the boost comes and goes during play, and each keeps its
    // mode prepared on the body.
    if (p.boost != boost) continue;
    if (p.once == once && dynEquals(p.slowdown, slowdown)) return p;
    slot = &p;
    break;
  }
  if (!slot) slot = &poses_.emplace_back();
  slot->mode = mode;
  slot->direction = direction;
  slot->running = running;
  slot->boost = boost;
  slot->once = once;
  slot->slowdown = slowdown;
  const Sym name(mode.str() + "_" + direction.str());
  slot->name = Value(name);
  if (!once) {
    slot->playMode = sharedPlayMode(name, running, boost, slowdown);
    return *slot;
  }
  // Its end is the worker's own: it is the one pose a worker does not share.
  Value params = rt::record({{"complete", rt::whileAlive<Worker>(this, [](Worker& w, const Value&) {
                               // One text for every end of a once-only pose.
                               static const Value stay("stay");
                               w.call(ORV_SYM("mode"), stay);
                             })}});
  if (!slowdown.isNull()) Dynamo::set(params, ORV_SYM("slowdown"), slowdown);
  slot->playMode = PlayMode::Frames(slot->name, Tween::FromTo(0, -1, params));
  return *slot;
}

void Worker::makePoses(const Value& modes, double boost) {
  // Every mode of the table may be played facing any of the eight directions, or a direction the
  // table names; it may be walked in as well as played.
  std::vector<Sym> directions;
  rt::forEachItem(D8(), [&](const Value& d) { directions.push_back(keyOf(d)); });
  const size_t compass = directions.size();
  Dynamo::iterate(modes, [&](Sym mode, const Value& listed) {
    directions.resize(compass);
    rt::forEachItem(listed, [&](const Value& d) {
      const Sym direction = keyOf(d);
      if (std::find(directions.begin(), directions.end(), direction) == directions.end()) directions.push_back(direction);
    });
    for (Sym direction : directions) {
      pose(mode, direction, false, 0);
      pose(mode, direction, true, boost);
    }
  });
}

void Worker::makeRunningPoses(double boost) {
  // The standing poses name every pose the worker has: each gets its run at this boost.
  const size_t known = poses_.size();
  for (size_t i = 0; i < known; ++i) {
    if (poses_[i].running) continue;
    const Sym mode = poses_[i].mode;
    const Sym direction = poses_[i].direction;
    pose(mode, direction, true, boost);
  }
}

void Worker::selectAnimation() {
  if (mode_.isNull()) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  const Sym mode = keyOf(mode_);
  const Sym direction = keyOf(direction_);
  if (running_) {
    const Pose& p = pose(mode, direction, true, speedBoost());
    display::Clip* clip = body();
    if (clip && namesSet(clip->frameSet(), p.name)) return;
    // A copy: the call may come back here and grow the table under the reference.
    Value playMode = p.playMode;
    call(ORV_SYM("body.frame"), playMode);
    return;
  }
  call(ORV_SYM("visible"), Value(true));
  Value playMode = pose(mode, direction, false, 0).playMode;
  call(ORV_SYM("body.frame"), playMode);
}

// ---- Sounds

void Worker::bookSounds(const Value& table) {
  resources::Sounds* player = resources::Sounds::registered(ORV_SYM("gameSounds"));
  if (!player) return;
  Dynamo::iterate(table, [&](Sym n, const Value& e) {
    Value name = e.isString() ? e : Dynamo::get(e, ORV_SYM("name"));
    if (name.isNull()) name = Value(n);
    // The booking's value holds the hook: it must outlive the pointer taken from it.
    const Value booked = player->bookSound(name);
    if (auto* hook = closures::IHook::of(booked)) remember(HookRef(hook));
  });
}

void Worker::playSound(const Value& n) {
  if (Value current = std::move(soundHook_); !current.isNull()) {
    soundHook_ = Value();
    if (auto* fragment = current.as<resources::SoundFragment>()) fragment->forceFadeOut(Value(0.2));
  }
  if (n.isNull()) return;
  const Sym key = keyOf(n);
  Value d = Dynamo::get(soundModes_, key);
  if (d.isNull()) d = n;
  if (!d.isString()) {
    // The merged record is never written after it is made, so every play may share it.
    auto known = std::find_if(soundDescriptions_.begin(), soundDescriptions_.end(), [&](const SoundDescription& s) {
      return s.name == key && s.mode.same(d) && stillMerged(s.merged, d);
    });
    if (known == soundDescriptions_.end()) {
      std::erase_if(soundDescriptions_, [&](const SoundDescription& s) { return s.name == key; });
      known = soundDescriptions_.insert(soundDescriptions_.end(),
                                        {key, d, Dynamo::m(rt::record({{"name", n}}), d, true)});
    }
    d = known->merged;
  }
  soundHook_ = playSoundOf(d);
}

void Worker::updateSoundMode() {
  if (running_) return;
  playSound(visible_ ? soundMode_ : Value());
}

// ---- Dust, pause and the end

void Worker::moveDust() {
  auto* dust = dust_.as<Entity>();
  if (!dust) return;
  Ref<Entity> keep(dust);
  dust->call(ORV_SYM("pos"), Value(Point{pos_.x, pos_.y - 10}));
}

void Worker::muteDust() {
  auto* dust = dust_.as<Entity>();
  if (!dust) return;
  Ref<Entity> keep(dust);
  bool inItems = layer_.isString() && layer_.str() == "items";
  dust->call(ORV_SYM("mute"), Value(!(running_ && inItems && visible_)));
}

void Worker::onPaused(const Value& v) {
  paused_ = toBool(v);
  call(ORV_SYM("body.paused"), v);
  if (auto* routine = actionHook_.as<FrameRoutine>()) routine->set_paused(paused_);
}

void Worker::onDropped() {
  closures::IHook::dropValue(actionHook_);
  walkRoutine_ = nullptr;
  walkParams_ = Value();
  for (Ref<FrameRoutine>& kept : delays_) kept = nullptr;
  poseKeys_ = Value();
  for (Value& kept : spareOrders_) kept = Value();
  spareWalk_ = Value();
  for (Value& kept : interactions_) kept = Value();
  closures::IHook::dropValue(jobMark_);
  closures::IHook::dropValue(soundHook_);
  if (auto* dust = dust_.as<Entity>()) {
    Ref<Entity> keep(dust);
    dust->drop();
  }
}

}  // namespace orv::game
