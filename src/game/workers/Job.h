#pragma once

#include "framework/closures/IHook.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Ref;
using rt::Value;

/// One queued or running job: the level makes it when the player orders work on an item, keeps it
/// in its queue until a worker takes it, and hands it to the item as the item's job hook. Dropping
/// it cancels the job: the worker goes home (unless the level's queue is disabled), the job's mark
/// leaves the map and its "onDrop" (the level's refund) runs, all at most once. A finished job
/// (its work done or interrupted) was paid for and its worker has moved on: dropping it only takes
/// its mark away. Registered as "tests.orvathil.Job" with the fields `params`, `worker` and
/// `finished` and the method `finish`.
class Job final : public closures::IHook {
  ORV_CLASS(Job, closures::IHook)

 public:
  explicit Job(Value description) : params(std::move(description)) {}
  static Ref<Job> make(const Value& description) { return rt::make<Job>(description); }

  bool dropped() override { return params.isNull(); }
  void drop() override;
  /// Marks the work done: a later drop neither refunds nor sends the worker home.
  void finish() { finished = true; }

  Value params;
  Value worker;
  bool finished = false;
  /// The walk order of the worker who takes the job, made with it (see the level's queue).
  Value walkOrder;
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
