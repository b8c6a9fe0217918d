#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv::platform {

/// The links of one item of a `RankedList`. Each node counts the items of its subtree, so that a
/// position is found from the root, and a node's position from the node, in O(log n).
struct RankedLinks {
  RankedLinks* left = nullptr;
  RankedLinks* right = nullptr;
  RankedLinks* up = nullptr;
  size_t count = 1;
  uint64_t priority = 0;
};

/// The part of `RankedList` that does not depend on the item type: a treap ordered by position
/// (each node's priority above its children's), balanced in expectation by its pseudo-random
/// priorities. The priorities come from a counter, so runs are repeatable.
class RankedTree {
 public:
  RankedTree() = default;
  RankedTree(const RankedTree&) = delete;
  RankedTree& operator=(const RankedTree&) = delete;

  [[nodiscard]] size_t size() const { return root_ ? root_->count : 0; }
  [[nodiscard]] bool empty() const { return root_ == nullptr; }
  /// How many times the sequence has changed (an insertion, removal, move or swap each count one):
  /// equal counts mean the same sequence.
  [[nodiscard]] uint64_t changes() const { return changes_; }

 protected:
  /// The node at `index` (< size); O(log n).
  [[nodiscard]] RankedLinks* nodeAt(size_t index) const;
  /// The position of a node of this tree; O(log n).
  [[nodiscard]] static size_t positionOf(const RankedLinks* node);
  /// Links an unlinked node in at `index` (<= size). Counts no change: the callers count theirs.
  void link(RankedLinks* node, size_t index);
  /// Takes a node out; its links are reset and it can be linked again. Counts no change.
  void unlink(RankedLinks* node);
  [[nodiscard]] RankedLinks* first() const;
  [[nodiscard]] RankedLinks* last() const;
  [[nodiscard]] static RankedLinks* next(const RankedLinks* node);
  [[nodiscard]] static RankedLinks* prev(const RankedLinks* node);
  /// Forgets every node without touching them; the caller frees them.
  void release() { root_ = nullptr; }
  void noteChange() { ++changes_; }

  RankedLinks* root_ = nullptr;

 private:
  uint64_t nextPriority();

  uint64_t changes_ = 0;
  uint64_t seed_ = 0;
};

/// A sequence that inserts, removes, moves and indexes in O(log n) and tells an item's position
/// from its handle in O(log n), where a vector shifts every item above the change. Handles stay
/// valid until their item is erased, whatever else changes. Iteration walks the tree: a step costs
/// O(1) on average.
template <class T>
class RankedList : public RankedTree {
 public:
  struct Node : RankedLinks {
    explicit Node(T v) : value(std::move(v)) {}
    T value;
  };
  using Handle = Node*;

  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;

    Iterator() = default;
    Iterator(const RankedList* list, RankedLinks* node) : list_(list), node_(node) {}
    reference operator*() const { return static_cast<Node*>(node_)->value; }
    pointer operator->() const { return &static_cast<Node*>(node_)->value; }
    Iterator& operator++() {
      node_ = RankedTree::next(node_);
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    // The end steps back to the last item.
    Iterator& operator--() {
      node_ = node_ ? RankedTree::prev(node_) : list_->last();
      return *this;
    }
    Iterator operator--(int) {
      Iterator old = *this;
      --*this;
      return old;
    }
    [[nodiscard]] Handle handle() const { return static_cast<Handle>(node_); }
    bool operator==(const Iterator& b) const { return node_ == b.node_; }

   private:
    const RankedList* list_ = nullptr;
    RankedLinks* node_ = nullptr;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  RankedList() = default;
  ~RankedList() { clear(); }

  /// Inserts `value` at `index` (<= size) and answers its handle.
  Handle insert(size_t index, T value) {
    auto* node = new Node(std::move(value));
    link(node, index);
    noteChange();
    return node;
  }
  Handle pushBack(T value) { return insert(size(), std::move(value)); }
  /// Removes an item and hands back its value; the handle dies.
  T erase(Handle h) {
    unlink(h);
    noteChange();
    T value = std::move(h->value);
    delete h;
    return value;
  }
  /// Moves an item so that it ends at `index` (< size); the handle stays valid.
  void move(Handle h, size_t index) {
    unlink(h);
    link(h, index);
    noteChange();
  }
  /// Takes an item out of the order without freeing it, for `put` to place again: a caller that
  /// looks for the new place among the others.
  void take(Handle h) {
    unlink(h);
    noteChange();
  }
  /// Places an item taken out by `take` at `index` (<= size).
  void put(Handle h, size_t index) {
    link(h, index);
    noteChange();
  }
  /// Exchanges the values of two items (their handles swap values too).
  void swapValues(Handle a, Handle b) {
    if (a == b) return;
    std::swap(a->value, b->value);
    noteChange();
  }
  /// Puts the items in the order of `order`, which holds every handle once; O(n log n).
  void reorder(const std::vector<Handle>& order) {
    release();
    for (Handle h : order) link(h, size());
    noteChange();
  }
  void clear() {
    std::vector<Handle> nodes;
    nodes.reserve(size());
    for (auto it = begin(); it != end(); ++it) nodes.push_back(it.handle());
    release();
    noteChange();
    for (Handle h : nodes) delete h;
  }

  [[nodiscard]] Handle handleAt(size_t index) const { return static_cast<Handle>(nodeAt(index)); }
  [[nodiscard]] const T& operator[](size_t index) const { return handleAt(index)->value; }
  [[nodiscard]] static size_t indexOf(Handle h) { return positionOf(h); }
  /// The handle of a node known to belong to a list of this type.
  [[nodiscard]] static Handle fromLinks(RankedLinks* links) { return static_cast<Handle>(links); }

  /// The number of leading items for which `pred` holds, `pred` holding for a prefix of the list
  /// (as for std::partition_point); O(log n) calls of `pred`.
  template <class Pred>
  [[nodiscard]] size_t partitionPoint(Pred pred) const {
    size_t before = 0;
    for (RankedLinks* n = root_; n;) {
      if (pred(static_cast<const Node*>(n)->value)) {
        before += (n->left ? n->left->count : 0) + 1;
        n = n->right;
      } else {
        n = n->left;
      }
    }
    return before;
  }

  iterator begin() { return {this, first()}; }
  iterator end() { return {this, nullptr}; }
  const_iterator begin() const { return {this, first()}; }
  const_iterator end() const { return {this, nullptr}; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
};

}  // namespace orv::platform
