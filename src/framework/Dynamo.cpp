/*
 * Gives maps, records, class instances, entities, arrays, lists and iterators one set of access,
 * merge, query and tree functions over dynamic values. Most of them rest on a few private helpers:
 * `eachEntry` walks keyed holders, `anyItem` walks sequences and can stop early, and `stepInto`
 * takes one step of a path. Depending on the function, a holder is changed in place or a new
 * container is built, so check which before reusing an input. Recursive walks carry a depth count
 * that ends in an error. The last part exposes the functions by name to reflection.
 */
#include "Dynamo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/io/ByteArray.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/IntHash.h"
#include "runtime/Iterator.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"
#include "runtime/Str.h"
#include "runtime/Utf8.h"

namespace orv {

using rt::Array;
using rt::Dict;
using rt::Kind;
using rt::List;
using rt::Ref;

namespace {

// The default member value makes a newly created holder start with ".", whatever an earlier one
// was changed to.
struct Delimiter {
  std::string text = ".";
};

rt::RunLocal<Delimiter> theDelimiter;

// Recursive walks give up here: a container that holds itself would otherwise exhaust the stack.
constexpr int kMaxDepth = 200;

// Outermost calls pass 0, so depths 0 to 200 are accepted and 201 throws. A recursive helper must
// pass `depth + 1` down, or a container that holds itself is never caught.
void checkDepth(int depth) {
  if (depth > kMaxDepth) throw rt::Error("Nesting too deep");
}

// ---- Holder kinds

IEntity* entityOf(const Value& v) { return v.isInstance() ? dynamic_cast<IEntity*>(v.object()) : nullptr; }
// Null for anything that is not an instance, and for an instance without the interface, so callers
// can test and use the result in one `if`.
IData* dataOf(const Value& v) { return v.isInstance() ? dynamic_cast<IData*>(v.object()) : nullptr; }

/// An object in the holder sense: anything but null, Bool, numbers, functions and enum values.
/// Points are engine objects here, though `Value` holds them inline.
bool isObj(const Value& v) { return v.isPoint() || (v.isObject() && !v.isFunction() && !v.isEnum()); }

/// A record, or a class value, which reads and writes like a record of its statics.
bool isRecordLike(const Value& v) { return v.isRecord() || v.isClass(); }

/// The key named by a dynamic value: a String's own symbol, else its text form; null stays null.
Sym keyFrom(const Value& v) {
  // A String hands over its symbol directly; a number such as 3 becomes the key "3".
  if (v.isString()) return v.sym();
  if (v.isNull()) return {};
  return Sym(rt::toString(v));
}

/// A step or position given as an Int; an integral Float counts as one.
int32_t intFrom(const Value& v) {
  if (v.isInt()) return v.intValue();
  if (v.isFloat()) {
    // The range is tested before the cast because converting an out-of-range double to an int is
    // undefined in C++. NaN fails the comparisons and throws as well. So 2.0 gives 2, while 2.5 is
    // an invalid cast.
    double f = v.floatValue();
    if (f >= INT32_MIN && f <= INT32_MAX && f == std::trunc(f)) return static_cast<int32_t>(f);
  }
  throw rt::Error("Invalid cast");
}

// Optional flags arrive as dynamic values: null means the caller left it out and takes `dflt`,
// while an explicit false stays false.
bool flag(const Value& v, bool dflt) { return v.isNull() ? dflt : rt::toBool(v); }

/// A function's answer as a truth value: only a non-null answer that converts to true.
bool truthOf(const Value& v) { return !v.isNull() && rt::toBool(v); }

// The verdict is recognised by the enum's path and case name, so renaming either would make
// `Dynamo::set` report refused writes as accepted.
bool isInvalidVerdict(const Value& v) {
  rt::EnumValue* e = v.enumValue();
  return e && e->info().path() == "GResult" && e->caseName() == ORV_SYM("Invalid");
}

/// Calls f(key, value) for each entry of a holder, in the holder's own order. Maps and records are
/// walked by position with the entry copied out first, so f may write to the holder safely.
template <class F>
void eachEntry(const Value& holder, F&& f) {
  // The kinds listed first have no entries and end the walk silently rather than throwing, which
  // lets the merge and copy functions take any value as their source.
  switch (holder.kind()) {
    case Kind::Null:
    case Kind::Bool:
    case Kind::Int:
    case Kind::Float:
    case Kind::Function:
    case Kind::Enum:
      return;
    case Kind::Hash:
    case Kind::Record: {
      // This extra reference keeps the map alive if `f` drops the last other one.
      Value keep = holder;
      Dict* d = holder.dict();
      // The size is asked again on each turn, so entries that `f` appends are visited too, and a
      // map that shrinks cannot be read past its end.
      for (size_t i = 0; i < d->size(); ++i) {
        Sym key = d->entries()[i].key;
        Value value = d->entries()[i].value;
        f(key, value);
      }
      return;
    }
    case Kind::IntHash: {
      Value keep = holder;
      rt::IntHash* h = holder.intHash();
      for (size_t i = 0; i < h->size(); ++i) {
        int32_t key = h->entries()[i].key;
        Value value = h->entries()[i].value;
        // Callers get symbol keys only, so the integer key 7 is passed on as "7".
        f(Sym(std::to_string(key)), value);
      }
      return;
    }
    case Kind::Class: {
      // A class value is walked over its statics, each read through `getField` at the moment its
      // turn comes.
      for (Sym name : holder.classRef()->info().staticNames()) f(name, rt::getField(holder, name));
      return;
    }
    default: {
      // Everything else is walked by the members its class declares. An array or list therefore
      // does not yield its items here; use `anyItem` or `forEachItem` for those.
      const rt::ClassInfo* ci = rt::classOf(holder);
      if (!ci) return;
      Value keep = holder;
      for (Sym name : ci->memberNames()) f(name, rt::getField(holder, name));
    }
  }
}

/// Calls f with each item of an iterable until it answers true; answers whether it did.
/// Throws "Missing iterator" for anything that is not iterable.
template <class F>
bool anyItem(const Value& iterable, F&& f) {
  // Arrays and lists are walked by index with the size asked again on each turn and the item
  // copied out, so `f` may change the container. Other iterables go through their iterator and
  // have no such guarantee here.
  if (Array* a = iterable.array()) {
    Value keep = iterable;
    for (size_t i = 0; i < a->size(); ++i) {
      Value v = a->items()[i];
      if (f(v)) return true;
    }
    return false;
  }
  if (List* l = iterable.list()) {
    Value keep = iterable;
    for (size_t i = 0; i < l->size(); ++i) {
      Value v = l->items()[i];
      if (f(v)) return true;
    }
    return false;
  }
  // An iterator is taken only as far as the first true answer, so later items stay unread when the
  // caller passed a one-shot source.
  Ref<rt::Iterator> it = rt::iteratorOf(iterable);
  while (it->hasNext())
    if (f(it->next())) return true;
  return false;
}

/// Drives an iterator value: ours, or any value with `hasNext` and `next` members.
template <class F>
void drain(const Value& iterator, F&& f) {
  rt::drainIterator(iterator, std::forward<F>(f));
}

// A linear search by dynamic equality, so excluding or comparing long lists costs the product of
// both lengths.
bool holds(const std::vector<Value>& items, const Value& v) {
  return std::any_of(items.begin(), items.end(), [&](const Value& x) { return rt::dynEquals(x, v); });
}

/// Appends v unless it is null or already there.
void addUnique(List& l, const Value& v) {
  // Nulls are skipped, so the lists built through this helper never gain a null from it. The first
  // of several equal items is the one kept.
  if (v.isNull()) return;
  for (const Value& x : l.items())
    if (rt::dynEquals(x, v)) return;
  l.add(v);
}

void addAllUnique(List& l, const Value& iterable) {
  // Null counts as an empty sequence here, so either side of a join may be missing.
  if (iterable.isNull()) return;
  rt::forEachItem(iterable, [&](const Value& v) { addUnique(l, v); });
}

// The common answer shape of the queries: `key` is a map key or a position, `item` the value found
// there.
Value resultRecord(const Value& key, const Value& item) {
  auto r = Dict::makeRecord();
  r->set(ORV_SYM("key"), key);
  r->set(ORV_SYM("item"), item);
  return Value(r);
}

/// Merges source into a map of our own: subtrees merge into new maps, other values replace or,
/// with deep, join the lists found on both sides.
void mergeInto(Dict& target, const Value& source, bool deep, int depth) {
  checkDepth(depth);
  eachEntry(source, [&](Sym key, const Value& value) {
    // Subtrees are handled whether or not `deep` is set; the flag only decides what happens to
    // lists. With {a: {x: 1}} in the target and {a: {y: 2}} as the source, `a` ends up as {x: 1,
    // y: 2} in both modes.
    if (value.isTree()) {
      Value existing = target.get(key);
      if (existing.isHash()) {
        // Every map below the result was made here, so merging into it changes no input.
        mergeInto(*existing.dict(), value, deep, depth + 1);
      } else {
        // The subtree is merged into an empty map instead of being stored as it is. Storing it
        // would share the source's map with the result, and a later merge would then write into
        // that input.
        auto fresh = Dict::makeHash();
        mergeInto(*fresh, value, deep, depth + 1);
        target.set(key, Value(fresh));
      }
      return;
    }
    const Value* found = target.find(key);
    // A null already in the target counts as absent, so it is replaced and does not become an item
    // of a joined list.
    if (!deep || !found || found->isNull()) {
      target.set(key, value);
      return;
    }
    // Copied out because `found` points into the map that `set` is about to change.
    Value existing = *found;
    bool valueList = value.isListLike(), existingList = existing.isListLike();
    // Two values that are both not lists replace each other even with `deep`. If one of them is a
    // list they are joined without duplicates: 1 followed by [2, 1] gives [1, 2].
    if (!valueList && !existingList) {
      target.set(key, value);
      return;
    }
    auto joined = List::make();
    if (existingList) {
      addAllUnique(*joined, existing);
    } else {
      addUnique(*joined, existing);
    }
    if (valueList) {
      addAllUnique(*joined, value);
    } else {
      addUnique(*joined, value);
    }
    target.set(key, Value(joined));
  });
}

Value toHashOf(const Value& value, bool deep, int depth) {
  checkDepth(depth);
  if (!isObj(value)) return {};
  // A map is answered as it is, not copied, so writing to the result writes to the input. Other
  // objects get a new map.
  if (value.isHash()) return value;
  // A point is held inline in the value, so its two coordinates are written out by hand.
  if (value.isPoint()) {
    rt::Point p = value.pointValue();
    auto h = Dict::makeHash();
    h->set(ORV_SYM("x"), Value(p.x));
    h->set(ORV_SYM("y"), Value(p.y));
    return Value(h);
  }
  auto h = Dict::makeHash();
  eachEntry(value, [&](Sym key, const Value& v) {
    // Only records found directly under a converted value are converted further. Maps, arrays and
    // instances are stored as they are and stay shared with the input.
    h->set(key, deep && v.isRecord() ? toHashOf(v, true, depth + 1) : v);
  });
  return Value(h);
}

Value toAnonymousOf(const Value& value, int depth) {
  checkDepth(depth);
  // The reverse direction of `toHashOf`, but always deep: trees become new records and iterables
  // new arrays. Anything else, such as an instance that cannot be iterated, is passed through and
  // stays shared.
  if (value.isTree()) {
    auto r = Dict::makeRecord();
    eachEntry(value, [&](Sym key, const Value& v) { r->set(key, toAnonymousOf(v, depth + 1)); });
    return Value(r);
  }
  if (rt::isIterable(value)) {
    auto a = Array::make();
    rt::forEachItem(value, [&](const Value& v) { a->push(toAnonymousOf(v, depth + 1)); });
    return Value(a);
  }
  return value;
}

/// One path step; see `Dynamo::dig`.
Value stepInto(const Value& holder, const Value& key) {
  // Null in, null out: this is what lets a long path run through a missing branch without an
  // error.
  if (holder.isNull() || key.isNull()) return {};
  // A key that is not an atom is a query, so a path can hold a step such as {id: 5}. Such a step
  // answers the {key, item} record of `querySingle`, and the next step must go on from there,
  // usually with "item".
  if (!key.isAtom()) return Dynamo::querySingle(holder, key);
  switch (holder.kind()) {
    case Kind::Hash:
      if (!key.isString()) throw rt::Error("Invalid cast");
      return holder.dict()->get(key.sym());
    case Kind::Array: {
      // A negative index is caught before the cast to `size_t`, which would turn it into a huge
      // position.
      int32_t i = intFrom(key);
      return i < 0 ? Value() : holder.array()->get(static_cast<size_t>(i));
    }
    case Kind::IntHash:
      return holder.intHash()->get(intFrom(key));
    case Kind::Instance:
      // Data objects answer through their own `lookup`; `keep` holds the object while that code
      // runs. An instance without the interface goes on to the plain field read below.
      if (IData* data = dataOf(holder)) {
        if (!key.isString()) throw rt::Error("Invalid cast");
        Value keep = holder;
        return data->lookup(key.sym());
      }
      break;
    default:
      break;
  }
  // Records, class values, lists and other objects are read by field name, with a non-String key
  // turned into its text first.
  return rt::getField(holder, keyFrom(key));
}

Value walkPath(const Value& holder, const std::vector<Value>& parts, const Value& getter) {
  size_t n = parts.size();
  // With a getter the last part is not walked: the walk stops one step early and the getter
  // receives the holder reached and the final key. For a.b.c it is called with the value at a.b
  // and "c".
  if (!getter.isNull() && n > 0) --n;
  Value cur = holder;
  for (size_t i = 0; i < n; ++i) cur = stepInto(cur, parts[i]);
  if (getter.isNull()) return cur;
  return getter(cur, parts.empty() ? Value() : parts.back());
}

template <class F>
void visitLeaves(const Value& node, F& f, int depth) {
  // Nulls are passed over, arrays, lists, maps and records are opened, and the rest counts as a
  // leaf. That includes integer-keyed maps and instances, even iterable ones, which `copyTree`
  // would open.
  checkDepth(depth);
  switch (node.kind()) {
    case Kind::Null:
      return;
    case Kind::Array:
    case Kind::List:
      rt::forEachItem(node, [&](const Value& v) { visitLeaves(v, f, depth + 1); });
      return;
    case Kind::Hash:
    case Kind::Record:
      eachEntry(node, [&](Sym, const Value& v) { visitLeaves(v, f, depth + 1); });
      return;
    default:
      f(node);
  }
}

template <class F>
Value copyTree(const Value& node, F& leaf, int depth) {
  checkDepth(depth);
  // The copy normalises its containers: maps and records both become maps, and other iterables
  // become lists, so an array does not come back as an array.
  if (node.isTree()) {
    auto h = Dict::makeHash();
    eachEntry(node, [&](Sym key, const Value& v) { h->set(key, copyTree(v, leaf, depth + 1)); });
    return Value(h);
  }
  if (!node.isNull() && rt::isIterable(node)) {
    auto l = List::make();
    rt::forEachItem(node, [&](const Value& v) { l->add(copyTree(v, leaf, depth + 1)); });
    return Value(l);
  }
  // Null nodes reach `leaf` too, unlike in `visitLeaves`, so a mapping function given to `mapTree`
  // must accept null.
  return leaf(node);
}

/// Stable merge sort that stays within bounds whatever the comparison answers; the object
/// model's ordering is not a strict weak ordering across kinds, which std::sort does not allow.
template <class Less>
void mergeSort(std::vector<Value>& v, Less less) {
  std::vector<Value> buf(v.size());
  // Runs of 1, 2, 4, ... items are merged pairwise. With five items the first pass merges
  // positions 0-1 and 2-3 and copies 4, the second merges 0-3, and the third brings in position 4.
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      // Both bounds are cut to the size, so a last run that is short or has no partner is merely
      // copied.
      size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) buf[k++] = v[i++];
      while (j < hi) buf[k++] = v[j++];
    }
    // The merged pass becomes the input of the next one; the old contents in `buf` are overwritten
    // completely.
    v.swap(buf);
  }
}

