#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

/// A level file, read and checked as a whole before anything is built from it: the walk graph
/// ("graph"), the map items ("items"), the goals ("tasks") and the level's "properties". The
/// per-level tables the application defines (birds, water tiles, level map, music) are not part
/// of the file.
///
/// `parse` refuses a document with one `rt::Error` whose text names the level, the entry and the
/// key at fault ("levelO0: items[2] \"fPos\": ..."), so a broken level never reaches the build.
struct LevelDocument {
  /// Most paths the camp may have to one bound node: more would make the level's load (every
  /// path from the camp to every item is listed once) slow and large.
  static constexpr size_t kPathBudget = 10000;
  /// Most work the paths of the whole level may take, in steps: the edges the check looks at to
  /// count them and the steps the load's lists of them hold, over every bound node. Many nodes each
  /// under `kPathBudget` would otherwise still load for minutes.
  static constexpr size_t kPathWorkBudget = 8'000'000;
  /// Most bytes a level file may have: many times any level the game has, and a text that is read
  /// and parsed in a fraction of a second before the checks below can refuse it.
  static constexpr size_t kMaxBytes = size_t{1} << 20;
  /// Most entries "items" may hold. The game's levels have a few dozen; every item is built with
  /// its pictures, traits and machines, up to a few milliseconds and a few hundred kilobytes each
  /// for the largest, and a level of thousands would take many seconds and gigabytes to build.
  static constexpr size_t kMaxItems = 150;
  /// Most node records and edge entries "graph" may hold. The game's levels have a few dozen of
  /// each; every one is an object of the running level and a node of the map's path lists.
  static constexpr size_t kMaxNodes = 2000;
  static constexpr size_t kMaxEdges = 4000;
  /// Most nodes the items' "binding" lists may name in all, repeats included: the load walks each.
  static constexpr size_t kMaxBindings = 2000;
  /// Most paths the load may list for the items in all: each item keeps every path from the camp
  /// to each of its bound nodes, so many items bound to the same nodes multiply the paths of one.
  static constexpr size_t kMaxListedPaths = 100000;
  /// Most entries "tasks" may hold; each is a goal object of the running level.
  static constexpr size_t kMaxTasks = 100;
  /// Most wirings the items' "wiring" records and the property "wirings" may hold in all.
  static constexpr size_t kMaxWirings = 1000;

  std::string name;
  Value graph;
  Value items;
  Value tasks;
  Value properties;
  /// The node the camp entry is bound to (its first binding).
  int campNode = -1;

  /// The file of the level `name` below the content folder: "<content>/maps/<name>.json".
  [[nodiscard]] static std::string fileOf(const std::string& contentRoot, const std::string& name);
  /// Reads and checks the level `name` from the content folder. A missing or unreadable file
  /// throws the platform's error naming the file.
  [[nodiscard]] static LevelDocument read(const std::string& contentRoot, const std::string& name);
  /// Parses and checks a level's text against the game's rules table and class map.
  [[nodiscard]] static LevelDocument parse(std::string_view text, const std::string& name);
  /// Checks a parsed document against a rules table (kind name to kind record) and a class map
  /// (`instantiate` name to class). Throws the first fault found.
  [[nodiscard]] static LevelDocument check(const Value& document, const std::string& name, const Value& kinds,
                                           const Value& classMap);
};

}  // namespace orv::game
