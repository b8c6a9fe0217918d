/*
 * Calling staticClass on each class is what registers it; the returned info is ignored.
 */
#include "framework/scaffolding/Package.h"

#include "framework/scaffolding/Clicker.h"
#include "framework/scaffolding/FPS.h"

namespace orv::scaffolding {

void registerPackage() {
  Clicker::staticClass();
  FPS::staticClass();
}

}  // namespace orv::scaffolding
