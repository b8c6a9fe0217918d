#include "game/interfaces/overlay/StatusBar.h"

#include <unordered_map>

#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/overlay/InfoLine.h"
#include "game/interfaces/widgets/ProgressBar.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Run.h"

namespace orv::game::interfaces {

using rt::Point;

ORV_DEFINE_CLASS(StatusBar, "tests.orvathil.interfaces.StatusBar") {
  c.field("padding", &StatusBar::padding_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<StatusBar>(rt::arg(a, 0))); });
}

namespace {

/// The line lists of one run (see `rt::Run`), one per text key, each kept with the text it was made
/// of: the hover panel shows the same few texts again and again, and a list of lines is a value
/// nobody changes.
struct SharedLines {
  struct Line {
    Value text, lines;
  };
  std::unordered_map<rt::Sym, Line> byKey;
  Value empty;
};

rt::RunLocal<SharedLines> sharedLines;

}  // namespace

Value StatusBar::textLine(const Value& key) {
  SharedLines& shared = *sharedLines;
  if (shared.empty.isNull()) shared.empty = rt::array({Value("")});
  const Value text = key.isNull() ? Value() : localisation::loc(key);
  if (text.isNull() || (text.isString() && text.str().empty())) return shared.empty;
  if (!text.isString()) return rt::array({text});
  SharedLines::Line& line = shared.byKey[key.isString() ? key.sym() : rt::Sym(toString(key))];
  // The text held with its list: a table loaded again gives new texts, and new lists with them.
  if (!line.text.same(text)) line = {text, rt::array({text})};
  return line.lines;
}

Value StatusBar::fadeIn() {
  return Tween::FromTo(Value(0), Value(1), rt::record({{"delay", 0.15}, {"duration", 0.1}}));
}

void StatusBar::construct(const Value& params) {
  Ref<StatusBar> self(this);
  padding_ = Point{5, 3};
  Element::construct(Dynamo::m(InfoLine::defaults({Value(Entity::create<ProgressBar>(rt::record({{"name", "progressBar"}})))},
                                                bound([](StatusBar& e, const Value& v) { e.showLine(v); })),
                               params));
}

void StatusBar::showLine(const Value& v) {
  Ref<StatusBar> self(this);
  const std::optional<double> width = InfoLine::setText(*this, v, padding_);
  if (!width) return;
  const bool bar = toBool(Dynamo::get(v, ORV_SYM("progressBar")));
  call(ORV_SYM("progressBar.visible"), Value(bar));
  call(ORV_SYM("content.alpha"), Value(0));
  call(ORV_SYM("back.width"), Value(RubberPanel::kMinWidth));
  apply(rt::record({{"back.show", rt::record({{"width", bar ? kBarWidth : *width}})},
                    {"content.alpha", fadeIn()},
                    {"visible", true}}));
}

}  // namespace orv::game::interfaces
