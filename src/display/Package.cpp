/*
 * Asks the display types listed here for their descriptions, through `info` or `staticClass`. The
 * returned values are dropped, so the calls count only for what building a description does, and
 * one call to `registerPackage` covers the whole list. A type left out is not touched here: a new
 * display type that must be found by name needs its own line.
 */
#include "display/Package.h"

#include "display/Alignment.h"
#include "display/CSys.h"
#include "display/Clip.h"
#include "display/Column.h"
#include "display/Constrained.h"
#include "display/Element.h"
#include "display/FilterMode.h"
#include "display/Filters.h"
#include "display/Glyphs.h"
#include "display/Horizontal.h"
#include "display/PlayMode.h"
#include "display/Row.h"
#include "display/Shape.h"
#include "display/Spatial.h"
#include "display/Stretchy.h"
#include "display/Text.h"
#include "display/Utils.h"
#include "display/Vertical.h"
#include "display/ui/Button.h"
#include "display/ui/Draggable.h"
#include "display/ui/Layer.h"

namespace orv::display {

void registerPackage() {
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
  ui::Layer::staticClass();
  ui::Button::staticClass();
  ui::Draggable::staticClass();
}

}  // namespace orv::display
