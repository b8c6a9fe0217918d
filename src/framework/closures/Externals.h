#pragma once

#include <vector>

#include "framework/closures/IHook.h"

namespace orv::closures {

/// A bag of hooks that an owner drops together.
///
/// `add` forgets hooks that dropped themselves; it compacts only when at least half of the bag is
/// dead, so adding stays amortised constant time for owners that remember many hooks.
class Externals : public rt::Object {
  ORV_CLASS(Externals, rt::Object)

 public:
  /// Adds a hook (null is ignored) and answers it.
  HookRef add(HookRef hook);
  /// Calls `f` with every hook not yet dropped, in order.
  void iterate(const Value& f);
  /// Drops every hook not yet dropped, in the order they were added; the bag can be used again.
  void drop();
  [[nodiscard]] size_t size() const { return hooks_.size(); }

 private:
  std::vector<HookRef> hooks_;
};

}  // namespace orv::closures
