#pragma once

#include <string>
#include <vector>

#include "framework/Entity.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/IHook.h"
#include "game/mapItems/ItemLevel.h"
#include "game/mapItems/MapItem.h"
#include "game/map/Map.h"
#include "game/level/Task.h"
#include "game/workers/Job.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerLevel.h"
#include "game/effects/ExtraEffects.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::game {

class MapOverlay;

using closures::HookRef;


/// The one object that runs a level. The game creates it once, defines it in the context as
/// "level", and resets it for every level played: `reset(name)` reads the level file and builds
/// the walk graph, the map items (one loading job each, in entry order), the tasks, the workers,
/// the background and water and the timer over several frames, ending paused.
///
/// Registered as "tests.orvathil.Level". Every operation is also reachable by key through `call`
/// ("context.level.addResources", "level.reset"). A level's own values live on the entity in
/// `level`, made afresh at every build; items and screens reach it as "context.level.level.<key>".
///
/// The work is split by concern over several files, all members of this class:
/// - Level.cpp: construction, the subscriptions, `reset` and the build stages, the discard;
/// - LevelQueue.cpp: the job queue and its dispatch;
/// - LevelTimer.cpp: the level timer, task accounting and the result;
/// - LevelPicking.cpp: picking, the hover panel and the click routine;
/// - LevelEconomy.cpp: resources, the production cycle and the altar effects;
/// - LevelMusic.cpp: the episode's music and the ambient loop.
class Level : public Entity, public mapItems::ItemLevel, public WorkerLevel {
  ORV_CLASS(Level, Entity)

 public:
  Level() = default;
  ~Level() override;

  void construct(const Value& params) override;

  // The build (Level.cpp).
  void reset(const Value& name);

  // The job queue (LevelQueue.cpp).
  /// Queues a job described by a record (the keys of `Job::Params`); see the typed form.
  Value addJob(const Value& params);
  /// Pays the job's demands and queues it, then dispatches; null (nothing paid or queued) when the
  /// level cannot pay. The job's `onDrop` becomes the refund of what it paid.
  Value addJob(Job::Params params);
  void dispatchJobs(const Value& busy);
  void resetJobQueue(const Value& ignored);

  // The timer, tasks and result (LevelTimer.cpp).
  void initTimer(const Value& basic, const Value& bonus);
  void levelComplete();

  // Picking (LevelPicking.cpp).
  Ref<PickHook> itemPick(mapItems::MapItem& item) override;
  /// The pick by name ("itemPick"): over the item's job controller (`MapItem::of`); anything
  /// else, null included, ends the pick.
  Ref<PickHook> itemPick(const Value& item);
  void dropRoutine();
  void updatePopup(const Value& ignored);
  Value taskMark(const Value& x) override;
  Value shortestPathOrObstacle(const Value& targets);
  bool connected(const Value& targets);
  void demonstrateBlocker(const Value& node);
  void demonstrateEmitters(const Value& shortage);

  // Resources, the production cycle and the altar effects (LevelEconomy.cpp).
  void addResources(const Value& resources, const Value& pos, const Value& sound) override;
  void chargeResources(const Value& demands);
  Value resourceShortage(const Value& demands);
  bool enoughResources(const Value& demands);
  void showExtraEffects(const Value& names, const Value& pos) override;
  void massProductionCycle(const Value& ignored) override;
  void altarEffect(const Value& name) override;
  /// Gives back what a cancelled job paid: the counters rise as with `addResources`, but nothing is
  /// collected (no "collect", no emission).
  void refundResources(const Value& demands);

  // What items and heroes reach of the level (ItemLevel, WorkerLevel).
  [[nodiscard]] Entity* heroCamp() override { return camp.get(); }
  [[nodiscard]] Map* heroMap() override { return map.get(); }
  [[nodiscard]] MapNode* heroCampNode() override { return campNode.get(); }

  /// A hero of the current build and the name the level file gave it.
  struct Hero {
    Sym name;
    Ref<Worker> worker;
  };
  /// The hero of that name; null when the level has none.
  [[nodiscard]] Worker* hero(Sym name) const override;
  /// Replaces the heroes; `named` is a record from hero name to worker (what "workers" reads).
  void setWorkers(const Value& named);

  // Fields, in the order the class lists them.
  /// "_jobs": the jobs waiting for a worker, in queue order.
  std::vector<Ref<Job>> jobs;
  Value shortageStatus;
  Value connectedStatus;
  /// The picked item's job controller; "_item" reads the item it stands for.
  Ref<mapItems::MapItem> item;
  Ref<PickHook> pickHook;  // "_pickHook"
  HookRef altarHermesEffectHook;
  HookRef altarAphroditeEffectHook;
  HookRef altarZeusEffectHook;
  HookRef productionCycleHook;
  HookRef restartHook;
  int bonusTasksToDo = 0;
  int mainTasksToDo = 0;
  HookRef timerHook;
  Value resourceEmitters;
  Value bonusItems;
  /// The goals of the current build ("tasks" reads them as an array).
  std::vector<Ref<Task>> tasks;
  Value classMap;
  /// The heroes of the current build, in the level file's order ("workers" reads them as a record
  /// from name to worker).
  std::vector<Hero> workers;
  /// The map items of the current build, in entry order ("items" reads them as an array).
  std::vector<Ref<Entity>> items;
  /// The values entity of the current build.
  Ref<Entity> level;
  Ref<effects::ExtraEffects> extraEffects;
  /// The map overlay, made by its class path with the level. The level reaches it as a
  /// `MapOverlay` (see `overlay`); others by name ("context.level.mapInterface.hint").
  Ref<Entity> mapInterface;
  Ref<Map> map;
  Ref<MapNode> campNode;
  Ref<Entity> camp;

