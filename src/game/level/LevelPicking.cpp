// Picking: the hover panel of the item under the pointer and what a click on it does.
#include <algorithm>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/graphs/Path.h"
#include "framework/resources/Sounds.h"
#include "game/workers/Job.h"
#include "game/level/Level.h"
#include "game/level/MapOverlay.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace orv::game {

namespace {

MapOverlay::GroundSpot groundSpot(const Value& size, bool red, const Value& pos) {
  return {size, Value(red ? ORV_SYM("red") : ORV_SYM("green")), pos};
}

Value get(const Value& item, const char* key) { return Dynamo::get(item, Sym(key)); }

// This is the sort key for demonstrateEmitters. An item with no paths, or whose first entry is not
// a Path, costs 0 and so sorts ahead of items with a positive cost.
double firstPathCost(const Value& item) {
  const Value paths = get(item, "paths");
  if (!rt::isIterable(paths)) return 0;
  const std::vector<Value> list = rt::itemsOf(paths);
  auto* path = list.empty() ? nullptr : list.front().as<graphs::Path>();
  return path ? path->cost : 0;
}

}  // namespace

Ref<PickHook> Level::itemPick(mapItems::MapItem& picked) { return pick(&picked); }

Ref<PickHook> Level::itemPick(const Value& picked) { return pick(mapItems::MapItem::of(picked)); }

// Both itemPick overloads end here. The hook of the previous pick is dropped first, then a new one
// is made with dropRoutine as its drop callback. The field must be filled before updatePopup runs,
// because updatePopup reads both item and pickHook and drops the pick when either is missing.
Ref<PickHook> Level::pick(mapItems::MapItem* picked) {
  Ref<Level> self(this);
  if (Ref<PickHook> hook = std::move(pickHook)) hook->drop();
  pickHook = nullptr;
  item = picked;
  if (picked) {
    Value drop = rt::whileAlive(this, [](Level& l, const Value&) { l.dropRoutine(); });
    pickHook = PickHook::make(Value(), Value(), drop);
    updatePopup(Value());
    // Null when the item offers nothing to pick: its panel dropped the hook at once.
    return pickHook;
  }
  if (MapOverlay* o = overlay()) o->hide();
  connectedStatus = Value();
  shortageStatus = Value();
  return nullptr;
}

// Nulling connectedStatus matters as much as hiding the panel: updatePopup takes null to mean that
// no status is recorded, so the next pick is built in full. The item field is left as it was.
void Level::dropRoutine() {
  if (MapOverlay* o = overlay()) o->hide();
  pickHook = nullptr;
  connectedStatus = Value();
  shortageStatus = Value();
}

// Chooses the panel and the click action from the picked item's state: "busy" gets a panel whose
// click does nothing, "ready" gets the full panel, and any other state, or one that is not a
// string, ends the pick. The argument is ignored.
void Level::updatePopup(const Value&) {
  PickHook* hook = pickHook.get();
  if (!item || !hook) {
    dropRoutine();
    return;
  }
  // These references keep the level, the hook and the item alive to the end of the call, even if
  // something called below replaces the fields.
  Ref<Level> self(this);
  Ref<PickHook> keep(hook);
  const Ref<mapItems::MapItem> picked = item;
  // The panel and the job name the item the controller stands for.
  const Value target(picked->nexus());
  const Value& state = picked->state();
  const std::string name = state.isString() ? state.str() : std::string();
  if (name == "busy") {
    if (MapOverlay* o = overlay()) o->show(HoverParams::ItemBusy(target), std::nullopt);
    hook->item = target;
    hook->clickRoutine = Value(rt::fn([]() { return Value(); }));
    return;
  }
  if (name != "ready") {
    dropRoutine();
    return;
  }
  Click c;
  c.answer = Map::lookForPathOrObstacle(picked->paths);
  // Only a Path counts as reachable. Any other answer stays in c.answer, where click hands it to
  // demonstrateBlocker.
  c.reachable = c.answer.as<graphs::Path>() != nullptr;
  c.demands = picked->demands;
  c.shortOf = !resourceShortage(c.demands).isNull();
  // Rebuilds only when one of the two flags changed. With true and false stored for reachable and
  // short, a second call with the same pair returns here, while a new shortage makes the pair true
  // and true and goes on.
  if (!connectedStatus.isNull() && toBool(connectedStatus) == c.reachable && toBool(shortageStatus) == c.shortOf) return;
  connectedStatus = Value(c.reachable);
  shortageStatus = Value(c.shortOf);
  c.item = picked;
  c.target = target;
  c.pos = picked->position();
  c.groundMark = picked->groundMark;
  c.produce = picked->shownProduce();
  c.availableTo = picked->availableTo;
  c.hint = picked->shownHint();
  // The ground mark of a reachable item is green, or red when resources are short; that of a
  // blocked item is red in either case.
  if (MapOverlay* o = overlay(); o && c.reachable) {
    const Value status = picked->working() ? Value("") : Value();
    o->show(HoverParams::ItemReady(target, Value(), c.hint, c.demands, c.produce, status),
            groundSpot(c.groundMark, c.shortOf, c.pos));
  } else if (o) {
    o->show(HoverParams::ItemBlocked(target, Value(), c.hint, c.demands, c.produce, false),
            groundSpot(c.groundMark, true, c.pos));
  }
  hook->item = target;
  // The level holds the hook and the hook holds this routine, so a strong reference here would
  // close a cycle. The routine carries its own copy of c, and answers null once the level is gone.
  Weak<Level> weak(this);
  hook->clickRoutine = Value(rt::fn([weak, c]() -> Value {
    Ref<Level> l(weak.get());
    return l ? l->click(c) : Value();
  }));
}

