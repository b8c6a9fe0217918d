/*
 * Runs a level from file to play: it reads and checks the level file, then builds the level over
 * several loading jobs. `reset` loads the document once and hands it to `build`, which ends the
 * previous build, clears the shared state and queues one `createItem` job per entry, with
 * `finishBuild` queued last. The "restart" event runs `build` again on the same document and
 * canvas, so a restart reads no file. Jobs hold the level weakly and carry the build's generation
 * number, which ties them to the build that queued them. Order matters throughout: items fill
 * `camp`, `campNode` and `resourceEmitters`, and the paths, workers and timer of the final stage
 * rely on what came before.
 */
#include "game/level/Level.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Async.h"
#include "framework/closures/Call.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Clip.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "framework/resources/Sounds.h"
#include "game/level/LevelDocument.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/level/Task.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "platform/display/Sprite.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/CreateByPath.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"
#include "game/effects/ExtraEffects.h"

namespace orv::game {

namespace {

// Copies the references into a new array at each read, so a script that pushes onto or clears what
// it got from "tasks" or "items" leaves the level's own vector as it was.
template <class T>
Value listOf(const std::vector<Ref<T>>& objects) {
  auto list = rt::Array::make();
  for (const Ref<T>& o : objects) list->push(Value(o));
  return Value(list);
}

}  // namespace

// Entries given as a member pointer expose the member itself; those given as a lambda compute
// their value on reading. "workers" has a second lambda for writing, which goes through
// `setWorkers` so that the hero list and the record by name change together.
ORV_DEFINE_CLASS(Level, "tests.orvathil.Level") {
  c.property("_jobs", [](Level& l) { return listOf(l.jobs); })
      .field("shortageStatus", &Level::shortageStatus)
      .field("connectedStatus", &Level::connectedStatus)
      .property("_item", [](Level& l) { return l.item ? Value(l.item->nexus()) : Value(); })
      .field("_pickHook", &Level::pickHook)
      .property("_altarHermesEffectHook", [](Level& l) { return Value(l.altarHermesEffectHook); })
      .property("_altarAphroditeEffectHook", [](Level& l) { return Value(l.altarAphroditeEffectHook); })
      .property("_altarZeusEffectHook", [](Level& l) { return Value(l.altarZeusEffectHook); })
      .property("_productionCycleHook", [](Level& l) { return Value(l.productionCycleHook); })
      .property("_restartHook", [](Level& l) { return Value(l.restartHook); })
      .field("_bonusTasksToDo", &Level::bonusTasksToDo)
      .field("_mainTasksToDo", &Level::mainTasksToDo)
      .property("_timerHook", [](Level& l) { return Value(l.timerHook); })
      .field("resourceEmitters", &Level::resourceEmitters)
      .field("bonusItems", &Level::bonusItems)
      .property("tasks", [](Level& l) { return listOf(l.tasks); })
      .field("classMap", &Level::classMap)
      .property(
          "workers", [](Level& l) { return l.workersByName_.isNull() ? rt::record({}) : l.workersByName_; },
          [](Level& l, const Value& named) { l.setWorkers(named); })
      .property("items", [](Level& l) { return listOf(l.items); })
      .field("level", &Level::level)
      .field("extraEffects", &Level::extraEffects)
      .field("mapInterface", &Level::mapInterface)
      .field("map", &Level::map)
      .field("campNode", &Level::campNode)
      .field("camp", &Level::camp);
  // `addJob` and `itemPick` are overloaded, so a plain member pointer would be ambiguous; their
  // lambdas pick the overload that takes a `Value`.
  c.method("demonstrateBlocker", &Level::demonstrateBlocker)
      .method("demonstrateEmitters", &Level::demonstrateEmitters)
      .method("initTimer", &Level::initTimer)
      .method("chargeResources", &Level::chargeResources)
      .method("taskMark", &Level::taskMark)
      .method("enoughResources", &Level::enoughResources)
      .method("resourceShortage", &Level::resourceShortage)
      .method("dispatchJobs", &Level::dispatchJobs)
      .method("addJob", [](Level& l, const Value& params) { return l.addJob(params); })
      .method("resetJobQueue", &Level::resetJobQueue)
      .method("showExtraEffects", &Level::showExtraEffects)
      .method("addResources", &Level::addResources)
      .method("connected", &Level::connected)
      .method("shortestPathOrObstacle", &Level::shortestPathOrObstacle)
      .method("updatePopup", &Level::updatePopup)
      .method("dropRoutine", &Level::dropRoutine)
      .method("itemPick", [](Level& l, const Value& picked) { return l.itemPick(picked); })
      .method("altarEffect", &Level::altarEffect)
      .method("levelComplete", &Level::levelComplete)
      .method("massProductionCycle", &Level::massProductionCycle)
      .method("reset", &Level::reset);
  // Takes the first argument as the construction parameters and ignores further ones.
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Level>(rt::arg(a, 0))); });
}

