/*
 * Implements the dynamic value: its kind, checked access to its content, calls, equality,
 * ordering, conversions and text form. Small kinds sit inside the value under a tag, everything
 * else is a shared object whose `objKind` decides. Accessors answer zero, empty or null on a kind
 * mismatch instead of throwing, and the conversions build on that. Text forms run through one
 * `TextWalk` that `toString` starts and nested calls join; `compare` and `Error` use the same
 * text.
 */
#include "runtime/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Str.h"

namespace orv::rt {

// A string_view cannot be built from a null pointer, so null passes through an empty string first
// and is then replaced by the null value.
Value::Value(const char* s) : Value(std::string_view(s ? s : "")) {
  if (!s) *this = Value();
}

Value::Value(std::string_view s) : Value(static_cast<Object*>(Str::make(s).get())) {}

Value::Value(Sym s) : Value(static_cast<Object*>(s.strObject())) {}

Kind Value::kind() const {
  switch (t_) {
    case Tag::Null:
      return Kind::Null;
    case Tag::Bool:
      return Kind::Bool;
    case Tag::Int:
      return Kind::Int;
    case Tag::Float:
      return Kind::Float;
    case Tag::Point:
      return Kind::Point;
    case Tag::Obj:
      break;
  }
  // Only the `Obj` tag reaches this point, so `o_` is the member in use.
  switch (o_->objKind()) {
    case ObjKind::String:
      return Kind::String;
    case ObjKind::Array:
      return Kind::Array;
    case ObjKind::List:
      return Kind::List;
    case ObjKind::Hash:
      return Kind::Hash;
    case ObjKind::Record:
      return Kind::Record;
    case ObjKind::IntHash:
      return Kind::IntHash;
    case ObjKind::Function:
      return Kind::Function;
    case ObjKind::Enum:
      return Kind::Enum;
    case ObjKind::Class:
      return Kind::Class;
    case ObjKind::Instance:
      return Kind::Instance;
  }
  return Kind::Instance;
}

// A float is cut toward zero and reduced modulo 2^32, which also keeps the 64-bit cast in range:
// -2.7 gives -2 and 3000000000.0 gives -1294967296. NaN, the infinities and kinds that are not
// numbers give 0; strings are not parsed here (see `numericValue`).
int32_t Value::intValue() const {
  if (t_ == Tag::Int) return i_;
  if (t_ == Tag::Float) {
    if (!std::isfinite(f_)) return 0;
    // Wraps like a 32-bit integer conversion rather than invoking undefined behaviour.
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(std::trunc(f_), 4294967296.0)));
  }
  return 0;
}

double Value::floatValue() const {
  if (t_ == Tag::Int) return i_;
  if (t_ == Tag::Float) return f_;
  return 0;
}

const std::string& Value::str() const {
  // The answer is a reference, so the empty text needs storage that outlives the call.
  static const std::string empty;
  return isString() ? static_cast<Str*>(o_)->str() : empty;
}

Sym Value::sym() const { return isString() ? static_cast<Str*>(o_)->sym() : Sym(); }

Str* Value::strObject() const { return isString() ? static_cast<Str*>(o_) : nullptr; }
Array* Value::array() const { return isArray() ? static_cast<Array*>(o_) : nullptr; }
List* Value::list() const { return isList() ? static_cast<List*>(o_) : nullptr; }
// Records and hashes share the `Dict` representation, so this serves both.
Dict* Value::dict() const { return isTree() ? static_cast<Dict*>(o_) : nullptr; }
IntHash* Value::intHash() const { return isIntHash() ? static_cast<IntHash*>(o_) : nullptr; }
Function* Value::function() const { return isFunction() ? static_cast<Function*>(o_) : nullptr; }
EnumValue* Value::enumValue() const { return isEnum() ? static_cast<EnumValue*>(o_) : nullptr; }
ClassRef* Value::classRef() const { return isClass() ? static_cast<ClassRef*>(o_) : nullptr; }

Value Value::operator()(std::span<const Value> args) const {
  if (auto* f = function()) {
    Ref<Function> keep(f);  // the call may drop the last other reference to the function
    return f->invoke(args);
  }
  if (isNull()) throw Error("Null function call");
  throw Error("Invalid call");
}

Value Value::operator()() const { return (*this)(std::span<const Value>()); }

// Strict identity: tags must match, so Int 1 and Float 1.0 differ, and objects match by address,
// so two separate strings with equal text differ. A NaN is not the same as itself.
bool Value::same(const Value& o) const {
  if (t_ != o.t_) return false;
  switch (t_) {
    case Tag::Null:
      return true;
    case Tag::Bool:
      return b_ == o.b_;
    case Tag::Int:
      return i_ == o.i_;
    case Tag::Float:
      return f_ == o.f_;
    case Tag::Point:
      return pt_[0] == o.pt_[0] && pt_[1] == o.pt_[1];
    case Tag::Obj:
      return o_ == o.o_;
  }
  return false;
}

