// The level: building the generated first level from its file (what a start or a restart costs
// before the player sees the map), the same level crowded with scenery, the largest level files of
// each shape the level check accepts, what a refusal of a larger one costs, and one frame of the
// first level in play. Goals: a load under 150 ms, a frame's update under 2 ms, a crowded load in
// about linear time, any accepted level loaded in under 2 s and 500 MB, any refusal under 1 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/closures/Async.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/Level.h"
#include "game/level/LevelDocument.h"
#include "game/map/Map.h"
#include "game/Package.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/YOrdered.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "support/BenchFolder.h"
#include "support/BenchProgram.h"
#include "support/LevelBench.h"
#include "support/RunOnce.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using rt::Ref;
using rt::Sym;
using rt::Value;
using bench::contentRoot;
using bench::LevelBench;
using Doc = game::LevelDocument;

constexpr const char* kLevel = "levelO0";

bool haveContent(benchmark::State& state) {
  if (fs::is_regular_file(contentRoot() + "maps/" + kLevel + ".json")) return true;
  state.SkipWithError(("no generated content at " + contentRoot()).c_str());
  return false;
}

void BM_LevelLoad(benchmark::State& state) {
  if (!haveContent(state)) return;
  bench::Program program;
  LevelBench bench(kLevel);
  // The first build also fills the picture cache, as a restart finds it.
  if (!bench.load(state, program)) return;
  int frames = 0;
  for (auto _ : state) {
    const int before = static_cast<int>(program.clock.now() * 60 + 0.5);
    if (!bench.load(state, program)) break;
    frames += static_cast<int>(program.clock.now() * 60 + 0.5) - before;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

/// A content folder that is the generated one but for its levels: `maps` holds only what the
/// benchmark writes into it.
struct OwnLevels {
  explicit OwnLevels(const std::string& name) : folder(name), root(folder.path + "/") {
    for (const auto& entry : fs::directory_iterator(contentRoot())) {
      // An absolute target: the content folder may be named relative to the working folder (ORV_BUILD_DIR).
      if (entry.path().filename() != "maps")
        fs::create_symlink(fs::absolute(entry.path()), root + entry.path().filename().string());
    }
    platform::Files::createDirectories(root + "maps");
  }
  void write(const std::string& level, const std::string& text) const {
    platform::Files::writeText(root + "maps/" + level + ".json", text);
  }
  bench::TempFolder folder;
  std::string root;
};

/// The first level with more trees of scenery bound to no node: `state.range(0)` percent of the
/// room its items leave below the most a level may hold, so that every setting loads whatever
/// the first level holds. Counters: the trees added and the items the level then holds.
void BM_LevelLoadScenery(benchmark::State& state) {
  if (!haveContent(state)) return;
  OwnLevels own("scenery");
  const std::string root = own.root;
  std::string level = platform::Files::readText(contentRoot() + "maps/" + kLevel + ".json");
  size_t held = 0;
  rt::forEachItem(Dynamo::get(platform::Json::parse(level, kLevel), ORV_SYM("items")), [&held](const Value&) { ++held; });
  const size_t room = held < Doc::kMaxItems ? Doc::kMaxItems - held : 0;
  const int n = static_cast<int>(room * static_cast<size_t>(state.range(0)) / 100);
  std::string trees;
  for (int i = 0; i < n; ++i) {
    trees += R"({"item": "sceneryTree", "fPos": [)" + std::to_string(i % 1000) + ", " + std::to_string(100 + i / 20) + "]},";
  }
  const size_t at = level.find(R"("items": [)");
  if (at == std::string::npos) {
    state.SkipWithError("the level has no list of items");
    return;
  }
  level.insert(at + std::string_view(R"("items": [)").size(), trees);
  // Under the first level's own name, so that its back picture (and all else found by the name) is there.
  own.write(kLevel, level);
  bench::Program program;
  LevelBench bench(kLevel, root);
  // Fills the picture cache, as a restart finds it.
  if (!bench.load(state, program, 100000)) return;
  for (auto _ : state) {
    if (!bench.load(state, program, 100000)) break;
  }
  state.SetComplexityN(n);
  state.counters["trees"] = n;
  state.counters["items"] = static_cast<double>(held) + n;
}
// From an eighth of the room to all of it; the complexity is fitted on the trees added.
BENCHMARK(BM_LevelLoadScenery)->Arg(12)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity();

/// The text of a level file made by hand: a camp on node 0, then nodes, edges, items, goals and
/// level-wide wirings.
class LevelText {
 public:
  int node(double x, double y) {
    nodes_ += (count_ ? "," : "") + ("{\"index\":" + std::to_string(count_) + ",\"pos\":[" + std::to_string(x) + "," +
                                    std::to_string(y) + "]}");
    return count_++;
  }
  void edge(int a, int b) { edges_ += (edges_.empty() ? "" : ",") + ("[" + std::to_string(a) + "," + std::to_string(b) + "]"); }
  /// An item of `kind` bound to `binding` (a node index or a list of them, as JSON; none when
  /// empty), with `more` members of its entry (JSON, without braces).
  void item(const char* kind, const std::string& binding, const std::string& more = "") {
    items_ += std::string(",{\"item\":\"") + kind + "\",\"fPos\":[" + std::to_string(40 + items_.size() % 900) + ",300]" +
              (binding.empty() ? "" : ",\"binding\":" + binding) + (more.empty() ? "" : "," + more) + "}";
  }
  void task(const std::string& entry) { tasks_ += (tasks_.empty() ? "" : ",") + entry; }
  /// The property "wirings": the inside of a JSON object.
  std::string wirings;

  [[nodiscard]] std::string text() const {
    return R"({"graph":{"nodes":[)" + nodes_ + R"(],"edges":[)" + edges_ +
           R"(]},"items":[{"item":"camp","fPos":[100,650],"binding":0})" + items_ + R"(],"tasks":[)" + tasks_ +
           R"(],"properties":{"basicTime":300,"wirings":)" + quoted(wirings) + "}}";
  }

 private:
  static std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
  }
  std::string nodes_, edges_, items_, tasks_;
  int count_ = 0;
};

/// A chain of `diamonds` diamonds from the camp (2^diamonds paths through it), then a tail of
/// `tail` nodes; answers the tail's nodes.
std::vector<int> diamondsAndTail(LevelText& t, int diamonds, int tail) {
  int at = t.node(100, 650);
  for (int d = 0; d < diamonds; ++d) {
    const int top = t.node(140 + 40 * d, 630), bottom = t.node(140 + 40 * d, 670), next = t.node(160 + 40 * d, 650);
    t.edge(at, top), t.edge(at, bottom), t.edge(top, next), t.edge(bottom, next);
    at = next;
  }
  std::vector<int> nodes;
  for (int i = 0; i < tail; ++i) {
    const int n = t.node(160 + 40 * diamonds + 4 * (i + 1), 650 - i / 100);
    t.edge(at, n);
    at = n;
    nodes.push_back(n);
  }
  return nodes;
}

std::string jsonList(const std::vector<int>& nodes) {
  std::string out;
  for (int n : nodes) out += (out.empty() ? "" : ",") + std::to_string(n);
  return "[" + out + "]";
}


/// Level files of the shapes that once loaded for minutes or ran out of memory, each as large as
/// the level check lets it be (`accepted`) or one step past that.
std::string shapeLevel(const std::string& shape, bool accepted) {
  const size_t over = accepted ? 0 : 1;
  LevelText t;
  if (shape == "campPiles") {
    // Every item a level may hold, each a producer bound to the camp's own node.
    t.node(100, 650);
    for (size_t i = 1; i < Doc::kMaxItems + over; ++i) t.item("pile", "0");
  } else if (shape == "scenes") {
    // Every item a level may hold, each the largest of the scripted scenes.
    t.node(100, 650);
    for (size_t i = 1; i < Doc::kMaxItems + over; ++i) t.item("custom", "", R"("image":"colossus")");
  } else if (shape == "chain") {
    // Every node a level may hold in one line, a pile at its far end.
    const int n = static_cast<int>(Doc::kMaxNodes + over);
    for (int i = 0; i < n; ++i) t.node(100 + i % 900, 650 - i / 900);
    for (int i = 1; i < n; ++i) t.edge(i - 1, i);
    t.item("pile", std::to_string(n - 1));
  } else if (shape == "scattered") {
    // Every node a level may hold, none connected.
    for (size_t i = 0; i < Doc::kMaxNodes + over; ++i) t.node(100 + static_cast<double>(i % 900), 650 - static_cast<double>(i / 900));
  } else if (shape == "parallel") {
    // The camp and a pile joined by every edge a level may hold.
    t.node(100, 650), t.node(300, 650);
    for (size_t i = 0; i < Doc::kMaxEdges + over; ++i) t.edge(0, 1);
    t.item("pile", "1");
  } else if (shape == "parallelBehind") {
    // The same edges between the camp and a node on the way to the pile: each visit of either end
    // looks at all of them. Refused for its walk at any count worth the name; the accepted one is
    // as many as the walk allows.
    t.node(100, 650), t.node(300, 650), t.node(500, 650);
    for (size_t i = 0; i < (accepted ? 100 : Doc::kMaxEdges - 1); ++i) t.edge(0, 1);
    t.edge(1, 2);
    t.item("pile", "2");
  } else if (shape == "sharedBindings") {
    // Piles each bound to the 60 nodes of a tail behind 9 diamonds: 30,720 paths listed per pile.
    const std::string tail = jsonList(diamondsAndTail(t, 9, 60));
    for (size_t i = 0; i < Doc::kMaxListedPaths / (512 * 60) + over; ++i) t.item("pile", tail);
  } else if (shape == "largestFile") {
    // A pile whose entry carries a list of zeros filling the file to the most bytes a level may
    // have, the densest text to parse; refused, the pile is of no known kind, which the check
    // finds only once the whole text is parsed (a file one byte larger is refused unread).
    const char* kind = accepted ? "pile" : "lodger";
    t.node(100, 650);
    t.item(kind, "0", R"("padding":[])");
    const size_t room = Doc::kMaxBytes - t.text().size();
    std::string zeros(room, ',');
    for (size_t i = 0; i < room; i += 2) zeros[i] = '0';
    if (room % 2 == 0) zeros.back() = ' ';
    t = LevelText();
    t.node(100, 650);
    t.item(kind, "0", R"("padding":[)" + zeros + "]");
  } else if (shape == "everything") {
    // Each bound reached at once: nodes, edges, items, bindings, listed paths, goals and wirings.
    std::vector<int> tail = diamondsAndTail(t, 9, static_cast<int>(Doc::kMaxNodes) - 28);
    int edges = 36 + static_cast<int>(tail.size());
    for (int i = 0; edges < static_cast<int>(Doc::kMaxEdges); ++i, ++edges) t.edge(tail[tail.size() - 2], tail.back());
    const std::vector<int> bound(tail.begin(), tail.begin() + 13);
    const size_t piles = Doc::kMaxListedPaths / (512 * bound.size());
    for (size_t i = 0; i < piles; ++i) t.item("pile", jsonList(bound), "\"uid\":\"pile" + std::to_string(i) + "\"");
    const size_t scenes = Doc::kMaxItems - 1 - piles;
    const size_t bindings = (Doc::kMaxBindings - piles * bound.size()) / scenes;
    const size_t wirings = Doc::kMaxWirings / (scenes + 1);
    for (size_t i = 0; i < scenes; ++i) {
      std::string wiring;
      for (size_t w = 0; w < wirings; ++w) {
        wiring += (w ? "," : "") + ("\"s" + std::to_string(i) + "_" + std::to_string(w) + "\":\"pile0.disabled\"");
      }
      t.item("custom", jsonList(std::vector<int>(bindings, 0)), R"("image":"colossus","wiring":{)" + wiring + "}");
    }
    for (size_t w = 0; w < Doc::kMaxWirings - scenes * wirings; ++w) {
      t.wirings += (w ? "," : "") + ("\"p" + std::to_string(w) + "\":\"pile0.disabled\"");
    }
    for (size_t i = 0; i < Doc::kMaxTasks; ++i) t.task(R"({"task":"repair","item":"pile","count":1})");
    if (!accepted) t.item("pile", "0");
  }
  return t.text();
}

const char* const kShapes[] = {"campPiles",      "scenes",         "chain",       "scattered", "parallel",
                               "parallelBehind", "sharedBindings", "largestFile", "everything"};

/// The largest level of each shape the check accepts, built in full in a fresh program; counters:
/// the items made, the paths their bindings listed and the process's resident memory after the load.
void BM_LevelLoadShape(benchmark::State& state) {
  if (!haveContent(state)) return;
  const std::string shape = kShapes[state.range(0)];
  state.SetLabel(shape);
  OwnLevels own("shape");
  own.write(shape, shapeLevel(shape, true));
  bench::Program program;
  LevelBench bench(shape, own.root);
  for (auto _ : state) {
    if (!bench.load(state, program, 100000)) break;
  }
  size_t paths = 0;
  for (const Ref<Entity>& item : bench.level().items) {
    const Value listed = item->lookup(ORV_SYM("paths"));
    if (auto* list = listed.array()) paths += list->size();
  }
  state.counters["items"] = static_cast<double>(bench.level().items.size());
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["residentMB"] = bench::residentBytes() / (1 << 20);
}
BENCHMARK(BM_LevelLoadShape)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The same shapes one step larger, read and checked as a level's start does until the check
/// refuses them (a file too large is refused before it is read).
void BM_LevelRefuseShape(benchmark::State& state) {
  if (!haveContent(state)) return;
  const std::string shape = kShapes[state.range(0)];
  state.SetLabel(shape);
  OwnLevels own("refused");
  own.write(shape, shapeLevel(shape, false));
  for (auto _ : state) {
    state.PauseTiming();
    {
      bench::Program program;
      LevelBench bench(shape, own.root);
      state.ResumeTiming();
      try {
        (void)bench.load(program, 100000);
        state.SkipWithError("the check accepted the level");
      } catch (const rt::Error&) {
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LevelRefuseShape)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

/// The level in play: its timer and production cycle running, the three heroes running between
/// the camp and the far end of the road, the water animating.
void BM_LevelFrame(benchmark::State& state) {
  if (!haveContent(state)) return;
  using A = game::WorkerAction;
  bench::Program program;
  LevelBench bench(kLevel);
  if (!bench.load(state, program)) return;
  game::Level& level = bench.level();
  game::Map* map = level.map.get();
  const Value lastNode = map->nodes.array()->get(map->nodes.array()->size() - 1);
  auto spot = [](const Value& node) {
    return Value(Entity::create(rt::record({{"strict", false},
                                            {"pos", Dynamo::get(node, ORV_SYM("pos"))},
                                            {"access", 20},
                                            {"mapBinding", rt::array({node})}})));
  };
  const Value ends[2] = {spot(Value(level.campNode)), spot(lastNode)};
  std::vector<Ref<game::Worker>> heroes;
  for (const game::Level::Hero& h : level.workers) heroes.push_back(h.worker);
  std::vector<int> leg(heroes.size(), 0);
  auto order = [&](size_t i) {
    leg[i] ^= 1;
    heroes[i]->order(rt::array({A::Busy(true), A::WalkTo("run", ends[leg[i]], Value(), Value()), A::Busy(false)}));
  };
  for (size_t i = 0; i < heroes.size(); ++i) {
    heroes[i]->on(ORV_SYM("busy"), Value(rt::fn([&order, i](Value busy) {
                    if (!rt::toBool(busy)) order(i);
                  })));
    order(i);
  }
  Context::define(ORV_SYM("paused"), Value(false));
  for (int i = 0; i < 60; ++i) program.frame();
  for (auto _ : state) program.frame();
  state.counters["workers"] = benchmark::Counter(static_cast<double>(heroes.size()));
  for (const Value& end : ends) end.as<Entity>()->drop();
}
// A fixed count keeps the played time (10 s) well inside the level's clock.
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(bench::iterations(600));

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
