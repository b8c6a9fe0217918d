#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// One altar's indicator in the lower bar's altar row ("tests.orvathil.interfaces.AltarIndicator"):
/// an arrow panel ("back", a button), the god's emblem and an `AltarEffectIndicator`. Parameter
/// `altar` ("altarZeus", "altarAphrodite", "altarHermes") is also its name.
///
/// `active` follows the altar's effect flag in the context. Row mechanics as the resource counters
/// (`rowMemberWires`): an active indicator stands 120 pixels right of its `headPos` and takes 120;
/// y is left alone. Hovering the panel of an active indicator shows the effect's hint.
class AltarIndicator : public display::Element {
  ORV_CLASS(AltarIndicator, display::Element)

 public:
  void construct(const Value& params) override;
  /// Drops the hint it shows, then the element.
  void drop() override;

  [[nodiscard]] bool active() const { return active_; }
  [[nodiscard]] double headPos() const { return headPos_; }
  [[nodiscard]] double tailPos() const { return tailPos_; }

 private:
  void showHint();
  void hideHint();

  bool active_ = false;
  double tailPos_ = 0;
  double headPos_ = 0;
  double step_ = 120;
  std::string altar_;
  HookRef hintHook_;
};

}  // namespace orv::game::interfaces
