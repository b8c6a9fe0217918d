// The episode's music, track after track, and the level's ambient loop.
#include "game/Level.h"

namespace orv::game {

void Level::onLevelStartMusic(const Value&) {}
void Level::onPausedMusic(const Value&) {}
void Level::onNextMusic() {}

}  // namespace orv::game
