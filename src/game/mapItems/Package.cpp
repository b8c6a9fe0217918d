/*
 * Runs through the map item classes and asks each for its static class object, which puts its
 * registration in place under its registered name. The calls share no data and their results are
 * dropped, so they matter only for that effect. Code that creates map items by name relies on this
 * having run first.
 */
#include "game/mapItems/Package.h"

#include "game/mapItems/Altar.h"
#include "game/mapItems/Beacon.h"
#include "game/mapItems/BigItem.h"
#include "game/mapItems/Blockage.h"
#include "game/mapItems/Bonfire.h"
#include "game/mapItems/Bridge.h"
#include "game/mapItems/Building.h"
#include "game/mapItems/BurningShip.h"
#include "game/mapItems/BurningShips.h"
#include "game/mapItems/Camp.h"
#include "game/mapItems/Colossus.h"
#include "game/mapItems/ColossusRam.h"
#include "game/mapItems/ColossusTower.h"
#include "game/mapItems/Column.h"
#include "game/mapItems/Custom.h"
#include "game/mapItems/DebugTracer.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/FColossus.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/GoldenSheep.h"
#include "game/mapItems/Guard.h"
#include "game/mapItems/Hint.h"
#include "game/mapItems/HintBlockScreen.h"
#include "game/mapItems/Lift.h"
#include "game/mapItems/MapItem.h"
#include "game/mapItems/MapObstacle.h"
#include "game/mapItems/Merchant.h"
#include "game/mapItems/RCBlockage.h"
#include "game/mapItems/Scenery.h"
#include "game/mapItems/UpgradeBtn.h"
#include "game/mapItems/Water.h"
#include "game/mapItems/YOrdered.h"

namespace orv::game::mapItems {

// A new map item class needs two entries here, its header among the includes and its `staticClass`
// call in this body. Each definition, such as the one for Merchant, binds the name, constructor
// and exposed members, and this explicit call refers to the class even where other code knows it
// only by a string.
void registerPackage() {
  GRules::staticClass();
  Decor::staticClass();
  MapItem::staticClass();
  MapObstacle::staticClass();
  GoldenSheep::staticClass();
  YOrdered::staticClass();
  Water::staticClass();
  Camp::staticClass();
  Blockage::staticClass();
  Building::staticClass();
  UpgradeBtn::staticClass();
  Bridge::staticClass();
  Bonfire::staticClass();
  Altar::staticClass();
  BigItem::staticClass();
  RCBlockage::staticClass();
  Guard::staticClass();
  Merchant::staticClass();
  Beacon::staticClass();
  Scenery::staticClass();
  HintBlockScreen::staticClass();
  Hint::staticClass();
  Custom::staticClass();
  BurningShips::staticClass();
  BurningShip::staticClass();
  Colossus::staticClass();
  FColossus::staticClass();
  ColossusTower::staticClass();
  ColossusRam::staticClass();
  Column::staticClass();
  Lift::staticClass();
  DebugTracer::staticClass();
}

}  // namespace orv::game::mapItems
