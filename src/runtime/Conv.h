/*
 * Converts between C++ types and Value, with the specialization chosen at compile time: `from`
 * reads a Value and `to` makes one. The general template is only declared, so using a type without
 * a specialization fails to compile. Null is accepted by the number, text, Sym and Ref forms,
 * which turn it into zero or an empty result.
 */
#pragma once

#include <string>
#include <type_traits>

#include "runtime/Error.h"
#include "runtime/Value.h"

namespace orv::rt {

/// Conversion between C++ member and parameter types and `Value`, used by class registration and
/// function adaptors. A null written to a number field stores 0; a value of the wrong kind for an
/// object field throws "Invalid cast".
template <class T, class = void>
struct Conv;

template <>
struct Conv<Value> {
  // Answers its own argument by reference, so the result must not outlive the value passed in.
  static const Value& from(const Value& v) { return v; }
  static Value to(const Value& v) { return v; }
};

template <>
struct Conv<bool> {
  static bool from(const Value& v) { return toBool(v); }
  static Value to(bool b) { return Value(b); }
};

template <class I>
struct Conv<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static I from(const Value& v) {
    // The cast narrows without a range check: 300 read into an eight-bit unsigned type becomes 44.
    if (v.isNumber() || v.isNull()) return static_cast<I>(v.intValue());
    if (v.isBool()) return v.boolValue() ? 1 : 0;
    throw Error("Invalid cast");
  }
  static Value to(I i) { return Value(i); }
};

template <class F>
struct Conv<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static F from(const Value& v) {
    if (v.isNumber() || v.isNull()) return static_cast<F>(v.floatValue());
    if (v.isBool()) return v.boolValue() ? 1 : 0;
    throw Error("Invalid cast");
  }
  static Value to(F f) { return Value(f); }
};

template <>
struct Conv<Point> {
  static Point from(const Value& v);
  static Value to(Point p) { return Value(p); }
};

template <>
struct Conv<std::string> {
  // Null is handled before toString, so it becomes an empty text.
  static std::string from(const Value& v) { return v.isNull() ? std::string() : toString(v); }
  static Value to(const std::string& s) { return Value(s); }
};

template <>
struct Conv<Sym> {
  static Sym from(const Value& v) {
    if (v.isNull()) return {};
    if (v.isString()) return v.sym();
    return Sym(toString(v));
  }
  static Value to(Sym s) { return Value(s); }
};

template <class T>
struct Conv<Ref<T>> {
  static Ref<T> from(const Value& v) {
    if (v.isNull()) return nullptr;
    if (T* p = v.as<T>()) return Ref<T>(p);
    // writeMember recognises this exact text and adds the class and member to it.
    throw Error("Invalid cast");
  }
  static Value to(const Ref<T>& r) { return Value(r); }
};

template <class T>
struct Conv<Weak<T>> {
  // Goes through the Ref conversion, so null and objects of another class are treated as they are
  // there.
  static Weak<T> from(const Value& v) { return Weak<T>(Conv<Ref<T>>::from(v)); }
  static Value to(const Weak<T>& w) { return Value(w.lock()); }
};

template <class T>
using Plain = std::remove_cvref_t<T>;

}  // namespace orv::rt
