#include "framework/graphs/Package.h"

#include "framework/graphs/Graph.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathLink.h"
#include "framework/graphs/PathLinkCell.h"

namespace orv::graphs {

void registerPackage() {
  Path::staticClass();
  PathLink::staticClass();
  PathLinkCell::staticClass();
  Graph::staticClass();
}

}  // namespace orv::graphs
