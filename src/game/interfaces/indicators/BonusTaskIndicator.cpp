/*
 * Assembles the bonus-task panel from a body of clips, a button whose states slide that body, and
 * the wires shared with the other task panel. Hover and progress change the body's position and
 * marks through button states, while `show` and `done` write the marks directly by their paths
 * under "body". Expiry takes one more step: a wire raises "cancelled", and its handler puts the
 * button into the state of that name. The child names are therefore part of the contract between
 * all these pieces.
 */
#include "game/interfaces/indicators/BonusTaskIndicator.h"

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/indicators/TaskPanelKit.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(BonusTaskIndicator, "tests.orvathil.interfaces.BonusTaskIndicator") {
  // Both counts are listed as fields so that they can be set by name, as the defaults in
  // `construct` do.
  c.field("actualCount", &BonusTaskIndicator::actualCount_).field("targetCount", &BonusTaskIndicator::targetCount_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<BonusTaskIndicator>(rt::arg(a, 0))); });
}

namespace {

Value bodyChildren() {
  using display::Clip;
  Value back = Value(Entity::create<Clip>(record(
      {{"name", "back"}, {"frames", "interface/bonusTaskPanel"}, {"pivot", Alignment::B(Horizontal::A(Value(20)), Vertical::VCenter())}})));
  Value icon = Value(Entity::create<Clip>(
      record({{"name", "icon"}, {"x", 20}, {"y", -3}, {"frames", record({{"goldenWool", "interface/taskIcons/goldenWool"}})}})));
  // The count sits 16 below the panel's centre line, under the icon; the names "mark", "doneMark"
  // and "cancelledMark" are the ones the states, `show` and `done` address.
  Value mark = Value(Entity::create<display::Glyphs>(task_panel::withTaskFont(record({{"name", "mark"}, {"x", 20}, {"y", 16}}))));
  // Hidden until they play once: they wait on their first frame rather than looping unseen.
  auto markClip = [](const char* name, const char* frames) {
    return Value(Entity::create<Clip>(
        record({{"name", name}, {"x", 20}, {"frames", frames}, {"frame", "default#0"}, {"slowdown", 3}, {"visible", false}})));
  };
  // Later children are drawn over earlier ones, so the panel comes first and the two result marks
  // last, on top of the icon and the count.
  return array({back, icon, mark, markClip("doneMark", "interface/yesMark"), markClip("cancelledMark", "interface/noMark")});
}

}  // namespace

void BonusTaskIndicator::construct(const Value& params) {
  Ref<BonusTaskIndicator> self(this);
  actualCount_ = 0;
  targetCount_ = 3;
  using task_panel::slide;
  const Value panel = Value(self);
  // "up" and "over" only slide the body between 0 and 10. The other two slide it to 20 in 0.2 s
  // and then hand over to `returnHome` with 0.75 and 0.1, which gives 0.2 + 0.75 + 0.1 = 1.05 s in
  // all. "fulfilled" disables the button at its start, whereas "cancelled" does not write
  // `enabled` itself but swaps the count and any tick for the cross.
  Value states = record({
      {"up", record({{"apply", record({{"body.pos", slide(0, 0.1)}})}})},
      {"over", record({{"apply", record({{"body.pos", slide(10, 0.1)}})}})},
      {"fulfilled", record({{"apply", record({{"enabled", false},
                                              {"body.pos", slide(20, 0.2, task_panel::returnHome(panel, 0.75, 0.1))},
                                              {"body.brightness", task_panel::flash()}})}})},
      {"cancelled", record({{"apply", record({{"body.pos", slide(20, 0.2, task_panel::returnHome(panel, 0.75, 0.1))},
                                              {"body.cancelledMark.visible", true},
                                              {"body.doneMark.visible", false},
                                              {"body.mark.visible", false},
                                              {"body.cancelledMark.frame", task_panel::playOnce()}})}})},
  });
  Value wires = task_panel::sharedWires();
  // Only the expiry itself: the flag starts false in every level, and that must not cross the
  // panel out.
  wires.dict()->set(ORV_SYM("cancelled"),
                    Value(Wire::make(WireIn::Match(Value("context.level.level.bonusTimeExpired"), Value(true)), Value(true))));

  // The "cancelled" handler bridges the wire of that name and the button: the wire only delivers a
  // value, and the handler turns it into a state change.
  Value defaults = record({
      {"icon", "goldenWool"},
      {"targetCount", 3},
      {"actualCount", 0},
      {"on", record({{"cancelled", bound([](Element& e, const Value&) { e.call(ORV_SYM("state"), Value("cancelled")); })},
                     {"show", bound([](BonusTaskIndicator& e, const Value& r) { e.show(r); })},
                     {"done", bound([](BonusTaskIndicator& e, const Value& f) { e.done(f); })}})},
      {"traits", array({Value(Entity::create<display::ui::Button>(record({{"pixelWise", true}, {"states", states}})))})},
      {"wires", wires},
      {"children", array({task_panel::body(bodyChildren())})},
  });
  // A caller's `icon` is dropped so that the default "goldenWool" stands; it is the only frame set
  // the icon clip has.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, array({"icon"}))));
}

// Undoes what an earlier `done` or "cancelled" left behind, since both marks and the count keep
// their visibility until something writes them. The record is applied last, so its values win over
// this reset; a null record leaves just the reset.
void BonusTaskIndicator::show(const Value& r) {
  apply(record({{"visible", true},
                {"state", "up"},
                {"body.doneMark.visible", false},
                {"body.cancelledMark.visible", false},
                {"body.mark.visible", true}}));
  if (!r.isNull()) apply(r);
}

// A false flag does nothing rather than hiding the tick; that is left to `show` and to the
// "cancelled" state. Visibility and playback are set in one go because the clip has been waiting,
// hidden, on its first frame.
void BonusTaskIndicator::done(const Value& flag) {
  if (!toBool(flag)) return;
  apply(record({{"body.doneMark.visible", true}, {"body.doneMark.frame", task_panel::playOnce()}}));
}

}  // namespace orv::game::interfaces
