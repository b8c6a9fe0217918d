#pragma once

#include <vector>

#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/IntHash.h"
#include "runtime/Iterator.h"
#include "runtime/List.h"
#include "runtime/Value.h"

namespace orv::rt {

/// Members by name on any value: registered instances, the built-in classes (String, Array, List,
/// Hash, IntHash, Point, Iterator), records (their fields) and class values (their statics).

/// The class whose members a value exposes; null for records, class values, null, Bool, Int,
/// Float, functions and enum values.
const ClassInfo* classOf(const Value& v);

/// Reads a member: a field or property through its getter, a method as a bound function value,
/// a record's field, a class value's static. Null when there is no such member.
Value getField(const Value& holder, Sym name);

/// True when the holder has a member (or a record field, or a static) of that name.
bool hasField(const Value& holder, Sym name);

/// Writes a member through its setter, a record field (created when absent), a class value's
/// static, or a point's coordinate in place. Throws "Undeclared member <name>" for a class that
/// has no such member, and refuses what the member cannot take as `writeMember` does. Null holders
/// are ignored.
void setField(Value& holder, Sym name, const Value& value);
inline void setField(const Value& holder, Sym name, const Value& value) {
  Value h = holder;
  setField(h, name, value);
}

/// Calls a member function by name; throws "Null function call" when there is none.
Value callField(const Value& holder, Sym name, Args args = {});

/// The member names of a value: a record's fields, a class value's statics, a class instance's
/// instance members (fields and methods, base class first); empty for everything else.
std::vector<Sym> fieldNames(const Value& holder);

/// True when the value has a callable member `iterator`.
bool isIterable(const Value& v);

/// An iterator over the items of an iterable (map values for maps); throws "Missing iterator".
Ref<Iterator> iteratorOf(const Value& iterable);

/// Drives any iterator value, ours or one with dynamic `hasNext`/`next` members.
template <class F>
void drainIterator(const Value& it, F&& f) {
  if (auto* own = it.as<Iterator>()) {
    while (own->hasNext()) f(own->next());
    return;
  }
  static const Sym hasNext("hasNext"), next("next");
  if (it.isNull()) throw Error("Missing iterator");
  while (toBool(callField(it, hasNext))) f(callField(it, next));
}

/// Calls `f` with each item of an iterable, in order. Arrays and lists are walked by position, so
/// items appended during the walk are visited; maps give their values.
template <class F>
void forEachItem(const Value& iterable, F&& f) {
  switch (iterable.kind()) {
    case Kind::Array: {
      auto* a = iterable.array();
      for (size_t i = 0; i < a->size(); ++i) f(Value(a->items()[i]));
      return;
    }
    case Kind::List: {
      auto* l = iterable.list();
      for (size_t i = 0; i < l->size(); ++i) f(Value(l->items()[i]));
      return;
    }
    case Kind::Hash: {
      auto* d = iterable.dict();
      for (size_t i = 0; i < d->size(); ++i) f(Value(d->entries()[i].value));
      return;
    }
    case Kind::IntHash: {
      auto* h = iterable.intHash();
      for (size_t i = 0; i < h->size(); ++i) f(Value(h->entries()[i].value));
      return;
    }
    default:
      break;
  }
  static const Sym iteratorKey("iterator");
  if (iterable.isNull() || !getField(iterable, iteratorKey).isFunction()) throw Error("Missing iterator");
  drainIterator(callField(iterable, iteratorKey), f);
}

/// The items of an iterable, copied into a vector.
std::vector<Value> itemsOf(const Value& iterable);

}  // namespace orv::rt