// The checks run in a fixed order and the first that fails decides the feedback: no worker
// allowed, then no path, then too few resources. An item both blocked and short therefore shows
// only its blocker. Each refusal returns null; otherwise the result is that of addJob.
Value Level::click(const Click& c) {
  Ref<Level> self(this);
  auto refuse = [&] {
    if (MapOverlay* o = overlay()) o->refuseAt(c.pos);
    resources::Sounds::play(ORV_SYM("gameSounds"), Value("wrongClick"));
  };
  if (c.availableTo.isNull()) {
    refuse();
    return Value();
  }
  if (!c.reachable) {
    demonstrateBlocker(c.answer);
    refuse();
    if (MapOverlay* o = overlay())
      o->show(HoverParams::ItemBlocked(c.target, Value(), c.hint, c.demands, c.produce, true), std::nullopt);
    return Value();
  }
  if (c.shortOf) {
    refuse();
    const Value shortage = resourceShortage(c.demands);
    demonstrateEmitters(shortage);
    if (MapOverlay* o = overlay()) o->show(HoverParams::ItemShortage(shortage), groundSpot(c.groundMark, true, c.pos));
    return Value();
  }
  MapOverlay* o = overlay();
  if (o) o->hide();
  // One mark serves both the item and the job, so it is made before either gets it. Without an
  // overlay it is null.
  const Value jobMark = o ? o->jobMark(c.pos) : Value();
  // A key write, not the field alone: the mark is an event of the item, which a level file's wirings
  // may name by its uid.
  c.item->call(ORV_SYM("jobMark"), jobMark);
  resources::Sounds::play(ORV_SYM("menuSounds"), Value("buttonClick"));
  Job::Params job;
  job.availableTo = c.availableTo;
  job.demands = c.demands;
  job.target = c.target.as<Entity>();
  // dispatchJobs measures each idle worker's distance to this point to find the nearest.
  job.pos = c.pos.pointValue();
  job.jobMark = closures::IHook::of(jobMark);
  const Value target = c.target;
  // Runs when dispatchJobs has given the worker its orders, not at the click, so a job still
  // waiting in the queue has not told its target anything.
  job.onStart = Value(rt::fn([target]() { Dynamo::call(target, ORV_SYM("jobStarted"), Value()); }));
  // addJob checks the demands again and charges them, so the payment is taken here and not when a
  // worker starts.
  return addJob(std::move(job));
}

Value Level::taskMark(const Value& x) {
  MapOverlay* o = overlay();
  return o ? o->taskMark(x) : Value();
}

// Null when there is no map interface or it is of another type, which is why callers test the
// result before using it.
MapOverlay* Level::overlay() const { return dynamic_cast<MapOverlay*>(mapInterface.get()); }

// Searches from the camp node. Without a map the answer is null, which connected() reads as not
// connected.
Value Level::shortestPathOrObstacle(const Value& targets) {
  return map ? map->shortestPathOrObstacle(Value(campNode), targets) : Value();
}

bool Level::connected(const Value& targets) { return shortestPathOrObstacle(targets).as<graphs::Path>() != nullptr; }

void Level::demonstrateBlocker(const Value& node) {
  if (node.isNull()) return;
  const Value master = Dynamo::get(node, ORV_SYM("master"));
  if (master.isNull()) return;
  if (MapOverlay* o = overlay()) o->demonstrateBlocking(get(master, "pos"));
}

// Marks up to two emitters for each missing resource, those with the cheapest first path. Costs of
// 7, 3 and 5 leave the ones at 3 and 5. Hidden, disabled and muted emitters are passed over before
// the choice, so they take up no place.
void Level::demonstrateEmitters(const Value& shortage) {
  if (shortage.isNull()) return;
  std::vector<Value> result;
  for (const Sym r : Dynamo::keyList(shortage)) {
    const Value emitters = Dynamo::get(resourceEmitters, r);
    if (!rt::isIterable(emitters)) continue;
    std::vector<Value> shown;
    for (const Value& e : rt::itemsOf(emitters)) {
      if (!toBool(get(e, "button.reallyVisible"))) continue;
      const Value state = get(e, "state");
      if (state.isString() && state.str() == "disabled") continue;
      if (toBool(get(e, "mute"))) continue;
      shown.push_back(e);
    }
    if (shown.size() > 2) {
      // The stable sort keeps the listed order among equal costs. One or two emitters need no
      // sorting, as they are all shown.
      std::stable_sort(shown.begin(), shown.end(),
                       [](const Value& a, const Value& b) { return firstPathCost(a) < firstPathCost(b); });
      shown.resize(2);
    }
    // An emitter that gives several of the missing resources is marked once, compared by object
    // identity.
    for (const Value& e : shown)
      if (std::none_of(result.begin(), result.end(), [&](const Value& x) { return x.object() == e.object(); }))
        result.push_back(e);
  }
  auto marks = rt::Array::make();
  for (const Value& e : result) marks->push(rt::record({{"pos", get(e, "pos")}}));
  if (MapOverlay* o = overlay()) o->demonstrateEmitters(Value(marks));
}

// The value is ignored: true or false, the current pick ends.
void Level::onPausedPick(const Value&) { itemPick(Value()); }

}  // namespace orv::game
