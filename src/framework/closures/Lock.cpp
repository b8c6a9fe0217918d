#include "framework/closures/Lock.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/List.h"

namespace orv::closures {

namespace {
/// A request waiting for a lock: its function is called with the lock, which it holds weakly, so
/// that a lock nobody releases is not kept alive by what waits on it.
class LockRequest final : public DeferredRequest {
 public:
  LockRequest(rt::Weak<Lock> lock, Value fn) : DeferredRequest(Value(), std::move(fn)), lock_(std::move(lock)) {}

  Value apply(rt::Args) override {
    Lock* l = lock_.get();
    if (!l || !closure.isFunction()) return {};
    Value f = closure;  // the call may drop this request
    const Value lock(l);
    return f(rt::Args(&lock, 1));
  }

 private:
  rt::Weak<Lock> lock_;
};
}  // namespace

ORV_DEFINE_CLASS(PersistentKey, "closures._Lock.PersistentKey") { c.field("closure", &PersistentKey::closure); }

void PersistentKey::drop() {
  if (closure.isNull()) return;
  Ref<PersistentKey> keep(this);
  Value f = closure;
  f(Value(this));
  closure = Value();
}

ORV_DEFINE_CLASS(Lock, "closures.Lock") {
  c.property("_requests", &Lock::requests, &Lock::setRequests)
      .property("_keys", &Lock::anonymousKeys, &Lock::setAnonymousKeys)
      .field("_uniqueKeys", &Lock::uniqueKeys_)
      .field("_persistentKeys", &Lock::persistentKeys_)
      .method("keys", &Lock::keys)
      .method("locked", &Lock::locked)
      .method("dropRequests", &Lock::dropRequests)
      .method("request", [](Lock& l, Value fn) { return Value(l.request(fn)); })
      .method("drop", &Lock::drop)
      .method("add", [](Lock& l, Value key) { return Value(l.add(key)); });
  c.constructor([](rt::Args) { return Ref<Object>(rt::make<Lock>()); });
}

namespace {
/// The request queue of a lock: its condition answers whether the lock holds no key.
Ref<Requests> waitingFor(Lock& lock) {
  return rt::make<Requests>(Value(rt::fn([weak = rt::Weak<Lock>(&lock)](Value, Value) {
    Lock* l = weak.get();
    return l && l->keys() == 0;
  })));
}
}  // namespace

Lock::Lock() { requests_ = waitingFor(*this); }

void Lock::setRequests(Ref<Requests> queue) {
  // Every release and every request goes through the queue: a lock without one could neither.
  requests_ = queue ? std::move(queue) : waitingFor(*this);
  spare_ = nullptr;
}

Ref<PersistentKey> Lock::add(const Value& key) {
  if (key.isNull()) {
    if (keys_ == kMostKeys) throw rt::Error("A lock holds at most " + std::to_string(kMostKeys) + " anonymous keys");
    ++keys_;
    return nullptr;
  }
  if (numericValue(key) == 1) {
    rt::Weak<Lock> weak(this);
    auto k = rt::make<PersistentKey>(Value(rt::fn([weak](Ref<PersistentKey> self) {
      if (Lock* l = weak.get()) l->releasePersistent(self.get());
    })));
    if (!persistentKeys_) persistentKeys_ = rt::List::make();
    persistentKeys_->add(Value(k));
    return k;
  }
  if (!uniqueKeys_) uniqueKeys_ = rt::List::make();
  uniqueKeys_->add(key);
  return nullptr;
}

void Lock::releasePersistent(PersistentKey* key) {
  Ref<Lock> keep(this);
  if (persistentKeys_) {
    auto& items = persistentKeys_->items();
    auto it = std::find_if(items.begin(), items.end(), [key](const Value& k) { return k.as<PersistentKey>() == key; });
    if (it != items.end()) items.erase(it);
  }
  if (keys_ > 0 || sizeOf(uniqueKeys_) > 0) return;
  if (sizeOf(persistentKeys_) == 0) requests_->update();
}

int Lock::drop(const Value& key) {
  Ref<Lock> keep(this);
  if (key.isNull()) {
    if (keys_ > 0) --keys_;
  } else if (numericValue(key) == 1) {
    keys_ = 0;
    if (Ref<rt::List> held = std::move(persistentKeys_)) {
      for (const Value& k : held->items())
        if (auto* p = k.as<PersistentKey>()) p->closure = Value();
    }
    uniqueKeys_ = nullptr;
  } else if (uniqueKeys_) {
    auto& items = uniqueKeys_->items();
    auto it = std::find_if(items.begin(), items.end(), [&](const Value& v) { return dynEquals(v, key); });
    if (it != items.end()) items.erase(it);
  }
  return runIfFree();
}

int Lock::runIfFree() {
  if (keys() == 0) return requests_->update();
  return 0;
}

Ref<DeferredRequest> Lock::request(const Value& fn) {
  if (keys() == 0) {
    const Value self(this);
    Call::call(fn, rt::Args(&self, 1));
    return nullptr;
  }
  // Held by nobody else and done, the last request waits again with the new function: whoever
  // kept an earlier one goes on seeing it dropped.
  if (spare_ && spare_->heldOnlyBy(1) && spare_->dropped()) {
    spare_->closure = fn;
  } else {
    spare_ = rt::make<LockRequest>(rt::Weak<Lock>(this), fn);
  }
  return requests_->request(spare_);
}

int Lock::keys() const {
  // Summed wide: the anonymous keys alone may reach the largest Int.
  const int64_t all = static_cast<int64_t>(sizeOf(persistentKeys_)) + keys_ + static_cast<int64_t>(sizeOf(uniqueKeys_));
  return static_cast<int>(std::min<int64_t>(all, std::numeric_limits<int>::max()));
}

bool Lock::locked() const { return keys_ > 0 || sizeOf(persistentKeys_) > 0; }

}  // namespace orv::closures
