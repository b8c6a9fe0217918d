/*
 * Shows one profile as a row and turns its clicks into calls on the context. Construction ties the
 * row to its model, then allows for two things that may come late: the player list, which the row
 * joins once it exists, and the fonts, after which addChildren makes the visible parts. Rows
 * without a list are held in one context array that they share. Deleting takes two steps:
 * askToDelete puts the question, and a listener on the confirmation dialog acts on the answer.
 */
#include "game/interfaces/dialogs/PlayerProfile.h"


#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "framework/mvscore/View.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Point;

ORV_DEFINE_CLASS(PlayerProfile, "tests.orvathil.interfaces.PlayerProfile") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<PlayerProfile>(rt::arg(a, 0))); });
}

namespace {

/// The context's list of rows made before the player list.
rt::Sym waitingKey() { return ORV_SYM("_playerRowsWaiting"); }

// A wire with several sources hands its function their values as p0, p1 and so on, in the order of
// its "on" list. In the visible wire below, p0 is the test mode and p1 the model's name.
Value p(const Value& args, int i) { return Dynamo::get(args, rt::Sym("p" + std::to_string(i))); }

}  // namespace

void PlayerProfile::construct(const Value& params) {
  const Value model = Dynamo::get(params, ORV_SYM("model"));
  // This bare pointer serves only to compare identities inside the wires and is never followed, so
  // the wires do not hold the model through it.
  const rt::Object* self = model.object();

  // Several of these wires name killBtn, playerName and mark, which do not exist until addChildren
  // has run.
  Value wires = rt::record({
      // The provisional profile is for testing only.
      {"visible", rt::record({{"on", rt::array({"context.testMode", "model.name"})}, {"pass", rt::fn([](Value args) {
                                 const Value name = p(args, 1);
                                 // The null test comes before the name is turned into text. A row
                                 // whose model has no name yet therefore shows, while "DEBUG"
                                 // outside test mode gives false.
                                 return Value(toBool(p(args, 0)) || name.isNull() || toString(name) != "DEBUG");
                               })}})},
      {"context.singleMenuSound", rt::array({Value(Wire::value(Value("killBtn.click"), Value("buttonClick"))),
                                             Value(Wire::value(Value("killBtn.mouseOver"), Value("buttonOver")))})},
      // No delete mark where the profile could not be removed: the current one, or while the store
      // is at its smallest.
      {"killBtn.visible",
       rt::record({{"on", rt::array({"context.currentProfile", "context.canRemoveProfile"})},
                   {"pass", rt::fn([self](Value args) {
                      // Both conditions must hold, and the second accepts nothing but true, so the
                      // delete mark stays hidden while canRemoveProfile is unset.
                      return Value(p(args, 0).object() != self && dynEquals(p(args, 1), Value(true)));
                    })}})},
      {"playerName.label", "model.name"},
      {"mark.visible", rt::record({{"on", "context.currentProfile"},
                                   {"pass", rt::fn([self](Value args) { return Value(p(args, 0).object() == self); })}})},
  });
  Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<mvscore::View>(rt::record({{"model", model}})))})},
      {"on", rt::record({{"killBtn.click", bound([](PlayerProfile& e, const Value&) { e.askToDelete(); })},
                         {"playerName.click", bound([](PlayerProfile& e, const Value&) { e.select(); })}})},
      {"wires", wires},
      {"dimensions", Value(Point{400, 50})},
      {"pivot", Alignment::Center()},
  });
  display::Element::construct(Dynamo::m(description, params));

  // Rows are made with their models, often before the list exists, and nothing else holds them:
  // until a row joins the list, the context keeps it among the waiting rows (so a reset of the
  // context still frees it). The row listens for the list weakly.
  if (Context::lookup(ORV_SYM("pickPlayer")).isNull()) {
    Value waiting = Context::lookup(waitingKey());
    // The first row to wait creates the shared array; later rows find it and add themselves.
    if (!waiting.array()) waiting = Context::define(waitingKey(), Value(rt::Array::make()));
    waiting.array()->push(Value(this));
  }
  // A row dropped before it joined the list must leave the waiting array too, or the array would
  // go on holding it.
  on(ORV_SYM("dropped"), bound([](Element& e, const Value&) {
       if (rt::Array* waiting = Context::lookup(waitingKey()).array()) waiting->remove(Value(&e));
     }));
  // A value that is no entity, or a row that already has a parent, is ignored, so a row joins only
  // once. The local reference keeps the row alive throughout, and the row is appended to the list
  // before it leaves the waiting array, so there is no moment without a holder.
  lookFor(ORV_SYM("context.pickPlayer"), bound([](Element& e, const Value& list) {
            auto* dialog = list.as<Entity>();
            if (!dialog || e.parent()) return;
            Ref<Element> keep(&e);
            dialog->call(ORV_SYM("content.players.children"), containers::CUpdate::Append(rt::array({Value(&e)})));
            if (rt::Array* waiting = Context::lookup(waitingKey()).array()) waiting->remove(Value(&e));
          }));
  lookFor(ORV_SYM("context.fontsLoaded"), bound([](PlayerProfile& e, const Value& v) { e.addChildren(v); }));
}

