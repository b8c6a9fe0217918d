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
  /// Most work the paths of the whole level may take, in steps: those the check walks to count
  /// them and those the load's lists of them hold, over every bound node. Many nodes each under
  /// `kPathBudget` would otherwise still load for minutes.
  static constexpr size_t kPathWorkBudget = 8'000'000;
  /// Most entries "items" may hold. The game's levels have a few dozen; a level of millions would
  /// take minutes and gigabytes to build.
  static constexpr size_t kMaxItems = 10000;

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
