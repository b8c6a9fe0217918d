/*
 * Builds a task panel whose behaviour lies mostly in a table of button states, each naming the
 * values and tweens to apply on entry. Pointer events come from the back picture and drive that
 * table, while `show` and `done` are called from outside to fill the panel and to tick it off.
 * Entering "up" or "over" also withdraws or publishes the task item through `showMarks`.
 */
#include "game/interfaces/indicators/SingleTaskIndicator.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Text.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/indicators/TaskPanelKit.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::Point;
using rt::record;

ORV_DEFINE_CLASS(SingleTaskIndicator, "tests.orvathil.interfaces.SingleTaskIndicator") {
  // These names are used as keys in applied records: the counts and the item arrive in the record
  // given to `show`, and `showMarks` is set by the states "up" and "over". Renaming one here
  // breaks those records.
  c.field("actualCount", &SingleTaskIndicator::actualCount_)
      .field("targetCount", &SingleTaskIndicator::targetCount_)
      .field("taskItem", &SingleTaskIndicator::taskItem_)
      .method("showMarks", [](SingleTaskIndicator& s, Value show) { s.showMarks(toBool(show)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<SingleTaskIndicator>(rt::arg(a, 0))); });
}

namespace {

// Maps each name in the context's "taskIcons" to its picture, so "axe" would give
// "interface/taskIcons/axe". The list is read once for each panel, at construction; without it the
// record is empty.
Value iconFrames() {
  auto frames = rt::Dict::makeRecord();
  const Value icons = Context::lookup(ORV_SYM("taskIcons"));
  if (!icons.isNull())
    rt::forEachItem(icons, [&](const Value& name) { frames->set(Sym(toString(name)), Value("interface/taskIcons/" + toString(name))); });
  return Value(frames);
}

// The names given here are part of the paths used elsewhere, such as "body.back.enabled" in
// `construct` and "body.mark.lines" in `sharedWires`, so they must change together.
Value bodyChildren() {
  using display::Clip;
  Value back = Value(Entity::create<Clip>(record({{"name", "back"},
                                                  {"frames", "interface/taskPanel"},
                                                  {"pivot", Alignment::B(Horizontal::A(Value(80)), Vertical::VCenter())},
                                                  {"traits", array({Value(Entity::create<display::ui::Button>())})}})));
  Value icon = Value(Entity::create<Clip>(record({{"name", "icon"}, {"x", -20}, {"y", -3}, {"frames", iconFrames()}})));
  Value mark = Value(Entity::create<display::Glyphs>(task_panel::withTaskFont(record({{"name", "mark"}, {"x", -25}, {"y", 16}}))));
  Value message = Value(Entity::create<display::Text>(
      task_panel::withTaskFont(record({{"name", "message"},
                                       {"x", 110},
                                       {"pivot", Alignment::B(Horizontal::Left(), Vertical::VCenter())},
                                       {"multiAlign", Horizontal::Left()},
                                       {"dimensions", Value(Point{220, 0})}}))));
  // Hidden until it plays once: it waits on its first frame rather than looping unseen.
  Value doneMark = Value(Entity::create<Clip>(record(
      {{"name", "doneMark"}, {"x", -20}, {"frames", "interface/yesMark"}, {"frame", "default#0"}, {"slowdown", 3}, {"visible", false}})));
  return array({back, icon, mark, message, doneMark});
}

}  // namespace

void SingleTaskIndicator::construct(const Value& params) {
  Ref<SingleTaskIndicator> self(this);
  // Cleared before `Element::construct` runs, so that values for these fields in `params` are not
  // wiped afterwards.
  actualCount_ = targetCount_ = 0;
  taskItem_ = Value();
  using task_panel::slide;
  // `returnHome` keeps only a weak reference to this value, so the state table held by the panel
  // does not in turn keep the panel alive.
  const Value panel = Value(self);
  // In "fulfilled" the times interlock: the body is out after 0.3 s, just as the flash begins; the
  // flash ends at 0.8 s, and the body sets off home at 0.3 + 0.75 = 1.05 s and arrives at 1.55 s,
  // when the button is enabled again. "focus" does not touch `showMarks`, so an item published by
  // "over" stays until "mouseOut" leads back to "up".
  Value states = record({
      {"up", record({{"apply", record({{"body.pos", slide(0, 0.1)}, {"showMarks", false}})}})},
      {"over", record({{"apply", record({{"context.singleMenuSound", "buttonOver"}, {"body.pos", slide(-20, 0.1)}, {"showMarks", true}})}})},
      {"focus", record({{"triggers", record({{"up", "mouseOut"}})}, {"apply", record({{"body.pos", slide(-220, 0.2)}})}})},
      {"fulfilled", record({{"apply", record({{"enabled", false},
                                              {"body.pos", slide(-220, 0.3, task_panel::returnHome(panel, 0.75, 0.5))},
                                              {"body.brightness", task_panel::flash()}})}})},
  });
  // `sharedWires` makes a new record on each call, so adding this panel's own entries does not
  // reach other panels.
  Value wires = task_panel::sharedWires();
  // The button trait sits on the panel, but the picture under the pointer is the back, so its
  // events are passed up under the same names.
  for (const char* pointer : {"mouseOver", "mouseOut", "click"})
    wires.dict()->set(Sym(pointer), Value(std::string("body.back.") + pointer));
  // Carries `enabled` down to the back, so that "fulfilled" also switches off the clip the pointer
  // events come from.
  wires.dict()->set(ORV_SYM("body.back.enabled"), Value("enabled"));
  wires.dict()->set(ORV_SYM("body.message.text"), Value("message"));

  Value defaults = record({
      {"visible", false},
      {"on", record({{"click", bound([](Element& e, const Value&) { e.call(ORV_SYM("state"), Value("focus")); })},
                     {"show", bound([](SingleTaskIndicator& e, const Value& r) { e.show(r); })},
                     {"done", bound([](SingleTaskIndicator& e, const Value& f) { e.done(f); })}})},
      {"traits", array({Value(Entity::create<display::ui::Button>(record({{"pixelWise", true}, {"states", states}})))})},
      {"wires", wires},
      {"children", array({task_panel::body(bodyChildren())})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

// The call is made with null too, since that is what withdraws the item published while hovering.
void SingleTaskIndicator::showMarks(bool show) { Context::call(ORV_SYM("showTaskItems"), show ? taskItem_ : Value()); }

// The base look is applied first, so the record can override any part of it. With a null record
// the panel still appears, keeping the counts, item and message it had.
void SingleTaskIndicator::show(const Value& r) {
  apply(record({{"visible", true}, {"state", "up"}, {"body.doneMark.visible", false}}));
  if (!r.isNull()) apply(r);
}

// A false flag leaves the tick as it is; hiding it is left to `show`.
void SingleTaskIndicator::done(const Value& flag) {
  if (!toBool(flag)) return;
  apply(record({{"body.doneMark.visible", true}, {"body.doneMark.frame", task_panel::playOnce()}}));
}

}  // namespace orv::game::interfaces
