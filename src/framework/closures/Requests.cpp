#include "framework/closures/Requests.h"

#include <array>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::closures {

ORV_DEFINE_CLASS(DeferredRequest, "closures._Requests.DeferredRequest") { c.field("item", &DeferredRequest::item); }

ORV_DEFINE_CLASS(Requests, "closures.Requests") {
  c.property("_condition", &Requests::condition, &Requests::setCondition)
      .property("_queue", &Requests::queue, &Requests::setQueue)
      .method("rest", &Requests::rest)
      .method("empty", &Requests::empty)
      .method("drop", &Requests::drop)
      .method("update", &Requests::update)
      .method("request", [](Requests& r, Value item, Value fn) { return Value(r.request(item, fn)); });
  c.constructor([](rt::Args a) { return Ref<Object>(rt::make<Requests>(rt::arg(a, 0))); });
}

void Requests::enqueue(const Ref<DeferredRequest>& r) {
  if (!queue_) queue_ = rt::List::make();
  queue_->add(Value(r));
}

Ref<DeferredRequest> Requests::request(const Value& item, const Value& fn) {
  Value answer = condition_(item, Value());
  // Judged by numeric value: an object answer (numerically 0) waits for the next update.
  double n = numericValue(answer);
  if (n == 0) {
    auto r = rt::make<DeferredRequest>(item, fn);
    enqueue(r);
    return r;
  }
  const Value given = n == 1 ? item : answer;
  Call::call(fn, rt::Args(&given, 1));
  return nullptr;
}

Ref<DeferredRequest> Requests::request(const Ref<DeferredRequest>& r) {
  Value answer = condition_(r->item, Value());
  double n = numericValue(answer);
  if (n == 0) {
    enqueue(r);
    return r;
  }
  const Value given = n == 1 ? r->item : answer;
  Ref<DeferredRequest> keep = r;
  keep->apply(rt::Args(&given, 1));
  keep->drop();
  return nullptr;
}

int Requests::update(const Value& arg) {
  if (empty()) return 0;
  Ref<Requests> keep(this);
  // Updates run whenever a lock is let go, mostly with one request ready: room for a few of them
  // without the heap.
  struct Ready {
    Ref<DeferredRequest> request;
    Value value;
  };
  std::array<Ready, 4> few;
  size_t nFew = 0;
  std::vector<Ready> more;
  // Asks the condition about one request; answers whether it goes on waiting.
  auto ask = [&](DeferredRequest* r) {
    Value answer = condition_(r->item, arg);
    if (answer.isNull()) return true;
    if (answer.isBool() && !answer.boolValue()) return false;
    Ready ready{Ref<DeferredRequest>(r), answer.isBool() ? r->item : std::move(answer)};
    if (nFew < few.size()) {
      few[nFew++] = std::move(ready);
    } else {
      more.push_back(std::move(ready));
    }
    return false;
  };
  // While the conditions are asked there is no queue: a request made meanwhile starts one, which
  // the waiting ones join.
  Ref<rt::List> current = std::move(queue_);
  Ref<rt::List> waiting;
  // What appeared while the conditions were asked, to wait after the requests still waiting.
  std::vector<Value> added;
  if (current->heldOnlyBy(1)) {
    // Nobody else holds the list, strongly or weakly, so no condition can reach it: the waiting
    // requests stay in it, in order, and the update makes nothing.
    rt::List::Items& items = current->items();
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      Value item = std::move(items[i]);
      auto* r = item.as<DeferredRequest>();
      // What is no request in the list is discarded with the dropped ones.
      if (r && !r->dropped() && ask(r)) items[kept++] = std::move(item);
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
    waiting = std::move(current);
  } else {
    // Someone who read or wrote the list by name holds it (a member that keeps it weakly too), and
    // a condition may change it while it is walked: the requests are asked as they stood when the update began, and the list stays
    // its holder's, as the update found it but for what the holder did.
    const std::vector<Value> asked(current->items().begin(), current->items().end());
    waiting = rt::List::make();
    for (const Value& item : asked) {
      auto* r = item.as<DeferredRequest>();
      if (r && !r->dropped() && ask(r)) waiting->add(item);
    }
    if (!current->empty()) {
      std::unordered_set<const rt::Object*> before;
      for (const Value& v : asked) before.insert(v.object());
      for (const Value& v : current->items())
        if (!before.contains(v.object())) added.push_back(v);
    }
  }
  // A list written as the queue meanwhile, or the one a request made meanwhile started.
  if (queue_ && queue_ != current) added.insert(added.end(), queue_->items().begin(), queue_->items().end());
  // Let go of the list here, so that an update the ready requests set off finds the queue held by
  // nobody else either.
  current = nullptr;
  if (!added.empty()) {
    // They join the waiting ones, after them; a request already among them stays where it is.
    std::unordered_set<const rt::Object*> in;
    for (const Value& v : waiting->items()) in.insert(v.object());
    for (Value& v : added)
      if (v.as<DeferredRequest>() && in.insert(v.object()).second) waiting->add(std::move(v));
  }
  // The queue is replaced before anything runs, so ready requests may queue or update again.
  queue_ = std::move(waiting);
  auto run = [](Ready& r) {
    r.request->apply(rt::Args(&r.value, 1));
    r.request->drop();
  };
  for (size_t i = 0; i < nFew; ++i) run(few[i]);
  for (Ready& r : more) run(r);
  return static_cast<int>(nFew + more.size());
}

void Requests::drop(const Value& item) {
  if (empty()) return;
  if (item.isNull()) {
    queue_->clear();
    return;
  }
  Ref<rt::List> list = queue_;
  std::vector<Value> items(list->items().begin(), list->items().end());
  list->clear();
  for (const Value& v : items) {
    auto* r = v.as<DeferredRequest>();
    if (!r || r->dropped()) continue;
    if (dynEquals(r->item, item)) {
      r->drop();
    } else {
      list->add(v);
    }
  }
}

Value Requests::rest() const {
  auto out = rt::List::make();
  for (const Ref<DeferredRequest>& r : queued())
    if (r && !r->dropped()) out->push(r->item);
  return Value(out);
}

}  // namespace orv::closures
