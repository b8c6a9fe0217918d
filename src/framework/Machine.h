#pragma once

#include "Entity.h"
#include "framework/closures/Lock.h"

namespace orv {

/// An entity whose key "state" names its current state, out of a table of named states given as
/// data. Writing "state" asks for a change; the state guard refuses it, performs it, or delays it
/// until the machine has finished the event it is emitting. Each change emits "exitState", commits
/// the state (whose entry handler writes the state's values and emits "enterState").
///
/// A change holds the machine's lock from "exitState" until "state" is committed, so a change
/// requested meanwhile (by an "exitState" listener, say) runs after the change in progress.
/// Delayed changes run when the lock is released in the ordinary flow of the write that held it,
/// so an error one of them raises reaches that writer. When an error leaves the machine first,
/// the lock is given back without running them; they run when the machine next frees its lock.
class Machine : public Entity {
  ORV_CLASS(Machine, Entity)

 public:
  void construct(const Value& params) override;
  Value applySingleKey(Sym key, const Value& value) override;
  void commitSingleKey(Sym key, const Value& value) override;
  /// Commits its own way: never quiet.
  [[nodiscard]] bool passesQuietly(Sym, const Value&) const override { return false; }
  void emit(Sym name, const Value& data) override;
  HookRef reachSegments(Segments segments, const ReachFn& fn, bool immediate) override;
  HookRef on(Sym key, const Value& handler, bool once = false) override;
  HookRef lookFor(Sym key, const Value& fn) override;
  void drop() override;

  [[nodiscard]] const Value& state() const { return state_; }
  /// Whose dropping drops the machine: an entity, held weakly (null once it is gone), or any other
  /// value, kept as written.
  [[nodiscard]] Value master() const;
  void setMaster(const Value& master);

  /// The guard of "state": refuses, performs or delays a change. With `testing`, answers the same
  /// verdict and changes nothing.
  Value stateGuard(const Value& request, bool testing);

 private:
  void setUpState(Sym name, const Value& description, Value& extra, Value& triggers);
  Value triggerHandlers(const Value& condition, Sym target);
  void enter(const Value& name);
  void cleanUp();
  HookRef proxied(Sym path, const Value& fn, bool once, bool lookFor);

  Value transit_;
  Ref<rt::Dict> scratchpad_;
  Ref<rt::Dict> proxyListeners_;
  Ref<closures::Lock> lock_;
  // The last change of state that waited for the lock, kept for the next.
  Value delayedChange_;
  Weak<Entity> master_;
  Value otherMaster_;
  Value state_;
  Ref<rt::Dict> states_;
  bool changeHeld_ = false;
};

}  // namespace orv
