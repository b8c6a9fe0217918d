/*
 * Runs the job cycle of a workable map item as a state machine. A hover or "startJob" gets a pick
 * hook from the level, clicking that hook yields the job hook, and the item is queued until a
 * hero's "interact" starts the work. The progress tween then writes "busy" and calls workDone at
 * its end, while new orders for the hero lead to interrupted instead. Both ends forget the work,
 * finish the job and write "complete", which the busy state turns into nextState. The values a
 * work needs are built when the job is ordered and reused while nobody else holds them.
 */
#include "game/mapItems/MapItem.h"

#include <utility>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Element.h"
#include "framework/resources/Sounds.h"
#include "game/workers/Job.h"
#include "game/workers/WorkerAction.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/ReuseLone.h"
#include "runtime/Trace.h"

namespace orv::game::mapItems {

using closures::IHook;

ORV_DEFINE_CLASS(MapItem, "tests.orvathil.mapItems.MapItem") {
  c.field("nextState", &MapItem::nextState)
      .field("jobMark", &MapItem::jobMark)
      .field("taskHook", &MapItem::taskHook)
      .field("jobHook", &MapItem::jobHook)
      .field("pickHook", &MapItem::pickHook)
      .field("mapBinding", &MapItem::mapBinding)
      .field("paths", &MapItem::paths)
      .field("paused", &MapItem::paused)
      .field("workerSound", &MapItem::workerSound)
      .field("sound", &MapItem::sound)
      .field("access", &MapItem::access)
      .field("taskGroup", &MapItem::taskGroup)
      .field("mute", &MapItem::mute)
      .field("uid", &MapItem::uid)
      .field("extraEffects", &MapItem::extraEffects)
      .field("groundMark", &MapItem::groundMark)
      .field("item", &MapItem::item)
      .field("zLayer", &MapItem::zLayer)
      .field("hint", &MapItem::hint)
      .field("availableTo", &MapItem::availableTo)
      .field("returnTarget", &MapItem::returnTarget)
      .field("returnMode", &MapItem::returnMode)
      .field("approachMode", &MapItem::approachMode)
      .field("workerMode", &MapItem::workerMode)
      .field("duration", &MapItem::duration)
      .field("demands", &MapItem::demands)
      .field("emits", &MapItem::emits);
  c.staticMethod("create", [](Value params) { return Value(MapItem::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(MapItem::create(rt::arg(a, 0))); });
}

namespace {

// A value that is no hook at all counts as not live, just like a dropped hook, so callers need no
// null check of their own.
bool live(const Value& hook) {
  IHook* h = IHook::of(hook);
  return h && !h->dropped();
}

bool live(const Ref<PickHook>& hook) { return hook && !hook->dropped(); }

// Null reads as 0, so an item without a duration gets a work of zero seconds.
double number(const Value& v) { return v.isNull() ? 0.0 : rt::numericValue(v); }

}  // namespace

Ref<MapItem> MapItem::create(const Value& params) { return Entity::create<MapItem>(params); }

void MapItem::construct(const Value& params) { constructItem(params); }

void MapItem::constructItem(const Value& params) {
  Ref<MapItem> self(this);
  access = 20;
  mute = false;
  paused = false;
  mapBinding = containers::Collection::make(Value());
  const Value made = Context::lookup(ORV_SYM("level"));
  // Both members describe one object: the plain pointer is for calling it, the weak one tells
  // whether it still exists. Without an ItemLevel in the context both stay null.
  levelLink_ = made.as<ItemLevel>();
  level_ = levelLink_ ? made.as<Entity>() : nullptr;

  // Handlers receive the item as an argument instead of capturing it, so the description holds no
  // extra strong reference to it.
  auto on = [this](auto f) { return rt::whileAlive(this, f); };
  Value always = rt::record({
      {"mute", on([](MapItem& m, const Value& v) {
         if (toBool(v)) m.dropPickHook();
       })},
      {"item", on([](MapItem& m, const Value& v) {
         // Only empty fields are filled, so explicit values win: an item "wood" without a sound
         // gets {name: "wood"}, and a later change of item leaves the group and sound already set.
         if (m.taskGroup.isNull()) m.call(ORV_SYM("taskGroup"), v);
         if (m.sound.isNull()) m.call(ORV_SYM("sound"), rt::record({{"name", v}}));
       })},
      {"dropJob", on([](MapItem& m, const Value&) { IHook::dropValue(m.jobHook); })},
      {"dropped", on([](MapItem& m, const Value&) {
         m.call(ORV_SYM("dropJob"), Value());
         if (Ref<containers::Collection> nodes = std::move(m.mapBinding)) nodes->drop(false);
         m.paths = Value();
       })},
      {"toVisible", on([](MapItem& m, const Value&) { m.call(ORV_SYM("visible"), Value(true)); })},
      {"toInvisible", on([](MapItem& m, const Value&) { m.call(ORV_SYM("visible"), Value(false)); })},
      {"toReady", on([](MapItem& m, const Value&) { m.call(ORV_SYM("state"), Value("ready")); })},
      {"toEnabled", on([](MapItem& m, const Value&) { m.call(ORV_SYM("state"), Value("ready")); })},
      {"toDisabled", on([](MapItem& m, const Value&) { m.call(ORV_SYM("state"), Value("disabled")); })},
      {"wakeUp", on([](MapItem& m, const Value&) { m.call(ORV_SYM("mute"), Value(false)); })},
      {"shutUp", on([](MapItem& m, const Value&) { m.call(ORV_SYM("mute"), Value(true)); })},
      {"context.showTaskItems", on(&MapItem::showTaskItems)},
      {"sound", on(&MapItem::bookSound)},
      {"button.enabled", on([](MapItem& m, const Value& v) {
         if (!toBool(v)) m.dropPickHook();
       })},
      {"_hover", on(&MapItem::hover)},
      {"_queuedHover", on([](MapItem& m, const Value&) { m.hoverQueued(); })},
  });
  // State wires take lists of specifications.
  Value hoverWire = rt::record({{"_hover", rt::array({"button.mouseOverFlag"})}});
  // The same mouse press means different things by state: it orders a job in "ready", cancels it
  // in "queued" and has no handler in "busy" or "disabled". "interact" is handled only in
  // "queued", so a hero arriving in another state starts no work.
  Value states = rt::record({
      {"ready", rt::record({{"wires", hoverWire},
                            {"on", rt::record({{"button.mouseDown", on([](MapItem& m, const Value&) { m.click(); })},
                                               {"startJob", on([](MapItem& m, const Value&) { m.startJob(); })}})}})},
      {"queued",
       rt::record({{"wires", rt::record({{"_queuedHover",
                                          rt::array({rt::record({{"on", WireIn::Match("button.mouseOverFlag", true)},
                                                                 {"pass", true}})})}})},
                   {"on", rt::record({{"button.mouseDown", on([](MapItem& m, const Value&) { m.cancel(); })},
                                      {"interact", on(&MapItem::interact)}})}})},
      {"busy", rt::record({{"wires", hoverWire},
                           {"on", rt::record({{"complete", rt::array({on([](MapItem& m, const Value&) {
                                                 // A hover during the work may have taken a pick,
                                                 // which has to go before the next state begins.
                                                 m.dropPickHook();
                                                 m.call(ORV_SYM("state"), m.nextState);
                                               })})}})}})},
      {"disabled", rt::record({{"apply", rt::record({{"_", on([](MapItem& m, const Value&) { m.enterDisabled(); })}})}})},
  });
  Value defaults = rt::record({
      {"access", 20},
      {"taskGroup", Dynamo::get(params, ORV_SYM("item"))},
      {"mute", false},
      {"zLayer", "items"},
      {"nextState", "ready"},
      {"state", "ready"},
      {"wires", rt::record({{"paused", "context.paused"},
                            {"button.paused", "paused"},
                            {"button.enabled", Value(Wire::not_(Value("mute")))}})},
      {"on", always},
      {"states", states},
  });
  // The parameters lie over the defaults, so a description can replace a handler set above; drop
  // therefore repeats the cleanup that must not depend on them.
  Machine::construct(Dynamo::m(defaults, params));
}

void MapItem::drop() {
  if (isDropped()) return;
  // Keeps the item alive until the end of this method, since the drops below may release other
  // references to it.
  Ref<MapItem> self(this);
  Machine::drop();
  dropPickHook();
  // The mark leaves the field before it is dropped, so code run by the drop finds no mark here.
  const Value mark = std::move(taskHook);
  taskHook = Value();
  IHook::dropValue(mark);
  for (Listening& l : listening_) {
    if (l.hook) l.hook->drop();
  }
  listening_.clear();
  listened_ = nullptr;
  work_ = Work();
  onWorkDone_ = Value();
  progressTween_ = Value();
  workOrders_ = Value();
  // The kept order names the item itself among its arguments, so it is let go together with the
  // rest.
  workOrder_ = Value();
  returnOrders_ = Value();
  returnMode_ = Value();
  returnPlace_ = Value();
}

Entity* MapItem::owner() { return nexus(); }

// Accepts either the controller or the entity that carries it. The walk over the traits is not cut
// short; the check on found makes the first match win.
MapItem* MapItem::of(const Value& item) {
  if (auto* controller = item.as<MapItem>()) return controller;
  auto* e = item.as<Entity>();
  if (!e || !e->traits()) return nullptr;
  MapItem* found = nullptr;
  e->traits()->forEachItem([&found](const Value& trait) {
    if (!found) found = trait.as<MapItem>();
  });
  return found;
}

Value MapItem::position() {
  auto* e = dynamic_cast<display::Element*>(owner());
  return e ? Value(e->pos()) : Value();
}

bool MapItem::working() { return toBool(owner()->lookup(ORV_SYM("isWorking"))); }

// The plain pointer is handed out only while the weak one still reads an object, so callers must
// ask here each time and not use levelLink_ directly.
ItemLevel* MapItem::level() { return level_.get() ? levelLink_ : nullptr; }

void MapItem::pick() {
  if (live(pickHook)) return;
  // Holds the level for the length of the call, because the weak link alone would let it go while
  // itemPick runs.
  Ref<Entity> keep(level_.get());
  pickHook = keep ? levelLink_->itemPick(*this) : nullptr;
}

void MapItem::dropPickHook() {
  // The hook is moved out before its drop, so a call coming back here meanwhile does not drop it a
  // second time.
  if (Ref<PickHook> hook = std::move(pickHook)) hook->drop();
  pickHook = nullptr;
}

void MapItem::hover(const Value& flag) {
  // Null is neither over nor out: a pick already held stays as it is.
  if (flag.isNull()) return;
  if (!toBool(flag)) {
    dropPickHook();
    return;
  }
  pick();
}

void MapItem::hoverQueued() {
  // The level may have dropped the job meanwhile (a queue reset, say).
  if (!live(jobHook)) call(ORV_SYM("state"), Value("ready"));
  dropPickHook();
}

void MapItem::click() {
  if (!live(pickHook)) {
    ORV_TRACE("There is no pick hook!");
    return;
  }
  // A local reference keeps the hook alive through its own click, even if the field is cleared or
  // replaced during the call.
  const Ref<PickHook> hook = pickHook;
  jobHook = hook->click();
  // No job came of the click, so the item stays in its state and nothing is prepared.
  if (jobHook.isNull()) return;
  // The job hook and the prepared values must be in place before "queued" is written: the queued
  // hover looks for a live job and would otherwise send the item straight back to "ready".
  prepareWork();
  call(ORV_SYM("state"), Value("queued"));
}

void MapItem::startJob() {
  // Unlike click, this needs no hover beforehand and takes a pick itself. The check makes a
  // repeated "startJob" harmless to a job already ordered.
  if (live(jobHook)) return;
  pick();
  if (!pickHook) return;
  const Ref<PickHook> hook = pickHook;
  jobHook = hook->click();
  if (jobHook.isNull()) return;
  prepareWork();
  call(ORV_SYM("state"), Value("queued"));
}

void MapItem::cancel() {
  // The field is emptied first, so whatever the refund triggers no longer sees this job as the
  // item's own.
  const Value job = std::move(jobHook);
  jobHook = Value();
  IHook::dropValue(job);  // the level's refund runs here
  call(ORV_SYM("state"), Value("ready"));
}

void MapItem::arrive(Worker& hero, const Value& request) {
  Ref<MapItem> self(this);
  const Ref<Worker> keep(&hero);
  // The plain pointer is valid only during the write that follows, while keep holds the hero.
  // interact takes it out; the reset below covers a state in which nobody handled the write.
  arriving_ = &hero;
  call(ORV_SYM("interact"), request);
  arriving_ = nullptr;
}

void MapItem::giveBack(const Worker& hero) {
  auto* job = jobHook.as<Job>();
  // Only the hero's own, live and unfinished job can be given back; in any other case the call
  // changes nothing.
  if (!job || job->dropped() || job->finished || job->worker.get() != &hero) return;
  Ref<MapItem> self(this);
  Ref<Job> keep(job);
  // The hero is free where it stopped: the drop refunds and sends nobody home.
  job->worker = nullptr;
  // jobHook still refers to the dropped job afterwards. That does not block a new order, because
  // live treats a dropped hook as none.
  job->drop();
  if (state().isString() && state().str() == "queued") call(ORV_SYM("state"), Value("ready"));
}

void MapItem::interact(const Value& request) {
  // Taking the hero out at once keeps a nested "interact" from using it again.
  Worker* arrived = std::exchange(arriving_, nullptr);
  // Written by name (a description, a level's wiring): the request names the hero.
  Ref<Worker> hero(arrived ? arrived : Dynamo::get(request, ORV_SYM("worker")).as<Worker>());
  // With neither a handed over hero nor a "worker" in the request, the item stays queued.
  if (hero) startWork(*hero);
}

void MapItem::startWork(Worker& worker) {
  Ref<MapItem> self(this);
  Ref<Worker> hero(&worker);
  const Value job = jobHook;
  hero->call(ORV_SYM("soundMode"), workerSound);
  // The work orders go out before listened_ names this hero; otherwise the item's own listener
  // would take them for an interruption.
  hero->order(workOrders());
  listened_ = nullptr;
  hero_ = hero.get();
  // Any later orders for the hero interrupt the work, once.
  prepareHandlers();
  listenTo(*hero);
  listened_ = hero.get();

  // A snapshot for workDone: if emits or returnMode is given another value during the work, this
  // work still ends with what it started with.
  work_.hero = hero.get();
  work_.job = job;
  work_.pos = position();
  work_.emitted = emits;
  work_.orders = returnOrders(returnMode);

  double boost = number(Context::lookup(ORV_SYM("speedBoostValue")));
  // Without a boost value the job runs at normal speed rather than never ending.
  if (!(boost > 0)) boost = 1;
  // A duration of 10 with a boost of 2 takes 5 seconds. The boost is read once, so a change during
  // the work affects only the next one.
  const double seconds = number(duration) / boost;
  // The state is not written here: the tween's start parameter sets "busy", so the item can still
  // be "queued" when this method returns.
  call(ORV_SYM("progress"), progressTween(seconds));
  if (ItemLevel* level = this->level()) level->showExtraEffects(extraEffects, work_.pos);
  resources::Sounds::play(ORV_SYM("gameSounds"), sound);
}

void MapItem::prepareHandlers() {
  if (onWorkDone_.isNull()) onWorkDone_ = rt::whileAlive(this, [](MapItem& m, const Value&) { m.workDone(); });
}

void MapItem::listenTo(Worker& hero) {
  // One listener per hero for the item's life: it acts only while the item listens to that hero.
  for (const Listening& l : listening_) {
    if (l.hero.get() == &hero && l.hook && !l.hook->dropped()) return;
  }
  // Entries whose hero is gone or whose hook was dropped are cleared before one is added, so the
  // list does not grow with dead listeners.
  std::erase_if(listening_, [](const Listening& l) { return !l.hero.get() || !l.hook || l.hook->dropped(); });
  // The listener holds its hero weakly, so listening does not keep a worker alive. The job is read
  // from work_ when the orders come, not when the listener is made.
  Weak<Worker> weak(&hero);
  HookRef hook = hero.on(ORV_SYM("perform"), rt::whileAlive(this, [weak](MapItem& m, const Value&) {
                           Worker* from = weak.get();
                           if (from && m.listened_.get() == from) m.interrupted(from, m.work_.job);
                         }));
  listening_.push_back({weak, std::move(hook)});
}

void MapItem::prepareWork() {
  // What a work hands out is made when its job is ordered, so that the hero arriving in play finds
  // it ready; at the arrival each is made again only if what it is made from changed meanwhile.
  prepareHandlers();
  // The heroes who may take the job are listened to now, so that the arrival registers nothing.
  if (ItemLevel* level = this->level(); level && !availableTo.isNull()) {
    // A name the level has no hero for is skipped. A hero not listed here is still listened to
    // once startWork runs with it.
    rt::forEachItem(availableTo, [&](const Value& name) {
      if (Worker* h = level->hero(Sym(toString(name)))) listenTo(*h);
    });
  }
  (void)workOrders();
  (void)progressTween(0);
  (void)returnOrders(returnMode);
}

void MapItem::workDone() {
  // What the work was started with; the item forgets it before anything below can start another.
  Work work = std::move(work_);
  work_ = Work();
  if (ItemLevel* level = this->level(); level && !work.emitted.isNull()) level->addResources(work.emitted, work.pos, Value(true));
  // Must come before the return orders below, which would otherwise be heard as an interruption of
  // the work just completed.
  listened_ = nullptr;
  hero_ = nullptr;
  finishJob(work.job);
  // The hero may be gone by now; the resources are added and the job is finished all the same.
  if (Ref<Worker> h{work.hero.get()}) h->order(work.orders);
  call(ORV_SYM("complete"), Value());
}

Value MapItem::workOrders() {
  // [Play(workerMode, the item, 0)]: the order is made again only when the mode changed, the list
  // is filled again when nobody kept the last one.
  const Value owner(this->owner());
  auto* play = workOrder_.enumValue();
  // The order is also rebuilt the first time, when workOrder_ is still null and play is therefore
  // null too.
  if (!play || !play->arg(0).same(workerMode) || !play->arg(1).same(owner))
    workOrder_ = WorkerAction::Play(workerMode, owner, Value(0));
  rt::reuseLone<rt::Array>(workOrders_, [] { return rt::Array::make(); }).push(workOrder_);
  return workOrders_;
}

Value MapItem::progressTween(double seconds) {
  // FromTo(0, 1, {duration, start: {state: "busy"}, complete}), its duration set again while
  // nobody kept the tween and no animation kept its parameters.
  prepareHandlers();
  rt::EnumValue* tween = progressTween_.enumValue();
  rt::Dict* params = tween ? tween->arg(2).dict() : nullptr;
  // The count of 1 is the item's own reference. If an animation still holds the tween or its
  // parameters, changing the duration in place would reach into that one, so a new tween is made.
  if (!params || !tween->heldOnlyBy(1) || !params->heldOnlyBy(1)) {
    progressTween_ = Tween::FromTo(Value(0), Value(1),
                                   rt::record({{"duration", seconds},
                                               {"start", rt::record({{"state", "busy"}})},
                                               {"complete", onWorkDone_}}));
    return progressTween_;
  }
  // prepareWork asks for 0 seconds just to have the tween ready; the real duration is set here
  // when the work starts.
  params->set(ORV_SYM("duration"), Value(seconds));
  return progressTween_;
}

void MapItem::interrupted(Worker* hero, const Value& job) {
  listened_ = nullptr;  // once
  // Orders given after this hero's work ended, or to another hero, are none of this item's business.
  if (!hero || hero_.get() != hero) return;
  Ref<MapItem> self(this);
  const Value interruptedJob = job;
  // The work is forgotten before the writes below, so orders or handlers they set off find nothing
  // left to interrupt.
  hero_ = nullptr;
  work_ = Work();
  // Unlike workDone, this end adds no resources and gives no return orders, since the hero already
  // has new ones.
  call(ORV_SYM("progress"), Tween::Now(Value(0)));
  finishJob(interruptedJob);
  // Interrupted before the first frame of the work: it counts as started.
  if (state().isString() && toString(state()) == "queued") call(ORV_SYM("state"), Value("busy"));
  // The handler for this belongs to the busy state, which is why a queued item is moved there
  // first; without that it would stay queued and not reach nextState.
  call(ORV_SYM("complete"), Value());
}

void MapItem::finishJob(const Value& job) {
  if (auto* j = job.as<Job>()) j->finish();
  // Cleared only if it is still the same job, so one ordered in the meantime keeps its hook.
  if (jobHook.same(job)) jobHook = Value();
}

void MapItem::enterDisabled() {
  // An item without a uid is disabled silently; only one with a uid writes "disabled".
  if (!uid.isNull()) call(ORV_SYM("disabled"), Value());
  if (!jobMark.isNull()) IHook::dropValue(jobMark);
  dropPickHook();
}

void MapItem::showTaskItems(const Value& group) {
  // A null group asks for the mark to be taken down, and a disabled item shows none whichever
  // group is asked for.
  if (group.isNull() || (state().isString() && toString(state()) == "disabled")) {
    const Value mark = std::move(taskHook);
    taskHook = Value();
    IHook::dropValue(mark);
    return;
  }
  // An item of group "wood" ignores a request for "stone", and one without a group gets no mark at
  // all.
  if (taskGroup.isNull() || !dynEquals(taskGroup, group)) return;
  if (ItemLevel* level = this->level())
    taskHook = level->taskMark(rt::record({{"pos", lookup(ORV_SYM("pos"))}, {"size", groundMark}}));
  else
    taskHook = Value();
}

void MapItem::bookSound(const Value& descriptor) {
  if (descriptor.same(lastBooked_) || dynEquals(descriptor, lastBooked_)) return;
  resources::Sounds* player = resources::Sounds::registered(ORV_SYM("gameSounds"));
  if (!player) return;
  const Value hook = player->bookSound(descriptor);
  if (IHook* h = IHook::of(hook)) remember(HookRef(h));
  // Remembered only once a player was found, so a descriptor that came too early is booked when it
  // is written again.
  lastBooked_ = descriptor;
}

Value MapItem::returnOrders(const Value& mode) {
  ItemLevel* level = this->level();
  const Value camp = level ? Value(level->heroCamp()) : Value();
  Value target = camp;
  // returnTarget counts only together with a mode; without one the hero goes back to the camp even
  // if a target is set.
  if (!mode.isNull() && !returnTarget.isNull()) target = Context::lookup(Sym("level.level." + toString(returnTarget)));
  // The orders are made again only when the mode or the place changed, or somebody kept them.
  auto* kept = returnOrders_.as<rt::Array>();
  // A list somebody else still holds is left alone and a new one is made, even for the same mode
  // and place.
  if (kept && kept->heldOnlyBy(1) && returnMode_.same(mode) && returnPlace_.same(target)) return returnOrders_;
  returnMode_ = mode;
  returnPlace_ = target;
  if (mode.isNull()) {
    returnOrders_ = rt::array({WorkerAction::Busy(Value(false)), WorkerAction::Play(Value("stay"), Value("5"), Value(4)),
                               WorkerAction::WalkTo(Value("run"), camp)});
  } else if (toString(mode) == "run") {
    // A running hero is freed before it sets off, so it is available on the way.
    returnOrders_ = rt::array({WorkerAction::Busy(Value(false)), WorkerAction::WalkTo(Value("run"), target)});
  } else {
    // With another mode, such as "carry", the hero walks first and is freed only after the walk,
    // in the order of the list.
    returnOrders_ = rt::array({WorkerAction::WalkTo(mode, target), WorkerAction::Busy(Value(false))});
  }
  return returnOrders_;
}

}  // namespace orv::game::mapItems
