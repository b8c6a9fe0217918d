/*
 * Serves access by name to dynamic values: reading, writing, calling and listing members, and
 * walking a value's items. Each operation switches on the value's kind: points and records are
 * answered from their own data, class values from their static members, and other objects through
 * the `ClassInfo` that their `classInfo` returns. The built-in classes are registered together by
 * the first `builtin` call, and lookups after that go by path. A method read as a value becomes a
 * function object bound to its receiver, while `callField` invokes the member directly when it
 * can.
 */
#include "runtime/Reflect.h"

#include <algorithm>

#include "runtime/ClassInfo.h"
#include "runtime/Registry.h"
#include "runtime/Str.h"

namespace orv::rt {

namespace {

/// A method read by name: calls the member on its receiver. Two reads of one method of one
/// receiver are the same function (handler lists de-duplicate on this).
class BoundMethod final : public Function {
 public:
  BoundMethod(Object* self, const Member* m) : self_(self), m_(m) {}
  Value invoke(Args args) override { return m_->invoke(*self_, args); }
  // The receiver is compared by identity and the method by name: two reads of `push` from one
  // array match, reads from two arrays with equal contents do not.
  [[nodiscard]] bool sameAs(const Function& other) const override {
    auto* o = dynamic_cast<const BoundMethod*>(&other);
    return o && o->self_ == self_ && o->m_->name == m_->name;
  }

 private:
  // A strong reference, so a stored method value keeps its receiver alive.
  Ref<Object> self_;
  const Member* m_;
};

// A static method read by name. It has no receiver, so the member record alone decides sameness;
// the record is held by plain pointer and must outlive the function value.
class BoundStatic final : public Function {
 public:
  explicit BoundStatic(const StaticMember* m) : m_(m) {}
  Value invoke(Args args) override { return m_->invoke(args); }
  [[nodiscard]] bool sameAs(const Function& other) const override {
    auto* o = dynamic_cast<const BoundStatic*>(&other);
    return o && o->m_ == m_;
  }

 private:
  const StaticMember* m_;
};

// Reads the array itself, not a copy: items pushed during the walk are visited, and removing an
// earlier item shifts the rest so that one is passed over. Ask `hasNext` first, since `next`
// advances the position even at the end.
class ArrayIterator final : public Iterator {
 public:
  explicit ArrayIterator(Array* a) : a_(a) {}
  bool hasNext() override { return pos_ < a_->size(); }
  Value next() override { return a_->get(pos_++); }

 private:
  Ref<Array> a_;
  size_t pos_ = 0;
};

// Walks the list in place by index, which its deque storage allows without stepping through
// earlier items. Unlike the array iterator, `next` at the end answers null and leaves the position
// alone, so items added later are still reached.
class ListIterator final : public Iterator {
 public:
  explicit ListIterator(List* l) : l_(l) {}
  bool hasNext() override { return pos_ < l_->size(); }
  Value next() override { return pos_ < l_->size() ? l_->items()[pos_++] : Value(); }

 private:
  Ref<List> l_;
  size_t pos_ = 0;
};

/// Wraps an iterator value that only has dynamic `hasNext`/`next` members.
class DynamicIterator final : public Iterator {
 public:
  explicit DynamicIterator(Value it) : it_(std::move(it)) {}
  bool hasNext() override { return toBool(callField(it_, Sym("hasNext"))); }
  Value next() override { return callField(it_, Sym("next")); }