/// The byte offset of `count` UTF-8 characters into s, never past its end.
size_t utf8Offset(const std::string& s, int64_t count) {
  // The width of a character is read from its first byte alone. In "añb" two characters give
  // offset 3, because "ñ" takes two bytes. A count of zero or less gives 0.
  size_t off = 0;
  for (int64_t i = 0; i < count && off < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[off]);
    if (c < 0x80) {
      off += 1;
    } else if (c < 0xC0) {
      // Bytes 0x80 to 0xBF only continue a character, so meeting one where a character should
      // start means the text is broken.
      throw rt::Error("Invalid UTF-8 character");
    } else if (c < 0xE0) {
      off += 2;
    } else if (c < 0xF0) {
      off += 3;
    } else {
      off += 4;
    }
  }
  // A lead byte near the end may announce more bytes than remain.
  return std::min(off, s.size());
}

Value combineFrom(const std::string& prefix, const std::vector<Value>& parts, size_t index,
                  const std::string& separator) {
  // The index doubles as the recursion depth, which bounds the number of parts as well.
  checkDepth(static_cast<int>(index));
  auto result = List::make();
  // The end of the parts, or a null part, closes the string built so far; parts after a null are
  // ignored.
  if (index >= parts.size() || parts[index].isNull()) {
    result->add(Value(prefix));
    return Value(result);
  }
  // Every choice at this position is joined with every result of the positions after it. [["a",
  // "b"], ["x", "y"]] with "-" yields a-x, a-y, b-x and b-y, though not necessarily in that order.
  // A position with no choices yields no strings at all.
  rt::forEachItem(parts[index], [&](const Value& choice) {
    std::string s = rt::toString(choice);
    // The separator is left out next to an empty piece, so an empty choice makes a part optional
    // without leaving a stray separator.
    std::string joined = prefix + (prefix.empty() || s.empty() ? "" : separator) + s;
    Value below = combineFrom(joined, parts, index + 1, separator);
    for (const Value& v : below.list()->items()) result->push(v);
  });
  return Value(result);
}

}  // namespace

