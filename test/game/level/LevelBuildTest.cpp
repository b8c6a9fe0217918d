#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathLink.h"
#include "game/shell/ContentSetup.h"
#include "framework/resources/FrameSequence.h"
#include "framework/resources/Resources.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/Level.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelFixture.h"
#include "game/level/MadeLevel.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/Package.h"
#include "game/mapItems/GRules.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/game/LevelContext.h"
#include "support/BuildFolder.h"
#include "support/Errors.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;

/// A map item for the build: any key goes, and every one made is logged by its kind.
class BuiltItem : public Entity {
  ORV_CLASS(BuiltItem, Entity)
};

ORV_DEFINE_CLASS(BuiltItem, "test.BuiltItem") {}

using orv::test::contentRoot;

/// The generated level with everything the build reaches in the context: the loading queue and
/// the level loader on the generated content, the rules table, item classes that log their
/// creation, one-frame pictures for the workers, and the layers the level writes to.
class LevelBuildTest : public test::LevelFileTest {
 protected:
  void SetUp() override {
    LevelFileTest::SetUp();
    ASSERT_TRUE(fs::is_directory(contentRoot())) << contentRoot() << " is missing; the build generates it";
    auto* made = &created;
    auto* records = &configs;
    const Value make = Value(rt::fn([made, records](Value config) {
      made->push_back(toString(Dynamo::get(config, ORV_SYM("item"))));
      records->push_back(config);
      // A stand-in is no display element: it joins no layer (one that did would stay in it when
      // dropped, as an element would not, and keep its old build alive).
      return Value(Entity::create<BuiltItem>(
          Dynamo::m(Dynamo::exclude(config, rt::array({"zLayer"})), rt::record({{"strict", false}}))));
    }));
    makeLevel(contentRoot(), rt::record({{"Camp", make},
                                                         {"Blockage", make},
                                                         {"Building", make},
                                                         {"Scenery", make},
                                                         {"Altar", make},
                                                         {"Beacon", make},
                                                         {"BigItem", make},
                                                         {"Bonfire", make},
                                                         {"Bridge", make},
                                                         {"Custom", make},
                                                         {"GoldenSheep", make},
                                                         {"Guard", make},
                                                         {"Hint", make},
                                                         {"Merchant", make},
                                                         {"RCBlockage", make}}));
  }

  /// The generated first level as its file holds it: its items' kinds in order, and its times.
  struct FirstLevel {
    std::vector<std::string> kinds;
    double basicTime = 0, bonusTime = 0;
  };
  static FirstLevel firstLevel() {
    const Value doc = platform::Json::parseFile(orv::test::buildDir() + "/content/maps/levelO0.json");
    FirstLevel out;
    rt::forEachItem(Dynamo::get(doc, ORV_SYM("items")),
                    [&](const Value& e) { out.kinds.push_back(toString(Dynamo::get(e, ORV_SYM("item")))); });
    const Value properties = Dynamo::get(doc, ORV_SYM("properties"));
    out.basicTime = rt::numericValue(Dynamo::get(properties, ORV_SYM("basicTime")));
    out.bonusTime = rt::numericValue(Dynamo::get(properties, ORV_SYM("bonusTime")));
    return out;
  }
  static int64_t workersAlive() {
    int64_t n = 0;
    for (const char* hero : {"tests.orvathil.Dirivo", "tests.orvathil.Deradi", "tests.orvathil.Zevuz"})
      n += Entity::liveCount(hero);
    return n;
  }

  std::vector<std::string> created;
  /// The record each item was made from, in creation order.
  std::vector<Value> configs;
};

