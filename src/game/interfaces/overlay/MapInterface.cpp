/*
 * Routes each request to draw over the map either to one of four single widgets found through the
 * context or to an object taken from a pool. For job and task marks the caller gets the hook and
 * so decides how long the mark stays; the two demonstrations keep their hooks here, in one shared
 * container. An emission starts its first icon directly and the later ones from delayed calls, all
 * through one reused request. Methods that run widget code first hold a reference to what they
 * use, as that code may call back or release it.
 */
#include "game/interfaces/overlay/MapInterface.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Call.h"
#include "framework/resources/Sounds.h"
#include "runtime/CreateByPath.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace orv::game::interfaces {

namespace {

// The pools create their objects from these paths, so each must equal the name its class is
// registered under, as JobMark does in its class definition.
constexpr const char* kJobMarkClass = "tests.orvathil.interfaces.JobMark";
constexpr const char* kTaskMarkClass = "tests.orvathil.interfaces.TaskMark";
constexpr const char* kResourceMarkClass = "tests.orvathil.interfaces.ResourceMark";
constexpr const char* kBlockerMarkClass = "tests.orvathil.interfaces.BlockerMark";
constexpr const char* kEmissionClass = "tests.orvathil.interfaces.ResourceEmission";

/// A pool of `classPath`; its objects are created when first needed.
Ref<containers::Pool> poolOf(const char* classPath) {
  // The function keeps the bare pointer, not a copy of the text, so `classPath` must outlive the
  // pool; the constants above do.
  return containers::Pool::make(Value(rt::fn([classPath]() { return rt::createByPath(classPath, Value()); })));
}

// Answers null when there is no pool. Otherwise `shown` travels under "show", the event a mark
// such as JobMark handles, where it arrives as the point.
Value hooked(containers::Pool* pool, const Value& shown) {
  return pool ? Value(pool->hooked(rt::record({{"show", shown}}))) : Value();
}

}  // namespace

ORV_DEFINE_CLASS(MapInterface, "tests.orvathil.interfaces.MapInterface") {
  HoverParams::info();
  // The name "show" is bound to `showPopup`, which takes a single dynamic value; the C++ `show`
  // with its optional ground spot is not bound here.
  c.field("groundMark", &MapInterface::groundMark)
      .field("hover", &MapInterface::hover)
      .field("miniHint", &MapInterface::miniHint)
      .field("noMark", &MapInterface::noMark)
      .field("jobMarksPool", &MapInterface::jobMarksPool)
      .field("emissionsPool", &MapInterface::emissionsPool)
      .field("taskMarksPool", &MapInterface::taskMarksPool)
      .field("resourceMarksPool", &MapInterface::resourceMarksPool)
      .field("blockerMarksPool", &MapInterface::blockerMarksPool)
      .field("_resourceMarksHooks", &MapInterface::resourceMarksHooks, rt::keepsObject)
      .method("hint", &MapInterface::hint)
      .method("taskMark", &MapInterface::taskMark)
      .method("jobMark", &MapInterface::jobMark)
      .method("demonstrateEmitters", &MapInterface::demonstrateEmitters)
      .method("demonstrateBlocking", &MapInterface::demonstrateBlocking)
      .method("showEmission", &MapInterface::showEmission)
      .method("show", &MapInterface::showPopup);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<MapInterface>(rt::arg(a, 0))); });
}

void MapInterface::construct(const Value& params) {
  groundMark = Context::lookup(ORV_SYM("groundMark")).as<GroundMark>();
  hover = Context::lookup(ORV_SYM("hover")).as<Hover>();
  miniHint = Context::lookup(ORV_SYM("miniHint")).as<MiniHint>();
  noMark = Context::lookup(ORV_SYM("noMark")).as<NoMark>();
  jobMarksPool = poolOf(kJobMarkClass);
  emissionsPool = poolOf(kEmissionClass);
  taskMarksPool = poolOf(kTaskMarkClass);
  resourceMarksPool = poolOf(kResourceMarkClass);
  blockerMarksPool = poolOf(kBlockerMarkClass);
  resourceMarksHooks = rt::make<closures::Externals>();
  // The base comes last, so the pools and the hook container already exist when it handles
  // `params`.
  Entity::construct(params);
}

Value MapInterface::hint(const Value& p) {
  // The local reference keeps the hint alive through its own call, even if the field is changed
  // meanwhile.
  const Ref<MiniHint> shown = miniHint;
  return shown ? shown->show(p) : Value();
}

Value MapInterface::taskMark(const Value& x) { return hooked(taskMarksPool.get(), x); }

Value MapInterface::jobMark(const Value& pos) { return hooked(jobMarksPool.get(), pos); }

void MapInterface::demonstrateEmitters(const Value& emitters) {
  const Ref<closures::Externals> hooks = resourceMarksHooks;
  // Dropping comes before the null test, so null just clears the arrows. It also comes before new
  // marks are taken, so those just returned to the pool can serve again.
  hooks->drop();
  if (emitters.isNull()) return;
  for (const Value& e : rt::itemsOf(emitters))
    hooks->add(closures::HookRef(closures::IHook::of(hooked(resourceMarksPool.get(), e))));
}

void MapInterface::demonstrateBlocking(const Value& pos) {
  const Ref<closures::Externals> hooks = resourceMarksHooks;
  hooks->drop();
  hooks->add(closures::HookRef(closures::IHook::of(hooked(blockerMarksPool.get(), rt::record({{"pos", pos}})))));
}