Level::~Level() = default;

namespace {

// Looked up by name at run time, so this file needs no header of these classes.
constexpr const char* kMapInterfaceClass = "tests.orvathil.interfaces.MapInterface";
constexpr const char* kWaterClass = "tests.orvathil.mapItems.Water";
constexpr const char* kBuildingClass = "tests.orvathil.mapItems.Building";

/// The game sounds a level may play at any moment, kept loaded for the program's lifetime.
Value bookedSounds() {
  return rt::array({"taskComplete", "wrongClick", "resourceCollected", "productionCycle", "bonusTimeExpired",
                    "altarAphroditeBoost", "altarHermesBoost", "altarZeusBoost", "loggerBoost", "grainFarmBoost",
                    "gardenBoost", "quarryBoost", "sheepFarmBoost", "buildingUpgraded", "buildingRepaired"});
}

/// Each item of `list`; nothing for null (an absent key of the document or the context).
template <class F>
void forEach(const Value& list, F&& f) {
  if (!list.isNull()) rt::forEachItem(list, std::forward<F>(f));
}

}  // namespace

void Level::construct(const Value& params) {
  mapInterface = rt::Conv<Ref<Entity>>::from(rt::createByPath(kMapInterfaceClass, Value()));
  extraEffects = effects::ExtraEffects::make();
  classMap = Context::lookup(ORV_SYM("classMap"));
  Entity::construct(params);
  // The subscriptions' order matters: several handlers share "context.paused".
  on(ORV_SYM("context.paused"), rt::whileAlive(this, [](Level& l, const Value& v) {
       // Both reactions share one subscription, which fixes their order: the effects pause first,
       // then the pick ends.
       l.onPausedEffects(v);
       l.onPausedPick(v);
     }));
  // One handler serves both events; what the panel shows can depend on the connections as well as
  // on the resources.
  const Value popup = rt::whileAlive(this, [](Level& l, const Value& v) { l.updatePopup(v); });
  on(ORV_SYM("connectionsUpdated"), popup);
  on(ORV_SYM("resourcesUpdated"), popup);
  // The handler ignores the value it is given, since a false from one key does not mean that the
  // other key is false too.
  const Value timerPause = rt::whileAlive(this, [](Level& l, const Value&) { l.onTimerPauseChange(); });
  on(ORV_SYM("context.paused"), timerPause);
  on(ORV_SYM("context.timerFrozen"), timerPause);
  on(ORV_SYM("taskAdded"), rt::whileAlive(this, [](Level& l, const Value& v) { l.onTaskAdded(v); }));
  on(ORV_SYM("taskComplete"), rt::whileAlive(this, [](Level& l, const Value& v) { l.onTaskComplete(v); }));
  listenQueueEvents();
  on(ORV_SYM("timeExpired"),
     rt::whileAlive(this, [](Level& l, const Value&) { l.call(ORV_SYM("levelComplete"), Value()); }));
  on(ORV_SYM("context.paused"), Value(rt::fn([](Value v) { ORV_TRACE("PAUSED >>>>>> " + toString(v)); })));
  on(ORV_SYM("context.levelStart"), rt::whileAlive(this, [](Level& l, const Value& v) { l.onLevelStartMusic(v); }));
  on(ORV_SYM("context.paused"), rt::whileAlive(this, [](Level& l, const Value& v) { l.onPausedMusic(v); }));
  on(ORV_SYM("nextMusic"), rt::whileAlive(this, [](Level& l, const Value&) { l.onNextMusic(); }));
  on(ORV_SYM("context.playMenuMusic"), rt::whileAlive(this, [](Level& l, const Value& v) { l.onMenuMusic(v); }));
  // A build starts this flag at false, so the test keeps a write of false from being taken for an
  // expiry.
  on(ORV_SYM("level.bonusTimeExpired"), rt::whileAlive(this, [](Level& l, const Value& v) {
       if (toBool(v)) l.onBonusTimeExpired();
     }));
  resources::Sounds::book(ORV_SYM("gameSounds"), bookedSounds());
}

