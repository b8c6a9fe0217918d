#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Object.h"
#include "runtime/Point.h"
#include "runtime/Sym.h"

namespace orv::rt {

class Str;
class Array;
class List;
class Dict;
class IntHash;
class Function;
class EnumValue;
class ClassRef;
class ClassInfo;

/// What a `Value` holds. Int and Float stay apart (2 and 2.0 are equal but not the same kind);
/// Hash (a string-keyed map) and Record (an anonymous object) stay apart though they share storage.
enum class Kind : uint8_t {
  Null,
  Bool,
  Int,
  Float,
  Point,
  String,
  Array,
  List,
  Hash,
  Record,
  IntHash,
  Function,
  Enum,
  Class,
  Instance,
};

/// The one dynamic value of the program: 24 bytes, atoms and points inline, everything else a
/// reference-counted object. Copying a Value shares its object.
class Value {
 public:
  Value() noexcept {}  // user-provided, so that `const Value v;` is valid everywhere
  Value(std::nullptr_t) {}
  Value(bool b) : t_(Tag::Bool) { b_ = b; }
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  Value(I i) : t_(Tag::Int) {
    i_ = static_cast<int32_t>(i);
  }
  template <std::floating_point F>
  Value(F f) : t_(Tag::Float) {
    f_ = static_cast<double>(f);
  }
  Value(Point p) : t_(Tag::Point) {
    pt_[0] = p.x;
    pt_[1] = p.y;
  }
  Value(const char* s);
  Value(std::string_view s);
  Value(const std::string& s) : Value(std::string_view(s)) {}
  /// The key's shared string (null for the null key); no allocation.
  Value(Sym s);
  Value(Object* o) {
    if (o) {
      t_ = Tag::Obj;
      o_ = o;
      o->retain();
    }
  }
  template <class T>
  Value(const Ref<T>& r) : Value(static_cast<Object*>(r.get())) {}

  Value(const Value& o) : t_(o.t_) {
    copyPayload(o);
    if (t_ == Tag::Obj) o_->retain();
  }
  Value(Value&& o) noexcept : t_(o.t_) {
    copyPayload(o);
    o.t_ = Tag::Null;
  }
  Value& operator=(const Value& o) {
    if (this != &o) Value(o).swap(*this);
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    Value(std::move(o)).swap(*this);
    return *this;
  }
  ~Value() {
    if (t_ == Tag::Obj) o_->release();
  }
  void swap(Value& o) noexcept {
    std::swap(t_, o.t_);
    unsigned char tmp[sizeof(pt_)];
    __builtin_memcpy(tmp, &pt_, sizeof(pt_));
    __builtin_memcpy(&pt_, &o.pt_, sizeof(pt_));
    __builtin_memcpy(&o.pt_, tmp, sizeof(pt_));
  }

  [[nodiscard]] Kind kind() const;

  [[nodiscard]] bool isNull() const { return t_ == Tag::Null; }
  [[nodiscard]] bool isBool() const { return t_ == Tag::Bool; }
  [[nodiscard]] bool isInt() const { return t_ == Tag::Int; }
  [[nodiscard]] bool isFloat() const { return t_ == Tag::Float; }
  /// Int or Float.
  [[nodiscard]] bool isNumber() const { return t_ == Tag::Int || t_ == Tag::Float; }
  [[nodiscard]] bool isPoint() const { return t_ == Tag::Point; }
  [[nodiscard]] bool isObject() const { return t_ == Tag::Obj; }
  [[nodiscard]] bool isString() const { return is(ObjKind::String); }
  [[nodiscard]] bool isArray() const { return is(ObjKind::Array); }
  [[nodiscard]] bool isList() const { return is(ObjKind::List); }
  /// An array or a linked list.
  [[nodiscard]] bool isListLike() const { return isArray() || isList(); }
  [[nodiscard]] bool isHash() const { return is(ObjKind::Hash); }
  [[nodiscard]] bool isRecord() const { return is(ObjKind::Record); }
  /// A string-keyed map or a record.
  [[nodiscard]] bool isTree() const { return isHash() || isRecord(); }
  [[nodiscard]] bool isIntHash() const { return is(ObjKind::IntHash); }
  [[nodiscard]] bool isFunction() const { return is(ObjKind::Function); }
  [[nodiscard]] bool isEnum() const { return is(ObjKind::Enum); }
  [[nodiscard]] bool isClass() const { return is(ObjKind::Class); }
  [[nodiscard]] bool isInstance() const { return is(ObjKind::Instance); }
  /// An atom: a number, a String or a Bool (null is no atom).
  [[nodiscard]] bool isAtom() const { return isNumber() || isBool() || isString(); }

