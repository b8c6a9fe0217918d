/*
 * Shows a message box whose visibility follows from two inputs: whether a notice has been asked
 * for, kept in waiting_, and the context's paused flag. The tell and OK handlers set or clear
 * waiting_, while the pause listener leaves it alone. All three end in refresh, which works out
 * visible afresh from both inputs, so the events may come in either order.
 */
#include "game/interfaces/dialogs/Notice.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Shape.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/dialogs/ConfirmationDialog.h"
#include "game/interfaces/dialogs/DialogKit.h"
#include "game/shell/Localisation.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(Notice, "tests.orvathil.interfaces.Notice") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Notice>(rt::arg(a, 0))); });
}

void Notice::construct(const Value& params) {
  const Value font = Context::lookup(ORV_SYM("comicsFont"));
  // As large as the layer and centred on the dialog, which its layer centres: it covers the layer.
  Value pane = Value(
      Entity::create<display::Shape>(record({{"name", "pane"},
                                             {"alignment", Alignment::Center()},
                                             {"alpha", kPaneAlpha},
                                             {"traits", array({Value(Entity::create<display::ui::Button>())})}})));
  Value back = Value(Entity::create<display::Clip>(
      record({{"name", "back"}, {"frames", "interface/dialogBack"}, {"alignment", Alignment::Center()}})));
  Value buttons = dialogFooter("btns", array({dialogButton("okBtn", localisation::loc("ok"))}));
  Value header = dialogHeader(font, Dynamo::get(params, ORV_SYM("title")));
  // A wire names its target first and its source second: the dialog takes its size from back,
  // while the pane takes its rect from the parent and so can be larger than the dialog.
  Value defaults = record({
      {"strict", false},
      {"visible", false},
      {"pivot", Alignment::Center()},
      {"alignment", Alignment::Center()},
      {"children", array({pane, back, dialogMessage(font, ConfirmationDialog::kTextWidth), buttons, header})},
      {"wires",
       record({{"text.text", "message"}, {"dimensions", "back.dimensions"}, {"pane.rect", "parent.dimensions"}})},
      {"on", record({{"tell", rt::whileAlive(this,
                                             [](Notice& n, const Value&) {
                                               // The flag must change before refresh runs, because
                                               // refresh reads it.
                                               n.waiting_ = true;
                                               n.refresh();
                                             })},
                     {"context.paused", rt::whileAlive(this, [](Notice& n, const Value&) { n.refresh(); })},
                     {"btns.okBtn.click", rt::whileAlive(this,
                                                         [](Notice& n, const Value&) {
                                                           n.waiting_ = false;
                                                           n.refresh();
                                                         })}})},
  });
  // The title has already gone into the header, so it is taken out here and does not reach the
  // element as a key of its own. The remaining params are merged over the defaults.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, array({"title"})), Value(true)));
}

void Notice::refresh() {
  const Value paused = Context::lookup(ORV_SYM("paused"));
  // Only a real boolean true counts as paused. If the context holds no such flag yet, a waiting
  // notice stays hidden until the listener on context.paused calls again.
  call(ORV_SYM("visible"), Value(waiting_ && paused.isBool() && paused.boolValue()));
}

}  // namespace orv::game::interfaces
