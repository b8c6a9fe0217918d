/*
 * Sets up the display package's types by calling the accessor of each enumeration and class in
 * turn. The returned descriptions are dropped, since the calls matter for their side effect.
 */
#include "framework/display/Package.h"

#include "framework/display/Alignment.h"
#include "framework/display/CSys.h"
#include "framework/display/Clip.h"
#include "framework/display/Column.h"
#include "framework/display/Constrained.h"
#include "framework/display/Element.h"
#include "framework/display/FilterMode.h"
#include "framework/display/Filters.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/PlayMode.h"
#include "framework/display/Row.h"
#include "framework/display/Shape.h"
#include "framework/display/Spatial.h"
#include "framework/display/Stretchy.h"
#include "framework/display/Text.h"
#include "framework/display/Utils.h"
#include "framework/display/Vertical.h"

namespace orv::display {

void registerPackage() {
  // `Horizontal::info` defines its enumeration in a function-local static, so the first call
  // registers it and later calls answer the same description. Without a call here its path would
  // stay unknown until some code first used it.
  Horizontal::info();
  Vertical::info();
  Alignment::info();
  CSys::info();
  FilterMode::info();
  PlayMode::info();
  Spatial::staticClass();
  Utils::staticClass();
  Element::staticClass();
  Shape::staticClass();
  Row::staticClass();
  Column::staticClass();
  Stretchy::staticClass();
  Constrained::staticClass();
  Filters::staticClass();
  Clip::staticClass();
  Glyphs::staticClass();
  Text::staticClass();
}

}  // namespace orv::display