// Returns before the level exists: the build starts when the loader hands the file's content to
// the callback below. The local reference keeps the level alive while handlers of the calls made
// here run. Throws when the context has no loader or the file is too large.
void Level::reset(const Value& name) {
  Ref<Level> keep(this);
  call(ORV_SYM("context.currentLevelName"), name);
  ORV_TRACE("RESET LEVEL >>>> " + toString(name));
  // One sprite per reset, captured by the callback and by the restart handler, so the restarts of
  // a level draw on the same canvas.
  const Value canvas = Value(rt::make<platform::Sprite>());
  // Dropped before the new file is requested; otherwise a "restart" arriving during the load would
  // rebuild the level being left.
  if (restartHook) restartHook->drop();
  restartHook = nullptr;
  const std::string levelName = toString(name);
  const std::string file = "maps/" + levelName;
  auto* loader = Context::lookup(ORV_SYM("config")).as<resources::Resources>();
  if (!loader) throw rt::Error(Value("The level loader \"config\" is missing"));
  // Refused before it is read: reading and parsing a file of megabytes takes seconds, all before
  // the level's check could say it is too large.
  const std::string path = loader->urlPrefix + loader->extendedFilename(file);
  // The limit is cast to a signed type because a negative size compared with an unsigned limit
  // would turn into a huge one. A file of exactly `kMaxBytes` bytes still passes.
  if (const int64_t size = platform::Files::regularFileSize(path); size > static_cast<int64_t>(LevelDocument::kMaxBytes)) {
    throw rt::Error(Value(levelName + ": " + path + " has " + std::to_string(size) + " bytes; at most " +
                          std::to_string(LevelDocument::kMaxBytes) + " are allowed"));
  }
  rt::Weak<Level> weak(this);
  (void)loader->lookup(file, Value(rt::fn([weak, levelName, canvas](Value raw) {
                         // The load may finish after the level is gone, so the callback holds it
                         // weakly and takes a strong reference just for the time it runs.
                         Level* l = weak.get();
                         if (!l) return;
                         Ref<Level> hold(l);
                         // A broken file stops here with one error naming the level, the entry and the key;
                         // a file holding null too ("document: not an object"), or the loading screen stays.
                         const LevelDocument checked =
                             LevelDocument::check(raw, levelName, Context::lookup(ORV_SYM("gameplay")), l->classMap);
                         // The checked parts are put in one record that outlives this callback
                         // through the restart handler. Builds therefore have to treat it as
                         // read-only, or a restart would start from altered data.
                         const Value document = rt::record({{"graph", checked.graph},
                                                            {"items", checked.items},
                                                            {"tasks", checked.tasks},
                                                            {"properties", checked.properties}});
                         // `build` returns with its jobs still queued, so the restart hook is in
                         // place before the items exist. A restart in that time is allowed: it
                         // raises the generation, and the jobs still waiting do nothing.
                         l->build(levelName, canvas, document);
                         l->restartHook =
                             l->on(ORV_SYM("restart"), Value(rt::fn([weak, levelName, canvas, document](Value) {
                                     if (Level* again = weak.get()) again->build(levelName, canvas, document);
                                   })));
                       })));
}

