#pragma once

#include <vector>

#include "framework/closures/ProxyHook.h"
#include "runtime/Array.h"
#include "runtime/List.h"
#include "runtime/Registry.h"

namespace orv::containers {

using rt::Ref;
using rt::Value;

/// Keeps objects that are expensive to build for reuse. A pooled entity goes back by emitting "free".
class Pool : public rt::Object {
  ORV_CLASS(Pool, rt::Object)

 public:
  /// `generator`: a function of no arguments, or a class (created by name with no arguments).
  explicit Pool(const Value& generator);
  static Ref<Pool> make(const Value& generator) { return rt::make<Pool>(generator); }

  /// A free object (the oldest freed first) or a new one, with `params` merged in.
  Value allocate(const Value& params = Value());
  /// `allocate`, answered as a hook whose drop writes "free" into the object and takes it back.
  Ref<closures::ProxyHook> hooked(const Value& params = Value());
  /// Takes an object back; null and objects already free are ignored.
  void free(const Value& object);
  [[nodiscard]] int count() const;
  /// What makes a new object when none is free: a function of no arguments.
  [[nodiscard]] const Value& generator() const { return generator_; }
  /// A function, or a class, which becomes a function creating it by name with no arguments.
  void setGenerator(const Value& generator);

 private:
  Value take(const Value& params);

  Value objects_ = Value(rt::List::make());
  Value generator_;
  /// The objects `allocate` has handed out that carry its "free" listener.
  std::vector<rt::Weak<rt::Object>> listening_;
};

class FastPoolItem;

/// An index-based pool whose items know their pool and index and are chained into a free list.
class FastPool : public rt::Object {
  ORV_CLASS(FastPool, rt::Object)

 public:
  explicit FastPool(const Value& cls) : itemClass(cls) {}
  Value allocate();
  void free(const Value& item);

  Value itemClass;
  Ref<rt::Array> objects = rt::Array::make();
  int first = -1;
};

class FastPoolItem : public rt::Object {
  ORV_CLASS(FastPoolItem, rt::Object)

 public:
  FastPoolItem(const Value& pool, int index) : poolId(index), pool_(pool.object()) {}
  void free();
  /// The pool, held weakly: the pool owns its items.
  [[nodiscard]] Value pool() const { return Value(pool_.get()); }

  int poolNext = -1;
  int poolId = 0;

 private:
  rt::Weak<rt::Object> pool_;
};

}  // namespace orv::containers
