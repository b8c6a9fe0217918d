#pragma once

namespace orv::resources {

/// Registers every class and enumeration of the resources package ("resources.Resources",
/// "resources.Frames" …) and the packaged-asset manifest "nme.installer.Assets", so that they can
/// be created and reached by path. Safe to call more than once.
void registerPackage();

}  // namespace orv::resources
