#pragma once

#include <vector>

#include "runtime/Value.h"

namespace orv::rt {

/// An iterator value with `hasNext`() and `next`(), as the dynamic helpers and data expect.
class Iterator : public Object {
 public:
  virtual bool hasNext() = 0;
  virtual Value next() = 0;
  [[nodiscard]] const ClassInfo* classInfo() const override;

 protected:
  Iterator() : Object(ObjKind::Instance) {}
};

/// Iterates over a snapshot of values.
class VectorIterator final : public Iterator {
 public:
  static Ref<Iterator> make(std::vector<Value> items) { return Ref<Iterator>(new VectorIterator(std::move(items))); }
  bool hasNext() override { return pos_ < items_.size(); }
  Value next() override { return pos_ < items_.size() ? items_[pos_++] : Value(); }

 private:
  explicit VectorIterator(std::vector<Value> items) : items_(std::move(items)) {}
  std::vector<Value> items_;
  size_t pos_ = 0;
};

}  // namespace orv::rt
