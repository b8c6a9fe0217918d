#pragma once

#include "framework/Entity.h"
#include "framework/closures/IHook.h"
#include "runtime/Point.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Ref;
using rt::Value;

class Worker;

/// One queued or running job: the level makes it when the player orders work on an item, keeps it
/// in its queue until a worker takes it, and hands it to the item as the item's job hook. Dropping
/// it cancels the job: the worker goes home (unless the level's queue is disabled), the job's mark
/// leaves the map and its `onDrop` (the level's refund) runs, all at most once. A finished job
/// (its work done or interrupted) was paid for and its worker has moved on: dropping it only takes
/// its mark away. Registered as "tests.orvathil.Job" with the fields `params` (the description as
/// a record, null once dropped), `worker` and `finished` and the method `finish`. A description
/// written by name, or given as a record, reads back by name as it was written, keys the typed
/// fields do not know included.
class Job final : public closures::IHook {
  ORV_CLASS(Job, closures::IHook)

 public:
  /// What the job is for: the keys of its description, as the level's click routine fills them.
  struct Params {
    /// The names of the heroes allowed to take it, in order of preference at equal distance.
    Value availableTo;
    /// Resource name to amount, paid when the job is queued.
    Value demands;
    /// The item the worker goes to.
    Ref<Entity> target;
    /// Where the distance to each worker is measured to (map pixels).
    rt::Point pos;
    /// The job's mark on the map; the worker drops it when its work starts.
    closures::HookRef jobMark;
    /// Functions of no arguments, or null: called when a worker takes the job, handed to the
    /// worker's walk, and called when the job is dropped.
    Value onStart;
    Value complete;
    Value onDrop;

    /// The keys of a description record; a mark that is no hook, a target that is no entity or a
    /// position that is no point is left empty.
    static Params from(const Value& description);
    /// The description as a record of its keys, each present (null when empty).
    [[nodiscard]] Value record() const;
  };

  explicit Job(Params description);
  ~Job() override;
  static Ref<Job> make(Params description);
  /// A job described by a record (see `Params::from`), which it keeps as it was given.
  static Ref<Job> make(const Value& description);
  /// The description by name: the record it was given or written, else its typed fields as one.
  [[nodiscard]] Value description() const;
  /// Takes a description written by name; null is the description of a dropped job.
  void setDescription(const Value& description);

  bool dropped() override { return dropped_; }
  void drop() override;
  /// Marks the work done: a later drop neither refunds nor sends the worker home.
  void finish() { finished = true; }

  Params params;
  /// The worker who took the job; null until the level hands it out. Kept after a drop.
  Ref<Worker> worker;
  bool finished = false;
  /// The walk order of the worker who takes the job, made with it (see the level's queue).
  Value walkOrder;

 private:
  bool dropped_ = false;
  // The record the description came from, whole; null when it came as typed fields.
  Value written_;
};

/// The handle of the item under the pointer. The level makes it with only its drop routine and
/// sets `item` and the click routine whenever it rebuilds the item's hover panel; until then the
/// hook counts as dropped. Registered as "tests.orvathil.PickHook" with the fields `item`,
/// `_clickRoutine` and `_dropRoutine` and the methods `dropped`, `drop` and `click`.
class PickHook final : public closures::IHook {
  ORV_CLASS(PickHook, closures::IHook)

 public:
  PickHook(Value picked, Value onClick, Value onDrop)
      : item(std::move(picked)), clickRoutine(std::move(onClick)), dropRoutine(std::move(onDrop)) {}
  static Ref<PickHook> make(const Value& item, const Value& clickRoutine, const Value& dropRoutine) {
    return rt::make<PickHook>(item, clickRoutine, dropRoutine);
  }

  bool dropped() override { return item.isNull(); }
  void drop() override;
  /// Runs the click routine: the hook of the job it queued, or null (also when dropped).
  Value click();

  Value item;
  Value clickRoutine;
  Value dropRoutine;
};

}  // namespace orv::game
