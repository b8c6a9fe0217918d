#pragma once

#include <functional>
#include <string>
#include <vector>

#include "IData.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv {

using rt::Args;

/// One vocabulary for reading, writing, enumerating, merging and converting any dynamic value
/// that holds named entries (a holder): an entity (through `IEntity`), any other `IData`, a
/// string-keyed map, an integer-keyed map, a record or an instance of a registered class.
///
/// Static operations only. Every operation is also registered as a static function of the class
/// "Dynamo" (`staticClass`; `or_` as "or"), so data can name it. Operations that build a result
/// build new containers; inputs are never changed except where an operation says so (`set`,
/// `merge`, `eMerge`, `push`, `pushUnique`, `killIfAny`).
///
/// Holders are told apart by kind: an entity (`IEntity`), a string-keyed map (Hash), an
/// integer-keyed map, a record (a class value reads and writes like a record of its statics) and
/// any other object as a class instance (its registered members; strings, arrays, lists and
/// points included). Null, Bool, numbers, functions and enum values hold nothing. Tree operations
/// take only maps and records as trees; every other value, a class value too, is a leaf.
/// Iterables are walked through `rt::forEachItem`, which throws "Missing iterator" for anything
/// without an `iterator`. Recursive walks throw "Nesting too deep" rather than follow a cycle.
class Dynamo {
 public:
  Dynamo() = delete;

  /// The path delimiter, "."; readable and replaceable by name, each run starting from ".".
  [[nodiscard]] static std::string& PATH_DELIMITER();

  // ---- Access and merging

  /// An entity's `lookup`, a map's entry, a record's field or a member read through its getter;
  /// null when there is none (an integer-keyed map has no string entries).
  static Value get(const Value& holder, Sym key);
  static Value getWithDefault(const Value& holder, Sym key, const Value& dflt);
  static Value withDefault(const Value& value, const Value& dflt);
  static bool ifExists(const Value& holder, Sym key, const Value& f);
  static bool ifExist(const Value& holder, const Value& keys, const Value& f);
  /// Writes one key; answers whether it was accepted. An entity writes through its pipeline and
  /// answers true unless its verdict is `Invalid`. Maps, records and null accept every key (a
  /// null key writes nothing); a class instance only its declared members. A point answers false:
  /// it is a value, and `merge` answers the changed copy.
  static bool set(const Value& holder, Sym key, const Value& value);
  /// An iterator over the key names: a map's keys, a record's fields, a class instance's members
  /// (an entity's class members, not its data).
  static Value keys(const Value& holder);
  /// The key names as an array.
  static Value fields(const Value& holder);
  /// The key names as C++ symbols (same order as `keys`).
  static std::vector<Sym> keyList(const Value& holder);
  /// Calls f(key, value) for each entry, in the holder's order; an integer-keyed map gives its keys
  /// as decimal text, a class instance its members read through their getters.
  static void iterate(const Value& holder, const std::function<void(Sym, const Value&)>& f);
  /// `iterate` with a function value f(key, value).
  static void iterate(const Value& holder, const Value& f);
  static bool hasField(const Value& holder, Sym key);
  static Value call(const Value& holder, Sym key, const Value& args);
  static Value keyOf(const Value& holder, const Value& value);
  static Value singleKey(Sym key, const Value& value);
  static bool isSingleKeyHash(const Value& value);
  static bool isAnonymous(const Value& value);
  static bool isAtomic(const Value& value);
  static bool isIterable(const Value& value);
  static Value getEnumData(const Value& value, Sym caseName);
  static Value exclude(const Value& holder, const Value& keys);
  static Value extract(const Value& holder, const Value& keys);
  /// Shallow merge of source into target; answers target (a point target answers the merged point).
  static Value merge(const Value& target, const Value& source);
  /// A new map merged from a tree or an iterable of trees; later trees win, subtrees merge into new
  /// maps, and with deep (default false) list values on both sides join into a linked list of
  /// their distinct non-null items. Null and other non-objects give an empty map.
  static Value mergeTrees(const Value& trees, const Value& deep = Value());
  /// The constructor idiom: params override defaults key by key, nested trees merge, lists join.
  static Value m(const Value& defaults, const Value& params, const Value& deep = Value());
  /// Merges source (a tree, or an iterable of trees merged into one) into target: an `IData`
  /// applies it, a map or record takes every key not in except, a class instance writes through
  /// its setters (with except, only members it has; without, an undeclared key throws).
  static Value eMerge(const Value& target, const Value& source, const Value& except = Value());
  static Value concatenateUnique(const Value& a, const Value& b);
  static bool pushUnique(const Value& container, const Value& item);
  static Value listUnique(const Value& iterable);
  /// The generic push: an array appends, a linked list adds at its end, anything else needs a
  /// function member `push`; otherwise throws "There is no push method in " + text form.
  static void push(const Value& container, const Value& item);
  /// A map of the value's entries: a map itself, a point as {x, y}, records nested in the value
  /// converted too unless deep is false; null for non-objects.
  static Value toHash(const Value& value, const Value& deep = Value());
  static Value toAnonymous(const Value& value);