 private:
  Value it_;
};

// One list feeds both the method lookup in `pointField` and the registered point class. A method
// name added here also needs a branch in `pointMethod`, or calling it throws.
const std::vector<Sym>& pointNames() {
  static const std::vector<Sym> names = {Sym("x"), Sym("y"), Sym("length"), Sym("add"),
                                         Sym("subtract"), Sym("clone"), Sym("equals")};
  return names;
}

// The point arrives by value, so no method here changes the holder. `equals` answers false for an
// argument that is not a point, and a name without a branch throws, including the fields `x` and
// `y`.
Value pointMethod(Point p, Sym name, Args a) {
  if (name == Sym("add")) return Value(p.add(Conv<Point>::from(arg(a, 0))));
  if (name == Sym("subtract")) return Value(p.subtract(Conv<Point>::from(arg(a, 0))));
  if (name == Sym("clone")) return Value(p);
  if (name == Sym("equals")) return Value(arg(a, 0).isPoint() && arg(a, 0).pointValue() == p);
  throw Error("Null function call");
}

Value pointField(Point p, Sym name) {
  if (name == Sym("x")) return Value(p.x);
  if (name == Sym("y")) return Value(p.y);
  if (name == Sym("length")) return Value(p.length());
  // The plain fields have returned above, so a listed name that gets here is a method. The closure
  // copies the point: changing the holder later does not affect it, and two reads give two
  // different functions, unlike `BoundMethod`.
  if (std::find(pointNames().begin(), pointNames().end(), name) != pointNames().end())
    return Value(fn([p, name](Args a) { return pointMethod(p, name, a); }));
  return {};
}

// Copies the keys before the walk starts, so the map may be changed while its keys are being
// visited. A holder that is neither kind of map gives an empty iterator.
Value keysIterator(const Value& holder) {
  std::vector<Value> keys;
  if (auto* d = holder.dict()) {
    for (const auto& e : d->entries()) keys.emplace_back(e.key);
  } else if (auto* h = holder.intHash()) {
    for (const auto& e : h->entries()) keys.emplace_back(e.key);
  }
  return Value(VectorIterator::make(std::move(keys)));
}

std::string joinItems(const Value& seq, const Value& sep) {
  std::string s = sep.isNull() ? "," : toString(sep), out;
  // A flag is needed rather than a test for empty output, because the first item may itself print
  // as nothing: an empty text followed by "a" must join to ",a".
  bool first = true;
  forEachItem(seq, [&](const Value& v) {
    if (!first) out += s;
    first = false;
    out += toString(v);
  });
  return out;
}

const ClassInfo& defineBuiltins();

const ClassInfo& builtin(const char* path) {
  // The static initialiser runs the registration once, before the first lookup. Nothing called by
  // `defineBuiltins` may come back here, because re-entering the initialisation of a static is
  // undefined.
  static const ClassInfo& first = defineBuiltins();
  (void)first;
  // The result is dereferenced unchecked, so `path` must be exactly one of the names registered in
  // `defineBuiltins`.
  return *Registry::instance().findClass(path);
}

// Registers each built-in class under the path that `builtin` looks up. The infos are allocated
// and not deleted here, so the pointers handed out by `classInfo` stay usable. The result only
// serves to initialise the static in `builtin`.
const ClassInfo& defineBuiltins() {
  auto& reg = Registry::instance();

  auto* str = new ClassInfo("String", nullptr);
  {
    ClassBuilder<Str> c(*str);
    // Length and positions count bytes, not characters: "é" in UTF-8 has length 2, and `charAt`
    // can answer half of it.
    c.property("length", [](Str& s) { return static_cast<int>(s.str().size()); })
        .method("charAt", [](Str& s, int i) {
          return i >= 0 && static_cast<size_t>(i) < s.str().size() ? Value(s.str().substr(static_cast<size_t>(i), 1))
                                                                     : Value("");
        })
        .method("charCodeAt", [](Str& s, int i) {
          // The step through `unsigned char` keeps bytes above 127 positive where `char` is
          // signed: byte 0xC3 gives 195, not -61. An index out of range answers null.
          return i >= 0 && static_cast<size_t>(i) < s.str().size()
                     ? Value(static_cast<int>(static_cast<unsigned char>(s.str()[static_cast<size_t>(i)])))
                     : Value();
        })
        .method("indexOf", [](Str& s, std::string what, int from) {
          size_t at = s.str().find(what, static_cast<size_t>(std::max(from, 0)));
          return at == std::string::npos ? -1 : static_cast<int>(at);
        })
        .method("split", [](Str& s, std::string sep) {
          auto out = Array::make();
          // An empty separator needs its own path: `find` would match it at `start` each time and
          // the loop below would never advance. The text is cut into single bytes.
          if (sep.empty()) {
            for (char ch : s.str()) out->push(Value(std::string(1, ch)));
            return Value(out);
          }
          size_t start = 0;
          for (;;) {
            size_t at = s.str().find(sep, start);
            // The piece is pushed before the test for the end, so the tail is kept even when
            // empty: "a,b," split at "," gives three pieces, the last one empty, and a text
            // without the separator gives one.
            out->push(Value(s.str().substr(start, at == std::string::npos ? std::string::npos : at - start)));
            if (at == std::string::npos) break;
            start = at + sep.size();
          }
          return Value(out);
        })
        .method("substr", [](Str& s, Args a) {
          const std::string& t = s.str();
          int n = static_cast<int>(t.size());
          int pos = arg(a, 0).intValue();
          // A negative position counts from the end and stops at the start: for "hello", -3
          // becomes 2 and -9 becomes 0.
          if (pos < 0) pos = std::max(0, n + pos);
          // `std::string::substr` throws for a position beyond the size, so that case leaves here;
          // a position equal to the size is allowed and gives an empty text.
          if (pos > n) return Value("");
          int len = arg(a, 1).isNull() ? n - pos : arg(a, 1).intValue();
          // A negative length leaves that many bytes off the end: "hello" from 1 with -1 gives 5 -
          // 1 - 1 = 3, so "ell". A length that is too large is cut by `std::string::substr`.
          if (len < 0) len = std::max(0, n - pos + len);
          return Value(t.substr(static_cast<size_t>(pos), static_cast<size_t>(len)));
        })
        .method("substring", [](Str& s, Args a) {
          int n = static_cast<int>(s.str().size());
          // Unlike `substr`, the second argument is an end position, negatives become 0 and
          // reversed bounds are swapped: "hello" with 4 and 1 gives "ell".
          int b = std::clamp(arg(a, 0).intValue(), 0, n);
          int e = arg(a, 1).isNull() ? n : std::clamp(arg(a, 1).intValue(), 0, n);
          if (b > e) std::swap(b, e);
          return Value(s.str().substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
        })
        .method("toLowerCase", [](Str& s) {
          // Works on a copy, as strings are immutable. Only ASCII letters change, so the bytes of
          // longer UTF-8 characters pass through intact.
          std::string t = s.str();
          for (char& ch : t)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
          return t;
        })
        .method("toUpperCase", [](Str& s) {
          std::string t = s.str();
          for (char& ch : t)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
          return t;
        });
  }
  reg.add(*str);

  auto* arr = new ClassInfo("Array", nullptr);
  {
    ClassBuilder<Array> c(*arr);
    c.property("length", [](Array& a) { return static_cast<int>(a.size()); })
        .method("push", [](Array& a, Value v) {
          a.push(std::move(v));
          return static_cast<int>(a.size());
        })
        .method("pop", [](Array& a) { return a.pop(); })
        .method("shift", [](Array& a) { return a.shift(); })
        .method("unshift", [](Array& a, Value v) { a.unshift(std::move(v)); })
        .method("insert", [](Array& a, int i, Value v) { a.insert(static_cast<size_t>(std::max(i, 0)), std::move(v)); })
        .method("remove", [](Array& a, Value v) { return a.remove(v); })
        .method("indexOf", [](Array& a, Value v) { return a.indexOf(v); })
        .method("copy", [](Array& a) { return Value(Array::make(a.items())); })
        .method("concat", [](Array& a, Value other) {
          // Starts from a copy, so neither array is changed; an argument that is not an array adds
          // nothing.
          auto out = Array::make(a.items());
          if (auto* o = other.array())
            for (const auto& v : o->items()) out->push(v);
          return Value(out);
        })
        .method("slice", [](Array& a, Args args) {
          int n = static_cast<int>(a.size());
          int b = arg(args, 0).intValue(), e = arg(args, 1).isNull() ? n : arg(args, 1).intValue();
          // Negative bounds count from the end, then both are capped at the size: with four items,
          // -3 and -1 become 1 and 3 and select the second and third. Bounds that meet or cross
          // give an empty array.
          if (b < 0) b = std::max(0, n + b);
          if (e < 0) e = std::max(0, n + e);
          b = std::min(b, n);
          e = std::min(e, n);
          std::vector<Value> out;
          for (int i = b; i < e; ++i) out.push_back(a.items()[static_cast<size_t>(i)]);
          return Value(Array::make(std::move(out)));
        })
        .method("splice", [](Array& a, int pos, int len) {
          int n = static_cast<int>(a.size());
          // A negative position counts from the end, stopping at 0, and a negative length becomes
          // 0. Values past the end are passed on for `Array::splice` to handle.
          if (pos < 0) pos = std::max(0, n + pos);
          return Value(a.splice(static_cast<size_t>(pos), static_cast<size_t>(std::max(len, 0))));
        })
        .method("join", [](Array& a, Value sep) { return joinItems(Value(&a), sep); })
        .method("reverse", [](Array& a) { std::reverse(a.items().begin(), a.items().end()); })
        .method("iterator", [](Array& a) { return Value(Ref<Iterator>(new ArrayIterator(&a))); });
  }
  reg.add(*arr);

  auto* lst = new ClassInfo("List", nullptr);
  {
    ClassBuilder<List> c(*lst);
    // In `join` a null separator is replaced before `joinItems` sees it, so the comma default used
    // for arrays does not apply to lists.
    c.property("length", [](List& l) { return static_cast<int>(l.size()); })
        .method("add", [](List& l, Value v) { l.add(std::move(v)); })
        .method("push", [](List& l, Value v) { l.push(std::move(v)); })
        .method("pop", [](List& l) { return l.pop(); })
        .method("first", [](List& l) { return l.first(); })
        .method("last", [](List& l) { return l.last(); })
        .method("remove", [](List& l, Value v) { return l.remove(v); })
        .method("isEmpty", [](List& l) { return l.empty(); })
        .method("clear", [](List& l) { l.clear(); })
        .method("join", [](List& l, Value sep) { return joinItems(Value(&l), sep.isNull() ? Value("") : sep); })
        .method("iterator", [](List& l) { return Value(Ref<Iterator>(new ListIterator(&l))); });
  }
  reg.add(*lst);

  auto* hsh = new ClassInfo("Hash", nullptr);
  {
    ClassBuilder<Dict> c(*hsh);
    // Both `keys` and `iterator` walk copies taken when they are called, so a loop may set or
    // remove entries without disturbing itself, in contrast to the live iterators of arrays and
    // lists.
    c.method("get", [](Dict& d, Sym k) { return d.get(k); })
        .method("set", [](Dict& d, Sym k, Value v) { d.set(k, std::move(v)); })
        .method("exists", [](Dict& d, Sym k) { return d.exists(k); })
        .method("remove", [](Dict& d, Sym k) { return d.remove(k); })
        .method("keys", [](Dict& d) { return keysIterator(Value(&d)); })
        .method("iterator", [](Dict& d) { return Value(VectorIterator::make(itemsOf(Value(&d)))); });
  }
  reg.add(*hsh);

  auto* ih = new ClassInfo("IntHash", nullptr);
  {
    ClassBuilder<IntHash> c(*ih);
    c.method("get", [](IntHash& h, int k) { return h.get(k); })
        .method("set", [](IntHash& h, int k, Value v) { h.set(k, std::move(v)); })
        .method("exists", [](IntHash& h, int k) { return h.exists(k); })
        .method("remove", [](IntHash& h, int k) { return h.remove(k); })
        .method("keys", [](IntHash& h) { return keysIterator(Value(&h)); })
        .method("iterator", [](IntHash& h) { return Value(VectorIterator::make(itemsOf(Value(&h)))); });
  }
  reg.add(*ih);

  auto* it = new ClassInfo("Iterator", nullptr);
  {
    ClassBuilder<Iterator> c(*it);
    // Makes C++ iterators callable by name like dynamic ones. No `iterator` member is registered,
    // so a value of this class is not itself iterable.
    c.method("hasNext", [](Iterator& i) { return i.hasNext(); }).method("next", [](Iterator& i) { return i.next(); });
  }
  reg.add(*it);

  // Points are held inline by Value; this class only names their members, which Reflect serves directly.
  auto* pt = new ClassInfo("nme.geom.Point", nullptr);
  // Only name and kind are filled in. Reading, writing and calling handle points before any member
  // lookup, while `hasField` and `fieldNames` do rely on these records.
  for (Sym n : pointNames()) pt->addMember(Member{n, n == Sym("x") || n == Sym("y") ? MemberKind::Field : MemberKind::Method});
  reg.add(*pt);

  return *str;
}

}  // namespace

const ClassInfo* Str::classInfo() const { return &builtin("String"); }
const ClassInfo* Array::classInfo() const { return &builtin("Array"); }
const ClassInfo* List::classInfo() const { return &builtin("List"); }
// Records and hashes share `Dict`, but a record has no class: its members are its own keys, while
// the members of a hash are the methods registered above and its entries are reached through `get`
// and `set`.
const ClassInfo* Dict::classInfo() const { return isRecord() ? nullptr : &builtin("Hash"); }
const ClassInfo* IntHash::classInfo() const { return &builtin("IntHash"); }
const ClassInfo* Iterator::classInfo() const { return &builtin("Iterator"); }
const ClassInfo* Function::classInfo() const { return nullptr; }

const ClassInfo* classOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Point:
      return &builtin("nme.geom.Point");
    case Kind::String:
    case Kind::Array:
    case Kind::List:
    case Kind::Hash:
    case Kind::IntHash:
    case Kind::Instance:
      return v.object()->classInfo();
    // Records, functions and class values end here with no class, so callers must expect null. An
    // instance may answer null too.
    default:
      return nullptr;
  }
}