void Level::build(const std::string& name, const Value& canvas, const Value& document) {
  Ref<Level> keep(this);
  ORV_TRACE("<<<<<<<<<< RESET >>>>>>>>>>>");
  // Each job compares this number with the current one. If build 3 has ten jobs waiting when a
  // restart begins build 4, those ten find 4 instead of 3 and return without touching the new
  // level.
  const int generation = ++buildGeneration_;
  // Fired before this build's own handler is registered below, so it ends the previous build,
  // while `map` and `items` still hold that build's objects. On the first build there is nothing
  // to end.
  call(ORV_SYM("discarded"), Value());
  on(ORV_SYM("discarded"), rt::whileAlive(this, [](Level& l, const Value&) { l.discard(); }), true);

  altarEffect(Value());
  // The workers are dropped before `setWorkers` empties the list, because `dropWorkers` finds them
  // through that list.
  dropWorkers();
  resetJobQueue(Value());
  setWorkers(Value());
  // The old level's goals and timer must not hear the reports and ticks of the new level.
  dropTasks();
  dropTimer();
  map = Map::make(Dynamo::get(document, ORV_SYM("graph")));
  // A fresh entity instead of a cleared one: keys that the old level's items, heroes or wirings
  // had set cannot show up in the new level.
  call(ORV_SYM("level"), Value(Entity::create(rt::record({{"strict", false},
                                                          {"emitCycleProgress", 0},
                                                          {"tutorialPause", false},
                                                          {"bonusTimeExpired", false},
                                                          {"bonusTaskComplete", false}}))));
  // A production cycle of the old level must not run on and pay into the new level's counters.
  if (productionCycleHook) productionCycleHook->drop();
  productionCycleHook = nullptr;
  // The handler has to drop its own hook, but that hook exists only once `on` has returned. Both
  // therefore share this cell, which is filled after the handler is made.
  auto resetHook = std::make_shared<HookRef>();
  rt::Weak<Level> weak(this);
  *resetHook = on(ORV_SYM("context.loadingScreen.visible"), Value(rt::fn([weak, resetHook](Value visible) {
                    Level* l = weak.get();
                    // Nothing happens while the screen is shown, nor when the cell is empty, which
                    // means the hook is not stored yet or the reset has already been done.
                    if (!l || toBool(visible) || !*resetHook) return;
                    // The hook is moved to a local and the cell cleared before the drop, so that
                    // it stays valid during the drop and a repeated call stops at the check above.
                    const HookRef done = *resetHook;
                    *resetHook = nullptr;
                    done->drop();
                    ORV_TRACE("RESET RESOURCES >>> ");
                    // Starts each resource the context lists at 0 on the level's values entity,
                    // for example "level.wood" for a resource named "wood".
                    forEach(Context::lookup(ORV_SYM("resources")),
                            [l](const Value& r) { l->call(Sym("level." + toString(r)), Value(0)); });
                  })));

  items.clear();
  bonusItems = Value(rt::Array::make());
  // The entries are copied to an array of their own, because the flocks are appended to it;
  // appending to the document's list would add them once more at each restart.
  auto entries = rt::Array::make();
  forEach(Dynamo::get(document, ORV_SYM("items")), [&](const Value& e) { entries->push(e); });
  // Marks where the file's entries end, for the error texts: with 40 file items, index 39 is told
  // as "items[39]" and index 42 as "the birds' entry 2".
  const size_t fromFile = entries->size();
  // Found in two steps: "birds" gives the name of a setup for this level, and "birdSetups" gives
  // the flocks under that name. A level without an entry gets none.
  const Value setup = Dynamo::get(Context::lookup(ORV_SYM("birds")), Sym(name));
  if (!setup.isNull()) {
    // A setup is a function that places its flocks afresh at every build.
    Value flocks = Dynamo::get(Context::lookup(ORV_SYM("birdSetups")), Sym(toString(setup)));
    if (flocks.isFunction()) flocks = flocks();
    forEach(flocks, [&](const Value& e) { entries->push(e); });
  }
  const Value kinds = Context::lookup(ORV_SYM("gameplay"));
  // The member is emptied before the drop, so code that runs during the drop no longer finds a
  // camp. `createItem` also relies on the null here to recognise a second camp in the same build.
  if (Ref<Entity> old = std::move(camp)) old->drop();
  camp = nullptr;
  campNode = nullptr;
  // Starts empty and is filled by `createItem`: from a resource's name to the list of items that
  // produce it.
  resourceEmitters = Value(rt::Dict::makeRecord());
  ORV_TRACE(" >> p1");
  created_ = 0;

  auto* queue = Context::lookup(ORV_SYM("loadingThread")).as<closures::Async>();
  if (!queue) throw rt::Error(Value("The loading queue \"loadingThread\" is missing"));
  const size_t total = entries->size();
  // One job per entry, in entry order; a later build makes the jobs of this one do nothing. What
  // an entry's values make its item do wrong is told naming the level and the entry.
  for (size_t i = 0; i < total; ++i) {
    // The job captures its own entry, so the array is not needed once the jobs are queued.
    const Value entry = entries->get(i);
    const std::string where = name + (i < fromFile ? ": items[" + std::to_string(i) + "]: "
                                                   : ": the birds' entry " + std::to_string(i - fromFile) + ": ");
    queue->addJob(Value(rt::fn([weak, generation, entry, kinds, total, where] {
      Level* l = weak.get();
      if (!l || l->buildGeneration_ != generation) return;
      Ref<Level> hold(l);
      try {
        // An error is caught just to put the level and entry in front of its text; it is thrown
        // on, so it still reaches the queue.
        l->createItem(entry, kinds, total);
      } catch (const rt::Error& e) {
        throw rt::Error(Value(where + e.text()));
      }
    })));
  }
  // Queued behind the item jobs, as the final stage needs the complete item list and the camp. It
  // carries the same generation check, so an overtaken build never finishes.
  queue->addJob(Value(rt::fn([weak, generation, name, canvas, document] {
    Level* l = weak.get();
    if (!l || l->buildGeneration_ != generation) return;
    Ref<Level> hold(l);
    try {
      l->finishBuild(name, canvas, document);
    } catch (const rt::Error& e) {
      throw rt::Error(Value(name + ": " + e.text()));
    }
  })));
}

