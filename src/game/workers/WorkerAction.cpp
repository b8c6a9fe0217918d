/*
 * Builds worker orders as values of one runtime enumeration, whose single descriptor the factories
 * and the type test share.
 */
#include "game/workers/WorkerAction.h"

#include "runtime/Registry.h"

namespace orv::game {

const rt::EnumInfo& WorkerAction::info() {
  // Runs its initialiser on the first call only, so the text settings are in place before any
  // order is made.
  static const rt::EnumInfo& e = []() -> const rt::EnumInfo& {
    auto& info = const_cast<rt::EnumInfo&>(rt::defineEnum(
        "tests.orvathil.WorkerAction", {{"Play", 3}, {"WalkTo", 4}, {"Reset", 1}, {"Busy", 1}, {"Delay", 1}}));
    info.setTextPrefix("WorkerAction.");
    info.setNameOnlyText(true);
    return info;
  }();
  return e;
}

// The index passed to `make` must match the case's position in the table above: `WalkTo` is 1,
// with 4 arguments.
Value WorkerAction::Play(Value mode, Value facing, Value duration) {
  return info().make(0, {std::move(mode), std::move(facing), std::move(duration)});
}
Value WorkerAction::WalkTo(Value mode, Value target, Value complete, Value jobMark) {
  return info().make(1, {std::move(mode), std::move(target), std::move(complete), std::move(jobMark)});
}
Value WorkerAction::Reset(Value node) { return info().make(2, {std::move(node)}); }
Value WorkerAction::Busy(Value busy) { return info().make(3, {std::move(busy)}); }
Value WorkerAction::Delay(Value seconds) { return info().make(4, {std::move(seconds)}); }

// Compares descriptors by address; a value that is no enumeration gives false.
bool WorkerAction::is(const Value& v) {
  auto* e = v.enumValue();
  return e && &e->info() == &info();
}

}  // namespace orv::game
