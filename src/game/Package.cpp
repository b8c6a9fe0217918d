#include "game/Package.h"

#include "game/AnimationLayouts.h"
#include "game/Config.h"
#include "game/Job.h"
#include "game/Level.h"
#include "game/Main.h"
#include "game/MainCPP.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/Deradi.h"
#include "game/Dirivo.h"
#include "game/Vadez.h"
#include "game/Task.h"
#include "game/Worker.h"
#include "game/WorkerAction.h"
#include "game/Zevuz.h"
#include "game/Map.h"
#include "game/MapEdge.h"
#include "game/MapNode.h"
#include "game/editor/Package.h"
#include "game/effects/Package.h"
#include "game/interfaces/Package.h"
#include "game/mapItems/Package.h"

namespace orv::game {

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
