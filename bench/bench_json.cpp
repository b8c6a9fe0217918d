// JSON parsing speed on level-sized input: simdjson's parse plus the conversion to values, against
// simdjson's parse alone. Level files and sheet descriptors are read on the event thread, so the
// figure that matters is time per file (bytes/second here).
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <string>

#include "platform/io/Json.h"

namespace {

/// A deterministic level-like document of at least `minBytes`: a walk graph of nodes and edges,
/// items with nested parameter records, tasks and properties.
std::string levelLikeJson(size_t minBytes) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  static const char* const kinds[] = {"bonfire", "grainFarm", "altarZeus", "bridge", "troll", "goldMine", "merchant"};
  static const char* const resources[] = {"gold", "food", "materials", "marble", "mana", "oil"};
  const size_t nodes = minBytes / 400 + 16;
  std::string s = "{\"graph\":{\"nodes\":[";
  for (size_t i = 0; i < nodes; ++i) {
    if (i) s += ',';
    s += "{\"id\":" + std::to_string(i) + ",\"pos\":[" + std::to_string(next(1024)) + "." + std::to_string(next(100)) +
         "," + std::to_string(next(768)) + "],\"tags\":[\"walk\",\"n" + std::to_string(i) + "\"]}";
  }
  s += "],\"edges\":[";
  for (size_t i = 0; i + 1 < nodes * 2; ++i) {
    if (i) s += ',';
    s += "[" + std::to_string(next(static_cast<uint32_t>(nodes))) + "," + std::to_string(next(static_cast<uint32_t>(nodes))) +
         "," + std::to_string(next(50)) + "." + std::to_string(next(10)) + "]";
  }
  s += "]},\"items\":[";
  for (size_t i = 0; s.size() < minBytes * 9 / 10; ++i) {
    if (i) s += ',';
    s += std::string("{\"item\":\"") + kinds[next(7)] + "\",\"uid\":\"item" + std::to_string(i) + "\",\"pos\":[" +
         std::to_string(next(1024)) + "," + std::to_string(next(768)) + "],\"mirror\":" + (next(2) ? "true" : "false") +
         ",\"params\":{\"state\":\"ready\",\"dice\":null,\"duration\":" + std::to_string(next(20)) + ".5,\"demands\":{\"" +
         resources[next(6)] + "\":" + std::to_string(next(30)) + ",\"" + resources[next(6)] + "\":" +
         std::to_string(next(30)) + "},\"label\":\"Caf\\u00e9 " + std::to_string(i) + "\"}}";
  }
  s += "],\"tasks\":[";
  for (int i = 0; i < 8; ++i) {
    if (i) s += ',';
    s += std::string("{\"type\":\"collect\",\"resource\":\"") + resources[next(6)] + "\",\"count\":" + std::to_string(next(100)) +
         ",\"bonus\":" + (i > 4 ? "true" : "false") + "}";
  }
  s += "],\"properties\":{\"time\":300,\"bonusTime\":60.5,\"music\":\"episode1\",\"workers\":[\"Dirivo\",\"Deradi\",\"Zevuz\"]}}";
  while (s.size() < minBytes) s.insert(s.size() - 1, ",\"pad\":\"" + std::string(64, 'x') + "\"");
  return s;
}

const std::string& document() {
  static const std::string doc = levelLikeJson(200 * 1024);
  return doc;
}

void BM_ParseLevelLike(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) benchmark::DoNotOptimize(orv::platform::Json::parse(doc, "level.json"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  state.counters["file_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_ParseLevelLike);

// simdjson's DOM parse alone, to show what the conversion to values costs on top.
void BM_SimdjsonDomOnly(benchmark::State& state) {
  const std::string& doc = document();
  simdjson::dom::parser parser;
  simdjson::padded_string padded(doc);
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_SimdjsonDomOnly);

}  // namespace

BENCHMARK_MAIN();