// Builds the item's configuration from its kind's defaults and the entry, creates the item and
// enters it in the level's lists. Node numbers from the file become the map's node objects on the
// way.
void Level::createItem(const Value& entry, const Value& kinds, size_t total) {
  const std::string kindName = toString(Dynamo::get(entry, ORV_SYM("item")));
  const Value kind = Dynamo::get(kinds, Sym(kindName));
  const Value nodes = map ? map->nodes : Value();
  // Gives null for a missing map, a value that is no number and a negative index, so an absent key
  // simply yields no node.
  auto nodeAt = [&nodes](const Value& index) -> Value {
    auto* list = nodes.as<rt::Array>();
    if (!list || !index.isNumber() || index.floatValue() < 0) return Value();
    return list->get(static_cast<size_t>(index.intValue()));
  };
  // One number or a list of numbers both become a list: 7 gives [node 7], and [7, 9] gives [node
  // 7, node 9]. Without the key it stays null, by which `finishBuild` knows that the item needs no
  // paths.
  Value binding;
  const Value bound = Dynamo::get(entry, ORV_SYM("binding"));
  if (!bound.isNull()) {
    auto list = rt::Array::make();
    if (bound.isNumber()) {
      list->push(nodeAt(bound));
    } else {
      forEach(bound, [&](const Value& i) { list->push(nodeAt(i)); });
    }
    binding = Value(list);
  }
  const Value owned = nodeAt(Dynamo::get(entry, ORV_SYM("owned")));
  // "fPos" wins when an entry has both keys.
  Value pos = Dynamo::get(entry, ORV_SYM("fPos"));
  if (pos.isNull()) pos = Dynamo::get(entry, ORV_SYM("pos"));

  // The entry is merged over the kind, so its values win. "instantiate" is left out because it
  // chooses the class below and is no setting of the item.
  Value config = Dynamo::m(Dynamo::exclude(kind, rt::array({"instantiate"})), entry);
  // The prefix is read from the kind alone, the image from the merged configuration, so an entry
  // can change its picture but not its folder. A kind "Farm" with neither key gets
  // "animations/Farm"; with the image "FarmRed" it gets "animations/FarmRed".
  const Value prefix = Dynamo::get(kind, ORV_SYM("prefix"));
  const Value image = Dynamo::get(config, ORV_SYM("image"));
  const std::string path =
      (prefix.isNull() ? std::string("animations/") : toString(prefix)) + (image.isNull() ? kindName : toString(image));
  // Set, not merged: an entry's own "owned" or "mapBinding" list would otherwise be joined with these.
  Dynamo::set(config, ORV_SYM("path"), Value(path));
  Dynamo::set(config, ORV_SYM("mapBinding"), binding);
  Dynamo::set(config, ORV_SYM("owned"), rt::array({owned}));
  // A position may be a list of two numbers or already a point; both end up as a point.
  auto* at = pos.as<rt::Array>();
  Dynamo::set(config, ORV_SYM("pos"),
              at ? Value(rt::Point{at->get(0).floatValue(), at->get(1).floatValue()}) : Value(pos.pointValue()));

  const std::string instantiate = toString(Dynamo::get(kind, ORV_SYM("instantiate")));
  const Value made = instantiateItem(Dynamo::get(classMap, Sym(instantiate)), config);
  Ref<Entity> placed(made.as<Entity>());
  if (!placed) throw rt::Error(Value("The item class for " + kindName + " made no map item"));
  // The camp's first bound node becomes `campNode`, the start of the item paths and the place
  // where the heroes are put. A second camp is refused, since it would silently replace that
  // start.
  if (instantiate == "Camp") {
    if (camp) throw rt::Error(Value("Yet another camp!"));
    camp = placed;
    if (auto* first = binding.as<rt::Array>()) campNode = first->get(0).as<MapNode>();
    call(ORV_SYM("level.camp"), made);
  } else if (instantiate == "GoldenSheep") {
    Dynamo::push(bonusItems, made);
  }
  items.push_back(placed);
  // An item with a non-empty uid is published under it on the values entity, so wirings and other
  // objects can reach it by that key. This precedes the item's own wiring, which may thus refer to
  // the item itself.
  const Value uid = Dynamo::get(made, ORV_SYM("uid"));
  Entity* values = level.get();
  if (values && uid.isString() && !uid.str().empty()) values->call(uid.sym(), made);
  if (values) {
    Dynamo::iterate(Dynamo::get(config, ORV_SYM("wiring")), [values](Sym k, const Value& v) { values->wire(k, v); });
  }
  // "emits" is preferred and "production" used when it is absent. Just the keys count: an item
  // that emits {"wood": 2} is listed once under "wood", whatever the amount.
  Value produced = Dynamo::get(made, ORV_SYM("emits"));
  if (produced.isNull()) produced = Dynamo::get(made, ORV_SYM("production"));
  // The item is new to every list, so it goes at the end, where the record's merge would put it;
  // merging the whole record again for each item would cost the square of the producers or more.
  Dynamo::iterate(produced, [this, &made](Sym r, const Value&) {
    if (auto* producers = Dynamo::get(resourceEmitters, r).as<rt::Array>()) {
      producers->push(made);
    } else {
      Dynamo::set(resourceEmitters, r, rt::array({made}));
    }
  });
  ++created_;
  ORV_TRACE("item created > " + std::to_string(created_) + "/" + std::to_string(total));
}

