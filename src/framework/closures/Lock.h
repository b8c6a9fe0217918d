#pragma once

#include <limits>
#include <mutex>

#include "framework/closures/Requests.h"
#include "runtime/List.h"

namespace orv::closures {

/// The hook standing for one persistent key of a lock; dropping it releases the key.
class PersistentKey : public IHook {
  ORV_CLASS(PersistentKey, IHook)

 public:
  explicit PersistentKey(Value fn) : closure(std::move(fn)) {}
  bool dropped() override { return closure.isNull(); }
  void drop() override;
  Value closure;
};

/// A counting lock. It is held by anonymous keys, unique keys (any values) or persistent keys
/// (hooks); functions requested while it is held run when the last key is released.
class Lock : public rt::Object {
  ORV_CLASS(Lock, rt::Object)

 public:
  Lock();

  /// No key: one more anonymous key. A key that counts as true: a new persistent key, answered as
  /// its hook. Any other value: a unique key. Past `kMostKeys` anonymous keys an anonymous key is
  /// refused: "A lock holds at most 2147483647 anonymous keys".
  Ref<PersistentKey> add(const Value& key = Value());
  /// The most anonymous keys a lock counts: the largest Int.
  static constexpr int kMostKeys = std::numeric_limits<int>::max();
  /// Releases a key (true releases everything); answers how many waiting requests ran.
  int drop(const Value& key = Value());
  /// Runs `fn`(lock) at once when no key is held, else queues it and answers its hook.
  Ref<DeferredRequest> request(const Value& fn);
  /// Every key held, each occurrence of a unique key counting; at most the largest Int.
  [[nodiscard]] int keys() const;
  /// True while an anonymous or persistent key is held (unique keys do not count here).
  [[nodiscard]] bool locked() const;
  /// Gives back one anonymous key and runs nothing; the waiting requests run when the lock is next
  /// released with `drop`.
  void releaseWithoutRunning() {
    if (keys_ > 0) --keys_;
  }
  /// Forgets every waiting request without dropping their hooks.
  void dropRequests() {
    requests_->drop();
    spare_ = nullptr;
  }

  /// The queue of the requests waiting for the lock.
  [[nodiscard]] const Ref<Requests>& requests() const { return requests_; }
  /// Puts another request queue in place. The lock always has one: null gives it a new, empty one
  /// that waits for the lock as its own first did.
  void setRequests(Ref<Requests> queue);
  /// The anonymous keys held.
  [[nodiscard]] int anonymousKeys() const { return keys_; }
  /// Sets the number of anonymous keys held, never below 0: a count under 0 would have a release
  /// free a lock still held. An Int is never above `kMostKeys`. Runs nothing; the waiting requests
  /// run at the next release.
  void setAnonymousKeys(int count) { keys_ = count > 0 ? count : 0; }

 private:
  int runIfFree();
  void releasePersistent(PersistentKey* key);
  static size_t sizeOf(const Ref<rt::List>& keys) { return keys ? keys->size() : 0; }

  Ref<Requests> requests_;
  // The last request that waited, filled again for the next once it has run or been withdrawn
  // and nobody else holds it.
  Ref<DeferredRequest> spare_;
  int keys_ = 0;
  // The unique keys held (any values, each occurrence counting) and the persistent keys' hooks,
  // each null until its first key is added and again after a release of everything; releasing
  // keys one by one leaves an empty list.
  Ref<rt::List> uniqueKeys_;
  Ref<rt::List> persistentKeys_;
};

/// Holds an anonymous key of a lock for a scope, so that an exception never leaves it held.
///
/// `release` gives the key back and runs the requests that waited, so an error they raise reaches
/// the caller. A hold that goes out of scope unreleased (an error is on its way out) gives the key
/// back without running anything: a destructor must not run code that may throw.
class LockHold {
 public:
  explicit LockHold(Lock& lock) : lock_(&lock) { lock_->add(); }
  /// Takes over an anonymous key the caller has already added.
  LockHold(Lock& lock, std::adopt_lock_t) : lock_(&lock) {}
  ~LockHold() {
    if (lock_) lock_->releaseWithoutRunning();
  }
  LockHold(const LockHold&) = delete;
  LockHold& operator=(const LockHold&) = delete;

  /// Gives the key back; answers how many waiting requests ran.
  int release() {
    Ref<Lock> lock = std::move(lock_);
    return lock ? lock->drop() : 0;
  }

 private:
  Ref<Lock> lock_;
};

}  // namespace orv::closures
