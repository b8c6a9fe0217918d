/*
 * Registers the game's types by calling the registration function of each in turn, then those of
 * the sub-packages for map items, interfaces, effects and the editor. The returned class records
 * are ignored; the calls are made for their effect.
 */
#include "game/Package.h"

#include "game/shell/AnimationLayouts.h"
#include "game/player/Config.h"
#include "game/workers/Job.h"
#include "game/level/Level.h"
#include "game/shell/Main.h"
#include "game/shell/MainCPP.h"
#include "game/player/Profile.h"
#include "game/player/ProfileManager.h"
#include "game/workers/Deradi.h"
#include "game/workers/Dirivo.h"
#include "game/workers/Vadez.h"
#include "game/level/Task.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "game/workers/Zevuz.h"
#include "game/map/Map.h"
#include "game/map/MapEdge.h"
#include "game/map/MapNode.h"
#include "game/editor/Package.h"
#include "game/effects/Package.h"
#include "game/interfaces/Package.h"
#include "game/mapItems/Package.h"

namespace orv::game {

// A class added to the package needs a line here; otherwise it is registered only once something
// else calls its staticClass().
void registerPackage() {
  AnimationLayouts::staticClass();
  Config::staticClass();
  Job::staticClass();
  PickHook::staticClass();
  Level::staticClass();
  Main::staticClass();
  MainCPP::staticClass();
  Profile::staticClass();
  ProfileManager::staticClass();
  Map::staticClass();
  MapNode::staticClass();
  MapEdge::staticClass();
  Worker::staticClass();
  // Registers through info() instead of staticClass(), unlike its neighbours.
  WorkerAction::info();
  Vadez::staticClass();
  Zevuz::staticClass();
  Deradi::staticClass();
  Dirivo::staticClass();
  Task::staticClass();
  mapItems::registerPackage();
  interfaces::registerPackage();
  effects::registerPackage();
  editor::registerPackage();
}

}  // namespace orv::game
