#pragma once

#include <string>

#include "framework/closures/IHook.h"
#include "platform/events/EventDispatcher.h"

namespace orv::closures {

/// A hook made of two function values: one that cancels and one that tells whether the thing is
/// cancelled. Its statics build the usual compositions.
class ProxyHook : public IHook {
  ORV_CLASS(ProxyHook, IHook)

 public:
  /// `dropProxy` may be null (a drop that does nothing); a null `droppedProxy` becomes "never dropped".
  static Ref<ProxyHook> make(Value dropProxy, Value droppedProxy = Value());
  ProxyHook(Value dropProxy, Value droppedProxy);

  bool dropped() override;
  void drop() override;

  /// Drops the hook when it is not null; answers null.
  static Value kill(const Value& hook);
  /// True when the hook is null or dropped.
  static bool dead(const Value& hook);
  /// A function of no arguments that drops the hook.
  static Value closure(const Value& hook);
  /// One hook for a group (any iterable of hooks, kept as given).
  static Ref<ProxyHook> multi(const Value& hooks);
  /// A race between asynchronous sources; the first to complete cancels all and calls the target once.
  static Ref<ProxyHook> entangled(const Value& sources, const Value& target);
  /// An engine event listener as a hook: registers `listener` for `type` on the dispatcher; with
  /// `once`, the registration is removed before the listener's first call.
  static Ref<ProxyHook> native(const Ref<platform::EventDispatcher>& dispatcher, const std::string& type,
                               const Value& listener, bool once = false);
  /// `entangled` of one source and no target.
  static Ref<ProxyHook> block(const Value& source);

  Value droppedProxy;
  Value dropProxy;
};

}  // namespace orv::closures