 private:
  // Handlers of the constructor's subscriptions, one file each, in subscription order.
  void onPausedEffects(const Value& paused);          // LevelEconomy.cpp: pause the effects and the cycle
  void onPausedPick(const Value& paused);             // LevelPicking.cpp: a pause ends the pick
  void onTimerPauseChange();                          // LevelTimer.cpp: "context.paused" or "context.timerFrozen"
  void onTaskAdded(const Value& bonus);               // LevelTimer.cpp
  void onTaskComplete(const Value& bonus);            // LevelTimer.cpp
  void listenQueueEvents();                           // LevelQueue.cpp: the four queue events
  void onLevelStartMusic(const Value& index);         // LevelMusic.cpp
  void onPausedMusic(const Value& paused);            // LevelMusic.cpp
  void onNextMusic();                                 // LevelMusic.cpp
  void onMenuMusic(const Value& on);                  // LevelMusic.cpp
  void onBonusTimeExpired();                          // LevelTimer.cpp

  /// A value of the level's values entity (null when unset or before the first build).
  [[nodiscard]] Value levelValue(rt::Sym key);

  // Each file adds the private helpers and state it needs below its own heading only.
  // -- Level.cpp
  /// Stage 1 of a build from a parsed document; queues the item jobs and the rest of the build.
  void build(const std::string& name, const Value& canvas, const Value& document);
  void createItem(const Value& entry, const Value& kinds, size_t total);
  Value instantiateItem(const Value& kindClass, const Value& config);
  /// Stages 2 to 5: paths, layers, tasks, workers, background, water and the timer.
  void finishBuild(const std::string& name, const Value& canvas, const Value& document);
  void createWorkers(const Value& listed);
  void dropWorkers();
  /// The map overlay as the level reaches it; null when there is none or it is no `MapOverlay`.
  [[nodiscard]] MapOverlay* overlay() const;
  /// The heroes as a record from name to worker, made when they change.
  Value workersByName_;
  /// Drops the goals and clears both task counters.
  void dropTasks();
  /// Ends the previous build when the next one starts: its graph, workers and (over later frames) items.
  void discard();
  int buildGeneration_ = 0;
  int created_ = 0;
  // -- LevelQueue.cpp
  /// Every worker but the one named `except` (none when null) drops its orders and runs to the camp.
  void sendWorkersToCamp(const char* except);
  /// The orders of the worker who takes `job` ([Busy(true), its walk]), in a list kept for the
  /// next dispatch.
  const Value& dispatchOrders(Job& job);
  Value busyOrder_;
  Value dispatchOrders_;
  // -- LevelTimer.cpp
  void tick(double dt);
  /// Drops the timer or the completion delay, whichever `timerHook` holds.
  void dropTimer();
  // -- LevelPicking.cpp
  /// Ends the current pick and starts one over `picked` unless it is null.
  Ref<PickHook> pick(mapItems::MapItem* picked);
  /// What a click acts on: the item's values as they were when its panel was last built.
  struct Click {
    Ref<mapItems::MapItem> item;
    Value target;  // the item the controller stands for: the panel's and the job's
    Value pos, groundMark, produce, availableTo, hint, demands;
    Value answer;  // the free path, or the node of the obstacle in the way
    bool reachable = false;
    bool shortOf = false;
  };
  Value click(const Click& c);
  // -- LevelEconomy.cpp
  /// Raises the counters by the positive amounts, capped; `collected` also reports each as "collect".
  void addToCounters(const Value& resources, bool collected);
  /// The record of the last emission shown, for the next one when the overlay kept none.
  Value emission_;
  /// What a production cycle runs on, made at the first: its end, its parameters for the cycle's
  /// length, and two routines that take turns, as the cycle that ends is still in its last step
  /// when it starts the next.
  Value productionCycleEnd_;
  Value productionCycleParams_;
  Ref<FrameRoutine> productionCycleRoutines_[2];
  // -- LevelMusic.cpp
  friend class LevelTestAccess;  // tests drive the music handlers when nothing subscribed them

  // The music's state for the program's lifetime (LevelMusic.cpp).
  Value musicTracks_;
  int musicTrack_ = 0;
  /// Per track, made when the level starts so that a next track makes nothing: what the player is
  /// handed (the track, the handler of its end, the delay; shared, never written) and the trace.
  std::vector<Value> musicPlays_;
  std::vector<std::string> musicTraces_;
  std::string ambient_;
  HookRef musicBooking_;

  // The timer's state, one set per `initTimer` (LevelTimer.cpp).
  double timerBasic_ = 0;
  double timerTotal_ = 0;
  double timerRemaining_ = 0;
  bool timerWarned_ = false;
};

}  // namespace orv::game
