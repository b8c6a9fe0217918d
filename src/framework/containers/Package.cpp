/*
 * Asks each container type for its enumeration or class information, which defines it; a new type
 * needs its own call here to be registered with the package.
 */
#include "framework/containers/Package.h"

#include "framework/containers/CUpdate.h"
#include "framework/containers/Collection.h"
#include "framework/containers/Hierarchy.h"
#include "framework/containers/Pool.h"

namespace orv::containers {

void registerPackage() {
  CUpdate::info();
  ContainerMode::info();
  Collection::staticClass();
  Hierarchy::staticClass();
  Pool::staticClass();
  FastPool::staticClass();
  FastPoolItem::staticClass();
}

}  // namespace orv::containers
