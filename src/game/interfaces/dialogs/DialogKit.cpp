/*
 * Builds the pieces that dialogs share. Each function fills a parameter record, creates one
 * element from it and returns it without a parent, for the caller to put among its own children.
 * The names given here become segments of the paths by which a dialog wires and listens to its
 * parts, as in "btns.applyBtn.click", so a name and the paths that use it must change together.
 */
#include "game/interfaces/dialogs/DialogKit.h"

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Row.h"
#include "framework/display/Text.h"
#include "framework/display/Vertical.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "runtime/Array.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

Value dialogHeader(const Value& font, const Value& title) {
  Value back = Value(Entity::create<display::Clip>(
      record({{"name", "back"}, {"alignment", Alignment::Center()}, {"frames", "interface/headerBack"}})));
  Value text = Value(Entity::create<display::Glyphs>(Dynamo::m(
      font, record({{"pivot", Alignment::Center()}, {"alignment", Alignment::Center()}, {"lines", array({title})}}))));
  // The band has no size of its own: the wire reads it from the child named "back". The picture
  // comes first among the children so that the title lies on top of it.
  return Value(Entity::create<display::Element>(
      record({{"alignment", Alignment::B(Horizontal::HCenter(), Vertical::A(Value(20)))},
              {"pivot", Alignment::Center()},
              {"wires", record({{"dimensions", "back.dimensions"}})},
              {"children", array({back, text})}})));
}

Value dialogFooter(const char* name, const Value& buttons) {
  return Value(
      Entity::create<display::Row>(record({{"name", name},
                                           {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Z(Value(66)))},
                                           {"pivot", Alignment::Center()},
                                           {"gap", 150},
                                           {"children", buttons}})));
}

// No click listener is set here; the owning dialog listens by path, through the names of the row
// and the button.
Value dialogButton(const char* name, const Value& label) {
  return rt::createByPath(kMenuButtonClass, record({{"name", name}, {"label", label}}));
}

Value dialogMessage(const Value& font, double width) {
  // The record is laid over the font's keys. It holds no text, which is written later through the
  // name "text".
  return Value(Entity::create<display::Text>(
      Dynamo::m(font, record({{"name", "text"},
                              {"dimensions", Value(rt::Point{width, 0})},
                              {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::R(0.4))},
                              {"multiAlign", Horizontal::HCenter()},
                              {"textAlign", Alignment::Center()},
                              {"pivot", Alignment::Center()},
                              {"multiline", true}}))));
}

}  // namespace orv::game::interfaces