// Looser than `same`: Int 1 equals Float 1.0, strings match by text and functions by `sameAs`.
// Other objects still match by address, so two arrays with equal items are unequal. A Bool never
// equals a number, since the mixed pair falls through to `same`, where the tags differ.
bool dynEquals(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) {
    if (a.isInt() && b.isInt()) return a.intValue() == b.intValue();
    return a.floatValue() == b.floatValue();
  }
  if (a.isObject() && b.isObject()) {
    if (a.object() == b.object()) return true;
    if (a.isString() && b.isString()) return a.str() == b.str();
    if (a.isFunction() && b.isFunction()) return a.function()->sameAs(*b.function());
    return false;
  }
  return a.same(b);
}

// Reads the longest decimal prefix after blanks and ignores the rest: " -12.5e3px" gives -12500
// and "abc" gives 0.
double parseLeadingNumber(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  size_t start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while "-"
  // and "." are not.
  if (digits == 0) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    // Looks ahead with `j` and moves `i` only when a digit follows, so "2em" gives 2 and its "e"
    // is left out.
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < n && s[j] >= '0' && s[j] <= '9') {
      while (j < n && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  // The copy ends where the scan did. Given the whole text, `strtod` would also accept forms the
  // scan rejects, such as hexadecimal: "0x10" gives 0 here, not 16.
  std::string number(s.substr(start, i - start));
  return std::strtod(number.c_str(), nullptr);
}

double numericValue(const Value& v) {
  switch (v.kind()) {
    case Kind::Bool:
      return v.boolValue() ? 1 : 0;
    case Kind::Int:
    case Kind::Float:
      return v.floatValue();
    case Kind::String:
      return parseLeadingNumber(v.str());
    default:
      return 0;
  }
}

// Only null, false, zero and the empty string are false. The string "0", an empty array and NaN
// are all true, NaN because it compares unequal to 0.
bool toBool(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      return false;
    case Kind::Bool:
      return v.boolValue();
    case Kind::Int:
    case Kind::Float:
      return v.floatValue() != 0;
    case Kind::String:
      return !v.str().empty();
    default:
      return true;
  }
}

// Ten significant digits hide binary rounding: 0.1 + 0.2 prints "0.3" and 3.0 prints "3", while
// 1e10 needs eleven digits and prints "1e+10".
std::string formatFloat(double f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", f);
  return buf;
}

namespace {

// Deep enough for any real data.
constexpr size_t kMaxTextDepth = 32;
// A text form longer than this is cut short: a structure that shares its parts widely would
// otherwise print each shared part once per way of reaching it.
constexpr size_t kMaxTextLength = 64 * 1024;

/// One text form in progress. A container already on the path from the root prints as "<cycle>";
/// past the depth or the length bound, the rest prints as "...". Text forms of objects that print
/// their contents with `toString` (enumeration arguments) join the walk in progress.
struct TextWalk {
  // Only the containers currently open, root first; one that has been finished is no longer on it.
  std::vector<const Object*> path;
  size_t length = 0;

  [[nodiscard]] bool full() const { return length >= kMaxTextLength; }
  // Counts a piece toward the length bound and passes it on unchanged, so text that skips this
  // call goes uncounted.
  std::string leaf(std::string s) {
    length += s.size();
    return s;
  }
};

// The walk of the outermost `toString` in progress, null between calls.
TextWalk* activeWalk = nullptr;

std::string textOf(const Value& v, TextWalk& walk);

template <class Range, class F>
std::string joined(const Range& r, const char* sep, TextWalk& walk, F&& item) {
  std::string out;
  bool first = true;
  for (const auto& x : r) {
    // Checked before each item, so the result may pass the bound by the item that crossed it, and
    // then ends in a single "...".
    if (walk.full()) {
      out += walk.leaf(first ? std::string("...") : std::string(sep) + "...");
      break;
    }
    if (!first) out += walk.leaf(sep);
    first = false;
    out += item(x);
  }
  return out;
}

std::string containerText(const Value& v, TextWalk& walk) {
  switch (v.kind()) {
    case Kind::Array:
      return "[" + joined(v.array()->items(), ",", walk, [&](const Value& x) { return textOf(x, walk); }) + "]";
    case Kind::List:
      return "{" + joined(v.list()->items(), ", ", walk, [&](const Value& x) { return textOf(x, walk); }) + "}";
    case Kind::Record:
      return "{" + joined(v.dict()->entries(), ", ", walk, [&](const Dict::Entry& e) {
               return walk.leaf(e.key.str() + ": ") + textOf(e.value, walk);
             }) + "}";
    case Kind::Hash:
      return "{" + joined(v.dict()->entries(), ", ", walk, [&](const Dict::Entry& e) {
               return walk.leaf(e.key.str() + " => ") + textOf(e.value, walk);
             }) + "}";
    case Kind::IntHash:
      return "{" + joined(v.intHash()->entries(), ", ", walk, [&](const IntHash::Entry& e) {
               return walk.leaf(std::to_string(e.key) + " => ") + textOf(e.value, walk);
             }) + "}";
    default:
      // An object's own `textForm` may call `toString` again; `activeWalk` then leads it back to
      // this walk, with the same path and bounds.
      return walk.leaf(v.object()->textForm());
  }
}

std::string textOf(const Value& v, TextWalk& walk) {
  switch (v.kind()) {
    case Kind::Null:
      return walk.leaf("null");
    case Kind::Bool:
      return walk.leaf(v.boolValue() ? "true" : "false");
    case Kind::Int:
      return walk.leaf(std::to_string(v.intValue()));
    case Kind::Float:
      return walk.leaf(formatFloat(v.floatValue()));
    case Kind::Point: {
      Point p = v.pointValue();
      return walk.leaf("(x=" + formatFloat(p.x) + ", y=" + formatFloat(p.y) + ")");
    }
    case Kind::String:
      return walk.leaf(v.str());
    case Kind::Function:
    case Kind::Class:
      return walk.leaf(v.object()->textForm());
    default:
      break;
  }
  const Object* o = v.object();
  // An array that holds itself prints as "[<cycle>]". The scan stays short because the path never
  // exceeds `kMaxTextDepth`.
  for (const Object* onPath : walk.path)
    if (onPath == o) return walk.leaf("<cycle>");
  if (walk.path.size() >= kMaxTextDepth || walk.full()) return walk.leaf("...");
  walk.path.push_back(o);
  walk.length += 2;  // the brackets
  std::string out = containerText(v, walk);
  // Leaving the path lets a container that appears twice side by side print in full both times;
  // only nesting inside itself is a cycle.
  walk.path.pop_back();
  return out;
}

}  // namespace