// Reading is lenient: a null holder, an unknown name or a value without a class gives null instead
// of an error, so only `hasField` tells a missing member from one that holds null.
Value getField(const Value& holder, Sym name) {
  switch (holder.kind()) {
    case Kind::Point:
      return pointField(holder.pointValue(), name);
    case Kind::Record:
      return holder.dict()->get(name);
    case Kind::Class: {
      const StaticMember* s = holder.classRef()->info().staticMember(name);
      if (!s) return {};
      if (s->kind == MemberKind::Method) return Value(Ref<Function>(new BoundStatic(s)));
      return s->get();
    }
    case Kind::String:
    case Kind::Array:
    case Kind::List:
    case Kind::Hash:
    case Kind::IntHash:
    case Kind::Instance: {
      Object* o = holder.object();
      const ClassInfo* ci = o->classInfo();
      const Member* m = ci ? ci->member(name) : nullptr;
      if (!m) return {};
      // Each read makes a new function object that holds the receiver; `sameAs` is what makes
      // repeated reads count as equal.
      if (m->kind == MemberKind::Method) return Value(Ref<Function>(new BoundMethod(o, m)));
      return m->get(*o);
    }
    default:
      return {};
  }
}

bool hasField(const Value& holder, Sym name) {
  switch (holder.kind()) {
    case Kind::Record:
      // Tests for the key, not its value, so a record field holding null still counts as present.
      return holder.dict()->exists(name);
    case Kind::Class:
      return holder.classRef()->info().staticMember(name) != nullptr;
    default: {
      const ClassInfo* ci = classOf(holder);
      return ci && ci->member(name);
    }
  }
}

