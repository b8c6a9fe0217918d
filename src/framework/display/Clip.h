#pragma once

#include <deque>
#include <memory>

#include "framework/FrameRoutine.h"
#include "framework/Tween.h"
#include "framework/closures/Lock.h"
#include "framework/display/Element.h"
#include "framework/resources/FrameSequence.h"

namespace orv::display {

/// An element that shows frame animations and still pictures: one frame of one named frame set at
/// a time, drawn as a tile into its shape, with `dimensions` equal to the full frame's size.
///
/// What to show is written to `frame` (or `play`): a String "set#index" shows one frame, any other
/// String loops that set, an integer shows that frame of the current set, and a `PlayMode` says it
/// exactly. Loops and tweened runs advance at 60 frames per second divided by `slowdown`. Frame
/// indices are clamped into the set, never refused. Sets come from bitmaps, frame sequences or
/// names loaded through the frames library (`source`, the context's "frames" by default, a
/// `resources::Frames`); while named sets load, only the latest frame request waits for them. A
/// frame is drawn clipped to its image: a rectangle reaching past the image never reads outside it. `mirror` (= `mirrorX`) and
/// `mirrorY` flip the picture within the full frame. `paused` freezes the running animation;
/// dropping the clip stops it. While the clip is hidden or fully transparent its animation runs on,
/// but the frame it stands at is drawn only once it shows again (its `dimensions` still follow,
/// but for a big sequence, which decodes no part for it and keeps the size it had).
class Clip : public Element {
  ORV_CLASS(Clip, Element)

 public:
  /// A frame index that counts from the end, -1; writable by name, each run starting from -1.
  [[nodiscard]] static int& LAST();
  /// The name of the set shown when none is named, "default"; writable by name, each run starting
  /// from "default".
  [[nodiscard]] static std::string& DEFAULT();

  void construct(const Value& params) override;
  /// Stops the animation, whatever handlers the description gave, then drops the element.
  void drop() override;

  /// True while an animation runs.
  [[nodiscard]] virtual bool playing();
  /// Shows or plays `v` (a String, an integer or a `PlayMode`); other values are ignored.
  virtual void frame(const Value& v);
  /// Shows frame `x` (truncated, clamped) of the current set; answers `x`.
  virtual Value set_frameKey(const Value& x);
  /// Shows frame `index` of the current set as a write of `frameKey` does; a running loop's step.
  void stepFrame(int index);
  /// Redraws the current frame; while the clip does not show, only notes that it is owed.
  virtual void updateFrame(const Value& ignored = {});
  Value set_visible(const Value& v) override;
  Value set_alpha(const Value& v) override;
  /// Adds frame sets: a bitmap, a sequence or a set name becomes the set "default"; a record maps
  /// set names to any of those. A name with no `source` throws "Frame source not defined".
  virtual void setFrames(const Value& v);
  [[nodiscard]] virtual Value get_frames() const;

  [[nodiscard]] double frameKey() const { return frameKey_; }
  [[nodiscard]] const Value& frameSet() const { return frameSet_; }
  [[nodiscard]] double slowdown() const { return slowdown_; }
  /// The routine of the running animation. A clip may run a later animation on the same routine.
  [[nodiscard]] const Ref<FrameRoutine>& routine() const { return hook_; }

 protected:
  Ref<closures::Lock> lock_;
  Ref<resources::FrameSequence> frameSequence_;
  Ref<rt::Dict> frames_;
  Ref<FrameRoutine> hook_;
  bool mirrorY_ = false;
  bool mirrorX_ = false;
  bool mirror_ = false;
  double frameKey_ = 0;
  Value frameSet_;
  Value source_;
  double slowdown_ = 1;
  bool paused_ = false;

 private:
  // Counts the runs stopped so far; a run's completion restarts it only while no other began.
  uint64_t stoppedRuns_ = 0;
  // The frame changed while the clip did not show: it is drawn once the clip shows again.
  bool frameOwed_ = false;
  /// The frame at `frameKey_` as it is drawn, the part of a big sequence holding it decoded first
  /// when the clip did not ask for the part's first frame while hidden.
  resources::Frame* currentFrame();
  /// Draws the frame owed since the clip stopped showing, once it shows.
  void drawOwedFrame();
  class RunAction;
  /// What a tweened run hands the tween engine, kept for the clip's later runs of any mode: the
  /// parameter record, rewritten for each run, the start and completion handlers inside it, and
  /// the routine the run went on. Nothing in it depends on the mode once the run is over, so a
  /// mode played for the first time builds nothing when a kept run is free.
  struct Run {
    Ref<rt::Dict> params;
    Value start;
    Value complete;
    Ref<FrameRoutine> routine;
    // Being written for a run that has not reached the engine yet.
    bool taken = false;
  };
  // A run is free again once its routine is over for good; more than one is taken only while a
  // run's handlers play another mode before their own step ends. Beyond the bound a run is built
  // and not kept.
  std::deque<Run> runs_;
  Run unkept_;
  // The arguments of the running tween, for a looping run to start again from its completion.
  int loopKind_ = -1;
  Value loopArgs_[3];
  // The loop's routine, rewound for the next loop.
  Ref<FrameRoutine> lapRoutine_;
  bool addFrames(Sym name, const Value& x);
  void runMode(const Value& mode);
  void showFrame(Sym name, int index);
  void playLoop(Sym name);
  [[nodiscard]] int lengthOf(Sym name) const;
  Run& takeRun();
  static RunAction& actionOf(const Value& handler);
  void letGo(Run& run);
  void startRun(Tween::Case kind, const rt::EnumValue* tween, Sym name);
  void restartLoop();
  void startLap(int length);
  void stop();
  [[nodiscard]] resources::FrameSequence* sequenceOf(const Value& name) const;
  [[nodiscard]] Sym setName(const Value& key) const;
};

}  // namespace orv::display
