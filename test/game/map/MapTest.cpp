#include "game/map/Map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/Entity.h"
#include "framework/graphs/Graph.h"
#include "framework/graphs/PathLink.h"
#include "game/map/MapEdge.h"
#include "game/map/MapNode.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using rt::Sym;

// A graph whose nodes are named by letters: node i of `names` gets index i.
struct Named {
  std::string names;
  std::vector<std::pair<double, double>> at;
  std::vector<std::string> edges;  // "AB", or "AB-" for an edge that is not drawn

  [[nodiscard]] Value graph() const {
    auto nodes = rt::Array::make();
    for (size_t i = 0; i < names.size(); ++i) {
      nodes->push(rt::record({{"index", static_cast<int>(i)}, {"pos", rt::array({at[i].first, at[i].second})}}));
    }
    auto list = rt::Array::make();
    for (const std::string& e : edges) {
      Value entry = rt::array({static_cast<int>(names.find(e[0])), static_cast<int>(names.find(e[1]))});
      if (e.size() > 2) entry.array()->push(rt::record({{"visible", false}}));
      list->push(entry);
    }
    return rt::record({{"nodes", Value(nodes)}, {"edges", Value(list)}});
  }
};

class MapTest : public test::FrameworkTest {
 protected:
  void build(const Named& g) {
    names = g.names;
    map = Map::make(g.graph());
  }
  void TearDown() override {
    if (map) map->drop();
    map = nullptr;
    test::FrameworkTest::TearDown();
  }
  Value node(char name) const { return map->nodes.array()->get(names.find(name)); }
  char nameOf(const Value& n) const {
    auto* node = n.as<MapNode>();
    return node ? names[static_cast<size_t>(node->index)] : '?';
  }
  // "KLMT": the nodes a path reaches; with `edges`, each node after its edge's number.
  std::string describe(const Value& path, bool edges = false) const {
    std::string out;
    const Value links = path.as<graphs::Path>()->links();
    for (const Value& l : links.array()->items()) {
      auto* link = l.as<graphs::PathLink>();
      if (edges) out += std::to_string(map->edges.array()->indexOf(link->edge));
      out += nameOf(link->node);
    }
    return out;
  }
  std::string describeAll(const Value& paths, bool edges = false) const {
    std::string out;
    for (const Value& p : paths.array()->items()) out += (out.empty() ? "" : " ") + describe(p, edges);
    return out;
  }
  // "path KLMT", "node Q" or "none".
  std::string answer(const Value& a) const {
    if (a.as<graphs::Path>()) return "path " + describe(a);
    if (a.as<MapNode>()) return std::string("node ") + nameOf(a);
    return a.isNull() ? "none" : "other";
  }
  void block(const std::string& which, const Value& master) {
    for (char c : which) node(c).as<MapNode>()->call(Sym("master"), master);
  }
  static Value master(const Value& blocking) {
    Value params = rt::record({{"strict", false}});
    if (!blocking.isNull()) params.dict()->set(Sym("blocking"), blocking);
    return Value(Entity::create<Entity>(params));
  }

  std::string names;
  Ref<Map> map;
};

