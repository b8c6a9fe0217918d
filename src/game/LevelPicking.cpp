// Picking: the hover panel of the item under the pointer and what a click on it does.
#include "game/Level.h"

namespace orv::game {

Value Level::itemPick(const Value&) { return Value(); }
void Level::dropRoutine() {}
void Level::updatePopup(const Value&) {}
void Level::taskMark(const Value&) {}
Value Level::shortestPathOrObstacle(const Value&) { return Value(); }
bool Level::connected(const Value&) { return false; }
void Level::demonstrateBlocker(const Value&) {}
void Level::demonstrateEmitters(const Value&) {}
void Level::onPausedPick(const Value&) {}

}  // namespace orv::game
