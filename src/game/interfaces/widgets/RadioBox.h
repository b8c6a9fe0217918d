#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// One choice of a group ("tests.orvathil.interfaces.RadioBox"): a 30 x 30 box with a mark. A click
/// writes `checked` true (again, when it already is), which plays the mark and fires `picked`; the
/// group around it unchecks the others. `check` shows a state at once and fires `picked` for true,
/// leaving the field `checked` as it was.
class RadioBox : public display::Element {
  ORV_CLASS(RadioBox, display::Element)

 public:
  void construct(const Value& params) override;

  bool checked = false;
};

}  // namespace orv::game::interfaces
