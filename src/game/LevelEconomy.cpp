// Resources, the production cycle and the altar effects.
#include "game/Level.h"

namespace orv::game {

void Level::addResources(const Value&, const Value&, const Value&) {}
void Level::chargeResources(const Value&) {}
Value Level::resourceShortage(const Value&) { return Value(); }
bool Level::enoughResources(const Value&) { return true; }
void Level::showExtraEffects(const Value&, const Value&) {}
void Level::massProductionCycle(const Value&) {}
void Level::altarEffect(const Value&) {}
void Level::refundResources(const Value&) {}
// Runs from the "context.paused" subscription made in Level::construct, before onPausedPick gets
// the same value, so anything done here is already in effect when picking reacts.
void Level::onPausedEffects(const Value&) {}

}  // namespace orv::game
