#include "game/mapItems/Package.h"

#include "game/mapItems/BurningShip.h"
#include "game/mapItems/BurningShips.h"
#include "game/mapItems/Camp.h"
#include "game/mapItems/Column.h"
#include "game/mapItems/ColossusRam.h"
#include "game/mapItems/ColossusTower.h"
#include "game/mapItems/Custom.h"
#include "game/mapItems/DebugTracer.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/FColossus.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/GoldenSheep.h"
#include "game/mapItems/Hint.h"
#include "game/mapItems/HintBlockScreen.h"
#include "game/mapItems/Lift.h"
#include "game/mapItems/MapItem.h"
#include "game/mapItems/MapObstacle.h"
#include "game/mapItems/Water.h"
#include "game/mapItems/YOrdered.h"

namespace orv::game::mapItems {

void registerPackage() {
  GRules::staticClass();
  Decor::staticClass();
  MapItem::staticClass();
  MapObstacle::staticClass();
  GoldenSheep::staticClass();
  YOrdered::staticClass();
  Water::staticClass();
  Camp::staticClass();
  HintBlockScreen::staticClass();
  Hint::staticClass();
  Custom::staticClass();
  BurningShips::staticClass();
  BurningShip::staticClass();
  FColossus::staticClass();
  ColossusTower::staticClass();
  ColossusRam::staticClass();
  Column::staticClass();
  Lift::staticClass();
  DebugTracer::staticClass();
}

}  // namespace orv::game::mapItems