// ---- Access and merging

Value Dynamo::get(const Value& holder, Sym key) {
  // Maps and records first: they are what constructors read their parameters from.
  if (Dict* d = holder.dict()) return d->get(key);
  // Entities answer through `lookup` instead of their declared members. `keep` holds the entity in
  // case the lookup releases it.
  if (IEntity* e = entityOf(holder)) {
    Value keep = holder;
    return e->lookup(key);
  }
  return rt::getField(holder, key);
}

Value Dynamo::getWithDefault(const Value& holder, Sym key, const Value& dflt) {
  return withDefault(get(holder, key), dflt);
}

// Only null is replaced: false, 0 and an empty String are values and stay.
Value Dynamo::withDefault(const Value& value, const Value& dflt) { return value.isNull() ? dflt : value; }

bool Dynamo::ifExists(const Value& holder, Sym key, const Value& f) {
  Value v = get(holder, key);
  // A key that holds null counts as missing, in contrast to `hasField`, which finds such a key in
  // a map.
  if (v.isNull()) return false;
  if (!f.isNull()) f(v);
  return true;
}

bool Dynamo::ifExist(const Value& holder, const Value& keys, const Value& f) {
  std::vector<Value> values;
  // The callback's true means "missing" and ends the walk at the first gap, so the keys after it
  // are not read.
  bool missing = anyItem(keys, [&](const Value& k) {
    Value v = get(holder, keyFrom(k));
    if (v.isNull()) return true;
    values.push_back(std::move(v));
    return false;
  });
  if (missing) return false;
  // `f` gets the values as separate arguments in the order of the keys, and is called only once
  // all of them have been found.
  if (f.isFunction()) f(Args(values));
  return true;
}

// The answer tells whether the holder accepted the write. A null holder or a null key on a map,
// record or entity answers true although nothing is written; atoms, functions, enum values and
// points answer false.
bool Dynamo::set(const Value& holder, Sym key, const Value& value) {
  switch (holder.kind()) {
    case Kind::Null:
      return true;
    case Kind::Hash:
    case Kind::Record:
      if (!key.isNull()) holder.dict()->set(key, value);
      return true;
    case Kind::Bool:
    case Kind::Int:
    case Kind::Float:
    case Kind::Function:
    case Kind::Enum:
      return false;
    case Kind::Point:
      // A point is a value: writing a coordinate here could not reach the caller's copy (`merge` answers the new point).
      return false;
    case Kind::Instance:
      if (IEntity* e = entityOf(holder)) {
        if (key.isNull()) return true;
        Value keep = holder;
        // The entity's verdict decides: only a refusal counts as not accepted.
        return !isInvalidVerdict(e->call(key, value));
      }
      break;
    default:
      break;
  }
  // Other holders take only the fields they already have, so this call cannot add one to an
  // instance or a class value.
  if (!rt::hasField(holder, key)) return false;
  rt::setField(holder, key, value);
  return true;
}

std::vector<Sym> Dynamo::keyList(const Value& holder) {
  if (holder.isHash()) {
    std::vector<Sym> out;
    out.reserve(holder.dict()->size());
    for (const auto& e : holder.dict()->entries()) out.push_back(e.key);
    return out;
  }
  return rt::fieldNames(holder);
}

Value Dynamo::keys(const Value& holder) {
  // The keys are copied before the iterator is made, so the holder may change while the caller is
  // still iterating.
  std::vector<Value> out;
  for (Sym k : keyList(holder)) out.emplace_back(k);
  return Value(rt::VectorIterator::make(std::move(out)));
}

Value Dynamo::fields(const Value& holder) {
  auto out = Array::make();
  for (Sym k : keyList(holder)) out->push(Value(k));
  return Value(out);
}

void Dynamo::iterate(const Value& holder, const std::function<void(Sym, const Value&)>& f) { eachEntry(holder, f); }

void Dynamo::iterate(const Value& holder, const Value& f) {
  eachEntry(holder, [&](Sym key, const Value& v) { f(Value(key), v); });
}

bool Dynamo::hasField(const Value& holder, Sym key) {
  // For a map the entry itself counts, even when its value is null.
  if (holder.isHash()) return holder.dict()->exists(key);
  if (!isObj(holder)) return false;
  return rt::hasField(holder, key);
}

Value Dynamo::call(const Value& holder, Sym key, const Value& args) {
  if (key.isNull()) return {};
  // An entity receives `args` whole, as the value sent to the key; the unpacking of arrays below
  // applies only to functions found in other holders.
  if (IEntity* e = entityOf(holder)) {
    Value keep = holder;
    return e->call(key, args);
  }
  Value f;
  switch (holder.kind()) {
    case Kind::Hash:
    case Kind::Record: {
      // A missing key, like a value that is not a function, answers null without an error, so
      // callers cannot tell it from a function that answered null.
      const Value* v = holder.dict()->find(key);
      if (!v) return {};
      f = *v;
      break;
    }
    default:
      if (!isObj(holder) || !rt::hasField(holder, key)) return {};
      f = rt::getField(holder, key);
  }
  if (!f.isFunction()) return {};
  // An array is spread into separate arguments, copied first so that the function may change it.
  // Any other value is passed as one argument, and so is null: the function then gets one null,
  // not an empty call. To pass an array itself, wrap it in another one.
  if (Array* a = args.array()) {
    std::vector<Value> list = a->items();
    return f(Args(list));
  }
  return f(Args(&args, 1));
}

