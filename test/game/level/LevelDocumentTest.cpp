#include "game/level/LevelDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "game/level/MadeLevel.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/mapItems/GRules.h"
#include "platform/io/Json.h"
#include "platform/io/Files.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "support/Errors.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

// A small playable level: pile1 owns node 1, on the way to pile2 and the logger.
const std::string kLevel = R"({
  "graph": {"nodes": [{"index":0,"pos":[150,650]}, {"index":1,"pos":[350,550]}, {"index":2,"pos":[550,450]},
                      {"index":3,"pos":[750,350]}, {"index":4,"pos":[350,350]}],
            "edges": [[0,1], [1,2], [2,3], [1,4,{"layer":"front","visible":false}]]},
  "items": [{"item":"camp", "fPos":[150,650], "binding":0},
            {"item":"pile", "fPos":[350,530], "binding":1, "owned":1, "uid":"pile1"},
            {"item":"pile", "pos":[350,330], "binding":[4]},
            {"item":"logger", "fPos":[750,330], "binding":3}],
  "tasks": [{"task":"repair", "item":"logger", "count":1}],
  "properties": {"workers":"\"Dirivo\", \"Deradi\", \"Zevuz\"", "basicTime":240, "bonusTime":60}
})";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

using LevelDocumentTest = test::FrameworkTest;

TEST_F(LevelDocumentTest, AcceptsAPlayableLevelAndFindsTheCampNode) {
  LevelDocument doc = LevelDocument::parse(kLevel, "levelT");
  EXPECT_EQ(doc.campNode, 0);
  EXPECT_EQ(doc.items.array()->size(), 4u);
  // "pos" stands in for "fPos", and a single binding for a list of one.
  auto map = Map::make(doc.graph);
  EXPECT_EQ(map->nodes.array()->size(), 5u);
  map->drop();
}

TEST_F(LevelDocumentTest, RefusesABrokenDocumentWithOneErrorNamingLevelEntryAndKey) {
  // Plain scenery before the level's four entries, one more than a level may hold in all.
  std::string crowd = R"("items": [)";
  for (size_t i = 4; i <= LevelDocument::kMaxItems; ++i) crowd += R"({"item":"pile", "pos":[0,0]},)";
  struct Case {
    std::string from;
    std::string to;
    std::string error;
  } cases[] = {
      {R"(, "binding":0})", "}", R"(levelT: items[0] "binding": the camp is bound to no node)"},
      {R"({"item":"logger", "fPos":[750,330], "binding":3})", R"({"item":"logger", "binding":3})",
       R"(levelT: items[3] "fPos": the entry has neither "fPos" nor "pos")"},
      {R"("item":"logger")", R"("item":"lodger")", R"(levelT: items[3] "item": unknown kind "lodger")"},
      {R"([2,3])", R"([2,9])", R"(levelT: graph.edges[2] "b": node 9 does not exist)"},
      {R"([2,3])", R"([2,2])", R"(levelT: graph.edges[2] "b": an edge from node 2 to itself)"},
      {R"({"index":3,"pos":[750,350]})", R"({"index":5,"pos":[750,350]})",
       R"(levelT: graph.nodes[4] "index": index 4 leaves a gap: no node has index 3)"},
      {R"({"index":4,)", R"({"index":1,)", R"(levelT: graph.nodes[4] "index": index 1 is used twice)"},
      {R"({"item":"pile", "pos")", R"({"item":"camp", "binding":2, "pos")",
       R"(levelT: items[2] "item": Yet another camp!)"},
      {R"(\"Zevuz\")", R"(\"Zorro\")", R"(levelT: properties "workers": unknown hero "Zorro")"},
      {R"("count":1)", R"("count":0)", R"(levelT: tasks[0] "count": below 1: the task could never be complete)"},
      {R"([2,3])", R"([0,2])",  // the logger's node 3 is cut off
       R"(levelT: items[3] "binding": node 3 is not connected to the camp's node 0)"},
      {R"("layer":"front")", R"("layer":"roof")", R"(levelT: graph.edges[3] "layer": names no layer: roof)"},
      {R"({"item":"camp", "fPos":[150,650], "binding":0},)", "", R"(levelT: items "item": no entry is a camp)"},
      {R"("binding":[4])", R"("binding":[4, 7])", R"(levelT: items[2] "binding": node 7 does not exist)"},
      {R"("tasks": [)", R"("tasks": 3, "x": [)", R"(levelT: document "tasks": not an array)"},
      {R"(\"Zevuz\")", R"(\"Zevuz\" ])",
       R"(levelT: properties "workers": not valid inside [])"},
      {R"("items": [)", crowd,
       "levelT: items: " + std::to_string(LevelDocument::kMaxItems + 1) + " entries; at most " +
           std::to_string(LevelDocument::kMaxItems) + " are allowed"},
      {R"(\"Zevuz\")", R"(\"Dirivo\")", R"(levelT: properties "workers": hero "Dirivo" is named twice)"},
  };
  for (const Case& c : cases) {
    const std::string text = replaced(kLevel, c.from, c.to);
    const std::string error = test::errorOf([&] { (void)LevelDocument::parse(text, "levelT"); });
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.from << " -> " << c.to.substr(0, 80);
  }
  // A kind whose class the class map does not name.
  Value kinds = mapItems::GRules::get();
  kinds.dict()->set(rt::Sym("tower"), rt::record({{"instantiate", "Tower"}}));
  const Value doc = platform::Json::parse(replaced(kLevel, R"("item":"logger")", R"("item":"tower")"));
  EXPECT_EQ(test::errorOf([&] { (void)LevelDocument::check(doc, "levelT", kinds, mapItems::GRules::classMap()); }),
            R"(levelT: items[3] "item": kind "tower" makes no known class (Tower))");
  // Not JSON at all: the reader's error, headed by the level.
  EXPECT_EQ(test::errorOf([] { (void)LevelDocument::parse("{\"graph\": ", "levelT"); }).rfind("levelT: ", 0), 0u);
}

