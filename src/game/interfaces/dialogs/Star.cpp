/*
 * Builds a star button with an emblem over it and shows a hint through the level's map interface
 * while the pointer is on the star. The mouse handlers set up in `construct` call `showHint` and
 * `hideHint`, which share `hintHook_`, the handle by which a shown hint is taken away again.
 * Dropping the star also goes through `hideHint`.
 */
#include "game/interfaces/dialogs/Star.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/display/Clip.h"
#include "framework/display/ui/Button.h"
#include "game/shell/Localisation.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using rt::array;
using rt::record;

ORV_DEFINE_CLASS(Star, "tests.orvathil.interfaces.Star") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Star>(rt::arg(a, 0))); });
}

namespace {
const Sym kContentName("contentName");
const Sym kText("text");
}  // namespace

void Star::construct(const Value& params) {
  Ref<Star> self(this);
  text_ = Dynamo::get(params, kText);
  const Value content = Dynamo::get(params, kContentName);
  auto back = Entity::create<display::Clip>(record({{"name", "back"},
                                                    {"frames", "interface/levelDialog/star"},
                                                    {"traits", array({Value(Entity::create<display::ui::Button>())})}}));
  auto emblem = Entity::create<display::Clip>(record(
      {{"name", "content"}, {"frames", "interface/levelDialog/" + toString(content) + "1"}, {"slowdown", 3}}));
  Value defaults = record({
      {"traits", array({Value(Entity::create<Realtime>())})},
      {"children", array({Value(back), Value(emblem)})},
      {"on", record({{"back.mouseOver", bound([](Star& e, const Value&) { e.showHint(); })},
                     {"back.mouseOut", bound([](Star& e, const Value&) { e.hideHint(); })}})},
  });
  // `contentName` and `text` are used up here and kept out of the parameters the element receives.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, array({"contentName", "text"}))));
}

void Star::drop() {
  // The hint is shown by the map interface, not by this element, so it has to be taken away
  // separately.
  hideHint();
  Element::drop();
}

void Star::showHint() {
  // A second `mouseOver` without a `mouseOut` would otherwise overwrite the hook and leave the
  // first hint with no one to drop it.
  hideHint();
  const Value mapInterface = Context::lookup(ORV_SYM("level.mapInterface"));
  auto* back = children() ? children()->lookup(ORV_SYM("back")).as<display::Element>() : nullptr;
  if (mapInterface.isNull() || !back) return;
  const Value hint = record({{"pos", Value(back->globalPos() + rt::Point{0, 55})}, {"text", localisation::loc(text_.isNull() ? Value("") : text_)}});
  const Value hook = rt::callField(mapInterface, ORV_SYM("hint"), std::span<const Value>(&hint, 1));
  hintHook_ = Ref<closures::IHook>(hook.as<closures::IHook>());
}

void Star::hideHint() {
  // The hook leaves the field before it is dropped, so a repeated call finds nothing to drop.
  if (HookRef hook = std::move(hintHook_)) hook->drop();
}

}  // namespace orv::game::interfaces
