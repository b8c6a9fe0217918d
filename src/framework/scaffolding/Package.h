#pragma once

namespace orv::scaffolding {

/// Registers the classes of the scaffolding package ("scaffolding.Clicker", "scaffolding.FPS"), so
/// that they can be reached by path. The program object calls it; safe to call more than once.
void registerPackage();

}  // namespace orv::scaffolding