TEST_F(MapTest, BuildsNodesByIndexAndEdgesInFileOrder) {
  Value graph = rt::record({
      {"nodes", rt::array({rt::record({{"index", 0}, {"pos", rt::array({6, 6})}}),
                           rt::record({{"index", 1}, {"pos", rt::array({7, 7})}}),
                           rt::record({{"index", 1}, {"pos", rt::array({3, 4})}}),  // replaces the one before
                           rt::record({{"index", -2}, {"pos", rt::array({9, 9})}}),  // built, not stored
                           rt::record({{"index", 1e12}, {"pos", rt::array({9, 9})}}),  // too far: the same
                           rt::record({{"index", 8}, {"pos", rt::array({8, 8})}}),     // grows the table
                           rt::record({{"index", 2}, {"pos", rt::array({5})}}),     // y missing
                           rt::record({{"pos", rt::array({})}})})},                // index missing: 0
      {"edges", rt::array({rt::array({0, 1}), rt::array({2, 0}), rt::array({1, 2, rt::record({{"layer", "front"}})})})},
  });
  // The index-0 record without position comes last, so it replaces the first node.
  map = Map::make(graph);
  auto* nodes = map->nodes.array();
  ASSERT_EQ(nodes->size(), 9u);  // a cell per record, grown up to index 8
  auto* n0 = nodes->get(0).as<MapNode>();
  auto* n1 = nodes->get(1).as<MapNode>();
  auto* n2 = nodes->get(2).as<MapNode>();
  ASSERT_TRUE(n0 && n1 && n2);
  EXPECT_EQ(n0->pos, (rt::Point{0, 0}));
  EXPECT_EQ(n1->pos, (rt::Point{3, 4}));
  EXPECT_EQ(n2->pos, (rt::Point{5, 0}));
  for (size_t i = 3; i < 8; ++i) EXPECT_TRUE(nodes->get(i).isNull()) << i;
  EXPECT_EQ(nodes->get(8).as<MapNode>()->pos, (rt::Point{8, 8}));

  auto* edges = map->edges.array();
  ASSERT_EQ(edges->size(), 3u);
  EXPECT_DOUBLE_EQ(edges->get(0).as<MapEdge>()->cost(), 5);
  // Each node lists its edges in file order, whichever end it is.
  auto ids = [&](MapNode* n) {
    std::string out;
    const Value own = n->edges();
    for (const Value& e : own.array()->items()) out += std::to_string(edges->indexOf(e));
    return out;
  };
  EXPECT_EQ(ids(n0), "01");
  EXPECT_EQ(ids(n1), "02");
  EXPECT_EQ(ids(n2), "12");
  EXPECT_EQ(edges->get(2).as<MapEdge>()->extra.dict()->get(Sym("layer")).str(), "front");
}

TEST_F(MapTest, DropCutsTheNodeEdgeCyclesAndFreesTheGraph) {
  build({"ST", {{0, 0}, {1, 0}}, {"ST"}});
  Ref<MapEdge> edge(map->edges.array()->get(0).as<MapEdge>());
  block("T", master(true));
  map->drop();
  EXPECT_TRUE(!edge->mapNodeA && !edge->mapNodeB);
  EXPECT_TRUE(map->nodes.isNull() && map->edges.isNull());
  map->drop();  // again: nothing
  edge = nullptr;
  // A map released without drop frees its graph too.
  build({"ABC", {{0, 0}, {1, 0}, {2, 0}}, {"AB", "BC", "CA"}});
  map = nullptr;
  EXPECT_EQ(Entity::liveCount("tests.orvathil.MapNode"), 0);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.MapEdge"), 0);
}

// Every path from S to T, cheapest first, with each node after the number of the edge reaching it.
TEST_F(MapTest, ListsPathsInSearchOrderSortedStablyByCost) {
  struct Case {
    const char* what;
    Named graph;
    const char* paths;
  } cases[] = {
      {"chain", {"SAT", {{0, 0}, {1, 0}, {2, 0}}, {"SA", "AT"}}, "0A1T"},
      {"the detour found first sorts last", {"STA", {{0, 0}, {4, 0}, {2, 3}}, {"SA", "AT", "ST"}}, "2T 0A1T"},
      {"a square's equal sides keep search order", {"SATB", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {"SA", "AT", "SB", "BT"}},
       "0A1T 2B3T"},
      {"listed the other way round", {"SATB", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {"SB", "BT", "SA", "AT"}},
       "0B1T 2A3T"},
      {"parallel edges are two paths", {"ST", {{0, 0}, {1, 0}}, {"ST", "ST"}}, "0T 1T"},
      {"a loop back through the start", {"SABT", {{0, 0}, {1, 0}, {0, 1}, {-1, 0}}, {"SA", "AB", "BS", "ST"}},
       "3T 0A1B2S3T 2B1A0S3T"},
      {"a hidden edge is walked", {"SAT", {{0, 0}, {1, 0}, {2, 0}}, {"SA-", "AT"}}, "0A1T"},
      {"no connection", {"SAT", {{0, 0}, {1, 0}, {2, 0}}, {"SA"}}, ""},
  };
  for (const Case& c : cases) {
    build(c.graph);
    Value stored = Map::everyPath(node('S'), rt::array({node('T')}));
    EXPECT_EQ(describeAll(stored, true), c.paths) << c.what;
    // The search over the interfaces gives the same list.
    EXPECT_EQ(describeAll(graphs::Graph::paths(node('S'), node('T')), true), c.paths) << c.what;
    map->drop();
  }
}

