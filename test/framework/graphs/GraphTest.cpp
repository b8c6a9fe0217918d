#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphs/Graph.h"
#include "framework/graphs/INode.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathIndex.h"
#include "framework/graphs/PathLink.h"
#include "framework/graphs/PathLinkCell.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace orv::graphs {
namespace {

// A graph made of plain objects, to show the search needs nothing but the two interfaces.
struct TestNode final : rt::Object, INode {
  explicit TestNode(std::string n) : rt::Object(rt::ObjKind::Instance), name(std::move(n)) {}
  Value edges() override { return Value(rt::Array::make(list)); }
  std::string name;
  std::vector<Value> list;
};

struct TestEdge final : rt::Object, IEdge {
  TestEdge(Value a, Value b, double c) : rt::Object(rt::ObjKind::Instance), ends{std::move(a), std::move(b)}, weight(c) {}
  double cost() override { return weight; }
  Value nodes() override { return rt::array({ends[0], ends[1]}); }
  Value ends[2];
  double weight;
};

struct TestGraph {
  std::vector<rt::Ref<TestNode>> nodes;
  std::vector<rt::Ref<TestEdge>> edges;
  Value node(const std::string& name) {
    for (auto& n : nodes) if (n->name == name) return Value(n);
    nodes.push_back(rt::make<TestNode>(name));
    return Value(nodes.back());
  }
  Value edge(const std::string& a, const std::string& b, double cost) {
    Value na = node(a), nb = node(b);
    edges.push_back(rt::make<TestEdge>(na, nb, cost));
    Value e(edges.back());
    na.as<TestNode>()->list.push_back(e);
    if (!nb.same(na)) nb.as<TestNode>()->list.push_back(e);
    return e;
  }
  ~TestGraph() {
    for (auto& n : nodes) n->list.clear();  // edges and nodes hold each other
  }
};

std::string describe(const Value& paths) {
  std::string out;
  for (const Value& p : paths.array()->items()) {
    if (!out.empty()) out += ' ';
    const Value links = p.as<Path>()->links();
    for (const Value& l : links.array()->items()) out += l.as<PathLink>()->node.as<TestNode>()->name;
  }
  return out;
}

TEST(GraphPaths, ListsEveryPathCheapestFirstThroughTheInterfaces) {
  TestGraph g;
  // The loop returns through the start: S is not part of a chain, so it may be passed once more.
  g.edge("S", "A", 1);
  g.edge("A", "B", 1);
  g.edge("B", "S", 1);
  g.edge("S", "T", 1);
  EXPECT_EQ(describe(Graph::paths(g.node("S"), g.node("T"))), "T ABST BAST");
  EXPECT_EQ(describe(Graph::paths(g.node("A"), g.node("T"))), "ST BST");
  // No connection, the same node, and a value that is no node: no paths.
  g.node("Z");
  EXPECT_EQ(Graph::paths(g.node("S"), g.node("Z")).array()->size(), 0u);
  EXPECT_EQ(Graph::paths(g.node("S"), g.node("S")).array()->size(), 0u);
  EXPECT_EQ(Graph::paths(Value(3), g.node("S")).array()->size(), 0u);
}

TEST(GraphPaths, OtherEndIsNullForANodeOffTheEdge) {
  TestGraph g;
  Value e = g.edge("A", "B", 1);
  EXPECT_TRUE(Graph::getOtherEnd(e, g.node("A")).same(g.node("B")));
  EXPECT_TRUE(Graph::getOtherEnd(e, g.node("B")).same(g.node("A")));
  EXPECT_TRUE(Graph::getOtherEnd(e, g.node("C")).isNull());
}

TEST(GraphPaths, CellsChainBackwardsAndListForwards) {
  Value a("a"), b("b"), c("c"), elsewhere("z");
  auto first = rt::make<PathLinkCell>(Value("e1"), a, Value());
  auto second = rt::make<PathLinkCell>(Value("e2"), b, Value(first));
  auto third = rt::make<PathLinkCell>(Value("e3"), c, Value(second));
  Value into = rt::array({Value("kept")});
  Value out = third->linkChain(into);
  ASSERT_TRUE(out.same(into));
  ASSERT_EQ(out.array()->size(), 4u);
  std::string order;
  for (size_t i = 1; i < 4; ++i) {
    auto* l = out.array()->get(i).as<PathLink>();
    order += l->node.str() + "/" + l->edge.str() + " ";
  }
  EXPECT_EQ(order, "a/e1 b/e2 c/e3 ");
  EXPECT_TRUE(third->nodeIsInChain(a));
  EXPECT_FALSE(third->nodeIsInChain(elsewhere));
  EXPECT_FALSE(second->nodeIsInChain(c));
}

TEST(GraphPaths, PathCostSumsItsEdgesAndIsZeroWithoutLinks) {
  TestGraph g;
  Value e1 = g.edge("A", "B", 1.5), e2 = g.edge("B", "C", 2.25);
  EXPECT_EQ(Path::fromLinks(rt::array({Value(rt::make<PathLink>(g.node("B"), e1)),
                                       Value(rt::make<PathLink>(g.node("C"), e2))}))->cost, 3.75);
  EXPECT_EQ(Path::fromLinks(rt::array({}))->cost, 0);
  // By path, with the node first.
  PathLink::staticClass();
  const Value args[] = {g.node("B"), e1};
  Value link = rt::Registry::instance().create("graphs.PathLink", args);
  EXPECT_TRUE(link.as<PathLink>()->node.same(g.node("B")));
}

// A ladder's path count doubles with every rung pair; the counter stops at its limits.
TEST(PathIndex, CountStopsAtItsLimits) {
  Topology ladder;
  const uint32_t n = 10;
  ladder.incident.resize(2 * n);
  auto add = [&](uint32_t a, uint32_t b) {
    ladder.incident[a].push_back(static_cast<uint32_t>(ladder.ends.size()));
    ladder.incident[b].push_back(static_cast<uint32_t>(ladder.ends.size()));
    ladder.ends.push_back({static_cast<int32_t>(a), static_cast<int32_t>(b)});
    ladder.costs.push_back(1);
  };
  for (uint32_t i = 0; i < n; ++i) {
    add(i, n + i);
    if (i + 1 < n) {
      add(i, i + 1);
      add(n + i, n + i + 1);
    }
  }
  const size_t all = enumeratePaths(ladder, 0, 2 * n - 1)->paths.size();
  EXPECT_EQ(all, 512u);
  EXPECT_EQ(countPaths(ladder, 0, 2 * n - 1, 100000, SIZE_MAX), all);
  EXPECT_EQ(countPaths(ladder, 0, 2 * n - 1, 100, SIZE_MAX), 101u);
  EXPECT_EQ(countPaths(ladder, 0, 2 * n - 1, 100000, 50), 100001u);

  // What the count cost: the listed steps are those a list of the paths holds; a cut walk reports
  // one step past its limit.
  const auto list = enumeratePaths(ladder, 0, 2 * n - 1);
  PathWork work;
  (void)countPaths(ladder, 0, 2 * n - 1, 100000, SIZE_MAX, &work);
  EXPECT_EQ(work.listed, list->steps.size());
  EXPECT_GE(work.walked, 2 * n - 1);
  (void)countPaths(ladder, 0, 2 * n - 1, 100000, 50, &work);
  EXPECT_EQ(work.walked, 51u);
  // The walk cut in the middle of the ladder left nothing behind for the next one.
  EXPECT_EQ(enumeratePaths(ladder, 0, 2 * n - 1)->paths.size(), all);
  EXPECT_EQ(countPaths(ladder, 0, 2 * n - 1, 100000, SIZE_MAX), all);
}

// Parallel edges between the start and a node on the way: every visit of either end looks at all
// of them, most without stepping along any. The limit counts what the walk looks at, so a walk of
// few steps and many looks is cut like a long one; and a cut walk leaves the next one whole.
TEST(PathIndex, TheStepLimitCountsEveryEdgeLookedAt) {
  Topology g;
  g.incident.resize(3);
  auto add = [&](uint32_t a, uint32_t b) {
    g.incident[a].push_back(static_cast<uint32_t>(g.ends.size()));
    g.incident[b].push_back(static_cast<uint32_t>(g.ends.size()));
    g.ends.push_back({static_cast<int32_t>(a), static_cast<int32_t>(b)});
    g.costs.push_back(1);
  };
  constexpr uint32_t k = 30;
  for (uint32_t i = 0; i < k; ++i) add(0, 1);
  add(1, 2);
  // 30 paths of 930 steps in all, but 27,060 edges looked at.
  PathWork work;
  EXPECT_EQ(countPaths(g, 0, 2, 100, SIZE_MAX, &work), k);
  EXPECT_EQ(work.walked, k + k * ((k + 1) + (k - 1) * k));
  EXPECT_EQ(countPaths(g, 0, 2, 100, 5000), 101u) << "cut after 5,000 looks";

  const auto all = enumeratePaths(g, 0, 2);
  ASSERT_EQ(all->paths.size(), k);
  for (uint32_t p = 0; p < k; ++p) {
    const IndexedPath& path = all->paths[p];
    ASSERT_EQ(path.length, 2u);
    EXPECT_EQ(all->steps[path.first].edge, p) << "each parallel edge once, in their order";
    EXPECT_EQ(all->steps[path.first + 1].node, 2u);
  }
}

}  // namespace
}  // namespace orv::graphs
