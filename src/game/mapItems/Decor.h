#pragma once

#include <string>
#include <vector>

#include "framework/display/Clip.h"

namespace orv::game::mapItems {

/// The animated picture of the map: a clip with numbered animations "anim0", "anim1", ... cut from
/// one asset path (`path` + index), plus named extras (`path` + name, typically "appear" and
/// "disappear").
///
/// With `dice` (weights, default [1]) it picks its animations by itself (`autoSwitch`): after
/// "anim0" any may follow, after any other a different one always follows. An animation of several
/// frames plays once, a still is held `period` seconds (frame time). With `count` it has that many
/// animations and plays only what it is ordered to. Orders are keys: `force` (play a sequence once
/// now, after the current one has run to its end at full speed; emits name + "Started" and name +
/// "Complete"), `nextAnim`, `appear` and `disappear`. A picked animation emits only its "Started".
/// Every change of sequence re-anchors the picture on its pivot from `pivots`, else `pivot`.
class Decor : public display::Clip {
  ORV_CLASS(Decor, display::Clip)

 public:
  void construct(const Value& description) override;
  void drop() override;

  /// A new decoration from its description.
  static Ref<Decor> create(const Value& description);
  /// The fire burning over a building or a bonfire ("fx/fire", named "fire", paused with the
  /// game), with `more` laid over its description.
  static Ref<Decor> fire(const Value& more);

  /// Whether the decoration picks its next animation by itself when one ends.
  bool autoSwitch = false;
  /// Seconds a one-frame animation stays shown before the next pick.
  double period = 7.0;

 private:
  void nextAnim();
  /// The routine that holds a still for `period` seconds, then picks again.
  Ref<FrameRoutine> holdStill();
  struct Pick;
  const Pick& pickOf(int index);
  void force(const Value& sequence);
  void appear();
  void disappear();
  void anchor(const Value& sequence);
  /// Whether the frames library has (or is still loading) a sequence of that name.
  [[nodiscard]] bool hasSequence(const std::string& name) const;
  void fadeOut(const Value& tween);

  Ref<rt::Dict> table_;
  Value dice_;
  int current_ = 0;
  Value pivots_;
  Value defaultPivot_;
  Value disappearance_;
  Ref<FrameRoutine> fade_;
  /// What a pick of animation i writes, made with the decoration (or at its first pick) so that
  /// picks allocate nothing of their own: its name, its "Started" event and its play-once order.
  struct Pick {
    Sym name;
    Sym started;
    Value playOnce;
  };
  std::vector<Pick> picks_;
  /// The call that picks again after a still, and the routines of the last still waits, for the
  /// next ones to reuse.
  Value pickAgain_;
  Ref<FrameRoutine> stillWaits_[2];
};

}  // namespace orv::game::mapItems