TEST_F(MapTest, EveryPathJoinsTheBoundNodesAndSkipsTheStart) {
  build({"SAB", {{0, 0}, {2, 0}, {0, 1}}, {"SA", "SB", "AB"}});
  // Paths to A and to B merged and sorted: B (1), A (2), then the ones around the triangle.
  EXPECT_EQ(describeAll(Map::everyPath(node('S'), rt::array({node('A'), node('S'), node('B')}))), "B A BA AB");
  EXPECT_EQ(Map::everyPath(node('S'), rt::array({node('S')})).array()->size(), 0u);
  EXPECT_EQ(Map::everyPath(Value(), rt::array({node('A')})).array()->size(), 0u);
  // A stored list is shared: asking again gives paths of the same list.
  EXPECT_EQ(map->pathList(0, 1).get(), map->pathList(0, 1).get());
}

// The lists of a ladder's pairs pass the budget of those made with the map: the pairs past it are
// listed at their first question, and answer as the search over the interfaces does.
TEST_F(MapTest, PairsPastTheListingBudgetAreListedWhenFirstAsked) {
  constexpr int kRungs = 14;  // 2^13 paths from corner to corner
  Named ladder;
  for (int i = 0; i < 2 * kRungs; ++i) {
    ladder.names += static_cast<char>('0' + i);
    ladder.at.emplace_back((i % kRungs) * 40, (i / kRungs) * 40);
  }
  auto edge = [&](int a, int b) { ladder.edges.push_back({ladder.names[static_cast<size_t>(a)], ladder.names[static_cast<size_t>(b)]}); };
  for (int i = 0; i < kRungs; ++i) {
    edge(i, kRungs + i);
    if (i + 1 < kRungs) {
      edge(i, i + 1);
      edge(kRungs + i, kRungs + i + 1);
    }
  }
  build(ladder);
  const char last = ladder.names.back();
  for (const auto& [from, to] : std::vector<std::pair<char, char>>{{'0', last}, {last, '0'}, {'5', ladder.names[20]}}) {
    const Value stored = Map::everyPath(node(from), rt::array({node(to)}));
    const Value searched = graphs::Graph::paths(node(from), node(to));
    ASSERT_EQ(stored.array()->size(), searched.array()->size()) << from << to;
    EXPECT_EQ(describeAll(stored, true), describeAll(searched, true)) << from << to;
  }
  EXPECT_EQ(Map::everyPath(node('0'), rt::array({node(last)})).array()->size(), 1u << (kRungs - 1));
}

// S-K-L-M-T is the cheaper way (4), S-P-Q-T the dearer (8); T is the end of both.
const Named kTwoWays{"SKLMTPQ",
                     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, -2}, {4, -2}},
                     {"SK", "KL", "LM", "MT", "SP", "PQ", "QT"}};

