#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// One cell of the hover panel's row: the picture of a resource or of a kind of work, its amount
/// without a sign, a "plus" or "minus" sign beside it, and a red glow that pulses when the amount
/// is short.
///
/// Creation parameters: `iconList` (the names the icon can show; "goldenWool" is always added),
/// `emitIcon` (true for an icon of produced resources: its sign is "plus", else "minus").
/// Writing `show`:
/// - null hides the icon;
/// - {key, value, shortage?} shows the picture `key` with |value|, or hides the icon when value is
///   null or 0 (the picture is set all the same); `shortage` true pulses the glow from 0 to 5 and
///   back in 0.6 s, anything else puts it to 0 at once.
///
/// The glow filter exists only while its strength is above 0, so an icon at rest costs no
/// offscreen drawing.
class ResourceIcon : public display::Element {
  ORV_CLASS(ResourceIcon, display::Element)

 public:
  /// The glow's peak strength and the time it takes to swell (and again to fade), in seconds.
  static constexpr double kPulseStrength = 5;
  static constexpr double kPulseHalf = 0.3;

  void construct(const Value& params) override;

  [[nodiscard]] bool emitIcon() const { return emitIcon_; }

 private:
  void showValue(const Value& v);

  bool emitIcon_ = false;
};

}  // namespace orv::game::interfaces
