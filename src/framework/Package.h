#pragma once

namespace orv {

/// Registers every class and enumeration of the root package ("Entity", "Machine", "Dynamo",
/// "GResult", "WireIn" …), so that they can be created by path. The program object calls it; safe
/// to call more than once.
void registerPackage();

}  // namespace orv
