/*
 * Keeps a sequence as a treap whose order comes from subtree counts, with no stored index.
 * Insertion splits the tree at the index and merges the parts around the new node; removal merges
 * the node's two subtrees into its place. Position lookups and in-order steps climb the up links
 * that pull restores.
 */
#include "platform/display/RankedList.h"

namespace orv::platform {

namespace {

size_t countOf(const RankedLinks* n) { return n ? n->count : 0; }

// The children's counts must already be right, so it runs after the recursion that changes them.
void pull(RankedLinks* n) {
  n->count = 1 + countOf(n->left) + countOf(n->right);
  if (n->left) n->left->up = n;
  if (n->right) n->right->up = n;
}

// Splits `t` into its first `k` items (`a`) and the rest (`b`). The depth is the tree's, O(log n)
// in expectation.
void split(RankedLinks* t, size_t k, RankedLinks*& a, RankedLinks*& b) {
  if (!t) {
    a = b = nullptr;
    return;
  }
  // With 2 items on the left and k = 4, t itself goes to `a` and the right subtree still gives 4 -
  // 2 - 1 = 1 item.
  if (countOf(t->left) < k) {
    split(t->right, k - countOf(t->left) - 1, t->right, b);
    pull(t);
    a = t;
  } else {
    split(t->left, k, a, t->left);
    pull(t);
    b = t;
  }
}

// Joins two trees, every item of `a` before every item of `b`.
RankedLinks* merge(RankedLinks* a, RankedLinks* b) {
  if (!a) return b;
  if (!b) return a;
  if (a->priority > b->priority) {
    a->right = merge(a->right, b);
    pull(a);
    return a;
  }
  b->left = merge(a, b->left);
  pull(b);
  return b;
}

}  // namespace

uint64_t RankedTree::nextPriority() {
  // splitmix64: well spread from a plain counter.
  uint64_t z = (seed_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

RankedLinks* RankedTree::nodeAt(size_t index) const {
  RankedLinks* n = root_;
  while (n) {
    size_t left = countOf(n->left);
    if (index < left) {
      n = n->left;
    } else if (index == left) {
      return n;
    } else {
      index -= left + 1;
      n = n->right;
    }
  }
  return nullptr;
}

size_t RankedTree::positionOf(const RankedLinks* node) {
  size_t at = countOf(node->left);
  for (const RankedLinks* n = node; n->up; n = n->up) {
    // A right child comes after its parent and the parent's left subtree: under the root, with 1
    // item on its own left and 2 on the root's, the position is 1 + 2 + 1 = 4.
    if (n->up->right == n) at += countOf(n->up->left) + 1;
  }
  return at;
}

void RankedTree::link(RankedLinks* node, size_t index) {
  node->left = node->right = node->up = nullptr;
  node->count = 1;
  // A node linked again keeps its priority, so a move does not reshuffle the tree's balance.
  if (node->priority == 0) node->priority = nextPriority() | 1;
  RankedLinks* a = nullptr;
  RankedLinks* b = nullptr;
  split(root_, index, a, b);
  root_ = merge(merge(a, node), b);
  // The upward walks stop at a null up, and neither split nor merge sets it on the root they hand
  // back.
  root_->up = nullptr;
}

void RankedTree::unlink(RankedLinks* node) {
  RankedLinks* parent = node->up;
  RankedLinks* joined = merge(node->left, node->right);
  if (joined) joined->up = parent;
  if (!parent) {
    root_ = joined;
  } else if (parent->left == node) {
    parent->left = joined;
  } else {
    parent->right = joined;
  }
  // The joined subtree is already counted by merge, so each ancestor loses just the removed node.
  for (RankedLinks* p = parent; p; p = p->up) --p->count;
  node->left = node->right = node->up = nullptr;
  node->count = 1;
}

RankedLinks* RankedTree::first() const {
  RankedLinks* n = root_;
  while (n && n->left) n = n->left;
  return n;
}

RankedLinks* RankedTree::last() const {
  RankedLinks* n = root_;
  while (n && n->right) n = n->right;
  return n;
}

RankedLinks* RankedTree::next(const RankedLinks* node) {
  if (node->right) {
    RankedLinks* n = node->right;
    while (n->left) n = n->left;
    return n;
  }
  while (node->up && node->up->right == node) node = node->up;
  // The first ancestor reached from its left side; null after the last item.
  return node->up;
}

RankedLinks* RankedTree::prev(const RankedLinks* node) {
  if (node->left) {
    RankedLinks* n = node->left;
    while (n->right) n = n->right;
    return n;
  }
  while (node->up && node->up->left == node) node = node->up;
  return node->up;
}

}  // namespace orv::platform
