// Feeds arbitrary bytes to the level reader as a level file. Any input must end in a checked level,
// which is then built and asked for every path from the camp to each bound node, or in one plain
// error; anything else (another exception, a crash, a walk that does not end) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/level/LevelDocument.h"
#include "game/map/Map.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Dict.h"

namespace {

using orv::rt::Value;

void build(const orv::game::LevelDocument& doc) {
  auto map = orv::game::Map::make(doc.graph);
  auto* nodes = map->nodes.array();
  const Value camp = nodes->get(static_cast<size_t>(doc.campNode));
  for (const Value& entry : doc.items.array()->items()) {
    auto* record = entry.dict();
    const Value* b = record ? record->find(orv::rt::Sym("binding")) : nullptr;
    if (!b) continue;
    auto bound = orv::rt::Array::make();
    for (const Value& n : b->isArray() ? b->array()->items() : std::vector<Value>{*b}) {
      bound->push(nodes->get(static_cast<size_t>(n.floatValue())));
    }
    const Value paths = orv::game::Map::everyPath(camp, Value(bound));
    (void)orv::game::Map::lookForPathOrObstacle(paths);
    (void)map->shortestPathOrObstacle(camp, Value(bound));
  }
  map->drop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    build(orv::game::LevelDocument::parse(text, "fuzz"));
  } catch (const orv::rt::Error& e) {
    if (e.text().rfind("fuzz: ", 0) != 0) __builtin_trap();  // every refusal names the level
  }
  return 0;
}
