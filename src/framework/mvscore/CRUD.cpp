/*
 * Defines the message cases with their argument counts; their order must match the indices in
 * `Case`.
 */
#include "framework/mvscore/CRUD.h"

#include "runtime/Registry.h"

namespace orv::mvscore {

const rt::EnumInfo& CRUD::info() {
  static const rt::EnumInfo& e = rt::defineEnum("mvscore.CRUD", {{"Create", 2}, {"Read", 2}, {"Update", 3}, {"Delete", 2}});
  return e;
}

}  // namespace orv::mvscore
