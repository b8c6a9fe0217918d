#include "framework/closures/Requests.h"

#include <array>
#include <cstddef>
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
  auto ready = [&](DeferredRequest* r, const Value& v) {
    if (nFew < few.size()) {
      few[nFew++] = Ready{Ref<DeferredRequest>(r), v};
    } else {
      more.push_back(Ready{Ref<DeferredRequest>(r), v});
    }
  };
  // While the conditions are asked there is no queue: a request made meanwhile starts one, which
  // the waiting ones join.
  Ref<rt::List> current = std::move(queue_);
  // The waiting list replaces the queue. When nobody else holds the list, the waiting requests stay
  // in it, in order, and the update makes nothing; one who read the list keeps it as it was.
  const bool inPlace = current->refCount() == 1;
  Ref<rt::List> waiting = inPlace ? current : rt::List::make();
  rt::List::Items& items = current->items();
  size_t kept = 0;
  for (size_t i = 0, n = items.size(); i < n; ++i) {
    Value item = items[i];
    auto* r = item.as<DeferredRequest>();
    // What is no request in the list is discarded with the dropped ones.
    if (!r || r->dropped()) continue;
    Value answer = condition_(r->item, arg);
    if (answer.isNull()) {
      if (inPlace) {
        items[kept++] = std::move(item);
      } else {
        waiting->add(std::move(item));
      }
    } else if (answer.isBool()) {
      if (answer.boolValue()) ready(r, r->item);
    } else {
      ready(r, answer);
    }
  }
  if (inPlace) items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
  // Let go of the list here, so that an update the ready requests set off finds the queue held by
  // nobody else either.
  current = nullptr;
  if (queue_) {
    for (const Value& r : queue_->items()) waiting->add(r);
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
