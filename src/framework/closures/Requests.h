#pragma once

#include "framework/closures/Call.h"
#include "runtime/List.h"

namespace orv::closures {

/// A queued request: the function that receives the answer and the requested item. Dropping it
/// withdraws the request.
class DeferredRequest : public Call {
  ORV_CLASS(DeferredRequest, Call)

 public:
  DeferredRequest(Value requested, Value answer) : Call(std::move(answer)), item(std::move(requested)) {}
  void drop() override {
    item = Value();
    closure = Value();
  }
  Value item;
};

/// Requests that wait until a condition lets them through. The condition is asked at once; a
/// request it does not answer yet is queued, and every `update` asks again for each waiting one.
///
/// Ready requests run in the order they were made (first queued, first run), as the waiters of a
/// lock and of a state machine expect.
class Requests : public rt::Object {
  ORV_CLASS(Requests, rt::Object)

 public:
  /// `condition`(item, updateArgument) answers null (not yet), a Bool, or the answer itself.
  explicit Requests(Value condition) : condition_(std::move(condition)) {}

  /// Runs `fn` at once when the condition answers, else queues it and answers its hook.
  Ref<DeferredRequest> request(const Value& item, const Value& fn);
  /// The same with a request its owner made, or kept from an earlier wait: it is queued itself, or
  /// run at once with the answer and dropped.
  Ref<DeferredRequest> request(const Ref<DeferredRequest>& r);
  /// Asks the condition again for every waiting request and runs the ready ones; answers how many ran.
  int update(const Value& arg = Value());
  /// With an item: drops the waiting requests for it; the others keep their order, so they still
  /// run in the order they were made. Without: forgets every waiting request.
  void drop(const Value& item = Value());
  /// The items still waiting, last queued first.
  [[nodiscard]] Value rest() const;
  [[nodiscard]] bool empty() const { return queue_.empty(); }
  /// The queue as it stands, in the order the requests were made; dropped requests that no update
  /// or drop has discarded yet are among them.
  [[nodiscard]] const std::vector<Ref<DeferredRequest>>& queued() const { return queue_; }

 private:
  Value condition_;
  std::vector<Ref<DeferredRequest>> queue_;
};

}  // namespace orv::closures
