#pragma once

#include "runtime/Registry.h"

namespace orv::closures {

using rt::Ref;
using rt::Value;

/// Handle of anything cancellable: a listener, a timer, a deferred call, a load request, a job.
///
/// Dropping twice is harmless. Releasing the last reference to a hook does not drop it: only an
/// explicit `drop` cancels, so a caller may ignore the hook it was given.
class IHook : public rt::Object {
  ORV_CLASS(IHook, rt::Object)

 public:
  /// True when the hooked thing is cancelled or finished.
  virtual bool dropped() = 0;
  /// Cancels it.
  virtual void drop() = 0;

  /// The hook held by a value, or null.
  static IHook* of(const Value& v) { return v.as<IHook>(); }
  /// Drops the hook held by a value, if any.
  static void dropValue(const Value& v) {
    if (IHook* h = of(v)) h->drop();
  }
};

using HookRef = Ref<IHook>;

}  // namespace orv::closures