// The holder is taken by reference because a point lives inside the `Value`: it is copied out,
// changed and stored back. The other kinds are changed through the object they refer to.
void setField(Value& holder, Sym name, const Value& value) {
  switch (holder.kind()) {
    case Kind::Null:
      // Writing to null is ignored silently, whereas an unknown member on a point, class or object
      // throws.
      return;
    case Kind::Point: {
      Point p = holder.pointValue();
      if (name == Sym("x")) {
        p.x = Conv<double>::from(value);
      } else if (name == Sym("y")) {
        p.y = Conv<double>::from(value);
      } else {
        throw Error("Undeclared member " + name.str());
      }
      holder = Value(p);
      return;
    }
    case Kind::Record:
      holder.dict()->set(name, value);
      return;
    case Kind::Class: {
      const StaticMember* s = holder.classRef()->info().staticMember(name);
      // Existence is tested before the setter, so an unknown name and a member without a setter
      // give different errors.
      if (!s) throw Error("Undeclared member " + name.str());
      if (!s->set) throw Error("Read-only member " + name.str());
      s->set(value);
      return;
    }
    default: {
      const ClassInfo* ci = classOf(holder);
      const Member* m = ci ? ci->member(name) : nullptr;
      // Also catches values that hold no object: they have no class, hence no member, and throw
      // before `holder.object()` is used below.
      if (!m) throw Error("Undeclared member " + name.str());
      writeMember(*holder.object(), *m, value);
    }
  }
}

