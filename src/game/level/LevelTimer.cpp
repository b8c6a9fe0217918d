// The level timer, task accounting and the result.
#include "framework/Context.h"
#include "framework/FrameRoutine.h"
#include "framework/Realtime.h"
#include "framework/resources/Sounds.h"
#include "game/level/Level.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

constexpr double kWarningSeconds = 15;
constexpr double kCompletionPause = 0.75;

/// Writes the level value `key` on its holder directly when there is one: a write through the path
/// "level.<key>" looks the holder up again and allocates on every frame.
void writeLevelValue(Level& l, rt::Sym key, const Value& value) {
  if (Entity* values = l.level.get()) {
    values->call(key, value);
  } else {
    l.call(rt::Sym("level." + key.str()), value);
  }
}

}  // namespace

void Level::dropTimer() {
  if (timerHook) timerHook->drop();
  timerHook = nullptr;
}

void Level::initTimer(const Value& basic, const Value& bonus) {
  ORV_TRACE("BASIC TIME >> " + toString(basic));
  ORV_TRACE("BONUS TIME >> " + toString(bonus));
  // A routine left from an earlier start would keep ticking into this level unseen by the pause.
  dropTimer();
  timerBasic_ = rt::numericValue(basic);
  timerTotal_ = timerBasic_ + rt::numericValue(bonus);
  timerRemaining_ = timerTotal_;
  timerWarned_ = false;
  timerHook = FrameRoutine::make(rt::whileAlive(this, [](Level& l, const Value& dt) { l.tick(dt.floatValue()); }));
  onTimerPauseChange();
}

void Level::tick(double dt) {
  Ref<Level> keep(this);
  timerRemaining_ -= dt;
  if (timerRemaining_ <= 0) {
    call(ORV_SYM("timeExpired"), Value());
    dropTimer();
    return;
  }
  if (timerRemaining_ < kWarningSeconds && !timerWarned_) {
    call(ORV_SYM("zeroIncoming"), Value());
    timerWarned_ = true;
  } else if (timerRemaining_ < timerBasic_ && !toBool(levelValue(ORV_SYM("bonusTimeExpired")))) {
    writeLevelValue(*this, ORV_SYM("bonusTimeExpired"), Value(true));
  }
  writeLevelValue(*this, ORV_SYM("time"), Value(timerRemaining_));
  // Both parts 0 cannot tick (the first tick ends the time), so the share never divides by 0.
  writeLevelValue(*this, ORV_SYM("timeShare"), Value(timerRemaining_ / timerTotal_));
}

void Level::levelComplete() {
  int result = 0;
  const std::string mode = toString(Context::lookup(ORV_SYM("gameplayMode")));
  if (mainTasksToDo >= 1) {
    result = 0;
  } else if (toBool(levelValue(ORV_SYM("bonusTimeExpired"))) || mode == "noTimeLimitMode") {
    result = 1;
  } else if (bonusTasksToDo >= 1) {
    result = 2;
  } else {
    result = mode == "expertMode" ? 4 : 3;
  }
  call(ORV_SYM("context.currentProfile.applyLevelResults"), Value(result));
}

void Level::onTimerPauseChange() {
  if (!timerHook || timerHook->dropped()) return;
  const bool hold = toBool(Context::lookup(ORV_SYM("paused"))) || toBool(Context::lookup(ORV_SYM("timerFrozen")));
  FrameRoutine::applyPause(Value(timerHook), Value(hold));
}

void Level::onTaskAdded(const Value& bonus) {
  if (toBool(bonus)) {
    ++bonusTasksToDo;
  } else {
    ++mainTasksToDo;
  }
  ORV_TRACE("task todo>> bonus> " + std::to_string(bonusTasksToDo) + " main> " + std::to_string(mainTasksToDo));
}

void Level::onTaskComplete(const Value& bonus) {
  if (toBool(bonus)) {
    --bonusTasksToDo;
    return;
  }
  --mainTasksToDo;
  ORV_TRACE("task complete>> bonus> " + std::to_string(bonusTasksToDo) + " main> " + std::to_string(mainTasksToDo));
  const double delay = rt::numericValue(levelValue(ORV_SYM("completionDelay"))) + kCompletionPause;
  if (mainTasksToDo != 0) return;
  Ref<Level> keep(this);
  call(ORV_SYM("level.mainTasksComplete"), Value());
  dropTimer();
  // The delay sits where the timer was, so a pause or a frozen timer also holds back the result.
  rt::Weak<Level> weak(this);
  const Value finish = Value(rt::fn([weak] {
    if (Level* l = weak.get()) l->call(ORV_SYM("levelComplete"), Value());
  }));
  if (delay <= 0) {
    call(ORV_SYM("levelComplete"), Value());
    return;
  }
  timerHook = Realtime::delayed(finish, delay);
  onTimerPauseChange();
}

void Level::onBonusTimeExpired() { resources::Sounds::play(ORV_SYM("gameSounds"), Value("bonusTimeExpired")); }

}  // namespace orv::game
