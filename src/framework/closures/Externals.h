#pragma once

#include <vector>

#include "framework/closures/IHook.h"

namespace orv::closures {

/// A bag of hooks that an owner drops together.
///
/// `add` forgets hooks that dropped themselves. It looks for them only when the bag has grown to
/// twice what was alive at the last look, so adding stays amortised constant time for owners that
/// remember many hooks, and the bag holds at most about twice its live hooks.
class Externals : public rt::Object {
  ORV_CLASS(Externals, rt::Object)

 public:
  /// Adds a hook (null is ignored) and answers it.
  HookRef add(HookRef hook);
  /// Forgets the last entry of `hook`; answers whether the bag held it.
  bool forget(const IHook& hook);
  /// Calls `f` with every hook not yet dropped, in order.
  void iterate(const Value& f);
  /// Drops every hook not yet dropped, in the order they were added; the bag can be used again.
  void drop();
  [[nodiscard]] size_t size() const { return hooks_.size(); }
  /// The hooks as a linked list, in order (dropped ones not yet forgotten included); null while
  /// the bag is empty. Built on each call.
  [[nodiscard]] Value container() const;
  /// Replaces the hooks with those of an iterable (null empties the bag); nothing is dropped. An
  /// item that is no hook is refused, and the bag is left as it was.
  void setContainer(const Value& hooks);

 private:
  /// The first sweep comes at this size; later ones at twice the hooks alive after the last.
  static constexpr size_t kFirstSweep = 8;

  std::vector<HookRef> hooks_;
  size_t sweepAt_ = kFirstSweep;
};

}  // namespace orv::closures
