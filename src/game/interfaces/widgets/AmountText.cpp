#include "game/interfaces/widgets/AmountText.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Run.h"

namespace orv::game::interfaces {

namespace {

constexpr int kShared = 10000;
/// The amounts counters and icons show in play (a counter stops at 30) are made with the table, so
/// a counter reaching a new value in the middle of a level makes nothing.
constexpr int kMadeAtOnce = 100;

/// The shared lists of one run (see `rt::Run`). Int and Float keep apart tables: their text forms
/// may differ.
struct Tables {
  std::vector<Value> ints, floats;
};

rt::RunLocal<Tables> theTables;

Value oneLine(const Value& amount) { return rt::array({Value(toString(amount))}); }

/// The shared list of `index` in `table`, made on first use. `Number` is the table's kind.
template <class Number>
Value shared(std::vector<Value>& table, size_t index, const Value& amount) {
  if (table.empty()) {
    table.resize(kShared);
    for (int i = 0; i < kMadeAtOnce; ++i) table[static_cast<size_t>(i)] = oneLine(Value(static_cast<Number>(i)));
  }
  Value& slot = table[index];
  if (slot.isNull()) slot = oneLine(amount);
  return slot;
}

}  // namespace

Value amountLines(const Value& amount) {
  Tables& t = *theTables;
  if (amount.kind() == rt::Kind::Int) {
    const int32_t i = amount.intValue();
    if (i >= 0 && i < kShared) return shared<int32_t>(t.ints, static_cast<size_t>(i), amount);
  } else if (amount.kind() == rt::Kind::Float) {
    const double f = amount.floatValue();
    if (!std::signbit(f) && f < kShared && std::floor(f) == f) return shared<double>(t.floats, static_cast<size_t>(f), amount);
  }
  return oneLine(amount);
}

}  // namespace orv::game::interfaces
