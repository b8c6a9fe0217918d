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
  /// Every request that waited when it began is asked once, in order, whatever a condition does to
  /// the queue meanwhile; requests put in meanwhile join those still waiting, after them.
  int update(const Value& arg = Value());
  /// With an item: drops the waiting requests for it; the others keep their order, so they still
  /// run in the order they were made. Without: forgets every waiting request.
  void drop(const Value& item = Value());
  /// The items still waiting, last queued first.
  [[nodiscard]] Value rest() const;
  [[nodiscard]] bool empty() const { return !queue_ || queue_->empty(); }

  /// The requests of the queue in order, each as a request (null for an item someone put in the
  /// list that is none).
  class Queued {
    using Items = rt::List::Items;

   public:
    class Iterator {
     public:
      explicit Iterator(Items::const_iterator at) : at_(at) {}
      Ref<DeferredRequest> operator*() const { return Ref<DeferredRequest>(at_->as<DeferredRequest>()); }
      Iterator& operator++() {
        ++at_;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at_ != other.at_; }

     private:
      Items::const_iterator at_;
    };
    explicit Queued(const rt::List* list) : list_(list) {}
    // Value-initialised iterators compare equal: an empty range when there is no list.
    [[nodiscard]] Iterator begin() const { return Iterator(list_ ? list_->items().begin() : Items::const_iterator{}); }
    [[nodiscard]] Iterator end() const { return Iterator(list_ ? list_->items().end() : Items::const_iterator{}); }

   private:
    const rt::List* list_;
  };
  /// The queue as it stands, in the order the requests were made; dropped requests that no update
  /// or drop has discarded yet are among them. Walk it without changing the queue.
  [[nodiscard]] Queued queued() const { return Queued(queue_.get()); }

  /// The function that decides when a request may run.
  [[nodiscard]] const Value& condition() const { return condition_; }
  void setCondition(Value condition) { condition_ = std::move(condition); }
  /// The waiting requests as a linked list, in the order they were made: the list itself, which
  /// `request` adds to; null until the first request waits. An update replaces it with the list
  /// of those still waiting, and leaves a list someone else holds to its holder.
  [[nodiscard]] const Ref<rt::List>& queue() const { return queue_; }
  void setQueue(Ref<rt::List> requests) { queue_ = std::move(requests); }

 private:
  void enqueue(const Ref<DeferredRequest>& r);

  Value condition_;
  Ref<rt::List> queue_;
};

}  // namespace orv::closures
