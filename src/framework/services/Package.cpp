/*
 * Registers Storage by calling its staticClass, whose returned class info is not needed.
 */
#include "framework/services/Package.h"

#include "framework/services/Storage.h"

namespace orv::services {

void registerPackage() { Storage::staticClass(); }

}  // namespace orv::services