// A class map entry can be a class reference, a function that makes the item, or the name of a
// registered class. Anything else, null for a missing entry included, is an error that names the
// value.
Value Level::instantiateItem(const Value& kindClass, const Value& config) {
  if (auto* ref = kindClass.classRef()) return Value(ref->info().create(rt::Args(&config, 1)));
  if (kindClass.isFunction()) return kindClass(config);
  if (kindClass.isString() && rt::Registry::instance().findClass(kindClass.str()))
    return Value(rt::Registry::instance().create(kindClass.str(), rt::Args(&config, 1)));
  throw rt::Error(Value("No item class for " + toString(kindClass)));
}

void Level::finishBuild(const std::string& name, const Value& canvas, const Value& document) {
  Ref<Level> keep(this);
  ORV_TRACE(" >> p2");
  // Works on a copy, so the loops stay valid if a handler called from them changes `items`.
  const std::vector<Ref<Entity>> all = items;
  size_t counted = 0;
  for (const Ref<Entity>& one : all) {
    // Paths run from the camp to the item's bound nodes. They wait until now because the camp may
    // stand anywhere among the entries, and `campNode` is null until its job has run.
    const Value binding = one->lookup(ORV_SYM("mapBinding"));
    if (!binding.isNull()) one->call(ORV_SYM("paths"), Map::everyPath(Value(campNode), binding));
    ORV_TRACE(">> " + std::to_string(++counted) + "/" + std::to_string(all.size()));
  }
  // A second pass, so items enter the display after the paths of the whole level are set. "zLayer"
  // names the context key of the layer; an item whose layer is no entity is not displayed.
  for (const Ref<Entity>& one : all) {
    const Value layer = Context::lookup(Sym(toString(one->lookup(ORV_SYM("zLayer")))));
    if (auto* e = layer.as<Entity>())
      e->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(one)})));
  }
  // Cleared before the tasks are made, as clearing afterwards would wipe out whatever the new
  // tasks had put there.
  call(ORV_SYM("context.indicators.reset"), Value());
  call(ORV_SYM("context.taskIndicators.hideAll"), Value());

  // Brings both counters back to 0 right before the tasks are made, so counting starts from
  // nothing even if something was added since `build`.
  dropTasks();
  forEach(Dynamo::get(document, ORV_SYM("tasks")), [&](const Value& entry) { tasks.push_back(Entity::create<Task>(entry)); });

  const Value properties = Dynamo::get(document, ORV_SYM("properties"));
  ORV_TRACE(" >> p3");
  // Needs `campNode`, and comes before the level's wirings so that these find the heroes on the
  // values entity.
  createWorkers(Dynamo::get(properties, ORV_SYM("workers")));

  ORV_TRACE(" >> p4");
  Entity* values = level.get();
  const Value wirings = Dynamo::get(properties, ORV_SYM("wirings"));
  if (values && !wirings.isNull()) {
    const Value parsed =
        // The text is the inside of an object, as the level's check reads it.
        wirings.isString() ? platform::Json::parse("{" + wirings.str() + "}", "maps/" + name + " wirings") : wirings;
    // Errors are rethrown with the property's name, since a failing wire cannot tell which part of
    // the file it came from.
    try {
      Dynamo::iterate(parsed, [values](Sym k, const Value& v) { values->wire(k, v); });
    } catch (const rt::Error& e) {
      throw rt::Error(Value(name + ": properties \"wirings\": " + e.text()));
    }
  }
  // With "loadBack" the background is the picture stored under the level's name; without it the
  // walk graph is drawn on the canvas, which then serves as the background.
  if (toBool(Dynamo::get(properties, ORV_SYM("loadBack")))) {
    call(ORV_SYM("context.back.children"), rt::array({Value(Entity::create<display::Clip>(
                                               rt::record({{"pivot", Value()}, {"frames", Value("maps/" + name)}})))}));
  } else {
    if (map) map->drawGraph(canvas);
    call(ORV_SYM("context.back.children"), rt::array({canvas}));
  }
  // The old water is removed even when this level has no tiles, or it would stay visible from the
  // level before.
  call(ORV_SYM("context.water.killChildren"), Value());
  const Value tiles = Dynamo::get(Context::lookup(ORV_SYM("waterTiles")), Sym(name));
  if (!tiles.isNull()) {
    // The wire ties the water's "paused" to the game's, so it needs no call from the level when
    // the game pauses.
    const Value params = rt::record({{"tiles", tiles}, {"wires", rt::record({{"paused", "context.paused"}})}});
    call(ORV_SYM("context.water.children"), rt::array({rt::createByPath(kWaterClass, params)}));
  }
  if (auto* frames = Context::lookup(ORV_SYM("frames")).as<resources::Frames>()) frames->compact();
  if (resources::Sounds* music = resources::Sounds::registered(ORV_SYM("music"))) music->compact();

  ORV_TRACE(" >> p5");
  const double basic = Dynamo::get(properties, ORV_SYM("basicTime")).intValue();
  const double bonus = Dynamo::get(properties, ORV_SYM("bonusTime")).intValue();
  // The indicator gets the basic time's share of the whole: 90 basic and 30 bonus give 90 / 120 =
  // 0.75. The values are held as doubles to avoid an integer division, and two zeros give 0
  // instead of dividing by 0.
  call(ORV_SYM("context.indicators.timeIndicator.reset"), Value(basic + bonus > 0 ? basic / (basic + bonus) : 0.0));
  const std::string mode = toString(Context::lookup(ORV_SYM("gameplayMode")));
  // The addition lengthens the bonus time alone; in modes other than "normalMode" it is 0.
  const double addition = mode == "normalMode" ? Context::lookup(ORV_SYM("normalModeTimeAddition")).intValue() : 0;
  initTimer(Value(basic), Value(bonus + addition));
  // `initTimer` runs in this mode too, so the timer's values are those of this level and not of
  // the last; then the running timer is taken away.
  if (mode == "noTimeLimitMode") dropTimer();
  const Value delay = Dynamo::get(properties, ORV_SYM("completionDelay"));
  call(ORV_SYM("level.completionDelay"), delay.isNull() ? Value(0) : delay);
  call(ORV_SYM("context.hideLoadingScreen"), Value(2.5));
  // No collector to run here: the old level's objects go as their last references do.
  ORV_TRACE("MEM USAGE BEFORE >> " + std::to_string(rt::Object::liveCount()));
  ORV_TRACE("\nMEM USAGE AFTER>> " + std::to_string(rt::Object::liveCount()));
  // Comes after `initTimer`, so that the pause handlers subscribed in `construct` act on the new
  // timer and the new heroes' level instead of the old state.
  call(ORV_SYM("context.paused"), Value(true));
}

