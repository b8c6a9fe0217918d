#pragma once

namespace orv::closures {

/// Registers every class of the closures package ("closures.Call", "closures.Async" …), so that
/// they can be created by path. The program object calls it; safe to call more than once.
void registerPackage();

}  // namespace orv::closures
