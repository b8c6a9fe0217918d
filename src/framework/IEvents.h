#pragma once

#include "framework/closures/IHook.h"
#include "runtime/Sym.h"

namespace orv {

/// Anything listeners can be registered on: entities and event registries.
class IEvents {
 public:
  /// Registers `handler` (a function of one argument) for the event `key`; a once-listener is
  /// removed before its first call. Answers the hook of the registration.
  virtual closures::HookRef on(rt::Sym key, const rt::Value& handler, bool once = false) = 0;

 protected:
  ~IEvents() = default;
};

}  // namespace orv
