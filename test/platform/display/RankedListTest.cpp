/*
 * Runs the same random edits on a ranked list and on a plain vector and compares the two, then
 * checks the change counter, the partition search, the handles and the freeing of items
 * separately. In the random test each edit goes through Mirror's two containers in step, and
 * expectSame reads them forward, backward, by index and by handle. Values are handed out from 0
 * upwards and never reused, which lets a value serve as the index of its handle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/display/RankedList.h"

namespace orv::platform {
namespace {

using List = RankedList<int>;

/// The list and a vector that should hold the same items, with each item's handle.
struct Mirror {
  List list;
  std::vector<int> model;
  // Entries of erased values stay behind and must not be used; expectSame looks up only values
  // still in the model.
  std::vector<List::Handle> handles;  // by item value

  // The value must equal handles.size(), or later lookups by value find another item's handle.
  void insert(size_t at, int value) {
    handles.push_back(list.insert(at, value));
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
  }

  void expectSame(const std::string& when) const {
    ASSERT_EQ(list.size(), model.size()) << when;
    std::vector<int> forward(list.begin(), list.end());
    EXPECT_EQ(forward, model) << when;
    std::vector<int> backward(list.rbegin(), list.rend());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, model) << when;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(list[i], model[i]) << when << " at " << i;
      List::Handle h = handles[static_cast<size_t>(model[i])];
      ASSERT_EQ(List::indexOf(h), i) << when << " handle of " << model[i];
      ASSERT_EQ(h->value, model[i]) << when;
    }
  }
};

TEST(RankedList, AgreesWithAVectorThroughRandomEdits) {
  // Fixed seeds: each run replays the same edits, and a failure names the step.
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    Mirror m;
    int next = 0;
    std::vector<int> gone;
    for (int step = 0; step < 3000; ++step) {
      const std::string when = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const size_t n = m.model.size();
      const uint32_t op = rng() % 10;
      // An empty list forces an insert, since below(0) would divide by zero. Otherwise 4 edits in
      // 10 insert and 2 in 10 erase, so the list tends to grow.
      if (n == 0 || op < 4) {
        m.insert(below(n + 1), next++);
      } else if (op < 6) {
        size_t at = below(n);
        int v = m.model[at];
        EXPECT_EQ(m.list.erase(m.handles[static_cast<size_t>(v)]), v) << when;
        m.model.erase(m.model.begin() + static_cast<std::ptrdiff_t>(at));
        gone.push_back(v);
      } else if (op < 8) {
        size_t from = below(n);
        size_t to = below(n);
        int v = m.model[from];
        // The target is an index in the list without the moved item: moving index 0 to 2 in {a, b,
        // c} leaves {b, c}, then gives {b, c, a}.
        m.list.move(m.handles[static_cast<size_t>(v)], to);
        m.model.erase(m.model.begin() + static_cast<std::ptrdiff_t>(from));
        m.model.insert(m.model.begin() + static_cast<std::ptrdiff_t>(to), v);
      } else {
        size_t a = below(n);
        size_t b = below(n);
        List::Handle ha = m.list.handleAt(a);
        List::Handle hb = m.list.handleAt(b);
        // The values change places but the handles keep theirs, so the table by value must be
        // rewritten afterwards. With a equal to b both writes store the same handle.
        m.list.swapValues(ha, hb);
        std::swap(m.model[a], m.model[b]);
        m.handles[static_cast<size_t>(m.model[a])] = ha;
        m.handles[static_cast<size_t>(m.model[b])] = hb;
      }
      if (step % 97 == 0) m.expectSame(when);
    }
    m.expectSame("seed " + std::to_string(seed) + " end");
  }
}

TEST(RankedList, EveryEditCountsOneChangeAndReadsNone) {
  List list;
  List::Handle a = list.insert(0, 1);
  List::Handle b = list.insert(1, 2);
  List::Handle c = list.insert(2, 3);
  List::Handle d = nullptr;
  struct Case {
    const char* what;
    std::function<void()> edit;
    uint64_t counted;
  };
  // The cases share one list and run in order: the insert sets d, and the erase removes c, which
  // is why reorder names just d, b and a.
  const Case cases[] = {
      {"insert", [&] { d = list.pushBack(4); }, 1},
      {"move", [&] { list.move(a, 2); }, 1},
      {"move to the same place", [&] { list.move(a, List::indexOf(a)); }, 1},
      {"swap", [&] { list.swapValues(a, b); }, 1},
      {"swap with itself", [&] { list.swapValues(a, a); }, 0},
      {"erase", [&] { list.erase(c); }, 1},
      {"reorder", [&] { list.reorder({d, b, a}); }, 1},
      {"reads", [&] {
         (void)list[0];
         (void)List::indexOf(a);
         (void)list.partitionPoint([](int v) { return v < 2; });
         for (int v : list) (void)v;
       }, 0},
      {"clear", [&] { list.clear(); }, 1},
  };
  for (const auto& k : cases) {
    const uint64_t before = list.changes();
    k.edit();
    EXPECT_EQ(list.changes() - before, k.counted) << k.what;
  }
  EXPECT_TRUE(list.empty());
}

TEST(RankedList, PartitionPointFindsTheFirstItemThePredicateRefuses) {
  List list;
  for (int v = 0; v < 500; ++v) list.pushBack(v * 2);
  struct Case {
    int below;
    size_t expected;
  };
  // Item i holds 2 * i. Below 501 lie 0 to 500, which is 251 items; when no item is refused the
  // answer is the size, 500.
  const Case cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 1}, {501, 251}, {998, 499}, {999, 500}, {5000, 500}};
  for (const auto& k : cases) {
    EXPECT_EQ(list.partitionPoint([&](int v) { return v < k.below; }), k.expected) << "below " << k.below;
  }
}

TEST(RankedList, HandlesSurviveReorderAndTakePut) {
  List list;
  std::vector<List::Handle> hs;
  for (int v = 0; v < 50; ++v) hs.push_back(list.pushBack(v));
  std::vector<List::Handle> reversed(hs.rbegin(), hs.rend());
  list.reorder(reversed);
  for (size_t i = 0; i < hs.size(); ++i) EXPECT_EQ(List::indexOf(hs[i]), hs.size() - 1 - i);
  // Taking an item out leaves its handle valid, so the same handle can be put back. Item 49 led
  // the reversed list and moves to index 1.
  list.take(hs[10]);
  EXPECT_EQ(list.size(), 49u);
  list.put(hs[10], 0);
  EXPECT_EQ(list[0], 10);
  EXPECT_EQ(List::indexOf(hs[49]), 1u);
}

TEST(RankedList, ItemsAreFreedWithTheList) {
  auto item = std::make_shared<int>(7);
  {
    RankedList<std::shared_ptr<int>> list;
    for (int i = 0; i < 100; ++i) list.pushBack(item);
    // The list holds 100 copies of the pointer and the local variable one more.
    EXPECT_EQ(item.use_count(), 101);
    list.erase(list.handleAt(3));
    EXPECT_EQ(item.use_count(), 100);
  }
  EXPECT_EQ(item.use_count(), 1);
}

}  // namespace
}  // namespace orv::platform
