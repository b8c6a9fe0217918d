#pragma once

#include "framework/Entity.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/Call.h"
#include "runtime/List.h"

namespace orv::closures {

/// A cooperative job queue. Jobs run first in, first out, in batches driven by a frame routine:
/// a batch runs jobs until it has used 1/60 s (at least one job), and the frame after a batch is
/// left free. "toDo" holds the number of queued calls; "complete" is written when the queue has run
/// dry; "paused" pauses it; dropping the queue cancels every queued job.
class Async : public Entity {
  ORV_CLASS(Async, Entity)

 public:
  void construct(const Value& params) override;
  /// Queues a job and answers its hook (dropping it before the job runs makes the job do nothing).
  HookRef addJob(const Value& job);
  void commitSingleKey(Sym key, const Value& value) override;
  /// Commits its own way: never quiet.
  [[nodiscard]] bool passesQuietly(Sym, const Value&) const override { return false; }
  void drop() override;

  [[nodiscard]] int toDo() const { return toDo_; }
  [[nodiscard]] size_t queued() const { return queue_ ? queue_->size() : 0; }

  /// The routine that drives the batches (null while the queue is idle).
  [[nodiscard]] const Ref<FrameRoutine>& hook() const { return hook_; }
  /// Puts another routine in its place; the one it replaces is dropped, so that two never drive
  /// the batches side by side.
  void setHook(Ref<FrameRoutine> routine);
  /// The queued calls in arrival order: the list itself, which the batches take from (null
  /// after a write of null, until the next job).
  [[nodiscard]] const Ref<rt::List>& queue() const { return queue_; }
  void setQueue(Ref<rt::List> calls) { queue_ = std::move(calls); }

  /// The largest share of a frame a batch may use, in seconds.
  static constexpr double kBatchBudget = 1.0 / 60.0;

 private:
  void batch(bool& skip);
  void cancelAll();

  Ref<FrameRoutine> hook_;
  int toDo_ = 0;
  bool paused_ = false;
  Ref<rt::List> queue_ = rt::List::make();
};

}  // namespace orv::closures