TEST_F(LevelDocumentTest, RefusesAGraphWithTooManyPathsToAnItem) {
  // A 2 x 16 ladder has 32,768 paths from one corner to the other.
  std::string nodes, edges;
  const int n = 16;
  for (int i = 0; i < 2 * n; ++i) {
    nodes += (i ? "," : "") + std::string("{\"index\":") + std::to_string(i) + ",\"pos\":[" + std::to_string(i % n) +
             "," + std::to_string(i / n) + "]}";
  }
  auto edge = [&](int a, int b) { edges += (edges.empty() ? "" : ",") + ("[" + std::to_string(a) + "," + std::to_string(b) + "]"); };
  for (int i = 0; i < n; ++i) {
    edge(i, n + i);
    if (i + 1 < n) {
      edge(i, i + 1);
      edge(n + i, n + i + 1);
    }
  }
  const std::string text = R"({"graph":{"nodes":[)" + nodes + R"(],"edges":[)" + edges +
                           R"(]},"items":[{"item":"camp","fPos":[0,0],"binding":0},{"item":"pile","fPos":[0,0],"binding":)" +
                           std::to_string(2 * n - 1) + R"(}],"tasks":[],"properties":{}})";
  EXPECT_EQ(test::errorOf([&] { (void)LevelDocument::parse(text, "ladder"); }),
            R"(ladder: items[1] "binding": more than 10000 paths lead from the camp's node 0 to node 31)");
}

TEST_F(LevelDocumentTest, RefusesALevelWhosePathsTakeTooMuchWorkAltogether) {
  // A ladder of 15 rungs hangs off the camp beside a tail of `piles` nodes, each bound to a pile:
  // every node of the tail has one path, but each count of its paths walks the whole ladder first
  // (about 262,000 edges looked at), well under the budget of one node.
  auto level = [](int piles) {
    test::MadeLevel m;
    const int camp = m.node();
    std::vector<int> top, bottom;
    for (int i = 0; i < 15; ++i) top.push_back(m.node()), bottom.push_back(m.node());
    m.edge(camp, top[0]);
    for (int i = 0; i < 15; ++i) {
      m.edge(top[i], bottom[i]);
      if (i + 1 < 15) m.edge(top[i], top[i + 1]), m.edge(bottom[i], bottom[i + 1]);
    }
    int at = camp;
    for (int p = 0; p < piles; ++p) {
      const int pile = m.node();
      m.edge(at, pile);
      at = pile;
      m.item(std::to_string(pile));
    }
    return m.text();
  };
  EXPECT_EQ(LevelDocument::parse(level(20), "ladder").items.array()->size(), 21u) << "20 piles are fine";
  const std::string error = test::errorOf([&] { (void)LevelDocument::parse(level(60), "ladder"); });
  EXPECT_EQ(error.rfind("ladder: items[", 0), 0u) << error;
  EXPECT_NE(error.find(R"(] "binding": the paths from the camp's node 0 to node )"), std::string::npos) << error;
  EXPECT_TRUE(error.ends_with(" and the nodes bound before it take more than 8000000 steps")) << error;
}

std::string wiringMembers(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":\"pile1.disabled\"");
  return out;
}

