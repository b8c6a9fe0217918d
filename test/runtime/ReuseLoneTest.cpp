#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/ReuseLone.h"

namespace orv::rt {
namespace {

Value listOf(std::vector<Value> items) { return Value(Array::make(std::move(items))); }

std::vector<Value> itemsIn(const Value& v) { return v.array() ? v.array()->items() : std::vector<Value>(); }

TEST(ReuseLone, ReusesOnlyWhatNothingElseHolds) {
  // Three slots; `held` marks the slots whose list someone else keeps too. Each case checks which
  // slot answers, whether that is the list it held before (emptied) or a new one, and that every
  // held list still has its items.
  struct Case {
    const char* what;
    std::array<bool, 3> filled;
    std::array<bool, 3> held;
    size_t answer;  // the slot whose list is answered
    bool reused;    // the list of that slot before the call
  };
  const Case cases[] = {
      {"every slot empty: the first gets a new one", {false, false, false}, {}, 0, false},
      {"a lone list is reused", {true, false, false}, {false, false, false}, 0, true},
      {"a held list is passed over for an empty slot", {true, false, false}, {true, false, false}, 1, false},
      {"a lone list after a held one is reused", {true, true, true}, {true, false, true}, 1, true},
      {"a lone list is preferred to an empty slot", {false, true, false}, {false, false, false}, 1, true},
      {"all held: the first slot gets a new one", {true, true, true}, {true, true, true}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<Value, 3> slots;
    std::vector<Value> others;  // the other holders
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!c.filled[i]) continue;
      slots[i] = listOf({Value(static_cast<int>(i)), Value("kept")});
      if (c.held[i]) others.push_back(slots[i]);
    }
    std::array<Array*, 3> before{};  // not references: those would hold every list
    for (size_t i = 0; i < slots.size(); ++i) before[i] = slots[i].array();
    int made = 0;
    Array& got = reuseLone<Array>(std::span<Value>(slots), [&] {
      ++made;
      return Array::make();
    });

    EXPECT_EQ(&got, slots[c.answer].array());
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(made, c.reused ? 0 : 1);
    EXPECT_EQ(&got == before[c.answer], c.reused);
    for (size_t i = 0; i < slots.size(); ++i)
      if (i != c.answer) EXPECT_EQ(slots[i].array(), before[i]) << "slot " << i << " changed";
    for (const Value& other : others) EXPECT_EQ(itemsIn(other).size(), 2u) << "a held list was emptied";
  }
}

TEST(ReuseLone, OneSlotAnswersTheSameListWhileItIsLetGoOf) {
  Value slot;
  Array& first = reuseLone<Array>(slot, [] { return Array::make(); });
  first.push(Value(1));
  Array& again = reuseLone<Array>(slot, [] { return Array::make(); });
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.empty());

  again.push(Value(2));
  const Value kept = slot;  // someone keeps the list as it was handed out
  Array& fresh = reuseLone<Array>(slot, [] { return Array::make(); });
  EXPECT_NE(&fresh, kept.array());
  EXPECT_EQ(itemsIn(kept).size(), 1u);
  EXPECT_TRUE(slot.same(Value(&fresh)));
}

TEST(ReuseLone, AListHeldWeaklyIsNeverEmptiedUnderItsHolder) {
  // A member that keeps its value weakly reaches the list without counting: the list is not filled
  // again while it reads it. Passed over for an empty slot it stays as it was; replaced in its only
  // slot it goes, and the holder reads it gone.
  for (const size_t slotsUsed : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(slotsUsed == 1 ? "one slot" : "two slots");
    std::array<Value, 2> slots;
    slots[0] = listOf({Value(1), Value("kept")});
    Weak<Array> holder(slots[0].array());
    Array& got = reuseLone<Array>(std::span<Value>(slots.data(), slotsUsed), [] { return Array::make(); });
    EXPECT_NE(&got, holder.get());
    if (slotsUsed == 1) {
      EXPECT_EQ(holder.get(), nullptr);
    } else {
      ASSERT_NE(holder.get(), nullptr);
      EXPECT_EQ(holder.get()->items().size(), 2u) << "the weakly held list was emptied";
      EXPECT_EQ(slots[1].array(), &got);
    }
  }
}

TEST(ReuseLone, ASlotHoldingAnotherKindIsReplaced) {
  Value slot("text");
  Array& got = reuseLone<Array>(slot, [] { return Array::make(); });
  EXPECT_EQ(slot.array(), &got);
}

TEST(ReuseLone, ARecordIsEmptiedKeepingItsRoom) {
  Value slot = record({{"worker", Value(1)}, {"stamp", Value(2)}});
  Dict* before = slot.dict();
  Dict& got = reuseLone<Dict>(slot, [] { return Ref<Dict>(record().dict()); });
  EXPECT_EQ(&got, before);
  EXPECT_TRUE(got.empty());
  EXPECT_GE(got.entries().capacity(), 2u) << "refilled without taking room again";
  EXPECT_TRUE(slot.isRecord());
}

}  // namespace
}  // namespace orv::rt