Value callField(const Value& holder, Sym name, Args args) {
  switch (holder.kind()) {
    case Kind::Point:
      return pointMethod(holder.pointValue(), name, args);
    case Kind::Class: {
      const StaticMember* s = holder.classRef()->info().staticMember(name);
      // Invokes the member directly, which saves making the `BoundStatic` that `getField` would
      // return. A static that is not a method is read first and its value called.
      if (s && s->kind == MemberKind::Method) return s->invoke(args);
      return getField(holder, name)(args);
    }
    case Kind::String:
    case Kind::Array:
    case Kind::List:
    case Kind::Hash:
    case Kind::IntHash:
    case Kind::Instance: {
      Object* o = holder.object();
      const ClassInfo* ci = o->classInfo();
      const Member* m = ci ? ci->member(name) : nullptr;
      if (m && m->kind == MemberKind::Method) {
        // The method may drop the last other reference to its receiver, for example by taking it
        // out of the list that owned it; this one keeps the object alive until the call returns.
        Ref<Object> keep(o);
        return m->invoke(*o, args);
      }
      // Reached for a field that holds a function: the field's value is read and called with the
      // arguments alone, without the receiver.
      return getField(holder, name)(args);
    }
    default:
      return getField(holder, name)(args);
  }
}

// Names for a record come in the order its entries are stored; a value without a class gives an
// empty list.
std::vector<Sym> fieldNames(const Value& holder) {
  switch (holder.kind()) {
    case Kind::Record: {
      std::vector<Sym> out;
      for (const auto& e : holder.dict()->entries()) out.push_back(e.key);
      return out;
    }
    case Kind::Class:
      return holder.classRef()->info().staticNames();
    default: {
      const ClassInfo* ci = classOf(holder);
      return ci ? ci->memberNames() : std::vector<Sym>();
    }
  }
}

