/*
 * Puts the root package's names into the runtime's registry by calling, one after another, the
 * accessor that each class or enumeration offers for its own description; the two interfaces have
 * no such accessor and are defined here directly.
 */
#include "framework/Package.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/Events.h"
#include "framework/FrameRoutine.h"
#include "framework/GResult.h"
#include "framework/Machine.h"
#include "framework/Maths.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Transitions.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "runtime/Registry.h"

namespace orv {

namespace {

/// The interfaces answer by their names like any class; their operations are reached through the
/// classes that implement them.
void registerInterfaces() {
  // The initializer of a function-local static runs once, so a repeated call to registerPackage
  // does not define the two names again.
  static const bool done = [] {
    rt::defineStaticClass("IData", [](rt::StaticsBuilder&) {});
    rt::defineStaticClass("IEvents", [](rt::StaticsBuilder&) {});
    return true;
  }();
  (void)done;
}

}  // namespace

void registerPackage() {
  registerInterfaces();
  GResult::info();
  WireIn::info();
  Tween::info();
  // The result is dropped because the call matters for its effect: the first one defines the
  // enumeration, later ones return the same static.
  RTAction::info();
  Context::staticClass();
  Dynamo::staticClass();
  Maths::staticClass();
  Transitions::staticClass();
  EntityMark::staticClass();
  Entity::staticClass();
  ListenerWrapper::staticClass();
  Events::staticClass();
  Wire::staticClass();
  Machine::staticClass();
  FrameRoutine::staticClass();
  MultiRoutine::staticClass();
  Realtime::staticClass();
}

}  // namespace orv
