#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/IntHash.h"
#include "runtime/List.h"

namespace orv::rt {
namespace {

std::vector<int32_t> keysOf(const IntHash& h) {
  std::vector<int32_t> out;
  for (const auto& e : h.entries()) out.push_back(e.key);
  return out;
}

TEST(IntHash, KeepsInsertionOrderThroughWritesAndRemovals) {
  // Each step runs on the same map; after each, the keys in order and every key's value are checked.
  auto h = IntHash::make();
  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<int32_t> keys;
  };
  const std::vector<Step> steps = {
      {"insert", [&] { for (int32_t k : {5, -3, INT_MIN, 0, INT_MAX}) h->set(k, Value(k / 2)); },
       {5, -3, INT_MIN, 0, INT_MAX}},
      {"rewrite keeps the place", [&] { h->set(-3, Value("again")); }, {5, -3, INT_MIN, 0, INT_MAX}},
      {"remove in the middle", [&] { EXPECT_TRUE(h->remove(INT_MIN)); }, {5, -3, 0, INT_MAX}},
      {"remove the first", [&] { EXPECT_TRUE(h->remove(5)); }, {-3, 0, INT_MAX}},
      {"remove an absent key", [&] { EXPECT_FALSE(h->remove(5)); }, {-3, 0, INT_MAX}},
      {"a removed key comes back last", [&] { h->set(5, Value(7)); }, {-3, 0, INT_MAX, 5}},
      {"clear", [&] { h->clear(); }, {}},
      {"usable after clear", [&] { h->set(1, Value(1)); }, {1}},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(keysOf(*h), s.keys) << s.what;
    EXPECT_EQ(h->size(), s.keys.size()) << s.what;
    // The index follows the entries: every key finds its own entry's value.
    for (const auto& e : h->entries()) {
      ASSERT_TRUE(h->exists(e.key)) << s.what;
      EXPECT_TRUE(h->get(e.key).same(e.value)) << s.what << " key " << e.key;
    }
  }
  EXPECT_TRUE(h->get(-3).isNull()) << "gone with the clear";
  EXPECT_EQ(h->find(2), nullptr);
}

TEST(IntHash, TellsAStoredNullFromAnAbsentKey) {
  auto h = IntHash::make();
  h->set(4, Value());
  EXPECT_TRUE(h->exists(4));
  EXPECT_FALSE(h->exists(5));
  EXPECT_TRUE(h->get(4).isNull());
}

std::string textOf(const List& l) {
  std::string out;
  for (const Value& v : l.items()) out += toString(v) + " ";
  return out;
}

TEST(List, AddsAtTheEndPushesAtTheFrontAndPopsTheFront) {
  auto l = List::make();
  EXPECT_TRUE(l->pop().isNull()) << "an empty list pops null";
  EXPECT_TRUE(l->first().isNull());
  EXPECT_TRUE(l->last().isNull());
  l->add(Value(1));
  l->add(Value(2));
  l->push(Value(0));
  EXPECT_EQ(textOf(*l), "0 1 2 ");
  EXPECT_EQ(l->first().intValue(), 0);
  EXPECT_EQ(l->last().intValue(), 2);
  EXPECT_EQ(l->pop().intValue(), 0);
  EXPECT_EQ(textOf(*l), "1 2 ");
}

TEST(List, RemoveTakesOnlyTheFirstEqualItem) {
  struct Case {
    const char* what;
    Value removed;
    bool found;
    const char* left;
  };
  const Case cases[] = {
      {"the first of two equal items", Value(2), true, "1 3 2 "},
      {"an Int equals the Float of the same number", Value(3.0), true, "1 2 2 "},
      {"a text is not the number it reads as", Value("1"), false, "1 2 3 2 "},
      {"absent", Value(9), false, "1 2 3 2 "},
  };
  for (const Case& c : cases) {
    auto l = List::make();
    for (int v : {1, 2, 3, 2}) l->add(Value(v));
    EXPECT_EQ(l->remove(c.removed), c.found) << c.what;
    EXPECT_EQ(textOf(*l), c.left) << c.what;
  }
}

TEST(List, QueuesSharingKeptBlocksKeepTheirOwnItemsAcrossThreads) {
  // Three queues run side by side through many blocks each, so blocks one lets go of are taken up
  // by the others: a block handed out twice would mix their items.
  std::vector<Ref<List>> queues{List::make(), List::make(), List::make()};
  std::vector<int> next(3, 0), taken(3, 0);
  for (int round = 0; round < 2000; ++round) {
    for (size_t q = 0; q < queues.size(); ++q) {
      for (int i = 0; i < 3; ++i) queues[q]->add(Value(static_cast<int>(q) * 100000 + next[q]++));
      for (int i = 0; i < 2 + round % 2 && !queues[q]->items().empty(); ++i)
        ASSERT_EQ(queues[q]->pop().intValue(), static_cast<int>(q) * 100000 + taken[q]++) << "queue " << q;
    }
  }
  for (size_t q = 0; q < queues.size(); ++q)
    while (!queues[q]->items().empty()) ASSERT_EQ(queues[q]->pop().intValue(), static_cast<int>(q) * 100000 + taken[q]++);

  // A list filled on a thread that has ended, emptied and let go of here, and one the other way.
  Ref<List> made;
  std::thread([&made] {
    made = List::make();
    for (int i = 0; i < 5000; ++i) made->add(Value(i));
  }).join();
  Ref<List> back = List::make();
  for (int i = 0; i < 5000; ++i) back->add(Value(made->pop()));
  made = nullptr;
  std::thread([&back] {
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(back->pop().intValue(), i);
    back = nullptr;
  }).join();
}

}  // namespace
}  // namespace orv::rt