void MapInterface::refuseAt(const Value& pos) {
  Ref<MapInterface> self(this);
  if (const Ref<NoMark> shown = noMark) shown->show(pos);
}

// `delay` grows only for amounts that are shown. With amounts 3, 0 and 2, the first icon starts at
// 0, the second is skipped without using up a step, and the third starts at 0.45.
void MapInterface::showEmission(const Value& params) {
  Ref<MapInterface> self(this);
  const Value resources = Dynamo::get(params, ORV_SYM("resources"));
  // Read now, not when a later icon starts: the caller may fill the record again for its next call.
  const Value pos = Dynamo::get(params, ORV_SYM("pos"));
  const bool sound = toBool(Dynamo::get(params, ORV_SYM("sound")));
  double delay = 0;
  auto emit = [&](Sym name, const Value& amount) {
    if (numericValue(amount) <= 0) return;
    if (delay <= 0) {
      // The first icon starts at once, with no timer to wait for.
      if (emissionsPool) allocateEmission(*emissionsPool, name, amount, pos);
    } else {
      // A waiting timer holds the overlay weakly and so does not prolong its life. The name,
      // amount and point are captured by value because this call has returned by the time the
      // timer fires.
      Weak<MapInterface> weak(this);
      closures::Call::delayed(Value(rt::fn([weak, name, amount, pos]() {
                                MapInterface* overlay = weak.get();
                                if (!overlay) return;
                                // Once the overlay is found alive, this holds it until the icon
                                // has been started.
                                Ref<MapInterface> keep(overlay);
                                if (const Ref<containers::Pool> p = overlay->emissionsPool)
                                  overlay->allocateEmission(*p, name, amount, pos);
                              })),
                              Value(delay));
    }
    // Requested now with the icon's delay, so the sound player does the waiting and the request
    // does not depend on the overlay living that long.
    if (sound) playCollected(delay);
    delay += kEmissionStep;
  };
  // A record is walked directly, without building a list of its keys; other values take the key
  // list below.
  if (const rt::Dict* entries = resources.isTree() ? resources.dict() : nullptr) {
    // By index, each entry copied before its icon starts: what the icon sets off may write the record.
    for (size_t i = 0; i < entries->size(); ++i) {
      const rt::Dict::Entry entry = entries->entries()[i];
      emit(entry.key, entry.value);
    }
    return;
  }
  for (const Sym name : Dynamo::keyList(resources)) emit(name, Dynamo::get(resources, name));
}

void MapInterface::playCollected(double delay) {
  // One request filled again for every sound while the player keeps nothing of it; emptied first,
  // so nothing a player wrote into the last one reaches the next. One the player holds stays its own.
  if (collectedSound_.isNull() || !collectedSound_.dict()->heldOnlyBy(1)) {
    if (collectedName_.isNull()) collectedName_ = Value("resourceCollected");
    collectedSound_ = Value(rt::Dict::makeRecord());
  }
  rt::Dict& request = *collectedSound_.dict();
  request.clearKeepingRoom();
  request.set(ORV_SYM("name"), collectedName_);
  request.set(ORV_SYM("delay"), Value(delay));
  // A copy: the call may come back here and replace the kept one.
  const Value sent = collectedSound_;
  // While this runs, `sent` is a second holder, so a nested call builds its own record instead of
  // clearing the one being read.
  resources::Sounds::play(ORV_SYM("gameSounds"), sent);
}

void MapInterface::allocateEmission(containers::Pool& pool, Sym resource, const Value& amount, const Value& pos) {
  // One request, filled again for every icon: an emission reads it while it is being shown and
  // keeps nothing of it.
  if (emissionShown_.isNull()) {
    emissionShown_ = rt::record({{"resource", Value()}, {"amount", Value()}, {"pos", Value()}});
    emissionRequest_ = rt::record({{"show", emissionShown_}});
  }
  // The request holds this same record, so filling it here is enough. All three keys are written
  // each time, leaving nothing from the previous icon.
  rt::Dict& shown = *emissionShown_.dict();
  shown.set(ORV_SYM("resource"), Value(resource));
  shown.set(ORV_SYM("amount"), amount);
  shown.set(ORV_SYM("pos"), pos);
  pool.allocate(emissionRequest_);
}

void MapInterface::show(const Value& shown, const std::optional<GroundSpot>& ground) {
  Ref<MapInterface> self(this);
  if (const Ref<Hover> panel = hover) panel->show(shown);
  if (const Ref<GroundMark> ellipse = groundMark) {
    // Without a spot the ellipse is still called, with null, or the one from the previous item
    // would remain.
    if (ground) ellipse->showAt(ground->size, ground->color, ground->pos);
    else ellipse->show(Value());
  }
}

void MapInterface::hide() {
  Ref<MapInterface> self(this);
  if (const Ref<GroundMark> ellipse = groundMark) ellipse->show(Value());
  if (const Ref<Hover> panel = hover) panel->show(Value());
}

void MapInterface::showPopup(const Value& popup) {
  Ref<MapInterface> self(this);
  if (popup.isNull()) {
    hide();
    return;
  }
  // Both parts are passed on even when the popup lacks them, so a popup without "groundMark" takes
  // away an ellipse shown earlier.
  if (const Ref<Hover> panel = hover) panel->show(Dynamo::get(popup, ORV_SYM("hover")));
  // The ellipse's own record: it takes its keys by name.
  if (const Ref<GroundMark> ellipse = groundMark) ellipse->show(Dynamo::get(popup, ORV_SYM("groundMark")));
}

}  // namespace orv::game::interfaces