TEST_F(LevelBuildTest, TheGeneratedLevelBuildsOverFramesInEntryOrderAndEndsPaused) {
  level->reset(Value("levelO0"));
  EXPECT_TRUE(created.empty()) << "the build runs on the loading queue, not in the call";
  ASSERT_GT(framesToPause(), 0);
  const FirstLevel file = firstLevel();
  ASSERT_GT(file.kinds.size(), 2u);
  EXPECT_EQ(created, file.kinds);
  EXPECT_EQ(toString(Context::lookup(ORV_SYM("currentLevelName"))), "levelO0");
  EXPECT_EQ(level->items.size(), file.kinds.size());
  EXPECT_TRUE(level->camp);
  EXPECT_TRUE(level->campNode);
  auto* values = level->level.get();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->lookup(ORV_SYM("pile1")).as<Entity>(), level->items.at(1).get())
      << "items by uid";
  EXPECT_EQ(values->lookup(ORV_SYM("camp")).as<Entity>(), level->camp.get());
  for (const char* hero : {"Dirivo", "Deradi", "Zevuz"}) EXPECT_FALSE(values->lookup(Sym(hero)).isNull()) << hero;
  EXPECT_EQ(level->mainTasksToDo, 1);
  EXPECT_EQ(level->bonusTasksToDo, 1) << "the golden wool";
  EXPECT_EQ(values->lookup(ORV_SYM("completionDelay")).intValue(), 0);
  // The bonus part gets the normal mode's 90 s on top.
  EXPECT_EQ(level->timerHook != nullptr && !level->timerHook->dropped(), true);
  Context::define(ORV_SYM("paused"), Value(false));
  program->advance(1);
  const double total = file.basicTime + file.bonusTime + 90;
  EXPECT_NEAR(values->lookup(ORV_SYM("time")).floatValue(), total - 1, 0.1);
  EXPECT_NEAR(values->lookup(ORV_SYM("timeShare")).floatValue(), (total - 1) / total, 0.001);
}

// The level's wirings are the inside of an object, as the level file writes them; each wires a
// key of one item to an event of another on the values entity.
TEST_F(LevelBuildTest, TheLevelsWiringsConnectItsItems) {
  const Value document = platform::Json::parse(R"({
    "graph": {"nodes": [{"index": 0, "pos": [100, 400]}, {"index": 1, "pos": [300, 400]}], "edges": [[0, 1]]},
    "items": [{"item": "camp", "fPos": [100, 400], "binding": 0},
              {"item": "pile", "fPos": [300, 380], "binding": 1, "uid": "pile1"},
              {"item": "custom", "fPos": [0, 0], "uid": "scene", "image": "colossus"}],
    "tasks": [],
    "properties": {"wirings": "\"scene.hitLeftLeg\": \"pile1.disabled\", \"scene.hitRightLeg\": \"pile1.gone\""}
  })");
  LevelTestAccess::build(*level, "wired", Value(rt::make<platform::Sprite>()), document);
  ASSERT_GT(framesToPause(), 0);
  auto* values = level->level.get();
  ASSERT_NE(values, nullptr);
  auto* pile = values->lookup(ORV_SYM("pile1")).as<Entity>();
  auto* scene = values->lookup(ORV_SYM("scene")).as<Entity>();
  ASSERT_TRUE(pile && scene);
  pile->call(ORV_SYM("disabled"), Value(7));
  EXPECT_EQ(rt::numericValue(scene->lookup(ORV_SYM("hitLeftLeg"))), 7);
  EXPECT_TRUE(scene->lookup(ORV_SYM("hitRightLeg")).isNull()) << "each wire hears its own event";
  pile->call(ORV_SYM("gone"), Value(8));
  EXPECT_EQ(rt::numericValue(scene->lookup(ORV_SYM("hitRightLeg"))), 8);
}