// Makes the heroes named by the level file, puts them at the camp and hands them to the level. A
// null list means the default heroes; an unknown name throws before `setWorkers` has run.
void Level::createWorkers(const Value& listed) {
  Value names;
  if (listed.isNull()) {
    names = Worker::defaultList();
  } else {
    // A text is the inside of a list: "Zevuz" in its quotes becomes ["Zevuz"]. An empty text
    // parses to an empty list, which the next line replaces with three heroes, so a level is not
    // left without any.
    names = listed.isString() ? platform::Json::parse("[" + listed.str() + "]", "workers") : listed;
    if (auto* list = names.as<rt::Array>(); list && list->empty()) names = rt::array({"Dirivo", "Deradi", "Zevuz"});
  }
  const Value heroes = Worker::classMap();
  // One handler shared by the heroes: a change of a hero's "busy" leads to `dispatchJobs`, which
  // is how a hero who becomes free gets waiting work.
  const Value busy = rt::whileAlive(this, [](Level& l, const Value& v) { l.dispatchJobs(v); });
  auto named = rt::Dict::makeRecord();
  forEach(names, [&](const Value& heroName) {
    const std::string hero = toString(heroName);
    const Value heroClass = Dynamo::get(heroes, Sym(hero));
    auto* ref = heroClass.classRef();
    if (!ref) throw rt::Error(Value("Unknown worker \"" + hero + "\""));
    // Passed with the creation, so no change of "busy" after that is missed.
    const Value config = rt::record({{"on", rt::record({{"busy", busy}})}});
    const Value made = Value(ref->info().create(rt::Args(&config, 1)));
    Ref<Worker> worker(made.as<Worker>());
    if (!worker) throw rt::Error(Value("Unknown worker \"" + hero + "\""));
    ORV_TRACE(" >> WORKER > " + hero);
    rt::Weak<Level> weak(this);
    // The handlers below are stored on the worker itself; a strong reference in them would form a
    // cycle that keeps the worker alive for good.
    rt::Weak<Worker> self(worker.get());
    // The run to the camp is followed by Busy(false), so the hero becomes available on arrival and
    // not at the moment he is sent. The camp is read when the event comes, not when the handler is
    // made.
    worker->on(ORV_SYM("toCamp"), Value(rt::fn([weak, self](Value) {
                 Level* l = weak.get();
                 Worker* w = self.get();
                 if (l && w)
                   w->order(rt::array({WorkerAction::WalkTo(Value("run"), Value(l->camp)), WorkerAction::Busy(Value(false))}));
               })));
    worker->on(ORV_SYM("reset"), Value(rt::fn([weak, self](Value) {
                 Level* l = weak.get();
                 Worker* w = self.get();
                 if (l && w) w->order(rt::array({WorkerAction::Reset(Value(l->campNode))}));
               })));
    worker->order(rt::array({WorkerAction::Reset(Value(campNode))}));
    named->set(Sym(hero), made);
  });
  // Set once with the complete record, so that nobody sees a half-filled hero list; the values
  // entity then gets the same record.
  setWorkers(Value(named));
  if (level) level->apply(workersByName_);
}

