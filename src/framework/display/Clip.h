#pragma once

#include <deque>
#include <memory>

#include "framework/FrameRoutine.h"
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
/// dropping the clip stops it.
class Clip : public Element {
  ORV_CLASS(Clip, Element)

 public:
  /// A frame index that counts from the end.
  static inline int LAST = -1;
  /// The name of the set shown when none is named.
  static inline std::string DEFAULT = "default";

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
  /// Redraws the current frame.
  virtual void updateFrame(const Value& ignored = {});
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
  Value loopTween_;
  // Counts the runs stopped so far; a run's completion restarts it only while no other began.
  uint64_t stoppedRuns_ = 0;
  /// A tweened mode as it was last prepared for this clip (the tween with its timing and handlers)
  /// and the routine of its last run: playing the same mode value again builds nothing.
  struct Prepared {
    Value mode;
    Sym set;
    int length = 0;
    // The clip's slowdown the timing was made for; a mode with a slowdown of its own, or none,
    // times the same at any.
    double slowdown = 0;
    bool ownPace = false;
    Value tween;
    bool loop = false;
    // The run the handlers belong to, updated when they serve another run.
    std::shared_ptr<uint64_t> run;
    Ref<FrameRoutine> routine;
  };
  // As many modes as the clip plays in turn, up to a bound: a walker has a pose per direction and
  // task, a mode played at two slowdowns an entry for each. A deque keeps an entry in place while
  // a later mode is added from its run's handlers.
  std::deque<Prepared> prepared_;
  size_t nextPrepared_ = 0;
  // The loop's routine, rewound for the next loop.
  Ref<FrameRoutine> lapRoutine_;
  bool addFrames(Sym name, const Value& x);
  void runMode(const Value& mode);
  void showFrame(Sym name, int index);
  void playLoop(Sym name);
  [[nodiscard]] int lengthOf(Sym name) const;
  Prepared& prepare(const Value& mode, Sym name, int length);
  void startLap(int length);
  void stop();
  [[nodiscard]] resources::FrameSequence* sequenceOf(const Value& name) const;
  [[nodiscard]] Sym setName(const Value& key) const;
};

}  // namespace orv::display