// How one entry becomes an item's record, and the level properties' odd values.
TEST_F(LevelBuildTest, EachItemsRecordIsBuiltFromItsKindAndEntry) {
  const Value document = platform::Json::parse(R"({
    "graph": {"nodes": [{"index": 0, "pos": [100, 400]}, {"index": 1, "pos": [300, 400]}], "edges": [[0, 1]]},
    "items": [{"item": "camp", "fPos": [100, 400], "binding": 0},
              {"item": "pile", "fPos": [300, 380], "binding": 1, "owned": 1, "path": "mine/own"},
              {"item": "pile", "pos": [320, 390], "binding": [1], "owned": 7},
              {"item": "logger", "fPos": [310, 370], "pos": [1, 1], "image": "ownLogger"},
              {"item": "dateGarden", "fPos": [0, 0]},
              {"item": "goldenSheep", "fPos": [50, 60]},
              {"item": "goldenSheep", "fPos": [70, 80]}],
    "tasks": [],
    "properties": {"workers": "", "basicTime": 90.5, "bonusTime": 10}
  })");
  LevelTestAccess::build(*level, "records", Value(rt::make<platform::Sprite>()), document);
  ASSERT_GT(framesToPause(), 0);
  ASSERT_EQ(configs.size(), 7u);
  auto key = [&](size_t i, const char* k) { return toString(Dynamo::get(configs[i], Sym(k))); };
  const struct {
    size_t item;
    const char* path;
    rt::Point pos;
    bool ownsNode1;
  } cases[] = {
      {0, "animations/buildings/camp", {100, 400}, false},
      {1, "animations/blockages/pile", {300, 380}, true},  // an entry's own "path" is replaced
      {2, "animations/blockages/pile", {320, 390}, false},  // "pos" without "fPos"; an owned node past the table
      {3, "animations/buildings/ownLogger", {310, 370}, false},  // "fPos" wins over "pos"; the entry's image
      {4, "animations/buildings/persian/dateGarden", {0, 0}, false},  // the kind's image
  };
  const Value nodes = level->map->nodes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(key(c.item, "path"), c.path);
    EXPECT_EQ(Dynamo::get(configs[c.item], Sym("pos")).pointValue(), c.pos);
    const Value owned = Dynamo::get(configs[c.item], Sym("owned"));
    ASSERT_EQ(rt::itemsOf(owned).size(), 1u) << "always a list of one";
    if (c.ownsNode1) {
      EXPECT_TRUE(rt::itemsOf(owned)[0].same(nodes.array()->get(1)));
    } else {
      EXPECT_TRUE(rt::itemsOf(owned)[0].isNull());
    }
  }

  // Every producer of a resource is listed under it, and every golden sheep among the bonus items.
  const auto& items = level->items;
  const auto producers = rt::itemsOf(Dynamo::get(level->resourceEmitters, Sym("materials")));
  ASSERT_EQ(producers.size(), 3u);
  EXPECT_TRUE(producers[0].same(Value(items.at(1))) && producers[1].same(Value(items.at(2))) && producers[2].same(Value(items.at(3))));
  ASSERT_EQ(rt::itemsOf(Dynamo::get(level->resourceEmitters, Sym("dates"))).size(), 1u);
  const auto sheep = rt::itemsOf(level->bonusItems);
  ASSERT_EQ(sheep.size(), 2u);
  EXPECT_TRUE(sheep[0].same(Value(items.at(5))) && sheep[1].same(Value(items.at(6))));

  // "workers" as an empty text: the three heroes. "basicTime" 90.5 counts as 90: 90 + 10 + the
  // normal mode's 90, a second gone.
  auto* values = level->level.get();
  ASSERT_NE(values, nullptr);
  for (const char* hero : {"Dirivo", "Deradi", "Zevuz"}) EXPECT_FALSE(values->lookup(Sym(hero)).isNull()) << hero;
  EXPECT_EQ(level->workers.size(), 3u);
  Context::define(ORV_SYM("paused"), Value(false));
  program->advance(1);
  EXPECT_NEAR(values->lookup(ORV_SYM("time")).floatValue(), 189, 0.01);
}

TEST_F(LevelBuildTest, ALevelWithABirdThemeGetsTheFlocksItsSetupPlaces) {
  Context::define(ORV_SYM("birds"), rt::record({{"levelO0", "seaShore"}}));
  Context::define(ORV_SYM("birdSetups"), AnimationLayouts::birdSetups());
  level->reset(Value("levelO0"));
  ASSERT_GT(framesToPause(), 0);
  // The level's own entries first, then the setup's four flocks.
  const size_t own = firstLevel().kinds.size();
  ASSERT_EQ(created.size(), own + 4);
  EXPECT_EQ(std::vector<std::string>(created.begin() + static_cast<std::ptrdiff_t>(own), created.end()),
            (std::vector<std::string>{"bird", "bird", "bird", "bird"}));
}

