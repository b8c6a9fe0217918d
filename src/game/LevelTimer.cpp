// The level timer, task accounting and the result.
#include "game/Level.h"

namespace orv::game {

void Level::initTimer(const Value&, const Value&) {}
void Level::levelComplete() {}
void Level::onTimerPauseChange() {}
void Level::onTaskAdded(const Value&) {}
void Level::onTaskComplete(const Value&) {}
void Level::onBonusTimeExpired() {}

}  // namespace orv::game
