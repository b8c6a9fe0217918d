/*
 * Touches the static class object of one hook-related class after another, so that path lookups
 * can find them. A base comes before its subclass, as with IHook at the top and Pin ahead of
 * LockPin.
 */
#include "framework/closures/Package.h"

#include "framework/closures/Async.h"
#include "framework/closures/Call.h"
#include "framework/closures/Externals.h"
#include "framework/closures/IHook.h"
#include "framework/closures/Lock.h"
#include "framework/closures/Pin.h"
#include "framework/closures/ProxyHook.h"
#include "framework/closures/Requests.h"
#include "framework/closures/TimerToken.h"

namespace orv::closures {

void registerPackage() {
  IHook::staticClass();
  Call::staticClass();
  TimerToken::staticClass();
  ProxyHook::staticClass();
  PersistentKey::staticClass();
  Lock::staticClass();
  Pin::staticClass();
  LockPin::staticClass();
  DeferredRequest::staticClass();
  Requests::staticClass();
  Externals::staticClass();
  Async::staticClass();
}

}  // namespace orv::closures
