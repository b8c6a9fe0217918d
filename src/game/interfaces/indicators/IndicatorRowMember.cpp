/*
 * Keeps at most one hint per row member by holding its hook: showing a hint first drops the
 * previous one, and dropping the member drops the hint before the element itself goes.
 */
#include "game/interfaces/indicators/IndicatorRowMember.h"

#include <utility>

#include "game/interfaces/indicators/IndicatorRowKit.h"

namespace orv::game::interfaces {

void IndicatorRowMember::drop() {
  hideHint();
  Element::drop();
}

void IndicatorRowMember::resetRow(double step) {
  active_ = false;
  tailPos_ = headPos_ = 0;
  step_ = step;
}

void IndicatorRowMember::showHint(rt::Sym anchor, rt::Point offset, const Value& text) {
  hideHint();
  if (!active_) return;
  auto* at = children() ? children()->lookup(anchor).as<display::Element>() : nullptr;
  if (!at) return;
  const Value hook = showMapHint(Value(at->globalPos() + offset), text);
  hintHook_ = Ref<closures::IHook>(hook.as<closures::IHook>());
}

void IndicatorRowMember::hideHint() {
  // The hook is taken out of the field before it is dropped, so a nested call during the drop
  // finds nothing left to drop again.
  if (HookRef hook = std::move(hintHook_)) hook->drop();
}

}  // namespace orv::game::interfaces
