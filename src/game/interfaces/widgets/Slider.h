#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// A horizontal track with a button the player drags ("tests.orvathil.interfaces.Slider").
///
/// `range` is the drag length in pixels, the track's width less the button's; it is 0 until both
/// pictures have their sizes. `buttonPos` reports the button's place as a fraction of the range,
/// from 0 at the slider's origin to 1 at the right end, on every move; `forceButtonPos` moves the
/// button to a fraction, clamped into 0 to 1. While the range is 0 no fraction can be measured:
/// `buttonPos` is not written, and the fraction last forced is kept and taken up when the range
/// arrives, so a value loaded before the pictures is neither lost nor reported as a division by 0.
class Slider : public display::Element {
  ORV_CLASS(Slider, display::Element)

 public:
  void construct(const Value& params) override;

  double buttonPos = 0;
  double range = 0;

 private:
  void force(const Value& v);
  void buttonMoved(const Value& pos);
  void rangeChanged(const Value& r);
  /// The drag line, `range` pixels right of the origin, in the input layers' root coordinates.
  [[nodiscard]] Value dragRect() const;

  /// The fraction the button stands for; kept across changes of the range.
  double fraction_ = 0;
};

}  // namespace orv::game::interfaces