TEST_F(LevelBuildTest, RestartingTwiceLeavesOneLevelAndTheOldItemsGoSoonAfter) {
  level->reset(Value("levelO0"));
  ASSERT_GT(framesToPause(), 0);
  const auto firstTimer = level->timerHook;
  for (int i = 0; i < 2; ++i) {
    Context::define(ORV_SYM("paused"), Value(false));
    level->call(ORV_SYM("restart"), Value());
    ASSERT_GT(framesToPause(), 0) << "restart " << i;
  }
  const size_t own = firstLevel().kinds.size();
  EXPECT_EQ(created.size(), 3 * own);
  program->frames(30);
  EXPECT_EQ(level->items.size(), own);
  EXPECT_EQ(Entity::liveCount("test.BuiltItem"), static_cast<int64_t>(own)) << "only the last build's items are alive";
  EXPECT_EQ(workersAlive(), 3);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.Task"), 2) << "the altar's and the golden wool's";
  EXPECT_TRUE(firstTimer->dropped()) << "the first build's timer went with it";
  EXPECT_EQ(level->mainTasksToDo, 1);
}

TEST_F(LevelBuildTest, AnItemClassThatMakesNoMapItemStopsTheBuildNamingTheKind) {
  level->classMap = Dynamo::m(level->classMap, rt::record({{"Camp", Value(rt::fn([](Value) { return Value(42); }))}}));
  const Value document = platform::Json::parse(R"({
    "graph": {"nodes": [{"index": 0, "pos": [100, 400]}], "edges": []},
    "items": [{"item": "camp", "fPos": [100, 400], "binding": 0}],
    "tasks": [],
    "properties": {}
  })");
  const std::string error = orv::test::errorOf([&] {
    LevelTestAccess::build(*level, "noItem", Value(rt::make<platform::Sprite>()), document);
    program->frames(3);
  });
  EXPECT_EQ(error, "noItem: items[0]: The item class for camp made no map item");
  EXPECT_TRUE(level->items.empty());
  EXPECT_FALSE(level->camp);
}