  // ---- Sequences, strings and iterables

  static Value array(const Value& iterable);
  static Value genArray(const Value& iterable, const Value& f);
  static Value genHash(const Value& keys, const Value& f);
  static Value iteratorToArray(const Value& iterator);
  static Value iteratorToList(const Value& iterator);
  static Value reversedList(const Value& iterable);
  static Value siList(const Value& value);
  static Value first(const Value& iterable);
  static Value iterLast(const Value& iterable);
  static bool hasSingleItem(const Value& iterable);
  static Value listOrArray(const Value& value);
  static Value asDArray(const Value& value);
  static Value rangedSeq(int from, int to);
  static Value rearrange(const Value& source, const Value& indices);
  static Value or_(const Value& arrayLike);
  static Value without(const Value& iterable, const Value& value);
  static bool killIfAny(const Value& container, const Value& value);
  static bool contains(const Value& a, const Value& b, const Value& exact = Value());
  static Value difference(const Value& a, const Value& b);
  static bool subSequence(const Value& a, const Value& b);
  static bool matchASymbol(const Value& iterable, const std::string& s);
  static Value matchPair(const Value& x, const Value& items, const Value& score);
  /// A linked list of what the iterator yields: the items that order lists first, in its order,
  /// then the rest as met.
  static Value ordered(const Value& iterator, const Value& order);
  static int rankedCompare(const Value& a, const Value& b, const Value& order);
  static Value zip(const Value& keys, const Value& values);
  static Value unzip(const Value& holder);
  static Value map(const Value& holder, const Value& f);
  static Value combine(const Value& items, const Value& separator);
  /// Canonical text of a sequence's items or of a holder's "key:value" entries, sorted (nulls
  /// last) and joined with separator ("|" by default); independent of key order.
  static std::string compact(const Value& value, const Value& separator = Value());
  /// Substring counted in UTF-8 characters; throws "Invalid UTF-8 character" when a character
  /// would start on a continuation byte. Never reads past the end of `s`.
  static std::string substrUtf8(const std::string& s, int pos, const Value& len = Value());
  /// `s` with its first character upper-cased ("élan" gives "Élan"); a first byte that starts no
  /// UTF-8 character is left as it is.
  static std::string capitalizeFirst(const std::string& s);
  static std::string cutExtension(const std::string& name);
  /// `s` cut at every character that is one of `separators`, which may be any characters; each
  /// separator becomes a token of its own unless `drop` is true, and no token is empty.
  static Value multiSplit(const std::string& s, const Value& separators, const Value& drop = Value());

  // ---- Queries

  static bool matchQuery(const Value& item, const Value& query);
  static Value filter(const Value& iterable, const Value& query);
  static Value querySingle(const Value& holder, const Value& query);
  static bool match(const Value& value, const Value& pattern, const Value& exact = Value());

  // ---- Trees: paths, walks and copies

  /// The value at a path: an array of steps or a dotted String (a String path cannot index arrays
  /// or integer-keyed maps, which need Int steps; a wrong kind of step throws "Invalid cast"). A
  /// non-atom step is a query answering {key, item}. A getter, when given, reads the last step.
  static Value dig(const Value& holder, const Value& path, const Value& getter = Value());
  static std::string path(const Value& steps);
  static void iterateTree(const Value& tree, const Value& f);
  static Value flatTree(const Value& tree);
  static Value mapTree(const Value& tree, const Value& f);
  /// `mapTree` whose leaves are copied by their own `clone` member where they have one, else shared.
  static Value clone(const Value& tree);

  /// The class info that exposes these operations by name.
  static const rt::ClassInfo& staticClass();
};

}  // namespace orv
