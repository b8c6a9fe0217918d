/*
 * Defines both enums on first use; a constructor's place in its list is the index that `make` and
 * `Case` rely on, so the orders must agree.
 */
#include "framework/containers/CUpdate.h"

#include "runtime/Registry.h"

namespace orv::containers {

const rt::EnumInfo& CUpdate::info() {
  static const rt::EnumInfo& e = rt::defineEnum(
      "containers.CUpdate", {{"Append", 1}, {"Remove", 1}, {"AppendRemove", 2}, {"Apply", 1}, {"ApplyRearrange", 2}});
  return e;
}

const rt::EnumInfo& ContainerMode::info() {
  static const rt::EnumInfo& e = rt::defineEnum("containers.ContainerMode", {{"List", 0}, {"Hash", 0}, {"IntHash", 0}});
  return e;
}

}  // namespace orv::containers
