#pragma once

#include <string>

#include "game/interfaces/indicators/IndicatorRowMember.h"

namespace orv::game::interfaces {

/// One altar's indicator in the lower bar's altar row ("tests.orvathil.interfaces.AltarIndicator"):
/// an arrow panel ("back", a button), the god's emblem and an `AltarEffectIndicator`. Parameter
/// `altar` ("altarZeus", "altarAphrodite", "altarHermes") is also its name.
///
/// `active` follows the altar's effect flag in the context. Row mechanics as the resource counters
/// (`rowMemberWires`): an active indicator stands 120 pixels right of its `headPos` and takes 120;
/// y is left alone. Hovering the panel of an active indicator shows the effect's hint.
class AltarIndicator : public IndicatorRowMember {
  ORV_CLASS(AltarIndicator, IndicatorRowMember)

 public:
  void construct(const Value& params) override;

 private:
  std::string altar_;
};

}  // namespace orv::game::interfaces
