#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/Value.h"

namespace orv::rt {

/// Storage of a string-keyed map (Hash) or a record: entries in insertion order, found by interned key.
///
/// Small dictionaries are scanned (keys compare by pointer); from nine entries on, an index by key
/// is kept beside the entries. A key present with null is distinct from an absent key.
class Dict final : public Object {
 public:
  struct Entry {
    Sym key;
    Value value;
  };

  /// A new, empty string-keyed map.
  static Ref<Dict> makeHash() { return Ref<Dict>(new Dict(ObjKind::Hash)); }
  /// A new, empty record.
  static Ref<Dict> makeRecord() { return Ref<Dict>(new Dict(ObjKind::Record)); }

  [[nodiscard]] bool isRecord() const { return objKind() == ObjKind::Record; }
  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  /// The stored value, or null when the key is absent.
  [[nodiscard]] const Value* find(Sym key) const;
  [[nodiscard]] Value get(Sym key) const {
    const Value* v = find(key);
    return v ? *v : Value();
  }
  [[nodiscard]] bool exists(Sym key) const { return find(key) != nullptr; }
  /// Stores `v` under `key`; a new key goes to the end, an existing one keeps its place.
  void set(Sym key, Value v);
  /// Removes the key; answers whether it was there.
  bool remove(Sym key);
  void clear();
  /// Removes every entry but keeps the room, for a record refilled all the time.
  void clearKeepingRoom();
  /// Makes room for `n` entries, so that filling it up to there allocates nothing.
  void reserve(size_t n) { entries_.reserve(n); }

  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override;

 private:
  explicit Dict(ObjKind kind) : Object(kind) {}
  [[nodiscard]] int indexOf(Sym key) const;
  void rebuildIndex() const;

  static constexpr size_t kIndexFrom = 9;
  std::vector<Entry> entries_;
  mutable std::unique_ptr<std::unordered_map<const SymData*, uint32_t>> index_;
  // The filter bits of the keys set since the map was last empty (see `Sym::filterBit`).
  uint64_t keyBits_ = 0;
};

}  // namespace orv::rt
