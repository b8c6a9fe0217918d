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

namespace orv {

void registerPackage() {
  GResult::info();
  WireIn::info();
  Tween::info();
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
