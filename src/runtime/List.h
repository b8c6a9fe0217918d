#pragma once

#include <deque>

#include "runtime/Value.h"

namespace orv::rt {

/// The runtime's linked list: `add` appends at the end, `push` inserts at the front.
class List final : public Object {
 public:
  static Ref<List> make() { return Ref<List>(new List()); }

  [[nodiscard]] size_t size() const { return items_.size(); }
  [[nodiscard]] bool empty() const { return items_.empty(); }
  void add(Value v) { items_.push_back(std::move(v)); }
  void push(Value v) { items_.push_front(std::move(v)); }
  /// Removes and answers the first item (null when empty).
  Value pop();
  [[nodiscard]] Value first() const { return items_.empty() ? Value() : items_.front(); }
  [[nodiscard]] Value last() const { return items_.empty() ? Value() : items_.back(); }
  /// Removes the first item equal to `v` (dynamic equality); answers whether one was found.
  bool remove(const Value& v);
  void clear() { items_.clear(); }

  [[nodiscard]] std::deque<Value>& items() { return items_; }
  [[nodiscard]] const std::deque<Value>& items() const { return items_; }
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override;

 private:
  List() : Object(ObjKind::List) {}
  std::deque<Value> items_;
};

}  // namespace orv::rt