Value Dynamo::keyOf(const Value& holder, const Value& value) {
  // A map answers the first key whose value is equal; other holders are searched as sequences and
  // answer a position counted from 0. Null means not found in both cases.
  if (holder.isHash()) {
    for (const auto& e : holder.dict()->entries())
      if (rt::dynEquals(e.value, value)) return Value(e.key);
    return {};
  }
  int32_t index = 0;
  bool found = anyItem(holder, [&](const Value& v) {
    if (rt::dynEquals(v, value)) return true;
    ++index;
    return false;
  });
  return found ? Value(index) : Value();
}

Value Dynamo::singleKey(Sym key, const Value& value) {
  auto h = Dict::makeHash();
  // A null key gives an empty map, not a map with a null key.
  if (!key.isNull()) h->set(key, value);
  return Value(h);
}

bool Dynamo::isSingleKeyHash(const Value& value) {
  // A map with one key whose value is null does not qualify, while for a record or class value
  // only the number of fields counts.
  if (value.isHash()) return value.dict()->size() == 1 && !value.dict()->entries()[0].value.isNull();
  if (isRecordLike(value)) return rt::fieldNames(value).size() == 1;
  return false;
}

bool Dynamo::isAnonymous(const Value& value) { return isRecordLike(value); }

bool Dynamo::isAtomic(const Value& value) { return value.isAtom(); }

bool Dynamo::isIterable(const Value& value) { return rt::isIterable(value); }

Value Dynamo::getEnumData(const Value& value, Sym caseName) {
  rt::EnumValue* e = value.enumValue();
  // Null means the wrong case or no enum value at all; a matching case without arguments gives an
  // empty array, so the two can be told apart.
  if (!e || e->caseName() != caseName) return {};
  return Value(Array::make(e->args()));
}

Value Dynamo::exclude(const Value& holder, const Value& keys) {
  // The keys are read into a vector once, because they are searched for each entry and an iterator
  // could be walked only once.
  std::vector<Value> excluded;
  if (!keys.isNull()) excluded = rt::itemsOf(keys);
  auto out = Dict::makeHash();
  eachEntry(holder, [&](Sym key, const Value& v) {
    if (!holds(excluded, Value(key))) out->set(key, v);
  });
  return Value(out);
}

Value Dynamo::extract(const Value& holder, const Value& keys) {
  auto out = Dict::makeHash();
  if (keys.isNull() || !isObj(holder)) return Value(out);
  rt::forEachItem(keys, [&](const Value& k) {
    Sym key = keyFrom(k);
    if (key.isNull()) return;
    if (Dict* d = holder.dict()) {
      // Absent keys are left out of the result instead of being entered as null, so its size tells
      // how many were found. A present key with a null value is copied.
      if (const Value* v = d->find(key)) out->set(key, *v);
    } else if (rt::hasField(holder, key)) {
      out->set(key, rt::getField(holder, key));
    }
  });
  return Value(out);
}

Value Dynamo::merge(const Value& target, const Value& source) {
  // The target is changed in place and also answered, so its other owners see the merge. Only a
  // point comes back as a changed copy.
  if (source.isNull() || !isObj(target)) return target;
  if (Dict* d = target.dict()) {
    // A map takes every key; a record creates missing fields.
    eachEntry(source, [&](Sym key, const Value& v) { d->set(key, v); });
    return target;
  }
  // A class instance (or a class value) takes only the members it declares. A point is a value, so
  // the merged point is the answer.
  Value result = target;
  // `setField` works on `result`, not on `target`: for an instance both name the same object, but
  // a point is changed only inside this local value.
  eachEntry(source, [&](Sym key, const Value& v) {
    if (rt::hasField(result, key)) rt::setField(result, key, v);
  });
  return result;
}

Value Dynamo::mergeTrees(const Value& trees, const Value& deep) {
  bool d = flag(deep, false);
  auto result = Dict::makeHash();
  // A tree is taken as a single source and any other object as a sequence of sources, in which
  // later ones win over earlier ones and nulls are skipped.
  if (trees.isTree()) {
    mergeInto(*result, trees, d, 0);
  } else if (isObj(trees)) {
    rt::forEachItem(trees, [&](const Value& t) {
      if (!t.isNull()) mergeInto(*result, t, d, 0);
    });
  }
  return Value(result);
}

Value Dynamo::m(const Value& defaults, const Value& params, const Value& deep) {
  // `deep` is on by default here and off in `mergeTrees`. Parameters are merged after the
  // defaults, so they win, and neither input is changed: m({a: 1, b: 2}, {b: 3}) gives {a: 1, b:
  // 3}.
  bool d = flag(deep, true);
  auto result = Dict::makeHash();
  if (!defaults.isNull()) mergeInto(*result, defaults, d, 0);
  if (!params.isNull()) mergeInto(*result, params, d, 0);
  return Value(result);
}

Value Dynamo::eMerge(const Value& target, const Value& source, const Value& except) {
  if (!isObj(target) || source.isNull()) return target;
  Value tree;
  if (source.isTree()) {
    tree = source;
  } else {
    std::vector<Value> items = rt::itemsOf(source);
    if (items.empty()) {
      tree = Value(Dict::makeHash());
    } else if (items.size() == 1) {
      // A single item is used without copying, which does no harm because `tree` is only read from
      // here on by this function. Several items are merged into a new map, later ones winning.
      tree = items[0];
    } else {
      tree = Value(Dict::makeHash());
      for (const Value& item : items) merge(tree, item);
    }
  }
  // A data object takes the whole tree in one `apply`, so it sees the changes together and not key
  // by key; `except` plays no part on this route.
  if (IData* data = dataOf(target)) {
    Value keep = target;
    data->apply(tree);
    return target;
  }
  // For instances `except` has a second effect: once it is given, even as an empty list, keys the
  // target does not have are skipped. Without it they go straight to `setField`.
  bool checked = !except.isNull();
  std::vector<Value> excluded;
  if (checked) excluded = rt::itemsOf(except);
  if (Dict* d = target.dict()) {
    eachEntry(tree, [&](Sym key, const Value& v) {
      if (!holds(excluded, Value(key))) d->set(key, v);
    });
    return target;
  }
  Value result = target;
  eachEntry(tree, [&](Sym key, const Value& v) {
    if (holds(excluded, Value(key))) return;
    if (checked && !rt::hasField(result, key)) return;
    rt::setField(result, key, v);
  });
  return result;
}

Value Dynamo::concatenateUnique(const Value& a, const Value& b) {
  auto out = List::make();
  addAllUnique(*out, a);
  addAllUnique(*out, b);
  return Value(out);
}

bool Dynamo::pushUnique(const Value& container, const Value& item) {
  // Answers false when an equal item is already there. A container that cannot be iterated skips
  // this test and gets the item through `push`.
  if (rt::isIterable(container) && anyItem(container, [&](const Value& v) { return rt::dynEquals(v, item); }))
    return false;
  push(container, item);
  return true;
}

Value Dynamo::listUnique(const Value& iterable) {
  auto out = List::make();
  rt::forEachItem(iterable, [&](const Value& v) { addUnique(*out, v); });
  return Value(out);
}

void Dynamo::push(const Value& container, const Value& item) {
  if (Array* a = container.array()) {
    a->push(item);
    return;
  }
  if (List* l = container.list()) {
    l->add(item);
    return;
  }
  // Other objects may offer their own `push` member; without one the call fails with an error that
  // names the container.
  if (isObj(container)) {
    Value f = rt::getField(container, ORV_SYM("push"));
    if (f.isFunction()) {
      f(item);
      return;
    }
  }
  throw rt::Error("There is no push method in " + rt::toString(container));
}

