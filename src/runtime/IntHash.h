/*
 * Holds integer-keyed values as a vector of entries beside a hash index on the same keys, with
 * `get` and `exists` both built on `find`.
 */
#pragma once

#include <unordered_map>
#include <vector>

#include "runtime/Value.h"

namespace orv::rt {

/// The runtime's integer-keyed map, in insertion order.
class IntHash final : public Object {
 public:
  struct Entry {
    int32_t key;
    Value value;
  };

  static Ref<IntHash> make() { return Ref<IntHash>(new IntHash()); }

  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] const Value* find(int32_t key) const;
  // A missing key and a key stored with null both answer null here; `exists` tells them apart,
  // because it tests the pointer and not the value.
  [[nodiscard]] Value get(int32_t key) const {
    const Value* v = find(key);
    return v ? *v : Value();
  }
  [[nodiscard]] bool exists(int32_t key) const { return find(key) != nullptr; }
  void set(int32_t key, Value v);
  bool remove(int32_t key);
  void clear();

  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override;

 private:
  IntHash() : Object(ObjKind::IntHash) {}
  std::vector<Entry> entries_;
  std::unordered_map<int32_t, uint32_t> index_;
};

}  // namespace orv::rt
