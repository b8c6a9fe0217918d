#pragma once

#include <cstddef>
#include <deque>

#include "runtime/Value.h"

namespace orv::rt {

namespace listBlocks {
/// A block of `bytes` from the kept ones, or a new one.
void* take(size_t bytes);
/// Keeps the block for `take`, or frees it when enough are kept.
void give(void* block, size_t bytes) noexcept;
}  // namespace listBlocks

/// The allocator of a list's storage. A list used as a queue (added to at the end, taken from the
/// front, as a pool's free objects are) moves through its blocks, letting go of one at the front
/// while it takes one at the end; the blocks let go of are kept, a few per thread, for the next
/// ones, so such a queue makes nothing once it has run a while.
template <class T>
struct ListBlocks {
  using value_type = T;
  ListBlocks() noexcept = default;
  template <class U>
  ListBlocks(const ListBlocks<U>&) noexcept {}  // NOLINT: allocators convert implicitly
  T* allocate(size_t n) { return static_cast<T*>(listBlocks::take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { listBlocks::give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const ListBlocks<U>&) const noexcept {
    return true;
  }
};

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

  using Items = std::deque<Value, ListBlocks<Value>>;
  [[nodiscard]] Items& items() { return items_; }
  [[nodiscard]] const Items& items() const { return items_; }
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override;

 private:
  List() : Object(ObjKind::List) {}
  Items items_;
};

}  // namespace orv::rt
