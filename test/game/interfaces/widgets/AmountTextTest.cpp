/*
 * Checks that `amountLines` gives a list with the amount's text as its one line, and that equal
 * whole amounts get the very same list back. Texts are compared through `toString`, lists by
 * identity through `same`, so a shared list can be told from an equal copy. A program reset ends
 * the sharing.
 */
#include "game/interfaces/widgets/AmountText.h"

#include <gtest/gtest.h>

#include "runtime/Array.h"
#include "support/Headless.h"

namespace orv::game::interfaces::test {
namespace {

std::string textOf(const Value& lines) { return toString(lines); }

TEST(AmountText, EveryAmountReadsAsItsOwnTextForm) {
  // Int 5 and Float 5.0, and 0.0 and -0.0, are both here: a list shared between two amounts that
  // read differently would show the wrong text for one of them.
  const Value cases[] = {Value(0),    Value(5),     Value(99),    Value(100),   Value(9999), Value(10000),
                         Value(-3),   Value(5.0),   Value(99.0),  Value(100.0), Value(2.5),  Value(-0.0),
                         Value(0.0),  Value(1e9),   Value("12"),  Value()};
  // Asked twice, so a shared list shows the same text the second time.
  for (int round = 0; round < 2; ++round)
    for (const Value& amount : cases) EXPECT_EQ(textOf(amountLines(amount)), textOf(rt::array({Value(toString(amount))}))) << toString(amount);
}

TEST(AmountText, WholeAmountsShareOneListPerKind) {
  EXPECT_TRUE(amountLines(Value(7)).same(amountLines(Value(7))));
  EXPECT_TRUE(amountLines(Value(7.0)).same(amountLines(Value(7.0))));
  EXPECT_FALSE(amountLines(Value(7)).same(amountLines(Value(7.0)))) << "an Int and a Float keep apart";
  EXPECT_FALSE(amountLines(Value(2.5)).same(amountLines(Value(2.5)))) << "a fraction is made each time";
}

TEST(AmountText, AProgramsResetKeepsNoListOfTheRunBefore) {
  orv::test::Headless program;
  const Value before = amountLines(Value(7));
  EXPECT_TRUE(amountLines(Value(7)).same(before));
  program.reset();
  const Value after = amountLines(Value(7));
  EXPECT_FALSE(after.same(before)) << "the list is the run's, and went with it";
  EXPECT_TRUE(amountLines(Value(7)).same(after));
  EXPECT_EQ(textOf(after), textOf(before));
}

}  // namespace
}  // namespace orv::game::interfaces::test
