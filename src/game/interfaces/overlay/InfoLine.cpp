/*
 * Gives a plaque its starting description and later puts one line of text into it, turning the
 * measured text into a width. Nothing is kept here: `setText` reaches the text by paths such as
 * "content.dimensions", so the child names given in `defaults` have to match them.
 */
#include "game/interfaces/overlay/InfoLine.h"

#include <utility>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/display/Glyphs.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "game/interfaces/overlay/StatusBar.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using rt::Point;

Value InfoLine::defaults(const std::vector<Value>& middle, const Value& onShow) {
  const Value content = Value(Entity::create<display::Glyphs>(
      Dynamo::m(Context::lookup(ORV_SYM("infoFont")),
                rt::record({{"name", "content"}, {"traits", rt::array({Value(Entity::create<Realtime>())})}}))));
  std::vector<Value> children{Value(Entity::create<RubberPanel>(rt::record({{"name", "back"}})))};
  children.insert(children.end(), middle.begin(), middle.end());
  children.push_back(content);
  return rt::record({
      {"padding", Value(Point{5, 3})},
      {"children", Value(rt::Array::make(std::move(children)))},
      {"on", rt::record({{"show", onShow}})},
  });
}

std::optional<double> InfoLine::setText(display::Element& plaque, const Value& line, Point padding) {
  if (line.isNull()) {
    plaque.call(ORV_SYM("visible"), Value(false));
    return std::nullopt;
  }
  plaque.call(ORV_SYM("content.lines"), StatusBar::textLine(Dynamo::get(line, ORV_SYM("text"))));
  // Measured after the new lines are set, so the width belongs to this text. A result that is not
  // a point counts as 0, leaving the padding alone: with `padding`.x 5, text 60 wide gives 70.
  const Value measured = plaque.lookup(ORV_SYM("content.dimensions"));
  return (measured.isPoint() ? measured.pointValue().x : 0.0) + 2 * padding.x;
}

}  // namespace orv::game::interfaces
