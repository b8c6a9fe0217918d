#pragma once

#include <vector>

#include "runtime/Value.h"

namespace orv::rt {

/// The runtime's growable array of values.
class Array final : public Object {
 public:
  static Ref<Array> make(std::vector<Value> items = {}) { return Ref<Array>(new Array(std::move(items))); }

  [[nodiscard]] size_t size() const { return items_.size(); }
  [[nodiscard]] bool empty() const { return items_.empty(); }
  /// The item at `i`, or null when `i` is out of range.
  [[nodiscard]] Value get(size_t i) const { return i < items_.size() ? items_[i] : Value(); }
  /// Writes item `i`, growing the array with nulls when `i` is past its end.
  void set(size_t i, Value v);
  void push(Value v) { items_.push_back(std::move(v)); }
  Value pop();
  Value shift();
  void unshift(Value v) { items_.insert(items_.begin(), std::move(v)); }
  void insert(size_t i, Value v);
  /// Removes `count` items from `pos` and answers them.
  Ref<Array> splice(size_t pos, size_t count);
  /// Removes the first item equal to `v` (dynamic equality); answers whether there was one.
  bool remove(const Value& v);
  /// Index of the first item equal to `v`, or -1.
  [[nodiscard]] int indexOf(const Value& v) const;
  void clear() { items_.clear(); }

  [[nodiscard]] std::vector<Value>& items() { return items_; }
  [[nodiscard]] const std::vector<Value>& items() const { return items_; }
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override;

 private:
  explicit Array(std::vector<Value> items) : Object(ObjKind::Array), items_(std::move(items)) {}
  std::vector<Value> items_;
};

}  // namespace orv::rt