// An entry's values are written into its item by name, members among them: a value the item cannot
// take stops the build with an error naming the level and the entry, never with a crash, and one it
// takes leaves an item that builds.
TEST_F(LevelBuildTest, AnEntryWritingAMemberItsItemCannotTakeStopsTheBuildNamingLevelAndEntry) {
  level->classMap = mapItems::GRules::classMap();
  // Null where the item, its button or its clip cannot do without an object is refused; for the
  // rest the item decides.
  const struct {
    const char* kind;
    const char* key;
    const char* value;
    bool refused;
  } cases[] = {
      {"pile", "_stateApplyLock", "null", true},
      {"pile", "_proxyListeners", "null", true},
      {"pile", "states", "null", true},
      {"pile", "_frames", "null", true},
      {"pile", "display", "null", false},
      {"pile", "_instanceFields", "[]", false},
      {"pile", "_guards", "null", false},
      {"pile", "traits", "7", false},
      {"pile", "children", "\"x\"", false},
      {"pile", "_data", "[]", false},
      {"pile", "hub", "{}", false},
      {"pile", "_events", "null", false},
      {"logger", "core", "null", true},
      {"altarAphrodite", "core", "null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "." + c.key + " = " + c.value);
    const Value document = platform::Json::parse(R"({
      "graph": {"nodes": [{"index": 0, "pos": [100, 400]}, {"index": 1, "pos": [300, 400]}], "edges": [[0, 1]]},
      "items": [{"item": "camp", "fPos": [100, 400], "binding": 0},
                {"item": ")" + std::string(c.kind) + R"(", "fPos": [300, 380], "binding": 1, ")" + c.key + R"(": )" +
                                                 c.value + R"(}],
      "tasks": [],
      "properties": {"workers": ""}
    })");
    // Every error of the build's frames, the jobs after a failed one included.
    std::vector<std::string> errors;
    auto noting = [&](const std::function<void()>& f) {
      if (std::string e = orv::test::errorOf(f); !e.empty()) errors.push_back(e);
    };
    noting([&] { LevelTestAccess::build(*level, "damaged", Value(rt::make<platform::Sprite>()), document); });
    for (int n = 0; n < 120 && !toBool(Context::lookup(ORV_SYM("paused"))); ++n) noting([&] { program->frames(1); });
    for (const std::string& e : errors) EXPECT_EQ(e.rfind("damaged: ", 0), 0u) << e;
    if (c.refused) EXPECT_FALSE(errors.empty());
    if (!errors.empty()) EXPECT_EQ(errors.front().rfind("damaged: items[1]: ", 0), 0u) << errors.front();
    EXPECT_TRUE(!errors.empty() || toBool(Context::lookup(ORV_SYM("paused")))) << "the build ended";
    Context::call(ORV_SYM("paused"), Value(false));
    noting([&] { program->frames(2); });
  }
}

TEST_F(LevelBuildTest, ALevelFileThatIsNoObjectIsRefusedAtOnce) {
  // A document of null, a number or a list is an error naming the level, raised once it is read,
  // never taken for a file still loading.
  const std::string root = ::testing::TempDir() + "/level-build-not-an-object/";
  fs::create_directories(root + "maps");
  Context::lookup(ORV_SYM("config")).as<resources::Resources>()->urlPrefix = root;
  int n = 0;
  for (const char* text : {"null", "42", "[]"}) {
    const std::string name = "levelN" + std::to_string(n++);
    platform::Files::writeText(root + "maps/" + name + ".json", text);
    const std::string error = orv::test::errorOf([&] {
      level->reset(Value(name));
      program->frames(3);
    });
    EXPECT_EQ(error, name + ": document: not an object") << text;
  }
}

// The largest levels of the shapes that once loaded for minutes: the check accepts them, and every
// item ends up with all its paths, as a small level's do.
TEST_F(LevelBuildTest, TheLargestLevelsTheCheckAcceptsBuildWithAllTheirPaths) {
  using D = LevelDocument;
  const std::string root = ::testing::TempDir() + "/level-build-largest/";
  fs::create_directories(root + "maps");
  Context::lookup(ORV_SYM("config")).as<resources::Resources>()->urlPrefix = root;
  auto load = [&](const std::string& name, const orv::test::MadeLevel& m) {
    platform::Files::writeText(root + "maps/" + name + ".json", m.text());
    Context::define(ORV_SYM("paused"), Value(false));
    level->reset(Value(name));
    return framesToPause(100000) > 0;
  };
  auto pathsOf = [&](size_t item) { return level->items.at(item)->lookup(ORV_SYM("paths")); };
  // A path as the edges it walks, by their place in the file.
  auto edgesOf = [&](const Value& path) {
    std::vector<int64_t> out;
    const Value links = path.as<graphs::Path>()->links();
    for (const Value& l : links.array()->items())
      out.push_back(level->map->edges.array()->indexOf(l.as<graphs::PathLink>()->edge));
    return out;
  };

  {
    // Every item a level may hold, each a producer bound to the camp's own node.
    orv::test::MadeLevel m;
    m.node();
    for (size_t i = 1; i < D::kMaxItems; ++i) m.item("0");
    ASSERT_TRUE(load("piles", m));
    ASSERT_EQ(level->items.size(), D::kMaxItems);
    const auto producers = rt::itemsOf(Dynamo::get(level->resourceEmitters, Sym("materials")));
    ASSERT_EQ(producers.size(), D::kMaxItems - 1);
    for (size_t i = 1; i < D::kMaxItems; ++i) {
      EXPECT_TRUE(producers[i - 1].same(Value(level->items[i]))) << "every pile once, in item order: " << i;
      EXPECT_EQ(pathsOf(i).array()->size(), 0u) << "no path to the camp's own node";
    }
  }
  {
    // Every node a level may hold in one line, a pile at the far end.
    orv::test::MadeLevel m;
    for (size_t i = 0; i < D::kMaxNodes; ++i) m.node(static_cast<double>(i));
    for (int i = 1; i < static_cast<int>(D::kMaxNodes); ++i) m.edge(i - 1, i);
    m.item(std::to_string(D::kMaxNodes - 1));
    ASSERT_TRUE(load("chain", m));
    const Value paths = pathsOf(1);
    ASSERT_EQ(paths.array()->size(), 1u);
    const std::vector<int64_t> walked = edgesOf(paths.array()->get(0));
    ASSERT_EQ(walked.size(), D::kMaxNodes - 1);
    for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], static_cast<int64_t>(i));
    EXPECT_DOUBLE_EQ(paths.array()->get(0).as<graphs::Path>()->cost, static_cast<double>(D::kMaxNodes - 1));
  }
  {
    // The camp and a pile joined by every edge a level may hold: one path over each.
    orv::test::MadeLevel m;
    m.node(0), m.node(200);
    for (size_t i = 0; i < D::kMaxEdges; ++i) m.edge(0, 1);
    m.item("1");
    ASSERT_TRUE(load("parallel", m));
    const Value paths = pathsOf(1);
    ASSERT_EQ(paths.array()->size(), D::kMaxEdges);
    for (size_t i = 0; i < D::kMaxEdges; ++i) ASSERT_EQ(edgesOf(paths.array()->get(i)), std::vector<int64_t>{static_cast<int64_t>(i)});
  }
  {
    // Piles sharing 60 nodes behind 9 diamonds, as many as the paths listed for them allow: each
    // gets all 512 ways to each of the 60, cheapest first.
    orv::test::MadeLevel m;
    const std::string tail = m.diamondsAndTail(9, 60);
    const size_t piles = D::kMaxListedPaths / (512 * 60);
    for (size_t i = 0; i < piles; ++i) m.item(tail);
    ASSERT_TRUE(load("shared", m));
    const auto& first = pathsOf(1).array()->items();
    ASSERT_EQ(first.size(), 512u * 60);
    // Each way is told by the nodes it passes (a diamond's two sides are two nodes).
    std::set<std::vector<int>> distinct;
    double before = 0;
    for (const Value& p : first) {
      const auto* path = p.as<graphs::Path>();
      ASSERT_GE(path->cost, before);
      before = path->cost;
      std::vector<int> nodes(path->length());
      for (size_t n = 0; n < nodes.size(); ++n) nodes[n] = path->nodeAt(n).as<MapNode>()->index;
      distinct.insert(std::move(nodes));
    }
    EXPECT_EQ(distinct.size(), first.size()) << "no path twice";
    EXPECT_EQ(first.front().as<graphs::Path>()->length(), 9u * 2 + 1) << "the cheapest reaches the first of the 60";
    for (size_t i = 2; i <= piles; ++i) {
      const auto& paths = pathsOf(i).array()->items();
      ASSERT_EQ(paths.size(), first.size()) << "pile " << i << " has the same list of its own";
      for (size_t p = 0; p < paths.size(); ++p) {
        const auto* a = paths[p].as<graphs::Path>();
        const auto* b = first[p].as<graphs::Path>();
        ASSERT_TRUE(a != b && a->cost == b->cost && a->length() == b->length() && a->endNode().same(b->endNode()))
            << "pile " << i << ", path " << p;
      }
    }
  }
}

// A file far larger than any level is refused before it is read: reading and parsing it would take
// longer than any check. One of the largest size allowed is read and checked.
TEST_F(LevelBuildTest, ALevelFileLargerThanAnyLevelIsRefusedBeforeItIsRead) {
  const std::string root = ::testing::TempDir() + "/level-build-too-large/";
  fs::create_directories(root + "maps");
  Context::lookup(ORV_SYM("config")).as<resources::Resources>()->urlPrefix = root;
  for (const size_t size : {LevelDocument::kMaxBytes, LevelDocument::kMaxBytes + 1}) {
    const std::string name = "levelL" + std::to_string(size);
    platform::Files::writeText(root + "maps/" + name + ".json", "{}" + std::string(size - 2, ' '));
    const std::string error = orv::test::errorOf([&] {
      level->reset(Value(name));
      program->frames(3);
    });
    if (size > LevelDocument::kMaxBytes) {
      EXPECT_EQ(error, name + ": " + root + "maps/" + name + ".json has " + std::to_string(size) + " bytes; at most " +
                           std::to_string(LevelDocument::kMaxBytes) + " are allowed");
    } else {
      EXPECT_EQ(error, name + ": document \"graph\": missing");
    }
  }
}

}  // namespace
}  // namespace orv::game