  /// Raw accessors: the payload when the value has that kind, otherwise a neutral answer.
  [[nodiscard]] bool boolValue() const { return t_ == Tag::Bool && b_; }
  [[nodiscard]] int32_t intValue() const;
  /// The number as a double; 0 for anything that is not a number.
  [[nodiscard]] double floatValue() const;
  [[nodiscard]] Point pointValue() const { return t_ == Tag::Point ? Point{pt_[0], pt_[1]} : Point{}; }
  /// The bytes of a String; empty for anything else.
  [[nodiscard]] const std::string& str() const;
  /// The interned key of a String (null for anything else); cached on the string object.
  [[nodiscard]] Sym sym() const;

  [[nodiscard]] Object* object() const { return t_ == Tag::Obj ? o_ : nullptr; }
  template <class T>
  [[nodiscard]] T* as() const {
    return t_ == Tag::Obj ? dynamic_cast<T*>(o_) : nullptr;
  }
  [[nodiscard]] Str* strObject() const;
  [[nodiscard]] Array* array() const;
  [[nodiscard]] List* list() const;
  /// The storage of a Hash or a Record.
  [[nodiscard]] Dict* dict() const;
  [[nodiscard]] IntHash* intHash() const;
  [[nodiscard]] Function* function() const;
  [[nodiscard]] EnumValue* enumValue() const;
  [[nodiscard]] ClassRef* classRef() const;

  /// Calls a function value; missing arguments arrive as null, extras are ignored.
  /// Calling null throws "Null function call"; calling any other non-function throws "Invalid call".
  Value operator()(std::span<const Value> args) const;
  Value operator()(const std::vector<Value>& args) const { return (*this)(std::span<const Value>(args)); }
  Value operator()(std::vector<Value>& args) const { return (*this)(std::span<const Value>(args)); }
  Value operator()() const;
  template <class... A>
    requires(sizeof...(A) > 0)
  Value operator()(A&&... a) const {
    const Value args[] = {Value(std::forward<A>(a))...};
    return (*this)(std::span<const Value>(args, sizeof...(A)));
  }

  /// Identity: the same object, or the same atom bits. Use `dynEquals` for the system's equality.
  [[nodiscard]] bool same(const Value& o) const;

 private:
  enum class Tag : uint8_t { Null, Bool, Int, Float, Point, Obj };
  [[nodiscard]] bool is(ObjKind k) const { return t_ == Tag::Obj && o_->objKind() == k; }
  void copyPayload(const Value& o) { __builtin_memcpy(&pt_, &o.pt_, sizeof(pt_)); }

  Tag t_ = Tag::Null;
  union {
    double pt_[2] = {0, 0};
    bool b_;
    int32_t i_;
    double f_;
    Object* o_;
  };
};

using Args = std::span<const Value>;

/// Argument `i`, or null when the caller passed fewer.
inline const Value& arg(Args a, size_t i) {
  static const Value null{};
  return i < a.size() ? a[i] : null;
}

/// The system's dynamic equality: the same object, or numbers (Int equals Float of the same value),
/// strings or booleans of the same value, or points with equal coordinates; null equals null.
/// Function values are equal when they call the same target (a bound method of one receiver).
bool dynEquals(const Value& a, const Value& b);

/// Truth as a number: true 1, false 0, a number itself, a String its leading decimal number
/// (0 when none), null and every other object 0.
double numericValue(const Value& v);

/// Conversion to Bool for flags: null false, a Bool itself, a number when non-zero, a String when
/// non-empty, any other object true.
bool toBool(const Value& v);

/// The text form of any value: null "null", Floats with ten significant digits (integral ones
/// without ".0"), arrays "[1,2]", lists "{1, 2}", records "{a: 1}", maps "{a => 1}".
std::string toString(const Value& v);

/// The object model's ordering, total so that it can drive a sort: null, then Bools, numbers (by
/// value), strings (by bytes), then everything else by text form. Answers -1, 0 or 1.
int compare(const Value& a, const Value& b);

/// The leading decimal number of a text ("12px" is 12), or 0 when it has none.
double parseLeadingNumber(std::string_view s);

/// Formats a Float the way the text form does ("%.10g", with "NaN" and "Infinity").
std::string formatFloat(double f);

/// Builders for literal data: `record({{"a", 1}, {"sub", record({{"x", 2}})}})`.
Value record(std::initializer_list<std::pair<Sym, Value>> fields = {});
Value hash(std::initializer_list<std::pair<Sym, Value>> entries = {});
Value array(std::initializer_list<Value> items = {});
Value list(std::initializer_list<Value> items = {});

}  // namespace orv::rt
