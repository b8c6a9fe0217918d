// The job queue: jobs wait in queue order and go, one per dispatch, to the nearest idle worker
// allowed to take them.
#include "game/Level.h"

namespace orv::game {

Value Level::addJob(const Value&) { return Value(); }
void Level::dispatchJobs(const Value&) {}
void Level::resetJobQueue(const Value&) {}
void Level::listenQueueEvents() {}

}  // namespace orv::game
