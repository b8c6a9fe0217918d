#include "framework/closures/Requests.h"

#include <algorithm>
#include <array>

#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::closures {

ORV_DEFINE_CLASS(DeferredRequest, "closures._Requests.DeferredRequest") { c.field("item", &DeferredRequest::item); }

ORV_DEFINE_CLASS(Requests, "closures.Requests") {
  c.property("_condition", [](Requests& r) { return r.condition_; })
      .property("_queue", [](Requests& r) {
        auto l = rt::List::make();
        for (const auto& q : r.queue_) l->add(Value(q));
        return Value(l);
      })
      .method("rest", &Requests::rest)
      .method("empty", &Requests::empty)
      .method("drop", &Requests::drop)
      .method("update", &Requests::update)
      .method("request", [](Requests& r, Value item, Value fn) { return Value(r.request(item, fn)); });
  c.constructor([](rt::Args a) { return Ref<Object>(rt::make<Requests>(rt::arg(a, 0))); });
}

Ref<DeferredRequest> Requests::request(const Value& item, const Value& fn) {
  Value answer = condition_(item, Value());
  // Judged by numeric value: an object answer (numerically 0) waits for the next update.
  double n = numericValue(answer);
  if (n == 0) {
    auto r = rt::make<DeferredRequest>(item, fn);
    queue_.push_back(r);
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
    queue_.push_back(r);
    return r;
  }
  const Value given = n == 1 ? r->item : answer;
  Ref<DeferredRequest> keep = r;
  keep->apply(rt::Args(&given, 1));
  keep->drop();
  return nullptr;
}

int Requests::update(const Value& arg) {
  if (queue_.empty()) return 0;
  Ref<Requests> keep(this);
  std::vector<Ref<DeferredRequest>> waiting;
  // Updates run whenever a lock is let go, mostly with one request ready: room for a few of them
  // without the heap. `current` keeps them alive.
  struct Ready {
    DeferredRequest* request;
    Value value;
  };
  std::array<Ready, 4> few;
  size_t nFew = 0;
  std::vector<Ready> more;
  auto ready = [&](DeferredRequest* r, const Value& v) {
    if (nFew < few.size()) {
      few[nFew++] = Ready{r, v};
    } else {
      more.push_back(Ready{r, v});
    }
  };
  std::vector<Ref<DeferredRequest>> current;
  current.swap(queue_);
  for (auto& r : current) {
    if (r->dropped()) continue;
    Value answer = condition_(r->item, arg);
    if (answer.isNull()) {
      waiting.push_back(r);
    } else if (answer.isBool()) {
      if (answer.boolValue()) ready(r.get(), r->item);
    } else {
      ready(r.get(), answer);
    }
  }
  // The queue is replaced before anything runs, so ready requests may queue or update again.
  for (auto& r : queue_) waiting.push_back(r);
  queue_ = std::move(waiting);
  auto run = [](Ready& r) {
    r.request->apply(rt::Args(&r.value, 1));
    r.request->drop();
  };
  for (size_t i = 0; i < nFew; ++i) run(few[i]);
  for (Ready& r : more) run(r);
  // An empty queue takes back the room of the one just run.
  current.clear();
  if (queue_.empty()) queue_.swap(current);
  return static_cast<int>(nFew + more.size());
}

void Requests::drop(const Value& item) {
  if (queue_.empty()) return;
  if (item.isNull()) {
    queue_.clear();
    return;
  }
  std::vector<Ref<DeferredRequest>> kept;
  for (auto& r : queue_) {
    if (r->dropped()) continue;
    if (dynEquals(r->item, item)) {
      r->drop();
    } else {
      kept.push_back(r);
    }
  }
  queue_ = std::move(kept);
}

Value Requests::rest() const {
  auto out = rt::List::make();
  for (const auto& r : queue_)
    if (!r->dropped()) out->push(r->item);
  return Value(out);
}

}  // namespace orv::closures
