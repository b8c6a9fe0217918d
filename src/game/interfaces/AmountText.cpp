#include "game/interfaces/AmountText.h"

#include <cmath>
#include <vector>

#include "runtime/Array.h"

namespace orv::game::interfaces {

namespace {

constexpr int kShared = 10000;

Value oneLine(const Value& amount) { return rt::array({Value(toString(amount))}); }

/// The shared list of `index` in `table`, made on first use. Int and Float keep apart tables: their
/// text forms may differ.
Value shared(std::vector<Value>& table, size_t index, const Value& amount) {
  if (table.empty()) table.resize(kShared);
  Value& slot = table[index];
  if (slot.isNull()) slot = oneLine(amount);
  return slot;
}

}  // namespace

Value amountLines(const Value& amount) {
  static std::vector<Value> ints, floats;
  if (amount.kind() == rt::Kind::Int) {
    const int32_t i = amount.intValue();
    if (i >= 0 && i < kShared) return shared(ints, static_cast<size_t>(i), amount);
  } else if (amount.kind() == rt::Kind::Float) {
    const double f = amount.floatValue();
    if (!std::signbit(f) && f < kShared && std::floor(f) == f) return shared(floats, static_cast<size_t>(f), amount);
  }
  return oneLine(amount);
}

}  // namespace orv::game::interfaces
