/*
 * Asks a yes-or-no question and reports the answer as a "confirmation" event on the dialog itself.
 * The two footer buttons write true or false to that event, and the dialog's own handler hides it
 * on either answer. The dialog starts hidden and is not destroyed by an answer, so it can be shown
 * again with another `message`.
 */
#include "game/interfaces/dialogs/ConfirmationDialog.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/dialogs/DialogKit.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using display::Alignment;
using rt::array;
using rt::record;

// The static `create` and the constructor end in the same C++ function, so both ways give the same
// dialog.
ORV_DEFINE_CLASS(ConfirmationDialog, "tests.orvathil.interfaces.ConfirmationDialog") {
  c.staticMethod("create", [](Value params) { return Value(ConfirmationDialog::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(ConfirmationDialog::create(rt::arg(a, 0))); });
}

Ref<ConfirmationDialog> ConfirmationDialog::create(const Value& params) {
  return Entity::create<ConfirmationDialog>(params);
}

void ConfirmationDialog::construct(const Value& params) {
  Ref<ConfirmationDialog> self(this);
  const Value font = Context::lookup(ORV_SYM("comicsFont"));
  auto back = Entity::create<display::Clip>(
      record({{"name", "back"}, {"frames", "interface/dialogBack"}, {"alignment", Alignment::Center()}}));
  Value text = dialogMessage(font, kTextWidth);
  // The names given here are half of a contract: the "btns.applyBtn.click" and
  // "btns.cancelBtn.click" handlers below find the buttons by them, and a renamed button would no
  // longer answer.
  Value buttons = dialogFooter("btns", array({dialogButton("applyBtn", localisation::loc("ok")),
                                              dialogButton("cancelBtn", localisation::loc("cancel"))}));
  Value header = dialogHeader(font, localisation::loc("areYouSure"));

  // Builds one click handler per button, with the answer fixed inside it: apply sends true, cancel
  // sends false.
  auto answer = [this](bool yes) {
    return bound([yes](Element& e, const Value&) { e.call(ORV_SYM("confirmation"), Value(yes)); });
  };
  // Not strict: `message` is plain data the asker writes and may read back.
  Value defaults = record({
      {"strict", false},
      {"visible", false},
      {"pivot", Alignment::Center()},
      {"alignment", Alignment::Center()},
      {"children", array({Value(back), text, buttons, header})},
      {"wires", record({{"text.text", "message"}, {"dimensions", "back.dimensions"}})},
      {"on",
       record({{"btns.applyBtn.click", answer(true)},
               {"btns.cancelBtn.click", answer(false)},
               {"confirmation", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(false)); })}})},
  });
  Element::construct(Dynamo::m(defaults, params, Value(true)));
}

}  // namespace orv::game::interfaces