bool isIterable(const Value& v) {
  switch (v.kind()) {
    case Kind::Array:
    case Kind::List:
    case Kind::Hash:
    case Kind::IntHash:
      return true;
    case Kind::Null:
    // Strings and points have classes, but are ruled out here without looking at their members.
    case Kind::String:
    case Kind::Point:
      return false;
    default: {
      static const Sym iteratorKey("iterator");
      // With a class, a missing member settles the answer as no and a method as yes. A field goes
      // on to the last test, as do records and class values, where whatever is stored under the
      // name must be a function.
      if (const ClassInfo* ci = classOf(v)) {
        const Member* m = ci->member(iteratorKey);
        if (!m) return false;
        if (m->kind == MemberKind::Method) return true;
      }
      return getField(v, iteratorKey).isFunction();
    }
  }
}

// Arrays and lists are walked live, maps over a copy of their items. Anything else must supply an
// `iterator` member, whose result is used as it is when it is an `Iterator` and wrapped otherwise.
Ref<Iterator> iteratorOf(const Value& iterable) {
  switch (iterable.kind()) {
    case Kind::Array:
      return Ref<Iterator>(new ArrayIterator(iterable.array()));
    case Kind::List:
      return Ref<Iterator>(new ListIterator(iterable.list()));
    case Kind::Hash:
    case Kind::IntHash:
      // `itemsOf` goes through `forEachItem`, which therefore must walk maps by itself: coming
      // back here for them would recurse without end.
      return VectorIterator::make(itemsOf(iterable));
    default:
      break;
  }
  static const Sym iteratorKey("iterator");
  // Checked before the call so that a value that cannot be iterated gives this error and not
  // whatever the failed call would raise. A null result from the call gives the same error below.
  if (!isIterable(iterable)) throw Error("Missing iterator");
  Value it = callField(iterable, iteratorKey);
  if (auto* own = it.as<Iterator>()) return Ref<Iterator>(own);
  if (it.isNull()) throw Error("Missing iterator");
  return Ref<Iterator>(new DynamicIterator(it));
}

// The copied values hold their own references, so the result stays usable after the source is
// changed or released.
std::vector<Value> itemsOf(const Value& iterable) {
  std::vector<Value> out;
  forEachItem(iterable, [&](const Value& v) { out.push_back(v); });
  return out;
}

Value callIfFunction(const Value& f, Args args) { return f.isFunction() ? f(args) : Value(); }

}  // namespace orv::rt
