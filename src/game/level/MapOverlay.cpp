/*
 * Makes the four kinds of hover value: each factory goes through one enumeration record, looked up
 * or defined at the first call, and packs its arguments in the order they are given.
 */
#include "game/level/MapOverlay.h"

#include "runtime/Registry.h"

namespace orv::game {

const rt::EnumInfo& HoverParams::info() {
  // Enumerations stay registered for the process, so the first answer holds.
  static const rt::EnumInfo& e = []() -> const rt::EnumInfo& {
    static const char* const kPath = "tests.orvathil.interfaces.HoverParams";
    // A definition already in the registry wins; the path is defined here just when nothing
    // registered it before.
    if (const rt::EnumInfo* known = rt::Registry::instance().findEnum(kPath)) return *known;
    // Positions in this list have to match `Index`, and each number the arguments its factory
    // packs: `ItemBlocked` stands fourth, index 3, and packs six.
    return rt::defineEnum(kPath, {{"ItemReady", 6}, {"ItemShortage", 1}, {"ItemBusy", 1}, {"ItemBlocked", 6}});
  }();
  return e;
}

Value HoverParams::ItemReady(Value item, Value text, Value hint, Value demands, Value emits, Value status) {
  return info().make(kItemReady, {std::move(item), std::move(text), std::move(hint), std::move(demands),
                                  std::move(emits), std::move(status)});
}

Value HoverParams::ItemShortage(Value shortages) { return info().make(kItemShortage, {std::move(shortages)}); }

Value HoverParams::ItemBusy(Value item) { return info().make(kItemBusy, {std::move(item)}); }

Value HoverParams::ItemBlocked(Value item, Value text, Value hint, Value demands, Value emits, bool noPath) {
  return info().make(kItemBlocked, {std::move(item), std::move(text), std::move(hint), std::move(demands),
                                    std::move(emits), Value(noPath)});
}

}  // namespace orv::game
