#pragma once

#include "framework/closures/IHook.h"

namespace orv::closures {

/// One function value wrapped as a cancellable hook: dropping it makes a later `apply` do nothing.
class Call : public IHook {
  ORV_CLASS(Call, IHook)

 public:
  static Ref<Call> make(Value closure) { return rt::make<Call>(std::move(closure)); }
  explicit Call(Value fn = Value()) : closure(std::move(fn)) {}

  bool dropped() override { return closure.isNull(); }
  void drop() override { closure = Value(); }
  /// Calls the closure with the arguments when it is a function; answers its result, else null.
  virtual Value apply(rt::Args args = {});

  /// Calls `f` with `args` when it is a function; answers its result, else null.
  static Value call(const Value& f, rt::Args args = {});

  /// Queues `f` on the run's deferred-call queue; it runs in a later frame.
  static HookRef later(const Value& f);
  /// Calls `f`(args) once after `seconds` of real time (at least 20 ms); a delay that is not
  /// positive calls it at once and answers null.
  static HookRef delayed(const Value& f, const Value& seconds, const Value& args = Value());
  /// Calls `f`(args) every `seconds`, `times` times (null or 0: until the hook is dropped).
  static HookRef recurring(const Value& f, const Value& seconds, const Value& times = Value(),
                           const Value& args = Value());
  /// One step per item, all started at once; `onComplete` receives the results in item order.
  static HookRef grouped(const Value& functions, const Value& items, const Value& onComplete);
  /// The same step for every item, all started at once; `onComplete` runs when all reported back.
  static HookRef iterate(const Value& items, const Value& step, const Value& onComplete);
  /// One step per item, each started when the previous one calls its continuation.
  static HookRef sequence(const Value& items, const Value& step, const Value& onComplete);
  /// A chain of functions, each handing a value on to the next through its continuation.
  static HookRef cps(const Value& functions, const Value& loop, const Value& initial);
  /// The run's deferred-call queue (created on first use; see `rt::Run`).
  static const Value& deferredBlocks();

  /// The wrapped function value; null once dropped.
  Value closure;
};

}  // namespace orv::closures
