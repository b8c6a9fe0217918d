/*
 * Lets the player type a name and hands on one that no profile has yet. The field's text runs
 * through `check`, and two wires turn the answer into the visibility of the OK button and of the
 * warning. An OK click leads to `confirm`, which tests the name again, hides the dialog and fires
 * "addPlayer"; Enter goes through the same click. The dialog stores no copy of the name but reads
 * the field when it needs it.
 */
#include "game/interfaces/dialogs/NewPlayer.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/FilterMode.h"
#include "framework/display/Filters.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/mvscore/Models.h"
#include "game/interfaces/dialogs/DialogKit.h"
#include "game/interfaces/widgets/InputField.h"
#include "game/player/Profile.h"
#include "game/shell/Localisation.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Point;

ORV_DEFINE_CLASS(NewPlayer, "tests.orvathil.interfaces.NewPlayer") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<NewPlayer>(rt::arg(a, 0))); });
}

// The profile store takes a longer stored name for a damaged one.
static_assert(InputField::MAX_CHARS == Profile::kMaxNameChars, "a typed name must fit the store's check");

namespace {

/// What the field's text is as a name: nothing yet, free or taken.
enum class Name { None, Free, Taken };

// Text that is no string counts as empty. The three answers exclude one another, so OK and the
// warning are never both called for, and blank text such as three spaces calls for neither.
Name check(const Value& text) {
  const std::string name = NewPlayer::trimmed(text.isString() ? text.str() : std::string());
  if (name.empty()) return Name::None;
  return NewPlayer::nameTaken(name) ? Name::Taken : Name::Free;
}

// Builds a wire that listens to the field's text and passes on whether that text, arriving as
// `p0`, checks as `shownFor`. Each wire does its own check, so one change of text searches the
// profiles once per wire.
Value checkWire(Name shownFor) {
  return rt::record({{"on", "input.text"}, {"pass", rt::fn([shownFor](Value args) {
                                              return Value(check(Dynamo::get(args, ORV_SYM("p0"))) == shownFor);
                                            })}});
}

}  // namespace

std::string NewPlayer::trimmed(const std::string& text) {
  // Comparing codes directly does not depend on the locale. Bytes above 127 are never taken for
  // space, so the letters of a UTF-8 name stay whole.
  auto space = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
  size_t from = 0, to = text.size();
  while (from < to && space(text[from])) ++from;
  while (to > from && space(text[to - 1])) --to;
  // For " Ann " the bounds end at 1 and 4, which gives "Ann". For text of nothing but white space
  // they meet, which gives an empty string.
  return text.substr(from, to - from);
}

bool NewPlayer::nameTaken(const std::string& name) {
  auto* models = Context::lookup(ORV_SYM("models")).as<mvscore::Models>();
  // Without a model store there is nothing to compare with, and every name counts as not taken.
  if (!models) return false;
  bool taken = false;
  // The filter does the comparing; a single item visited is enough to make the name taken.
  rt::forEachItem(models->filter("profile", rt::record({{"name", name}})), [&](const Value&) { taken = true; });
  return taken;
}

void NewPlayer::construct(const Value& params) {
  const Value defaultName = localisation::loc(Value("player"));
  const Value comics = Context::lookup(ORV_SYM("comicsFont"));

  // No visibility is set on the warning here, because the wire on "alreadyExistsMark.visible"
  // decides it.
  Value mark = Value(Entity::create<display::Glyphs>(Dynamo::m(
      Context::lookup(ORV_SYM("flyingFont")),
      rt::record({{"name", "alreadyExistsMark"},
                  {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Z(Value(110)))},
                  {"lines", rt::array({localisation::loc(Value("userAlreadyExists"))})},
                  {"traits", rt::array({Value(Entity::create<display::Filters>()), Value(Entity::create<Realtime>())})},
                  {"filterMode", display::FilterMode::Glow()},
                  {"filterColor", 0xff0000},
                  {"filterStrength", 4},
                  {"filterQuality", 4},
                  {"blur", Value(Point{5, 5})}}))));
  Value btns = dialogFooter("btns", rt::array({dialogButton("applyBtn", localisation::loc(Value("ok"))),
                                               dialogButton("cancelBtn", localisation::loc(Value("cancel")))}));
  Value header = dialogHeader(comics, localisation::loc(Value("pickAName")));

  // Each way of cancelling ends in `hide`: the button writes `visible` false and then fires it,
  // while Escape fires it alone and relies on the dialog's own `hide` listener to make the dialog
  // disappear.
  Value on = rt::record({
      {"show", bound([defaultName](Element& e, const Value&) {
         // Shown before the reset because "input.enabled" is wired to `visible`, so the field is
         // already enabled when the default name is put in.
         e.call(ORV_SYM("visible"), Value(true));
         e.call(ORV_SYM("input.reset"), defaultName);
       })},
      {"btns.applyBtn.click", bound([](NewPlayer& e, const Value&) { e.confirm(); })},
      {"btns.cancelBtn.click",
       bound([](Element& e, const Value&) { e.apply(rt::record({{"visible", false}, {"hide", Value()}})); })},
      {"hide", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(false)); })},
      {"context.keyDown",
       bound([](NewPlayer& e, const Value& k) { e.keyDown(static_cast<int>(numericValue(k))); })},
  });
  // The sources are paths from the dialog, apart from "context.canCancelProfile", so the children
  // must keep the names used here.
  Value wires = rt::record({
      {"dimensions", "back.dimensions"},
      {"btns.applyBtn.visible", checkWire(Name::Free)},
      {"alreadyExistsMark.visible", checkWire(Name::Taken)},
      {"btns.cancelBtn.visible", "context.canCancelProfile"},
      {"input.enabled", "visible"},
  });
  Value description = rt::record(
      {{"visible", false},
       {"pivot", Alignment::Center()},
       {"alignment", Alignment::Center()},
       {"on", on},
       {"wires", wires},
       {"children",
        rt::array({Value(Entity::create<display::Clip>(
                       rt::record({{"name", "back"}, {"frames", "interface/dialogBack"}, {"alignment", Alignment::Center()}}))),
                   Value(Entity::create<InputField>(rt::record({{"name", "input"}, {"alignment", Alignment::Center()}}))),
                   mark, btns, header})}});
  display::Element::construct(Dynamo::m(description, params));
}

void NewPlayer::confirm() {
  // The name is tested again because a click can be fired through its path whether or not the OK
  // button is visible.
  const Value text = lookup(ORV_SYM("input.text"));
  const std::string name = trimmed(text.isString() ? text.str() : std::string());
  // Only a free name is handed on, trimmed: the name checked is the name stored.
  if (name.empty() || nameTaken(name)) return;
  // Hidden first, so a listener of "addPlayer" finds the dialog already closed and may open
  // another.
  call(ORV_SYM("visible"), Value(false));
  call(ORV_SYM("addPlayer"), Value(name));
}

void NewPlayer::keyDown(int code) {
  // Keys act on the key press itself, and only on the dialog being shown.
  if (!visible_) return;
  // Code 13 is Enter and 27 is Escape. Enter depends on the OK button being visible, which its
  // wire ties to a free name, and it fires the button's click instead of calling `confirm`, so
  // other listeners of that click hear it too.
  if (code == 13 && toBool(lookup(ORV_SYM("btns.applyBtn.visible")))) {
    call(ORV_SYM("btns.applyBtn.click"), Value());
  } else if (code == 27 && dynEquals(Context::lookup(ORV_SYM("canCancelProfile")), Value(true))) {
    call(ORV_SYM("hide"), Value());
  }
}

}  // namespace orv::game::interfaces
