#pragma once

#include <vector>

#include "framework/Machine.h"
#include "framework/containers/Collection.h"
#include "game/mapItems/ItemLevel.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkSite.h"

namespace orv::game::mapItems {

/// The job controller of a workable map item: a `Machine` trait (always next to a `Realtime`
/// trait) on a display element that has a child "button" with a `Button` trait. Its fields are the
/// item's keys; every read and write goes through the item.
///
/// The item reaches the level it was made in through `ItemLevel`.
///
/// States: "ready" (hover asks the level for a pick hook; a click or "startJob" asks that hook for
/// a job), "queued" (a second click cancels and refunds; the arriving hero's "interact" starts the
/// work), "busy" (the hero works while `progress` runs from 0 to 1 over `duration` divided by the
/// speed boost read at the start; then `emits` is added, the hero gets its return orders and the
/// item moves to `nextState`) and "disabled" (no clicks).
///
/// A finished or interrupted job is marked finished and the job hook cleared, so a later drop of
/// it neither refunds nor sends anybody home. The next orders of the working hero interrupt the
/// work once; orders after the work completed, or to another hero, do nothing. The item keeps one
/// listener per hero for its life, made when a job is ordered for the heroes who may take it.
///
/// A hero arriving hands itself over through `WorkSite::arrive`; the "interact" it writes is heard
/// as ever, and one written by name names its hero in the request. A hero whose road is cut gives
/// its job back through `WorkSite::giveBack`.
///
/// Registered as "tests.orvathil.mapItems.MapItem"; `create` takes the parameter record.
class MapItem : public Machine, public WorkSite {
  ORV_CLASS(MapItem, Machine)

 public:
  void construct(const Value& params) override;
  /// Also lets go of the hover pick, the task mark and the hero's orders when a description
  /// replaced the "dropped" handler: the pick holds the item.
  void drop() override;
  static Ref<MapItem> create(const Value& params);

  /// The job controller `item` stands for: the value itself when it is one, else the first trait
  /// of that entity that is one; null for anything else.
  [[nodiscard]] static MapItem* of(const Value& item);

  // What the level's hover panel and click read of the item (besides the fields below).
  /// The item's position: its element's `pos`; null when the item is no element.
  [[nodiscard]] Value position();
  /// The text key the panel names the item by: `hint`, else the kind `item`.
  [[nodiscard]] const Value& shownHint() const { return hint.isNull() ? item : hint; }
  /// What a job here makes, as the panel shows it: `emits`, else the work mode.
  [[nodiscard]] const Value& shownProduce() const { return emits.isNull() ? workerMode : emits; }
  /// True while the item produces. Only the item's kind knows it (`Building` and `Altar` answer
  /// "isWorking" by their method), so it is read from the item; false without it.
  [[nodiscard]] bool working();

  /// Writes "interact" with `request` through the item; in "queued" the work starts with `hero`.
  void arrive(Worker& hero, const Value& request) override;
  /// The job `hero` took is dropped, refunded and without sending anybody home, and a "queued"
  /// item is "ready" again.
  void giveBack(const Worker& hero) override;

  Value nextState;
  Value jobMark;
  Value taskHook;
  Value jobHook;
  Ref<PickHook> pickHook;
  Ref<containers::Collection> mapBinding;
  Value paths;
  bool paused = false;
  Value workerSound;
  Value sound;
  double access = 20;
  Value taskGroup;
  bool mute = false;
  Value uid;
  Value extraEffects;
  Value groundMark;
  Value item;
  Value zLayer;
  Value hint;
  Value availableTo;
  Value returnTarget;
  Value returnMode;
  Value approachMode;
  Value workerMode;
  Value duration;
  Value demands;
  Value emits;

 protected:
  /// The default description merged under `params`, then the machine is built. Subclasses merge
  /// their own defaults over the parameters first.
  void constructItem(const Value& params);

 private:
  [[nodiscard]] Entity* owner();
  /// The level the item was made in, while it lives; null without one.
  [[nodiscard]] ItemLevel* level();
  /// Asks the level for a pick hook over this item unless a live one is held.
  void pick();
  void dropPickHook();
  void hover(const Value& flag);
  void hoverQueued();
  void click();
  void startJob();
  void cancel();
  /// The "interact" handler: the hero handed over by `arrive`, else the request's "worker".
  void interact(const Value& request);
  /// The work of the queued job starts with `hero`: its orders, the progress, the sound.
  void startWork(Worker& hero);
  void interrupted(Worker* hero, const Value& job);
  /// Makes what the work of a job just ordered hands out (see `prepareWork`'s reasons).
  void prepareWork();
  /// Listens to the orders of `hero` from now on, unless the item already does.
  void listenTo(Worker& hero);
  /// Makes the handler of the work's end, once.
  void prepareHandlers();
  /// The end of the work: the emission, the job finished, the hero's way back.
  void workDone();
  /// The hero's orders while it works here, in a list kept for the next work.
  [[nodiscard]] Value workOrders();
  /// The progress tween of a work of `seconds`, kept with its parameters for the next work.
  [[nodiscard]] Value progressTween(double seconds);
  /// Marks the job finished and forgets it: a later drop has nothing left to undo.
  void finishJob(const Value& job);
  void enterDisabled();
  void showTaskItems(const Value& group);
  void bookSound(const Value& descriptor);
  [[nodiscard]] Value returnOrders(const Value& mode);

  // The level is held weakly; `levelLink_` is the same object, valid while `level_` reads it.
  Weak<Entity> level_;
  ItemLevel* levelLink_ = nullptr;
  Value lastBooked_;
  /// The hero handing itself over through `arrive`, while its "interact" is written.
  Worker* arriving_ = nullptr;
  /// The hero working on the item, while it works.
  Weak<Worker> hero_;
  /// The hero whose next orders interrupt the work, until they come or the work ends.
  Weak<Worker> listened_;
  /// The item's listeners on the heroes' orders, one per hero (see `listenTo`).
  struct Listening {
    Weak<Worker> hero;
    HookRef hook;
  };
  std::vector<Listening> listening_;
  /// What the work under way was started with, for its end.
  struct Work {
    Weak<Worker> hero;
    Value job;
    Value pos;
    Value emitted;
    Value orders;
  };
  Work work_;
  // Made once and kept: the handler of the work's end, and the values
  // each work hands out, filled again while nobody kept them (see `workOrders`, `progressTween`,
  // `returnOrders`).
  Value onWorkDone_;
  Value progressTween_;
  Value workOrders_;
  Value workOrder_;
  Value returnOrders_;
  Value returnMode_;
  Value returnPlace_;
};

}  // namespace orv::game::mapItems
