#pragma once

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "runtime/Reflect.h"
#include "runtime/Value.h"

namespace orv::test {

// Readers for the generated content's parsed JSON: a missing key or list reads as nothing,
// so a check reports what is absent instead of throwing on it.

inline rt::Value get(const rt::Value& v, const char* key) { return Dynamo::get(v, rt::Sym(key)); }
inline bool has(const rt::Value& v, const char* key) { return Dynamo::hasField(v, rt::Sym(key)); }
inline std::string text(const rt::Value& v) { return v.isString() ? v.str() : ""; }
inline std::vector<rt::Value> items(const rt::Value& v) {
  return v.isNull() ? std::vector<rt::Value>{} : rt::itemsOf(v);
}

}  // namespace orv::test
