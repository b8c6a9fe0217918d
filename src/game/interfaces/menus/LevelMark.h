#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// One level's badge on the level map ("tests.orvathil.interfaces.LevelMark").
///
/// Built from {`x`, `y`, `index` (the level's number, 1 to 40), `level`, `episode`}: a numbered
/// badge centred on (x, y) in a 30 x 50 hit box, bobbing gently, with zero to four stars for the
/// current profile's best result on that level and flames that light up while the pointer is over
/// it. It follows the current profile by itself: it shows while "context.currentProfile.nextLevel"
/// is at least index - 1, and its stars follow entry index - 1 of
/// "context.currentProfile.progress". A press (mouse-down, not the release) writes index - 1 to
/// "context.levelPicked"; entering "over" writes "mapButtonOver" to
/// "context.menuSounds.playSound". The badge, its stars and flames stand still while the map or
/// the mark itself is hidden, or the pointer rests on the mark.
class LevelMark : public display::Element {
  ORV_CLASS(LevelMark, display::Element)

 public:
  void construct(const Value& params) override;

  /// The record written to `apply` for a result: the four star `visible` keys. A result outside
  /// 0 to 4 (a damaged profile) is clamped into that range.
  [[nodiscard]] static Value starSet(int result);
};

}  // namespace orv::game::interfaces
