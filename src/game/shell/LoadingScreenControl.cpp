/*
 * Keeps the loading screen up until a hide request and an idle job queue have both let go of it.
 * Each show gets its own `Show` with counters and hooks, while all shows share the control's one
 * lock. Half a second into a show its frame routine and queue listener start; they feed the bar
 * and the countdown, which a repeating check reads to decide when to release the show's second
 * hold.
 */
#include "game/shell/LoadingScreenControl.h"

#include "framework/Context.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/Call.h"
#include "runtime/Function.h"

namespace orv::game {

using closures::Call;
using closures::HookRef;

namespace {

/// What one show tracks. The idle check's timers and the once-listener on "complete" hold it; the
/// frame routine and the pending listener hold it weakly, so dropping them is all it takes to end it.
struct Show : rt::Object {
  int pending = 0;
  int mostPending = 1;
  // Falls by one in each frame without a pending job and keeps its value while jobs are pending.
  // Only the frame routine lowers it, so a "complete" that arrives before tracking starts cannot
  // end the show.
  int countdown = LoadingScreenControl::kIdleFrames;
  double shown = LoadingScreenControl::kInitialProgress;
  HookRef pendingListener;
  HookRef routine;
  Ref<closures::Lock> lock;

  void update() {
    double f = LoadingScreenControl::progress(pending, countdown, mostPending);
    // With 20 as the highest count, an empty queue gives 1 - 60/80 = 0.25, and the countdown then
    // takes the bar to 1. A rise of `mostPending` can lower the result, so the larger value is
    // kept.
    if (f > shown) shown = f;
    Context::call(ORV_SYM("loadingScreen.progress"), Value(shown));
  }

  void startTracking() {
    const Value toDo = Context::lookup(ORV_SYM("loadingThread.toDo"));
    mostPending = toDo.isNumber() && numericValue(toDo) >= 2 ? static_cast<int>(numericValue(toDo)) : 1;
    shown = LoadingScreenControl::kInitialProgress;
    rt::Weak<Show> weak(this);
    routine = FrameRoutine::make(Value(rt::fn([weak](double) {
      Show* s = weak.get();
      if (!s) return;
      if (s->pending == 0 && s->countdown > 0) --s->countdown;
      s->update();
    })));
    // Registered before the empty job is added below, so that the count this job makes the queue
    // report is heard.
    pendingListener = Context::on(ORV_SYM("loadingThread.toDo"), Value(rt::fn([weak](Value count) {
                                    Show* s = weak.get();
                                    if (!s) return;
                                    s->pending = static_cast<int>(numericValue(count));
                                    if (s->mostPending < s->pending) {
                                      s->mostPending = s->pending;
                                      return;
                                    }
                                    s->update();
                                  })));
    // An empty job makes the queue report its count now and complete even when it holds nothing.
    Context::call(ORV_SYM("loadingThread.addJob"), Value());
  }

  static void idleCheck(const Ref<Show>& self) {
    Call::delayed(Value(rt::fn([self] {
                    if (self->pending == 0 && self->countdown == 0) {
                      if (HookRef h = std::move(self->pendingListener)) h->drop();
                      if (HookRef h = std::move(self->routine)) h->drop();
                      self->lock->drop();
                    } else {
                      idleCheck(self);
                    }
                  })),
                  Value(LoadingScreenControl::kIdleCheckInterval));
  }
};

}  // namespace

Ref<LoadingScreenControl> LoadingScreenControl::install() {
  auto control = rt::make<LoadingScreenControl>();
  control->lock_ = rt::make<closures::Lock>();
  Context::on(ORV_SYM("showLoadingScreen"), Value(rt::fn([control](Value) { control->show(); })));
  Context::on(ORV_SYM("hideLoadingScreen"), Value(rt::fn([control](Value d) { control->hide(d); })));
  return control;
}

double LoadingScreenControl::progress(int pending, int countdown, int mostPending) {
  return 1.0 - static_cast<double>(pending + countdown) / static_cast<double>(mostPending + kIdleFrames);
}

void LoadingScreenControl::show() {
  Context::call(ORV_SYM("loadingScreen.visible"), Value(true));
  Context::call(ORV_SYM("loadingScreen.progress"), Value(kInitialProgress));
  auto state = rt::make<Show>();
  state->lock = lock_;
  Call::delayed(Value(rt::fn([state] { state->startTracking(); })), Value(kTrackingDelay));
  // Both holds are taken before the request below, so the request meets a held lock and does not
  // hide the screen at once. A second show during the first adds two more, and the screen stays
  // until all four are given back.
  lock_->add();
  lock_->add();
  Context::on(ORV_SYM("loadingThread.complete"), Value(rt::fn([state](Value) { Show::idleCheck(state); })),
              true);
  lock_->request(Value(rt::fn([](Value) { Context::call(ORV_SYM("loadingScreen.visible"), Value(false)); })));
}

void LoadingScreenControl::hide(const Value& delay) {
  Ref<closures::Lock> lock = lock_;
  Call::delayed(Value(rt::fn([lock] { lock->drop(); })), delay.isNull() ? Value(0) : delay);
}

}  // namespace orv::game
