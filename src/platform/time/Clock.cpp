/*
 * Serves time from std::chrono through `clock()`, which looks up the installed clock on each call
 * and falls back to one shared system clock.
 */
#include "platform/time/Clock.h"

#include <chrono>

#include "runtime/Run.h"

namespace orv::platform {

double SystemClock::now() const {
  using namespace std::chrono;
  // Setting the system's date doesn't shift this clock, so measured intervals stay right.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wallSeconds() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {
SystemClock systemClock;
// Null: the system clock.
rt::RunLocal<Clock*> current;
}  // namespace

Clock& clock() {
  Clock* c = *current;
  return c ? *c : systemClock;
}

// References got from `clock()` earlier still name the previous clock.
void setClock(Clock* c) { *current = c; }

}  // namespace orv::platform