std::string toString(const Value& v) {
  // Starting a new walk here would forget the open containers, and a cycle running through a
  // `textForm` would recurse without end.
  if (activeWalk) return textOf(v, *activeWalk);
  TextWalk walk;
  activeWalk = &walk;
  // Resets the pointer even when a `textForm` throws; otherwise it would keep pointing at a walk
  // that left the stack.
  struct Done {
    ~Done() { activeWalk = nullptr; }
  } done;
  return textOf(v, walk);
}

namespace {
// Kinds rank before values, so that mixed lists still sort consistently.
int rankOf(const Value& v) {
  // Int and Float share a rank so that they compare by value: 1 sorts before 1.5, and 1.5 before
  // 2.
  switch (v.kind()) {
    case Kind::Null:
      return 0;
    case Kind::Bool:
      return 1;
    case Kind::Int:
    case Kind::Float:
      return 2;
    case Kind::String:
      return 3;
    default:
      return 4;
  }
}
// `std::string::compare` promises only the sign of its answer, so it is reduced to -1, 0 or 1.
int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }
}  // namespace

// Answers -1, 0 or 1. Different ranks decide at once: true sorts before 0, and the string "1"
// after the number 9.
int compare(const Value& a, const Value& b) {
  int ra = rankOf(a), rb = rankOf(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0:
      return 0;
    case 1:
      return a.boolValue() == b.boolValue() ? 0 : (a.boolValue() ? 1 : -1);
    case 2: {
      double x = a.floatValue(), y = b.floatValue();
      // NaN sorts first, so the order stays total.
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3:
      // Strings compare byte by byte, so "10" sorts before "9" and "Z" before "a".
      return sign(a.str().compare(b.str()));
    default:
      // Everything else is ordered by its text form, so two distinct arrays with the same text
      // compare as 0 although `dynEquals` calls them unequal. Each comparison builds both texts,
      // which is costly for large containers.
      return sign(toString(a).compare(toString(b)));
  }
}

Value record(std::initializer_list<std::pair<Sym, Value>> fields) {
  auto d = Dict::makeRecord();
  for (const auto& [k, v] : fields) d->set(k, v);
  return Value(d);
}

Value hash(std::initializer_list<std::pair<Sym, Value>> entries) {
  auto d = Dict::makeHash();
  for (const auto& [k, v] : entries) d->set(k, v);
  return Value(d);
}

Value array(std::initializer_list<Value> items) { return Value(Array::make(std::vector<Value>(items))); }

Value list(std::initializer_list<Value> items) {
  auto l = List::make();
  for (const auto& v : items) l->add(v);
  return Value(l);
}

// Members are initialised in the order the class declares them, so `value_` must be declared
// before `text_`. The text is taken now and does not follow later changes to a container.
Error::Error(Value value) : value_(std::move(value)), text_(toString(value_)) {}

// Null gives a default point, and a record or hash is read by its `x` and `y`. These go through
// `floatValue`, so a coordinate held as the string "3" reads as 0.
Point Conv<Point>::from(const Value& v) {
  if (v.isPoint()) return v.pointValue();
  if (v.isNull()) return {};
  if (auto* d = v.dict()) return {d->get(Sym("x")).floatValue(), d->get(Sym("y")).floatValue()};
  throw Error("Invalid cast");
}

}  // namespace orv::rt
