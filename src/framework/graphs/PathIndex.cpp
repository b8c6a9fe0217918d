#include "framework/graphs/PathIndex.h"

#include <algorithm>

namespace orv::graphs {

namespace {

/// The walk's own state, kept between walks so that one costs what it looks at, not the size of
/// the graph: `inChain` is all clear between walks.
struct WalkScratch {
  struct Frame {
    uint32_t node;
    int64_t entered;  // -1 at the start
    uint32_t next;    // the next of the node's edges to try
  };
  std::vector<Frame> frames;
  std::vector<uint8_t> inChain;
};

/// The depth-first walk shared by listing and counting. `arrive` is called with the steps of
/// each path as it is found and answers false to stop the walk. Answers the edges looked at: every
/// edge taken from a node's list counts, the skipped ones too, since a node of many parallel edges
/// costs its whole list at every visit.
template <class Arrive>
size_t walk(const Topology& graph, uint32_t start, uint32_t destination, std::vector<Step>& chain,
          size_t stepLimit, Arrive&& arrive) {
  const auto n = static_cast<int32_t>(graph.nodeCount());
  if (start >= static_cast<uint32_t>(n) || start == destination) return 0;
  thread_local WalkScratch scratch;
  auto& frames = scratch.frames;
  auto& inChain = scratch.inChain;
  if (inChain.size() < static_cast<size_t>(n)) inChain.resize(static_cast<size_t>(n), 0);
  // Whichever way the walk ends, the next one finds every node clear.
  struct Clear {
    WalkScratch& s;
    ~Clear() {
      for (size_t i = 1; i < s.frames.size(); ++i) s.inChain[s.frames[i].node] = 0;
      s.frames.clear();
    }
  } clear{scratch};
  frames.clear();
  frames.push_back({start, -1, 0});
  chain.clear();
  size_t steps = 0;
  while (!frames.empty()) {
    WalkScratch::Frame& top = frames.back();
    const std::vector<uint32_t>& edges = graph.incident[top.node];
    if (top.next == edges.size()) {
      // The start's own frame never marked it: it is not part of any chain.
      if (frames.size() > 1) {
        inChain[top.node] = 0;
        chain.pop_back();
      }
      frames.pop_back();
      continue;
    }
    if (++steps > stepLimit) {
      arrive(chain, true);
      return steps;
    }
    const uint32_t e = edges[top.next++];
    if (static_cast<int64_t>(e) == top.entered) continue;
    const int32_t next = graph.otherEnd(e, static_cast<int32_t>(top.node));
    if (next < 0 || next >= n) continue;
    if (!chain.empty() && inChain[static_cast<size_t>(next)]) continue;
    chain.push_back({e, static_cast<uint32_t>(next)});
    if (static_cast<uint32_t>(next) == destination) {
      if (!arrive(chain, false)) return steps;
      chain.pop_back();
      continue;
    }
    inChain[static_cast<size_t>(next)] = 1;
    frames.push_back({static_cast<uint32_t>(next), e, 0});
  }
  return steps;
}

}  // namespace

std::shared_ptr<const PathList> enumeratePaths(const Topology& graph, uint32_t start, uint32_t destination) {
  // The lists grow in a scratch list kept between calls, and are copied out at their final size:
  // growing a large list afresh on every call costs more in new pages than the walk itself.
  thread_local PathList scratch;
  thread_local std::vector<Step> chain;
  scratch.steps.clear();
  scratch.paths.clear();
  walk(graph, start, destination, chain, SIZE_MAX, [&](const std::vector<Step>& steps, bool) {
    IndexedPath p;
    p.first = static_cast<uint32_t>(scratch.steps.size());
    p.length = static_cast<uint32_t>(steps.size());
    // Summed in walking order from 0, so equal sums of different orders keep their exact bits.
    double cost = 0;
    for (const Step& s : steps) cost += graph.costs[s.edge];
    p.cost = cost;
    scratch.steps.insert(scratch.steps.end(), steps.begin(), steps.end());
    scratch.paths.push_back(p);
    return true;
  });
  std::stable_sort(scratch.paths.begin(), scratch.paths.end(),
                   [](const IndexedPath& a, const IndexedPath& b) { return a.cost < b.cost; });
  auto found = std::make_shared<PathList>();
  found->steps = scratch.steps;
  found->paths = scratch.paths;
  return found;
}

size_t countPaths(const Topology& graph, uint32_t start, uint32_t destination, size_t limit, size_t stepLimit,
                  PathWork* work) {
  size_t count = 0;
  PathWork done;
  thread_local std::vector<Step> chain;
  done.walked = walk(graph, start, destination, chain, stepLimit, [&](const std::vector<Step>& steps, bool overLimit) {
    count = overLimit ? limit + 1 : count + 1;
    if (!overLimit) done.listed += steps.size();
    return count <= limit;
  });
  if (work) *work = done;
  return count;
}

}  // namespace orv::graphs
