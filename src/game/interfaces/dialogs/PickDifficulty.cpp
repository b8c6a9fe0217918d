/*
 * Lets the player choose one of the context's modes from a column of radio rows, and provides the
 * static helpers glyphs and frame, which the options window uses as well. The mode list is read
 * once in construct and kept in modes_, so show, hide and picked walk the same list the rows were
 * made from. A row's picked event only changes the other radio boxes; the choice reaches the
 * profile later, when hide reads the boxes back.
 */
#include "game/interfaces/dialogs/PickDifficulty.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Column.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/shell/Main.h"
#include "game/interfaces/dialogs/DialogKit.h"
#include "game/interfaces/widgets/RadioBox.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;

ORV_DEFINE_CLASS(PickDifficulty, "tests.orvathil.interfaces.PickDifficulty") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<PickDifficulty>(rt::arg(a, 0))); });
}

namespace {

// For a mode named "easy" and the key "check" this gives "content.easy.radioBox.check". The middle
// step is the row's name, which construct takes from the mode itself.
Sym radioBoxKey(const Value& mode, const char* key) { return Sym("content." + toString(mode) + ".radioBox." + key); }

}  // namespace

// The font record is looked up at the moment of the call, so the context must already hold it when
// a dialog is built. Keys given here win over those of the font record.
Value PickDifficulty::glyphs(const char* font, const Value& keys) {
  return Value(Entity::create<display::Glyphs>(Dynamo::m(Context::lookup(Sym(font)), keys)));
}

// Returns a plain record rather than an element, so that each dialog can merge its own handlers
// into it before constructing itself. The caller must supply the "hide" handler that the apply
// button's click is wired to, and must name its content element "content" if it wants to reach it
// by that path.
Value PickDifficulty::frame(const char* titleFont, const Value& title, const Value& content, const Value& applyLabel) {
  Value back = Value(Entity::create<display::Clip>(
      rt::record({{"name", "back"},
                  {"frames", "interface/optionsBack"},
                  {"alignment", Alignment::Center()},
                  // No handler: the face only stops the pointer reaching what lies under the dialog.
                  {"traits", rt::array({Value(Entity::create<display::ui::Button>())})}})));
  Value header = dialogHeader(Context::lookup(Sym(titleFont)), title);
  Value closeBtns = dialogFooter("closeBtns", rt::array({dialogButton("applyBtn", applyLabel)}));
  return rt::record({{"visible", false},
                     {"pivot", Alignment::Center()},
                     {"alignment", Alignment::Center()},
                     {"children", rt::array({back, header, content, closeBtns})},
                     {"wires", rt::record({{"dimensions", "back.dimensions"}, {"hide", "closeBtns.applyBtn.click"}})}});
}

void PickDifficulty::construct(const Value& params) {
  modes_ = Context::lookup(ORV_SYM("modes"));
  // Without the controller's modes there is nothing to choose from: a dialog without rows.
  if (modes_.isNull()) modes_ = rt::array({});
  auto rows = rt::Array::make();
  auto on = rt::Dict::makeRecord();
  on->set(ORV_SYM("show"), rt::whileAlive(this, [](PickDifficulty& d, const Value&) { d.show(); }));
  on->set(ORV_SYM("hide"), rt::whileAlive(this, [](PickDifficulty& d, const Value&) { d.hide(); }));
  // Each mode gives one row and one listener. The label carries a Button trait so that it can be
  // clicked like the box beside it.
  rt::forEachItem(modes_, [&](const Value& mode) {
    Value label =
        glyphs("comicsFont", rt::record({{"name", "label"},
                                         {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
                                         {"pivot", Alignment::B(Horizontal::Left(), Vertical::VCenter())},
                                         {"lines", rt::array({Main::loc(mode)})},
                                         {"x", 20}}));
    // The wire passes a click on the label to the radio box, so both ways of choosing a row run
    // through the box and end in the same picked event.
    rows->push(Value(Entity::create<display::Element>(rt::record(
        {{"name", mode},
         {"wires", rt::record({{"radioBox.click", "label.click"}})},
         {"children", rt::array({Value(Entity::create<RadioBox>(rt::record({{"name", "radioBox"}}))), label})}}))));
    // The mode is captured by value because the handler runs long after this loop's reference to
    // it has gone.
    on->set(radioBoxKey(mode, "picked"),
            rt::whileAlive(this, [mode](PickDifficulty& d, const Value&) { d.picked(mode); }));
  });
  Value content = Value(Entity::create<display::Column>(
      rt::record({{"name", "content"},
                  {"alignment", Alignment::B(Horizontal::R(Value(0.2)), Vertical::R(Value(0.3)))},
                  {"gap", 60},
                  {"children", Value(rows)}})));
  // Merging params last lets the creator of the dialog override what the frame sets, such as its
  // alignment.
  Value description = Dynamo::m(frame("comicsFont", Main::loc("difficulty"), content, Main::loc("ok")),
                                rt::record({{"on", Value(on)}}));
  Element::construct(Dynamo::m(description, params));
}

void PickDifficulty::show() {
  const Value mode = Context::lookup(ORV_SYM("currentProfile.gameplayMode"));
  // A mode without a row marks nothing (a write to a row that does not exist would wait for it).
  bool known = false;
  // Modes are compared as text, and a profile value that is not a string, null included, matches
  // none. The dialog then opens with no row marked by this call.
  rt::forEachItem(modes_, [&](const Value& m) { known = known || (mode.isString() && toString(m) == mode.str()); });
  if (known) call(radioBoxKey(mode, "check"), Value(true));
  call(ORV_SYM("visible"), Value(true));
}

void PickDifficulty::hide() {
  call(ORV_SYM("visible"), Value(false));
  bool stored = false;
  // The walk is not cut short, so the stored flag turns the remaining steps into no-ops and the
  // first checked row in the order of modes_ wins. If no row is checked nothing is written, yet
  // the save below is still asked for.
  rt::forEachItem(modes_, [&](const Value& mode) {
    if (stored || !toBool(lookup(radioBoxKey(mode, "checked")))) return;
    Context::call(ORV_SYM("currentProfile.gameplayMode"), mode);
    stored = true;
  });
  Context::call(ORV_SYM("syncProfiles"), Value());
}

// Gathers the writes in one record and applies them together. With modes a, b and c, picking b
// sets checked to false on a and c; the picked row itself is left out, so its own state is not
// touched.
void PickDifficulty::picked(const Value& mode) {
  auto others = rt::Dict::makeRecord();
  const std::string picked = toString(mode);
  rt::forEachItem(modes_, [&](const Value& m) {
    if (toString(m) != picked) others->set(radioBoxKey(m, "checked"), Value(false));
  });
  apply(Value(others));
}

}  // namespace orv::game::interfaces