// Each bound on what the load would build, one step past it: refused by the check with what is too
// large, before anything is built. Past most of these a level loaded for seconds to minutes.
TEST_F(LevelDocumentTest, RefusesWhatWouldTakeTooLongOrTooMuchMemoryToLoad) {
  using D = LevelDocument;
  const auto n = [](size_t v) { return std::to_string(v); };
  struct Case {
    const char* what;
    std::function<void(test::MadeLevel&)> make;
    std::string error;
  } cases[] = {
      {"nodes", [](test::MadeLevel& m) { for (size_t i = 0; i <= D::kMaxNodes; ++i) m.node(); },
       "big: graph \"nodes\": " + n(D::kMaxNodes + 1) + " nodes; at most " + n(D::kMaxNodes) + " are allowed"},
      {"edges",
       [](test::MadeLevel& m) {
         m.node(), m.node();
         for (size_t i = 0; i <= D::kMaxEdges; ++i) m.edge(0, 1);
       },
       "big: graph \"edges\": " + n(D::kMaxEdges + 1) + " edges; at most " + n(D::kMaxEdges) + " are allowed"},
      {"bindings",
       [](test::MadeLevel& m) {
         // As many as are allowed on one item, repeats of the camp's node, then one more.
         m.node();
         std::string all = "[0";
         for (size_t i = 2; i < D::kMaxBindings; ++i) all += ",0";  // the camp's own is the first
         m.item(all + "]");
         m.item("0");
       },
       "big: items[2] \"binding\": the items up to this one name " + n(D::kMaxBindings + 1) + " nodes; at most " +
           n(D::kMaxBindings) + " bindings are allowed"},
      {"the same paths listed for many items",
       [](test::MadeLevel& m) {
         // 9 diamonds and 60 nodes: 30,720 paths for each pile bound to all 60.
         const std::string tail = m.diamondsAndTail(9, 60);
         for (int i = 0; i < 4; ++i) m.item(tail);
       },
       "big: items[4] \"binding\": more than " + n(D::kMaxListedPaths) +
           " paths lead from the camp's node 0 to the nodes of the items up to this one"},
      {"a walk through parallel edges",
       [](test::MadeLevel& m) {
         // 130 paths, but each one met turns back to the camp over each of the other edges, and
         // looks at all 130 again there.
         m.node(), m.node(), m.node();
         for (int i = 0; i < 130; ++i) m.edge(0, 1);
         m.edge(1, 2);
         m.item("2");
       },
       "big: items[1] \"binding\": counting the paths from the camp's node 0 to node 2 takes more than 2000000 steps"},
      {"tasks",
       [](test::MadeLevel& m) {
         m.node();
         for (size_t i = 0; i <= D::kMaxTasks; ++i) m.tasks += (i ? "," : "") + std::string(R"({"task":"repair"})");
       },
       "big: tasks: " + n(D::kMaxTasks + 1) + " entries; at most " + n(D::kMaxTasks) + " are allowed"},
      {"an item's wirings",
       [](test::MadeLevel& m) {
         m.node();
         m.item("0", ",\"wiring\":{" + wiringMembers(D::kMaxWirings + 1) + "}");
       },
       "big: items[1] \"wiring\": the wirings up to this one number " + n(D::kMaxWirings + 1) + "; at most " +
           n(D::kMaxWirings) + " are allowed"},
      {"the level's and its items' wirings",
       [](test::MadeLevel& m) {
         m.node();
         m.item("0", ",\"wiring\":{" + wiringMembers(D::kMaxWirings / 2) + "}");
         m.wirings = wiringMembers(D::kMaxWirings / 2 + 1);
       },
       "big: properties \"wirings\": the wirings up to this one number " + n(D::kMaxWirings + 1) + "; at most " +
           n(D::kMaxWirings) + " are allowed"},
  };
  for (const Case& c : cases) {
    test::MadeLevel m;
    c.make(m);
    EXPECT_EQ(test::errorOf([&] { (void)LevelDocument::parse(m.text(), "big"); }), c.error) << c.what;
  }
}

TEST_F(LevelDocumentTest, ReadsTheLevelFileAndNamesAMissingOne) {
  const std::string root = ::testing::TempDir() + "/level-document-test";
  platform::Files::createDirectories(root + "/maps");
  platform::Files::writeText(LevelDocument::fileOf(root, "levelT"), kLevel);
  EXPECT_EQ(LevelDocument::read(root, "levelT").campNode, 0);
  EXPECT_NE(test::errorOf([&] { (void)LevelDocument::read(root, "levelX"); }).find("levelX.json"), std::string::npos);
}

}  // namespace
}  // namespace orv::game