// Goes through a copy because a drop may run handlers that change `workers`. The list itself is
// not emptied here; `build` does that with `setWorkers`.
void Level::dropWorkers() {
  const std::vector<Hero> heroes = workers;
  for (const Hero& h : heroes) h.worker->drop();
}

// The list is emptied before the first drop, so handlers running during the drops find no goals.
// The counters are zeroed last, which also overrides any change the drops made to them.
void Level::dropTasks() {
  const std::vector<Ref<Task>> goals = std::move(tasks);
  tasks.clear();
  for (const Ref<Task>& t : goals) t->drop();
  mainTasksToDo = 0;
  bonusTasksToDo = 0;
}

// Runs from the next build's "discarded" event, before that build replaces `map` and `items`. The
// graph and heroes go at once; the items are merely handed over for later.
void Level::discard() {
  Ref<Level> keep(this);
  if (map) map->drop();
  dropWorkers();
  // `build` clears `items` soon after this, so the copy is what keeps the old items alive until
  // their jobs have dropped them.
  std::vector<Ref<Entity>> old = items;
  // The old items go one loading job each, so leaving a level never stalls a frame.
  (void)closures::Call::later(Value(rt::fn([old] {
    auto* queue = Context::lookup(ORV_SYM("loadingThread")).as<closures::Async>();
    const rt::ClassInfo* building = rt::Registry::instance().findClass(kBuildingClass);
    for (const Ref<Entity>& gone : old) {
      // These jobs carry no generation check: the old items have to go even if yet another build
      // starts in the meantime. Buildings are set to "disabled" first, while they are still whole;
      // if that class is not registered, the step is skipped.
      auto dispose = Value(rt::fn([gone, building] {
        if (building && gone->classInfo()->isA(building)) gone->call(ORV_SYM("state"), Value("disabled"));
        gone->drop();
      }));
      if (queue) {
        queue->addJob(dispose);
      } else {
        // Without a loading queue the items are dropped on the spot, so they do not outlive their
        // level.
        dispose();
      }
    }
  })));
  call(ORV_SYM("context.forceEffectInvisibility"), Value());
  call(ORV_SYM("context.hintBlockScreen.hide"), Value());
}

// Reads through the member at each call, because `level` is another entity after each build and a
// kept pointer would go stale.
Value Level::levelValue(rt::Sym key) {
  Entity* values = level.get();
  return values ? values->lookup(key) : Value();
}

}  // namespace orv::game