Value Dynamo::toHash(const Value& value, const Value& deep) { return toHashOf(value, flag(deep, true), 0); }

Value Dynamo::toAnonymous(const Value& value) { return toAnonymousOf(value, 0); }

// ---- Sequences, strings and iterables

Value Dynamo::array(const Value& iterable) { return Value(Array::make(rt::itemsOf(iterable))); }

Value Dynamo::genArray(const Value& iterable, const Value& f) {
  auto out = Array::make();
  // The items are collected before `f` is called, so `f` may change the source without disturbing
  // the walk.
  for (const Value& v : rt::itemsOf(iterable)) out->push(f(v));
  return Value(out);
}

Value Dynamo::genHash(const Value& keys, const Value& f) {
  auto out = Dict::makeHash();
  // `f` gets the original key value, not its text form. Keys with the same text share one entry,
  // and the last one wins.
  for (const Value& k : rt::itemsOf(keys)) out->set(keyFrom(k), f(k));
  return Value(out);
}

Value Dynamo::iteratorToArray(const Value& iterator) {
  auto out = Array::make();
  drain(iterator, [&](const Value& v) { out->push(v); });
  return Value(out);
}

Value Dynamo::iteratorToList(const Value& iterator) {
  auto out = List::make();
  drain(iterator, [&](const Value& v) { out->add(v); });
  return Value(out);
}

Value Dynamo::reversedList(const Value& iterable) {
  auto out = List::make();
  // `push` puts each item in front of the ones before it, while `add` appends; this alone reverses
  // the order.
  rt::forEachItem(iterable, [&](const Value& v) { out->push(v); });
  return Value(out);
}

Value Dynamo::siList(const Value& value) {
  auto out = List::make();
  out->add(value);
  return Value(out);
}

Value Dynamo::first(const Value& iterable) {
  if (iterable.isNull()) return {};
  Value found;
  anyItem(iterable, [&](const Value& v) {
    found = v;
    // Stops after one item, so the rest of an iterator is not used up. A first item that is null
    // looks the same as an empty source.
    return true;
  });
  return found;
}

Value Dynamo::iterLast(const Value& iterable) {
  Value last;
  rt::forEachItem(iterable, [&](const Value& v) { last = v; });
  return last;
}

bool Dynamo::hasSingleItem(const Value& iterable) {
  if (iterable.isNull()) return false;
  int count = 0;
  // Stops at the second item, which is enough to decide and lets the test end early on long
  // sources.
  anyItem(iterable, [&](const Value&) { return ++count > 1; });
  return count == 1;
}

Value Dynamo::listOrArray(const Value& value) { return value.isListLike() ? value : Value(); }

Value Dynamo::asDArray(const Value& value) { return value; }

Value Dynamo::rangedSeq(int from, int to) {
  std::vector<Value> items;
  // `from` is included and `to` is not: rangedSeq(3, 6) gives 3, 4, 5, and an equal or lower `to`
  // gives an empty array. The subtraction is done in 64 bits because the distance between two ints
  // may not fit in one.
  if (from < to) items.reserve(static_cast<size_t>(static_cast<int64_t>(to) - from));
  for (int64_t i = from; i < to; ++i) items.emplace_back(static_cast<int32_t>(i));
  return Value(Array::make(std::move(items)));
}

Value Dynamo::rearrange(const Value& source, const Value& indices) {
  if (!source.isListLike()) throw rt::Error("Invalid cast");
  auto out = Array::make();
  // Indices may repeat or leave items out, and the result is as long as the index list. For [a, b,
  // c] the indices 2, 0, -1 give [c, a, null].
  rt::forEachItem(indices, [&](const Value& index) {
    int32_t i = intFrom(index);
    if (Array* a = source.array()) {
      out->push(i < 0 ? Value() : a->get(static_cast<size_t>(i)));
    } else {
      const auto& items = source.list()->items();
      out->push(i < 0 || static_cast<size_t>(i) >= items.size() ? Value() : items[static_cast<size_t>(i)]);
    }
  });
  return Value(out);
}

