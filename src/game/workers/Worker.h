#pragma once

#include <string>
#include <vector>

#include "framework/FrameRoutine.h"
#include "framework/display/Element.h"
#include "game/map/MapNode.h"
#include "runtime/Point.h"

namespace orv::display {
class Clip;
}

namespace orv::game {

/// A hero on the map: a display element with a "body" clip and a `Realtime` trait, driven by keys
/// and by its orders, a list of `WorkerAction`s it runs one after another. Registered as
/// "tests.orvathil.Worker" with its fields, the method `perform` and the statics `classMap`,
/// `defaultList`, `dirName`, `D8` and `D2`; the heroes are subclasses that add a configuration.
///
/// Parameters besides the Element's: `name` (the hero: its pictures are
/// "animations/workers/<name>_<mode>_<direction>"), `modes` (mode to direction names), `walkSpeed`
/// (map pixels per second before the speed boost), `single` (modes played once, then "stay"),
/// `slowdowns` (frame-time multiplier per mode, "default" for the rest), `soundModes` (how each
/// sound name plays, merged over the worker's own table) and "body.pivot".
///
/// At most one continuation of the orders is pending, in `_actionHook`: a walking tween or a
/// delay on frame time, paused with the worker. The worker enters the context layer "items" when
/// built and the layer an edge names as it walks.
///
/// Ownership: every handler holds the worker weakly; the pending continuation holds the orders
/// still to run, not the worker.
class Worker : public display::Element {
  ORV_CLASS(Worker, display::Element)

 public:
  void construct(const Value& params) override;

  /// Gives the worker new orders: `actions` (an iterable of `WorkerAction`s) run in place of the
  /// current ones; null means [Busy(false), WalkTo("run", the level's camp)]. The one way orders
  /// reach a worker: it is the key "perform" written, so whoever listens to "perform" (an item
  /// whose work the new orders interrupt) hears every order list, whoever gives it. Nothing on a
  /// dropped worker.
  void order(const Value& actions);

  /// The record from hero name to hero class.
  static Value classMap();
  /// The heroes of a level whose file names none: ["Dirivo", "Deradi", "Zevuz"].
  static Value defaultList();
  /// The direction name ("1" up, clockwise to "8" up-left) of the vector from `from` to `to`; the
  /// zero vector faces the viewer ("5").
  static std::string dirName(rt::Point from, rt::Point to);
  /// The direction name of a clockwise bearing from straight up, in degrees within [0, 360]; each
  /// 45° sector includes its upper bound.
  static std::string directionOfBearing(double degrees);
  /// The eight direction names "1" to "8".
  static Value D8();
  /// "right" for directions "1" to "4", "left" for "5" to "8", in the order of `D8`.
  static Value D2();

  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] const Value& mode() const { return mode_; }
  [[nodiscard]] const Value& direction() const { return direction_; }
  /// The node the worker stands at or walks towards; null before its first placement.
  [[nodiscard]] MapNode* currentNode() const { return currentNode_.get(); }
  [[nodiscard]] const Value& layer() const { return layer_; }
  [[nodiscard]] double walkSpeed() const { return walkSpeed_; }
  [[nodiscard]] const Value& actionHook() const { return actionHook_; }
  [[nodiscard]] display::Clip* body() const;

 protected:
  /// Runs `actions` in place of the current orders (see `order`, which reaches it through the key).
  virtual void perform(const Value& actions);

  Value soundHook_;
  Value jobMark_;
  Value actionHook_;
  bool running_ = false;
  Value dust_;
  Value single_;
  Value slowdowns_;
  double walkSpeed_ = 150;
  bool busy_ = false;
  Value direction_;
  Value mode_;
  Ref<MapNode> currentNode_;
  Value layer_ = Value("items");
  Value soundMode_;
  Value soundModes_;

 private:
  struct Orders;
  struct Walk;
  friend struct Walk;

  void run(const Ref<Orders>& orders);
  void execute(const Value& order, const Ref<Orders>& orders);
  /// Stores a continuation, paused when the worker is.
  void hold(const Ref<FrameRoutine>& routine);
  /// Calls `call` after `seconds` of frame time, on a routine of an earlier wait when one is free.
  Ref<FrameRoutine> delay(const Value& call, double seconds);
  void play(const Value& mode, const Value& facing, const Value& duration, const Ref<Orders>& orders);
  void walkTo(const Value& mode, const Value& target, const Value& complete, const Value& jobMark,
              const Ref<Orders>& orders);
  void step(const Ref<Walk>& walk);
  void arrive(const Ref<Walk>& walk, bool delayed);
  void letGoOfWalk();
  /// An empty walk for the worker: its last one when nothing else holds it, else a new one.
  Ref<Walk> freshWalk();
  void interact(const Ref<Walk>& walk);
  void segment(rt::Point to, rt::Point from, const Value& extra);
  Ref<FrameRoutine> walkTween(rt::Point to, const Ref<Walk>& walk);
  void reset(const Value& node, const Ref<Orders>& orders);

  void selectAnimation();
  void playSound(const Value& name);
  void updateSoundMode();
  void bookSounds(const Value& table);
  void onDropped();
  void onPaused(const Value& paused);
  void moveDust();
  void muteDust();

  /// The body's play mode for one pose: poses repeat all game long, so each is built when the
  /// worker is made (see `makePoses`), its play mode shared with every worker unless it plays once.
  struct Pose {
    Sym mode;
    Sym direction;
    bool running = false;
    /// What the pose was built from besides its keys: the speed boost (running; a key as well),
    /// whether it plays once and its slowdown; the tables may change in place, so these are
    /// compared at each use.
    double boost = 0;
    bool once = false;
    Value slowdown;
    Value name;
    Value playMode;
  };
  /// The pose of `mode` facing `direction`, standing or running (at speed `boost`), made when the
  /// worker has none or its tables changed since.
  const Pose& pose(Sym mode, Sym direction, bool running, double boost);
  /// Makes the poses of every mode of `modes` (mode to direction names), standing and running at
  /// `boost`, so that play finds them made.
  void makePoses(const Value& modes, double boost);
  /// Makes the running poses at a new speed boost.
  void makeRunningPoses(double boost);

  /// A sound mode merged with its name, kept while the mode's record stays the same.
  struct SoundDescription {
    Sym name;
    Value mode;
    Value merged;
  };

  bool paused_ = false;
  /// The routine and parameters of the last walking leg, for the next leg to reuse.
  Ref<FrameRoutine> walkRoutine_;
  Value walkParams_;
  /// The routines of the last waits, for the next ones to reuse.
  Ref<FrameRoutine> delays_[3];
  /// The last lists of orders, for the next `perform` to fill again.
  Value spareOrders_[3];
  /// The keys a play order applies, for the next one to fill again.
  Value poseKeys_;
  /// The last walk, for the next walk order to fill again.
  Value spareWalk_;
  /// The records handed to the items the worker reaches, each filled again once no item holds it
  /// (an item may keep the last one until the next arrives).
  Value interactions_[4];
  std::vector<Pose> poses_;
  std::vector<SoundDescription> soundDescriptions_;
};

}  // namespace orv::game
