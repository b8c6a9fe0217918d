#pragma once

#include <cstdint>

#include "framework/closures/IHook.h"
#include "platform/events/EventDispatcher.h"
#include "platform/display/MovieClip.h"

namespace orv {

using rt::Ref;
using rt::Value;

/// A function called once per displayed frame with the seconds since its previous frame, at most
/// 0.04. Every routine listens to the enter-frame event of one shared clip, which the root sprite
/// adds to the stage. A paused routine is not called, and resuming causes no jump: its first step
/// after it measures from the frame before, as if its clock had been kept current. A routine
/// paused before its first frame is still called once, on that frame. While paused after that,
/// it is held back from the clip's dispatch, in its place, so it costs a frame nothing.
class FrameRoutine : public closures::IHook {
  ORV_CLASS(FrameRoutine, closures::IHook)

 public:
  /// `routine`: a function of one Float argument, or null for an inert routine (dropped from the start).
  explicit FrameRoutine(const Value& routine);
  static Ref<FrameRoutine> make(const Value& routine) { return rt::make<FrameRoutine>(routine); }
  /// A routine of `routine` that starts dropped, made ahead for an owner to `rewind` when it has
  /// work for it.
  static Ref<FrameRoutine> makeIdle(const Value& routine);
  ~FrameRoutine() override;

  virtual bool set_paused(bool value);
  [[nodiscard]] bool paused() const { return paused_; }
  void drop() override;
  bool dropped() override { return listener_ == 0; }
  /// Registers a dropped routine again as if it were new: unpaused, its clock starting now, first
  /// called on the next frame. Lets an owner run the same function again without building a
  /// routine; a routine that is not dropped, or inert, is left as it is.
  void rewind();
  /// The function the routine calls (null for an inert routine).
  [[nodiscard]] const Value& function() const { return routine_; }
  /// Replaces the function the routine calls from its next frame on; a dropped routine is
  /// registered again with it, as `rewind` does. Null drops the routine. Anything else is refused
  /// ("Invalid cast"): the frame would call it.
  void setFunction(const Value& routine);
  /// How many of the routine's references are held by its own steps under way: each step keeps
  /// its routine alive while it runs, so an owner asking whether anyone else holds the routine
  /// leaves these out.
  [[nodiscard]] int stepping() const { return stepping_; }

  /// The shared clip whose enter-frame drives every routine.
  static const Ref<platform::MovieClip>& eventGenerator();
  /// The shared clip when one has been made in this run, else null; makes none.
  [[nodiscard]] static platform::MovieClip* currentEventGenerator();
  /// Makes `clip` the shared clip. The routines and the listeners added by name move to it in the
  /// order they were registered, and it takes the old clip's place in the display list unless it
  /// has one of its own, so they keep running once a frame. Null forgets the clip
  /// (`resetEventGenerator`).
  static void setEventGenerator(const Ref<platform::MovieClip>& clip);
  static platform::ListenerId add(platform::Listener listener);
  static void remove(platform::ListenerId id);
  /// `add` and `remove` as dynamic code reaches them by name: a function value of one argument (the
  /// event) is registered for the shared clip's enter-frame, and removed again by the same value.
  static void addListener(const Value& listener);
  static void removeListener(const Value& listener);
  /// The time base of every routine and of the job queue's batches: the program clock's seconds.
  static double getCurrentTime();
  /// Pauses or resumes a routine (a group passes it on); null and dropped routines are ignored.
  static void applyPause(const Value& routine, const Value& pause);
  /// How many routines are registered and not dropped, in the whole program: a scenario that
  /// leaves nothing running gives back the count it started with.
  [[nodiscard]] static int64_t registered() { return registered_; }
  /// Forgets the shared clip (tests that rebuild the display list between cases); the routines
  /// registered on it stop with it.
  static void resetEventGenerator();

  /// 1/60 s; writable by name, each run starting from 1/60 s.
  [[nodiscard]] static double& DEFAULT_FRAME_DURATION();

  /// The shared clip and the listeners added by name, of one run (kept in `rt::Run`).
  struct Generator;

 protected:
  bool paused_ = false;

 private:
  void step();
  /// Holds the routine back from the shared clip's dispatch while it is paused after its first run.
  void hold(bool held);
  void enlist();
  void unlist();
  /// Registers the routine's step on the shared clip.
  void listen();
  static void unlistAll();

  platform::ListenerId listener_ = 0;
  static inline int64_t registered_ = 0;
  // Registered routines, linked through themselves so that registering allocates nothing.
  static inline FrameRoutine* first_ = nullptr;
  FrameRoutine* previousListed_ = nullptr;
  FrameRoutine* nextListed_ = nullptr;
  Value routine_;
  double previous_ = 0;
  bool hasRun_ = false;
  bool held_ = false;
  // Resumed after being held back: the next step measures from the frame before it.
  bool resumed_ = false;
  int stepping_ = 0;
};

/// A routine standing for a group of routines, paused and dropped together. The group keeps the
/// iterable it was given, so routines added to it later belong to the group too.
class MultiRoutine : public FrameRoutine {
  ORV_CLASS(MultiRoutine, FrameRoutine)

 public:
  explicit MultiRoutine(Value routines);
  static Ref<MultiRoutine> make(Value routines) { return rt::make<MultiRoutine>(std::move(routines)); }

  bool set_paused(bool value) override;
  void drop() override;

  Value routines;

 protected:
  /// A group that also has a frame step of its own (`step`: a function of one Float argument).
  MultiRoutine(Value routines, const Value& step);
};

}  // namespace orv