Value Dynamo::or_(const Value& arrayLike) {
  if (!isObj(arrayLike)) return {};
  Value length = rt::getField(arrayLike, ORV_SYM("length"));
  // Without a numeric `length` nothing is searched, and items at or beyond it are ignored even if
  // they exist.
  if (!length.isNumber()) return {};
  double n = length.floatValue();
  auto firstOf = [&](const auto& items) -> Value {
    for (size_t i = 0; i < items.size() && static_cast<double>(i) < n; ++i)
      if (!items[i].isNull()) return items[i];
    return {};
  };
  if (Array* a = arrayLike.array()) return firstOf(a->items());
  if (List* l = arrayLike.list()) return firstOf(l->items());
  if (Dict* d = arrayLike.dict()) {
    // An array-like record holds its items under "0", "1", ...: the lowest such field wins.
    int64_t best = -1;
    Value found;
    for (const auto& e : d->entries()) {
      const std::string& k = e.key.str();
      // The limit of ten characters keeps the number well within what `stoll` can hold, as it
      // would throw on overflow.
      if (k.empty() || k.size() > 10 || e.value.isNull()) continue;
      if (!std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      // "01" is not the text form of an index, so only "0" itself may begin with a zero.
      if (k.size() > 1 && k[0] == '0') continue;
      int64_t i = std::stoll(k);
      // Entries come in the record's own order, not by number, so the lowest index is tracked.
      // {length: 3, "2": x, "0": null, "1": y} first takes x, skips the null and ends with y.
      if (static_cast<double>(i) < n && (best < 0 || i < best)) {
        best = i;
        found = e.value;
      }
    }
    return found;
  }
  return {};
}

Value Dynamo::without(const Value& iterable, const Value& value) {
  auto out = List::make();
  rt::forEachItem(iterable, [&](const Value& v) {
    if (!rt::dynEquals(v, value)) out->add(v);
  });
  return Value(out);
}

bool Dynamo::killIfAny(const Value& container, const Value& value) {
  if (Array* a = container.array()) {
    int i = a->indexOf(value);
    if (i < 0) return false;
    // Only the first equal item is removed; later duplicates stay.
    a->splice(static_cast<size_t>(i), 1);
    return true;
  }
  if (List* l = container.list()) return l->remove(value);
  throw rt::Error("Removing not supported");
}

bool Dynamo::contains(const Value& a, const Value& b, const Value& exact) {
  if (a.isNull() || b.isNull()) return false;
  std::vector<Value> as = rt::itemsOf(a), bs = rt::itemsOf(b);
  // With `exact` the sizes must be equal; otherwise `a` may be longer but not shorter. Items are
  // then looked up one by one, so a single item of `a` can answer for several equal ones in `b`:
  // [1, 2, 3] contains [1, 1].
  if (as.size() != bs.size() && (flag(exact, false) || bs.size() > as.size())) return false;
  return std::all_of(bs.begin(), bs.end(), [&](const Value& v) { return holds(as, v); });
}

Value Dynamo::difference(const Value& a, const Value& b) {
  auto remaining = List::make(), common = List::make(), absent = List::make();
  rt::forEachItem(a, [&](const Value& v) { remaining->add(v); });
  rt::forEachItem(b, [&](const Value& v) {
    // Each match uses up one item of `a`, so duplicates are counted. For a = [1, 1, 2] and b = [1,
    // 3] the result is unique [1, 2], common [1] and absent [3].
    if (remaining->remove(v)) {
      common->add(v);
    } else {
      absent->add(v);
    }
  });
  auto r = Dict::makeRecord();
  r->set(ORV_SYM("unique"), Value(remaining));
  r->set(ORV_SYM("common"), Value(common));
  r->set(ORV_SYM("absent"), Value(absent));
  return Value(r);
}

bool Dynamo::subSequence(const Value& a, const Value& b) {
  std::vector<Value> as = rt::itemsOf(a), bs = rt::itemsOf(b);
  // An empty `b` is part of any sequence, even of an empty `a`, so this test must come before the
  // next one.
  if (bs.empty()) return true;
  if (as.empty()) return false;
  // Only the first occurrence of b's first item is tried.
  size_t start = 0;
  while (start < as.size() && !rt::dynEquals(as[start], bs[0])) ++start;
  if (start == as.size()) return false;
  // The items must stand next to each other: [1, 2, 3] holds [2, 3] but not [1, 3].
  for (size_t j = 1; j < bs.size(); ++j) {
    size_t i = start + j;
    if (i >= as.size() || !rt::dynEquals(as[i], bs[j])) return false;
  }
  return true;
}

bool Dynamo::matchASymbol(const Value& iterable, const std::string& s) {
  return anyItem(iterable, [&](const Value& v) { return rt::toString(v) == s; });
}

Value Dynamo::matchPair(const Value& x, const Value& items, const Value& score) {
  std::vector<Value> all = rt::itemsOf(items);
  // The search needs a starting candidate, so an empty list or a null in first place gives no
  // partner.
  if (all.empty() || all[0].isNull()) return {};
  Value candidate = all[0];
  size_t from = 1;
  // `x` cannot be its own partner. When it stands first, the second item starts as the candidate
  // and the loop runs from 0, which costs nothing because `x` and the candidate are skipped there.
  if (rt::dynEquals(candidate, x)) {
    if (all.size() < 2 || all[1].isNull()) return {};
    candidate = all[1];
    from = 0;
  }
  double best = rt::numericValue(score(candidate, x));
  for (size_t i = from; i < all.size(); ++i) {
    const Value& item = all[i];
    if (rt::dynEquals(item, x) || rt::dynEquals(item, candidate)) continue;
    double s = rt::numericValue(score(item, x));
    // The comparison is strict, so on equal scores the earlier item stays. With x = 3, items [3,
    // 5, 9] and the negative distance as the score, 5 scores -2 and 9 scores -6, so 5 is answered.
    if (s > best) {
      candidate = item;
      best = s;
    }
  }
  return candidate;
}

Value Dynamo::ordered(const Value& iterator, const Value& order) {
  // Positions come from the order's items; a map's keyOf answers keys, not positions, so nothing is listed.
  std::vector<Value> listed;
  if (!order.isHash()) listed = rt::itemsOf(order);
  std::vector<Value> slots;
  auto result = List::make();
  drain(iterator, [&](const Value& item) {
    auto at = std::find_if(listed.begin(), listed.end(), [&](const Value& o) { return rt::dynEquals(o, item); });
    if (at == listed.end()) {
      result->add(item);
      return;
    }
    auto k = static_cast<size_t>(at - listed.begin());
    // Slots are indexed by position in `order` and grow only as far as needed; positions without
    // an item stay null and are skipped below. If two items equal the same order entry, the later
    // one takes the slot.
    if (slots.size() <= k) slots.resize(k + 1);
    slots[k] = item;
  });
  // Walked from the back because `push` puts items in front. For the order [a, b, c] and the items
  // c, z, a the list starts as [z], becomes [c, z] and ends as [a, c, z].
  for (size_t i = slots.size(); i-- > 0;)
    if (!slots[i].isNull()) result->push(slots[i]);
  return Value(result);
}

int Dynamo::rankedCompare(const Value& a, const Value& b, const Value& order) {
  std::vector<Value> listed = rt::itemsOf(order);
  auto rank = [&](const Value& v) {
    // Values are ranked by their text form, so the order has to list Strings. An unlisted value
    // gets -1: it comes before all listed ones and equals any other unlisted value.
    Value text(rt::toString(v));
    for (size_t i = 0; i < listed.size(); ++i)
      if (rt::dynEquals(listed[i], text)) return static_cast<int64_t>(i);
    return int64_t{-1};
  };
  int64_t ia = rank(a), ib = rank(b);
  if (ia == ib) return 0;
  return ia < ib ? -1 : 1;
}

Value Dynamo::zip(const Value& keys, const Value& values) {
  auto out = Dict::makeHash();
  Ref<rt::Iterator> k = rt::iteratorOf(keys), v = rt::iteratorOf(values);
  // Ends with the shorter side: keys a, b, c with the values 1, 2 give {a: 1, b: 2}. A repeated
  // key keeps its last value.
  while (k->hasNext() && v->hasNext()) {
    Value key = k->next();
    out->set(key.isString() ? key.sym() : Sym(rt::toString(key)), v->next());
  }
  return Value(out);
}

Value Dynamo::unzip(const Value& holder) {
  auto ks = Array::make(), vs = Array::make();
  eachEntry(holder, [&](Sym key, const Value& v) {
    // Both arrays are filled in the same step, so a key and its value always share an index.
    ks->push(Value(key));
    vs->push(v);
  });
  auto r = Dict::makeRecord();
  r->set(ORV_SYM("keys"), Value(ks));
  r->set(ORV_SYM("values"), Value(vs));
  return Value(r);
}

Value Dynamo::map(const Value& holder, const Value& f) {
  auto out = Dict::makeHash();
  // Keys stay and only values are replaced; the holder is not changed, and a record or instance
  // also comes back as a map.
  eachEntry(holder, [&](Sym key, const Value& v) { out->set(key, f(Value(key), v)); });
  return Value(out);
}

Value Dynamo::combine(const Value& items, const Value& separator) {
  std::string sep = separator.isNull() ? std::string() : rt::toString(separator);
  return combineFrom(std::string(), rt::itemsOf(items), 0, sep);
}

std::string Dynamo::compact(const Value& value, const Value& separator) {
  std::string sep = separator.isNull() ? std::string("|") : rt::toString(separator);
  std::vector<Value> items;
  // A map is tested first so that it is always written as key:value pairs, never as bare items.
  // {b: 2, a: 1} becomes "b:2" and "a:1", which are sorted before joining, so insertion order does
  // not affect the text.
  if (!value.isHash() && rt::isIterable(value)) {
    items = rt::itemsOf(value);
  } else {
    eachEntry(value, [&](Sym key, const Value& v) { items.emplace_back(key.str() + ":" + rt::toString(v)); });
  }
  // Nulls go last; everything else follows the object model's ordering.
  mergeSort(items, [](const Value& a, const Value& b) {
    // These two tests must stay in this order: with null on both sides the answer has to be false,
    // as an item is not less than its equal.
    if (a.isNull()) return false;
    if (b.isNull()) return true;
    return rt::compare(a, b) < 0;
  });
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += rt::toString(items[i]);
  }
  return out;
}

std::string Dynamo::substrUtf8(const std::string& s, int pos, const Value& len) {
  // A length of 0 is settled before the text is looked at, so even broken UTF-8 gives an empty
  // string here.
  if (!len.isNull() && rt::Conv<int>::from(len) == 0) return {};
  size_t start = utf8Offset(s, pos);
  // A missing or negative length means everything up to the end.
  if (len.isNull() || rt::Conv<int>::from(len) < 0) return s.substr(start);
  // The end is counted from the start of the text and in 64 bits, so a large length cannot
  // overflow. In "añb", position 1 with length 1 gives the bytes from 1 up to 3, which is "ñ". A
  // negative position shortens the piece: -2 with length 3 gives the first character only.
  size_t end = utf8Offset(s, static_cast<int64_t>(pos) + rt::Conv<int>::from(len));
  return s.substr(start, end - start);
}

