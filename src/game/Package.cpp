#include "game/Package.h"

#include "game/AnimationLayouts.h"
#include "game/Config.h"
#include "game/Job.h"
#include "game/Main.h"
#include "game/MainCPP.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/Deradi.h"
#include "game/Dirivo.h"
#include "game/Vadez.h"
#include "game/Worker.h"
#include "game/WorkerAction.h"
#include "game/Zevuz.h"
#include "game/Map.h"
#include "game/MapEdge.h"
#include "game/MapNode.h"
#include "game/effects/Package.h"
#include "game/interfaces/Package.h"
#include "game/mapItems/Package.h"

namespace orv::game {

void registerPackage() {
  AnimationLayouts::staticClass();
  Config::staticClass();
  Job::staticClass();
  PickHook::staticClass();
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
  mapItems::registerPackage();
  interfaces::registerPackage();
  effects::registerPackage();
}

}  // namespace orv::game
