#pragma once

namespace orv::graphs {

/// Registers the classes of the package ("graphs.Path", "graphs.PathLink", "graphs.PathLinkCell",
/// "graphs.Graph"), so that they can be created by path. The program object calls it; safe to call
/// more than once.
void registerPackage();

}  // namespace orv::graphs
