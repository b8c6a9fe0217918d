#pragma once

#include "framework/display/Clip.h"
#include "framework/resources/SoundFragment.h"

namespace orv::game::mapItems {

/// The moving platform of one staged scene. It rests at (524, 153) in its parent's coordinates
/// (the scene item moves to the map origin when it joins the map), rides down to 466 in 2 s when
/// its emitter (a staged item of the level, by uid under `emitter`) has done stage 0, and up to 332
/// in 1 s after stage 1, with its moving and stopping sounds. Its exit (a level element, by uid
/// under `exit`) follows 150 px below it. While it lives, every arrival of a worker at the emitter
/// drops the rest of the level's job queue ("dropRestQueue"), and the start of the emitter's stage
/// 2 resets the heroes' queue ("resetBoysQueue"). Moves pause with the game.
///
/// Registered as "tests.orvathil.mapItems.Column".
class Column : public display::Clip {
  ORV_CLASS(Column, display::Clip)

 public:
  void construct(const Value& params) override;
  static Ref<Column> create(const Value& params);

  static constexpr double X = 524;
  static constexpr double START_Y = 153;
  static constexpr double DOWN_Y = 466;
  static constexpr double UP_Y = 332;
  static constexpr double EXIT_BELOW = 150;

  /// The element that follows the column.
  Value exit;
  /// The staged item whose stages move the column.
  Value emitter;

 private:
  void moveTo(double y, double seconds);
  void movingSound();
  void stopSound();

  /// The "platformMove" playing while the column moves.
  Ref<resources::SoundFragment> moving_;
};

}  // namespace orv::game::mapItems
