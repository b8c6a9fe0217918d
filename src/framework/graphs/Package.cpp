#include "framework/graphs/Package.h"

#include "framework/graphs/Graph.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathLink.h"
#include "framework/graphs/PathLinkCell.h"
#include "runtime/Registry.h"

namespace orv::graphs {

namespace {

/// The node and edge interfaces answer by their names; their operations are reached through the
/// classes that implement them.
void registerInterfaces() {
  static const bool done = [] {
    rt::defineStaticClass("graphs.INode", [](rt::StaticsBuilder&) {});
    rt::defineStaticClass("graphs.IEdge", [](rt::StaticsBuilder&) {});
    return true;
  }();
  (void)done;
}

}  // namespace

void registerPackage() {
  registerInterfaces();
  Path::staticClass();
  PathLink::staticClass();
  PathLinkCell::staticClass();
  Graph::staticClass();
}

}  // namespace orv::graphs
