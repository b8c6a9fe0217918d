#pragma once

#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"
#include "runtime/Value.h"

namespace orv::test {

/// Same data: atoms of the same kind and value (Int and Float apart), lists item by item (arrays
/// and linked lists alike), maps and records key by key in any order, enumeration values by
/// enumeration, case and arguments.
inline bool sameData(const rt::Value& a, const rt::Value& b) {
  if (a.isListLike() && b.isListLike()) {
    const auto x = rt::itemsOf(a), y = rt::itemsOf(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!sameData(x[i], y[i])) return false;
    return true;
  }
  if (a.isTree() && b.isTree()) {
    if (a.dict()->size() != b.dict()->size()) return false;
    for (const auto& e : a.dict()->entries()) {
      const rt::Value* other = b.dict()->find(e.key);
      if (!other || !sameData(e.value, *other)) return false;
    }
    return true;
  }
  if (a.isEnum() && b.isEnum()) {
    const auto *x = a.enumValue(), *y = b.enumValue();
    if (x->info().path() != y->info().path() || x->caseName() != y->caseName()) return false;
    if (x->args().size() != y->args().size()) return false;
    for (size_t i = 0; i < x->args().size(); ++i)
      if (!sameData(x->args()[i], y->args()[i])) return false;
    return true;
  }
  return a.kind() == b.kind() && rt::dynEquals(a, b);
}

}  // namespace orv::test
