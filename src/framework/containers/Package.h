#pragma once

namespace orv::containers {

/// Registers every class and enumeration of the containers package ("containers.Pool",
/// "containers.CUpdate" …), so that they can be created by path. The program object calls it; safe
/// to call more than once.
void registerPackage();

}  // namespace orv::containers
