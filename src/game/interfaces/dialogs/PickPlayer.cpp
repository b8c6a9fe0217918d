/*
 * Builds the player list dialog as a single description record and leaves its behaviour to wires
 * and two small handlers that switch visible. It makes no rows: the inner players column starts
 * empty, and each PlayerProfile appends itself there. Clicks inside the dialog are wired to keys
 * on the dialog itself, so outside code can listen to those without knowing the layout.
 */
#include "game/interfaces/dialogs/PickPlayer.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Column.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/dialogs/DialogKit.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;

ORV_DEFINE_CLASS(PickPlayer, "tests.orvathil.interfaces.PickPlayer") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<PickPlayer>(rt::arg(a, 0))); });
}

void PickPlayer::construct(const Value& params) {
  // The add button sits next to the players column, not in it, so it keeps its place after the
  // rows however many are appended. PlayerProfile reaches the inner column as "content.players",
  // so both names must stay.
  Value content = Value(Entity::create<display::Column>(rt::record(
      {{"name", "content"},
       {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::A(Value(80)))},
       {"gap", 15},
       {"children",
        rt::array({Value(Entity::create<display::Column>(rt::record({{"name", "players"}, {"gap", 15}}))),
                   rt::createByPath(kMenuButtonClass, rt::record({{"name", "addBtn"},
                                                             {"label", localisation::loc(Value("new"))}}))})}})));
  Value closeBtns = dialogFooter("closeBtns", rt::array({dialogButton("applyBtn", localisation::loc(Value("ok")))}));
  Value header = dialogHeader(Context::lookup(ORV_SYM("comicsFont")), localisation::loc(Value("choosePlayer")));
  // The panel is a pointer target of its layer, so clicks on it do not reach what lies below.
  Value back = Value(Entity::create<display::Clip>(rt::record({{"name", "back"},
                                                               {"alignment", Alignment::Center()},
                                                               {"frames", "interface/pickProfileBack"},
                                                               {"traits", rt::array({Value(Entity::create<display::ui::Button>())})}})));

  // Most wires lead from a child to the dialog, but the add button's visibility comes in from the
  // context. For a deletion, the row calls deleteProfile on its parent, the players column, and
  // the wire here passes that on as the dialog's own deleteProfile.
  Value description = rt::record(
      {{"visible", false},
       {"pivot", Alignment::Center()},
       {"alignment", Alignment::Center()},
       {"on", rt::record({{"show", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(true)); })},
                          {"hide", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(false)); })}})},
       {"wires", rt::record({{"dimensions", "back.dimensions"},
                             {"addProfile", "content.addBtn.click"},
                             {"deleteProfile", "content.players.deleteProfile"},
                             {"hide", "closeBtns.applyBtn.click"},
                             {"content.addBtn.visible", "context.canAddProfile"}})},
       {"children", rt::array({back, content, closeBtns, header})}});
  // The params are merged last, so a key given by the creator replaces the default of the same
  // name.
  display::Element::construct(Dynamo::m(description, params));
}

}  // namespace orv::game::interfaces