std::string Dynamo::capitalizeFirst(const std::string& s) {
  if (s.empty()) return s;
  size_t length = 0;
  const char32_t first = rt::utf8::decode(s, 0, length);
  // Text that does not start with a valid character is answered unchanged.
  if (first == rt::utf8::kNotAChar) return s;
  const char32_t upper = rt::utf8::upperCase(first);
  if (upper == first) return s;
  std::string out;
  out.reserve(s.size() + 2);
  rt::utf8::append(out, upper);
  // The rest is taken from the end of the old first character; the new one may take a different
  // number of bytes, so it cannot be overwritten in place.
  out.append(s, length, std::string::npos);
  return out;
}

std::string Dynamo::cutExtension(const std::string& name) {
  // Cuts at the first dot, not the last, so "a.tar.gz" becomes "a". A name that begins with a dot
  // is kept whole, since nothing would be left of it.
  size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

Value Dynamo::multiSplit(const std::string& s, const Value& separators, const Value& drop) {
  auto out = Array::make();
  if (s.empty()) return Value(out);
  std::vector<std::string> seps;
  rt::forEachItem(separators, [&](const Value& v) { seps.push_back(rt::toString(v)); });
  bool dropSeparators = flag(drop, false);
  size_t start = 0;
  // By characters, so a separator may be any character and never matches part of another.
  for (size_t i = 0, n = 0; i < s.size(); i += n) {
    n = rt::utf8::charLength(s, i);
    std::string_view ch(s.data() + i, n);
    // One character is compared with each whole separator, so a separator of several characters
    // never matches.
    if (std::find(seps.begin(), seps.end(), ch) == seps.end()) continue;
    // Empty pieces are not produced. ",a,,b" split at "," gives "a" and "b" with the separators
    // dropped, or ",", "a", ",", ",", "b" with them kept.
    if (i > start) out->push(Value(std::string_view(s).substr(start, i - start)));
    if (!dropSeparators) out->push(Value(ch));
    start = i + n;
  }
  // Text after the last separator has nothing to end it in the loop, so it is added here.
  if (start < s.size()) out->push(Value(std::string_view(s).substr(start)));
  return Value(out);
}

namespace {

/// A new byte array holding all the bytes of `bytes` (an engine byte array), read from its start;
/// its position is left at its end. Throws "Not a byte array" for anything else.
Value byteArrayToBytes(const Value& bytes) {
  auto* source = bytes.as<platform::ByteArray>();
  if (!source) throw rt::Error("Not a byte array");
  // Reading begins at the current position, so it is set to 0 first; otherwise bytes already read
  // would be missing from the copy.
  source->setPosition(0);
  return Value(platform::ByteArray::make(source->readBytes(source->length())));
}

}  // namespace

// ---- Queries

bool Dynamo::matchQuery(const Value& item, const Value& query) {
  // Equality comes first, so an atom or an instance can be its own query. A null query accepts any
  // item.
  if (rt::dynEquals(item, query)) return true;
  if (query.isNull()) return true;
  if (!isObj(query)) return false;
  if (!query.isHash() && !isRecordLike(query)) return false;
  // A record query is turned into a map one level deep, as its values are compared whole and not
  // matched as nested queries.
  Value q = query.isHash() ? query : toHash(query, Value(false));
  const auto& wanted = q.dict()->entries();
  if (Dict* d = item.isHash() ? item.dict() : nullptr) {
    for (const auto& e : wanted) {
      // The key must be present, so a query for {a: null} does not match a map without `a`. Keys
      // the query does not name are ignored: {a: 1, b: 2} matches {a: 1}.
      const Value* v = d->find(e.key);
      if (!v || !rt::dynEquals(*v, e.value)) return false;
    }
    return true;
  }
  if (!isObj(item)) return false;
  // Records and other objects are tested field by field; `hasField` comes first, so a missing
  // field fails instead of being read as null.
  for (const auto& e : wanted)
    if (!rt::hasField(item, e.key) || !rt::dynEquals(get(item, e.key), e.value)) return false;
  return true;
}

namespace {

// Lets each query be either a function, whose null answer counts as no, or a pattern for
// `matchQuery`.
bool accepts(const Value& query, const Value& item) {
  return query.isFunction() ? truthOf(query(item)) : Dynamo::matchQuery(item, query);
}

}  // namespace

Value Dynamo::filter(const Value& iterable, const Value& query) {
  auto out = List::make();
  if (iterable.isNull()) return Value(out);
  rt::forEachItem(iterable, [&](const Value& v) {
    if (accepts(query, v)) out->add(v);
  });
  return Value(out);
}

Value Dynamo::querySingle(const Value& holder, const Value& query) {
  if (holder.isNull()) return {};
  if (holder.isTree()) {
    // The keys are listed before the first test, so a query function may change the holder. The
    // answer holds the first match in that order.
    for (Sym key : keyList(holder)) {
      Value v = get(holder, key);
      if (accepts(query, v)) return resultRecord(Value(key), v);
    }
    return {};
  }
  int32_t index = 0;
  Value found;
  bool matched = anyItem(holder, [&](const Value& v) {
    if (accepts(query, v)) {
      found = v;
      return true;
    }
    ++index;
    return false;
  });
  // A matching null item answers null, as no match does.
  if (!matched || found.isNull()) return {};
  return resultRecord(Value(index), found);
}

bool Dynamo::match(const Value& value, const Value& pattern, const Value& exact) {
  Value v = value;
  // A data object is compared by what it answers for the null key, not as an object. The rules
  // below then apply in turn, and the kind of the pattern decides which one is used.
  if (IData* data = dataOf(value)) v = data->lookup(Sym());
  if (rt::dynEquals(v, pattern)) return true;
  if (pattern.isString()) {
    // Between two Strings the pattern may occur anywhere in the value unless `exact` is set. Other
    // values must equal the pattern in full as text, so 15 matches "15" but not "5".
    if (v.isString()) return flag(exact, false) ? v.str() == pattern.str() : v.str().find(pattern.str()) != std::string::npos;
    return rt::toString(v) == pattern.str();
  }
  if (pattern.isHash()) return matchQuery(v, pattern);
  if (pattern.isFunction()) return truthOf(pattern(v));
  // Two sequences match when the value contains the items of the pattern; `exact` is handed on and
  // then also asks for equal lengths.
  if (!v.isNull() && rt::isIterable(v) && rt::isIterable(pattern)) return contains(v, pattern, exact);
  return false;
}

// ---- Trees: paths, walks and copies

Value Dynamo::dig(const Value& holder, const Value& path, const Value& getter) {
  if (Array* a = path.array()) {
    std::vector<Value> parts = a->items();  // a step may change the caller's array
    return walkPath(holder, parts, getter);
  }
  // Only Strings with a dot are split; others go straight to a single step. To reach a key that
  // itself contains a dot, pass the path as an array.
  if (path.isString() && path.sym().hasDot()) {
    // The split of a dotted key is cached on its symbol.
    const std::vector<Sym>& segments = path.sym().segments();
    std::vector<Value> parts(segments.begin(), segments.end());
    return walkPath(holder, parts, getter);
  }
  // With one step there is nothing to walk, so the getter gets the holder itself and the whole
  // path.
  return getter.isNull() ? stepInto(holder, path) : getter(holder, path);
}

std::string Dynamo::path(const Value& steps) {
  std::string out;
  bool firstStep = true;
  rt::forEachItem(steps, [&](const Value& v) {
    // The separator goes before each step except the first, so no steps give an empty string and
    // "a", "b", 3 give "a.b.3".
    if (!firstStep) out += '.';
    firstStep = false;
    out += rt::toString(v);
  });
  return out;
}

void Dynamo::iterateTree(const Value& tree, const Value& f) {
  auto visit = [&](const Value& leaf) { f(leaf); };
  visitLeaves(tree, visit, 0);
}

Value Dynamo::flatTree(const Value& tree) {
  auto out = List::make();
  // Leaves go in with `push`, so the last leaf visited stands first in the list.
  auto visit = [&](const Value& leaf) { out->push(leaf); };
  visitLeaves(tree, visit, 0);
  return Value(out);
}

Value Dynamo::mapTree(const Value& tree, const Value& f) {
  auto leaf = [&](const Value& v) { return f(v); };
  return copyTree(tree, leaf, 0);
}

Value Dynamo::clone(const Value& tree) {
  auto leaf = [](const Value& v) -> Value {
    // Values without inner state that could be copied here stay as they are. Other leaves are
    // asked for a `clone` function of their own, and those without one are shared between the tree
    // and its copy.
    if (v.isNull() || v.isAtom() || !isObj(v)) return v;
    if (!rt::hasField(v, ORV_SYM("clone"))) return v;
    Value f = rt::getField(v, ORV_SYM("clone"));
    return f.isFunction() ? f() : v;
  };
  return copyTree(tree, leaf, 0);
}

// Answers a reference, so callers can change the delimiter for the rest of the run; the reflected
// field uses this same storage.
std::string& Dynamo::PATH_DELIMITER() { return theDelimiter->text; }

// ---- Registration

const rt::ClassInfo& Dynamo::staticClass() {
  // The description is built on the first call and kept for the life of the process, since a local
  // static is initialised once.
  static const rt::ClassInfo& info = rt::defineStaticClass("Dynamo", [](rt::StaticsBuilder& c) {
    using V = const Value&;
    // Each entry fixes the name and argument types that reflective callers see, so it must follow
    // any change to a method's signature. `or_` is registered as "or", a name C++ reserves as an
    // operator.
    c.staticFieldAt("PATH_DELIMITER", []() -> std::string& { return PATH_DELIMITER(); })
        .staticMethod("get", [](V h, Sym k) { return get(h, k); })
        .staticMethod("getWithDefault", [](V h, Sym k, V d) { return getWithDefault(h, k, d); })
        .staticMethod("withDefault", [](V v, V d) { return withDefault(v, d); })
        .staticMethod("ifExists", [](V h, Sym k, V f) { return ifExists(h, k, f); })
        .staticMethod("ifExist", [](V h, V k, V f) { return ifExist(h, k, f); })
        .staticMethod("set", [](V h, Sym k, V v) { return set(h, k, v); })
        .staticMethod("keys", [](V h) { return keys(h); })
        .staticMethod("fields", [](V h) { return fields(h); })
        .staticMethod("iterate", [](V h, V f) { iterate(h, f); })
        .staticMethod("hasField", [](V h, Sym k) { return hasField(h, k); })
        .staticMethod("call", [](V h, Sym k, V a) { return call(h, k, a); })
        .staticMethod("keyOf", [](V h, V v) { return keyOf(h, v); })
        .staticMethod("singleKey", [](Sym k, V v) { return singleKey(k, v); })
        .staticMethod("isSingleKeyHash", [](V v) { return isSingleKeyHash(v); })
        .staticMethod("isAnonymous", [](V v) { return isAnonymous(v); })
        .staticMethod("isAtomic", [](V v) { return isAtomic(v); })
        .staticMethod("isIterable", [](V v) { return isIterable(v); })
        .staticMethod("getEnumData", [](V v, Sym n) { return getEnumData(v, n); })
        .staticMethod("exclude", [](V h, V k) { return exclude(h, k); })
        .staticMethod("extract", [](V h, V k) { return extract(h, k); })
        .staticMethod("merge", [](V t, V s) { return merge(t, s); })
        .staticMethod("mergeTrees", [](V t, V d) { return mergeTrees(t, d); })
        .staticMethod("m", [](V d, V p, V deep) { return m(d, p, deep); })
        .staticMethod("eMerge", [](V t, V s, V e) { return eMerge(t, s, e); })
        .staticMethod("concatenateUnique", [](V a, V b) { return concatenateUnique(a, b); })
        .staticMethod("pushUnique", [](V coll, V i) { return pushUnique(coll, i); })
        .staticMethod("listUnique", [](V i) { return listUnique(i); })
        .staticMethod("push", [](V coll, V i) { push(coll, i); })
        .staticMethod("toHash", [](V v, V d) { return toHash(v, d); })
        .staticMethod("toAnonymous", [](V v) { return toAnonymous(v); })
        .staticMethod("array", [](V i) { return array(i); })
        .staticMethod("genArray", [](V i, V f) { return genArray(i, f); })
        .staticMethod("genHash", [](V k, V f) { return genHash(k, f); })
        .staticMethod("iteratorToArray", [](V i) { return iteratorToArray(i); })
        .staticMethod("iteratorToList", [](V i) { return iteratorToList(i); })
        .staticMethod("reversedList", [](V i) { return reversedList(i); })
        .staticMethod("siList", [](V v) { return siList(v); })
        .staticMethod("first", [](V i) { return first(i); })
        .staticMethod("iterLast", [](V i) { return iterLast(i); })
        .staticMethod("hasSingleItem", [](V i) { return hasSingleItem(i); })
        .staticMethod("listOrArray", [](V v) { return listOrArray(v); })
        .staticMethod("asDArray", [](V v) { return asDArray(v); })
        .staticMethod("rangedSeq", [](int from, int to) { return rangedSeq(from, to); })
        .staticMethod("rearrange", [](V s, V i) { return rearrange(s, i); })
        .staticMethod("or", [](V a) { return or_(a); })
        .staticMethod("without", [](V i, V v) { return without(i, v); })
        .staticMethod("killIfAny", [](V coll, V v) { return killIfAny(coll, v); })
        .staticMethod("contains", [](V a, V b, V e) { return contains(a, b, e); })
        .staticMethod("difference", [](V a, V b) { return difference(a, b); })
        .staticMethod("subSequence", [](V a, V b) { return subSequence(a, b); })
        .staticMethod("matchASymbol", [](V i, std::string s) { return matchASymbol(i, s); })
        .staticMethod("matchPair", [](V x, V i, V s) { return matchPair(x, i, s); })
        .staticMethod("ordered", [](V i, V o) { return ordered(i, o); })
        .staticMethod("rankedCompare", [](V a, V b, V o) { return rankedCompare(a, b, o); })
        .staticMethod("zip", [](V k, V v) { return zip(k, v); })
        .staticMethod("unzip", [](V h) { return unzip(h); })
        .staticMethod("map", [](V h, V f) { return map(h, f); })
        .staticMethod("combine", [](V i, V s) { return combine(i, s); })
        .staticMethod("compact", [](V v, V s) { return compact(v, s); })
        .staticMethod("substrUtf8", [](std::string s, int pos, V len) { return substrUtf8(s, pos, len); })
        .staticMethod("capitalizeFirst", [](std::string s) { return capitalizeFirst(s); })
        .staticMethod("cutExtension", [](std::string s) { return cutExtension(s); })
        .staticMethod("multiSplit", [](std::string s, V seps, V drop) { return multiSplit(s, seps, drop); })
        .staticMethod("byteArrayToBytes", [](V b) { return orv::byteArrayToBytes(b); })
        .staticMethod("matchQuery", [](V i, V q) { return matchQuery(i, q); })
        .staticMethod("filter", [](V i, V q) { return filter(i, q); })
        .staticMethod("querySingle", [](V h, V q) { return querySingle(h, q); })
        .staticMethod("match", [](V v, V p, V e) { return match(v, p, e); })
        .staticMethod("dig", [](V h, V p, V g) { return dig(h, p, g); })
        .staticMethod("path", [](V s) { return path(s); })
        .staticMethod("iterateTree", [](V t, V f) { iterateTree(t, f); })
        .staticMethod("flatTree", [](V t) { return flatTree(t); })
        .staticMethod("mapTree", [](V t, V f) { return mapTree(t, f); })
        .staticMethod("clone", [](V t) { return clone(t); });
  });
  return info;
}

}  // namespace orv