TEST_F(MapTest, TheScanTakesTheFirstFreePathOrTheBlockerNearestItsEnd) {
  struct Case {
    const char* blocking;
    const char* answer;
  } cases[] = {
      {"", "path KLMT"},
      {"T", "path KLMT"},   // the end node never blocks
      {"L", "path PQT"},
      {"LQ", "node Q"},     // L is 3 steps from the end, Q 2
      {"MQ", "node M"},     // 2 and 2: the earlier path keeps its blocker
      {"KMP", "node P"},    // K counts 4 steps; M after it does not restart the count
      {"KLMPQ", "node P"},
  };
  for (const Case& c : cases) {
    build(kTwoWays);
    block(c.blocking, master(true));
    Value paths = Map::everyPath(node('S'), rt::array({node('T')}));
    EXPECT_EQ(answer(Map::lookForPathOrObstacle(paths)), c.answer) << c.blocking;
    // The route question scans the same list with T as the end.
    EXPECT_EQ(answer(map->shortestPathOrObstacle(node('S'), rt::array({node('T')}))), c.answer) << c.blocking;
    map->drop();
  }
  // A master without "blocking", or with it false, does not block.
  build(kTwoWays);
  block("K", master(Value()));
  block("P", master(false));
  EXPECT_EQ(answer(map->shortestPathOrObstacle(node('S'), rt::array({node('T')}))), "path KLMT");
  // Blocking is read at every scan.
  node('K').as<MapNode>()->master.as<Entity>()->call(Sym("blocking"), true);
  EXPECT_EQ(answer(map->shortestPathOrObstacle(node('S'), rt::array({node('T')}))), "path PQT");
}

TEST_F(MapTest, ShortestPathOrObstacleChoosesAmongTargets) {
  // A and B are one step from S; C two steps through B; Z is cut off.
  build({"SABCZ", {{0, 0}, {1, 0}, {-1, 0}, {-1, 1}, {9, 9}}, {"SA", "SB", "BC"}});
  auto ask = [&](const std::string& targets) {
    auto list = rt::Array::make();
    for (char t : targets) list->push(node(t));
    return answer(map->shortestPathOrObstacle(node('S'), Value(list)));
  };
  EXPECT_EQ(ask("SB"), "path B");    // the start answers nothing, B answers
  EXPECT_EQ(ask("AB"), "path A");    // equal costs: the earlier target
  EXPECT_EQ(ask("BA"), "path B");
  EXPECT_EQ(ask("CA"), "path A");    // the cheaper target wins
  EXPECT_EQ(ask("ZB"), "path B");    // a target without paths gives no answer, and no error
  EXPECT_EQ(ask("Z"), "none");
  EXPECT_EQ(ask(""), "none");
  block("B", master(true));
  EXPECT_EQ(ask("SB"), "path B");    // B is the end of its own path
  EXPECT_EQ(ask("SC"), "none");      // no free path: the first target's answer
  EXPECT_EQ(ask("CS"), "node B");
  EXPECT_EQ(answer(map->shortestPathOrObstacle(Value(), rt::array({node('A')}))), "none");
}

TEST_F(MapTest, AnEmptyPathListHasNoAnswer) {
  build({"SA", {{0, 0}, {1, 0}}, {"SA"}});
  // Bound only to the start: no paths, and the scan of none answers null.
  Value paths = Map::everyPath(node('S'), rt::array({node('S')}));
  EXPECT_TRUE(Map::lookForPathOrObstacle(paths).isNull());
  EXPECT_TRUE(Map::lookForPathOrObstacle(Value()).isNull());
}

TEST_F(MapTest, DrawsOnlyVisibleEdges) {
  build({"ABCD", {{0, 0}, {100, 0}, {0, 500}, {100, 500}}, {"AB", "CD-"}});
  auto sprite = rt::make<platform::Sprite>();
  map->drawGraph(Value(sprite));
  auto box = sprite->graphics().bounds(true);
  ASSERT_TRUE(box.has_value());
  // One 28-pixel line along y = 0; nothing near y = 500.
  EXPECT_LE(box->y + box->height, 20);
  EXPECT_GE(box->width, 100);
}

}  // namespace
}  // namespace orv::game