void PlayerProfile::addChildren(const Value& loaded) {
  // The size test makes a repeated true harmless: the second call finds three children and returns
  // without adding them again.
  if (!toBool(loaded) || children_->size() > 0) return;
  Value name = rt::createByPath(kMenuButtonClass, rt::record({{"name", "playerName"}, {"alignment", Alignment::Center()}, {"minWidth", 250}, {"back", "big"}}));
  Value kill = Value(Entity::create<display::Clip>(rt::record({{"name", "killBtn"},
                                                               {"frames", "interface/noMark"},
                                                               {"frame", "default#18"},
                                                               {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
                                                               {"alignment", Alignment::B(Horizontal::Right(), Vertical::VCenter())}})));
  // Unlike the delete mark this clip has no Button trait, as no handler or wire here listens for
  // clicks on it.
  Value mark = Value(Entity::create<display::Clip>(rt::record({{"name", "mark"},
                                                               {"frames", "interface/activeProfileMark"},
                                                               {"alignment", Alignment::B(Horizontal::Left(), Vertical::VCenter())}})));
  call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({name, kill, mark})));
}

// Only the context changes here. The wires on currentProfile then update the rows: the new current
// row gains its mark and loses its delete mark.
void PlayerProfile::select() { Context::call(ORV_SYM("currentProfile"), lookup(ORV_SYM("model"))); }

// Puts the question, announces the request to the parent and then waits for the answer. The model
// is not removed here but in the listener, and an answer of no leaves it as it is.
void PlayerProfile::askToDelete() {
  const Value model = lookup(ORV_SYM("model"));
  const Value name = lookup(ORV_SYM("model.name"));
  // With the text "Delete" and a profile named Ann the message reads "Delete Ann?".
  Context::call(ORV_SYM("confirmationDialog.message"),
                Value(toString(localisation::loc(Value("deleteConfirmation"))) + " " + toString(name) + "?"));
  call(ORV_SYM("parent.deleteProfile"), Value());
  // One answer per question: an earlier question of this row that got none is withdrawn.
  if (pendingAnswer_) pendingAnswer_->drop();
  // The listener holds the model weakly, so an open question does not keep it alive. If the model
  // has gone by the time the answer comes, nothing is removed.
  rt::Weak<Entity> weakModel(model.as<Entity>());
  pendingAnswer_ = remember(Context::on(ORV_SYM("confirmationDialog.confirmation"), Value(rt::fn([weakModel](Value yes) {
                                          Entity* m = weakModel.get();
                                          if (m && toBool(yes)) Context::call(ORV_SYM("removeProfile"), Value(m));
                                        })),
                                        true));
}

}  // namespace orv::game::interfaces
