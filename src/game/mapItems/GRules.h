#pragma once

#include "runtime/Object.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::game::mapItems {

using rt::Value;

/// The game's rules table, built into the code: every kind of map item a level file may place
/// (103 kinds), with the item class that brings it to life, where its pictures lie, how it is
/// placed, and the jobs it offers (durations in seconds, costs and yields in whole resource units,
/// distances in map pixels). The same class holds the worker lists those jobs name, the class map
/// and the resource list.
///
/// Static operations only; never instantiated. Every call builds its result anew, so callers own
/// what they get. Registered as "tests.orvathil.mapItems.GRules" with the statics `get`,
/// `classMap`, `resources` and `resolveInheritance`.
class GRules final : public rt::Object {
  ORV_CLASS(GRules, rt::Object)

 public:
  GRules() = delete;

  /// The package of every item class the class map names.
  static constexpr const char* kItemPackage = "tests.orvathil.mapItems";

  /// The rules table: a new string-keyed map from kind name to resolved kind record, 103 entries,
  /// none holding `inherits`. Standalone kinds are the records as built; inheriting kinds are new
  /// maps of their base merged with their own keys (`resolveInheritance`).
  static Value get();

  /// The class map: a new record from `instantiate` name to item class, 15 entries in a fixed
  /// order. An entry holds the class value when the registry knows
  /// "tests.orvathil.mapItems." + name, otherwise that path as a String, so the class can still be
  /// created by path once it is registered (the registry's "No such class: " error names it if not).
  static Value classMap();

  /// The twelve resource names in display order, "materials" first and "herbs" last; a new array.
  static Value resources();

  /// A new string-keyed map holding every entry of `table` (a record, a map, or any holder whose
  /// entries can be walked) with its base kind resolved: a value without the key `inherits` is
  /// kept as the same object; one with it becomes a new map of the base's keys with its own laid
  /// over them, records merged key by key and lists joined without repeats. The base is read from
  /// the unresolved table, so bases are one level deep. Throws an `rt::Error` naming the kind when
  /// its base is not in the table, is not a record, or inherits in turn. A null table gives an
  /// empty map.
  static Value resolveInheritance(const Value& table);

  /// The kind records exactly as written, before resolution: a new record keyed by kind name, 73 of
  /// whose records carry `inherits`. Every record that names a worker list holds the same array.
  static Value kindTable();

  /// Worker list one, "Dirivo", "Deradi", "Vadez": building, carrying, chopping, hacking and
  /// collecting jobs. A new array on every call.
  static Value workerListOne();

  /// Worker list two, "Zevuz": praying, charming and the collecting jobs only Zevuz does. A new
  /// array on every call.
  static Value workerListTwo();
};

}  // namespace orv::game::mapItems
