/*
 * Builds the settings window and carries values both ways between its widgets and the context.
 * Values come in through show and through the userFullScreen listener; changes go out through
 * writeBack and chooseFullScreen. Both outgoing methods return at once while visible_ is false, so
 * show has to fill the widgets before it makes the window visible. The saved store is only asked
 * for in hide, after the profile has already received each change.
 */
#include "game/interfaces/dialogs/Options.h"

#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Column.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/shell/Main.h"
#include "game/interfaces/widgets/CheckBox.h"
#include "game/interfaces/dialogs/PickDifficulty.h"
#include "game/interfaces/widgets/Slider.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;

ORV_DEFINE_CLASS(Options, "tests.orvathil.interfaces.Options") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Options>(rt::arg(a, 0))); });
}

namespace {

// The pivot decides which edge x places. With a right pivot and -30 the text ends 30 left of the
// row's origin; with a left pivot and 20 it starts 20 to the right of it.
Value label(const char* textKey, const Value& pivot, double x) {
  return PickDifficulty::glyphs(
      "comicsFont",
      rt::record({{"name", "label"}, {"pivot", pivot}, {"lines", rt::array({Main::loc(Value(textKey))})}, {"x", x}}));
}

// The name becomes one step of the key paths used in this class, as in
// "content.fullScreen.checkBox.checked", so a row cannot be renamed without changing those strings
// too.
Value row(const char* name, const Value& children) {
  return Value(Entity::create<display::Element>(rt::record({{"name", name}, {"children", children}})));
}

// The child must be called "slider": the buttonPos listeners and the forceButtonPos calls in show
// reach it by that name.
Value volumeRow(const char* name, const char* textKey) {
  return row(name, rt::array({label(textKey, Alignment::B(Horizontal::Right(), Vertical::VCenter()), -30),
                              Value(Entity::create<Slider>(rt::record({{"name", "slider"}})))}));
}

}  // namespace

void Options::construct(const Value& params) {
  Value content = Value(Entity::create<display::Column>(rt::record(
      {{"name", "content"},
       {"alignment", Alignment::B(Horizontal::R(Value(0.4)), Vertical::R(Value(0.4)))},
       {"gap", 60},
       {"children", rt::array({volumeRow("soundVolume", "sound"), volumeRow("musicVolume", "music"),
                               row("fullScreen",
                                   rt::array({Value(Entity::create<CheckBox>(rt::record({{"name", "checkBox"}}))),
                                              label("fullScreen", Alignment::B(Horizontal::Left(), Vertical::VCenter()),
                                                    20)}))})}})));
  // The slider and check box entries send the player's changes out. The last entry runs the other
  // way and sets the box from the context.
  Value on = rt::record({
      {"show", rt::whileAlive(this, [](Options& o, const Value&) { o.show(); })},
      {"hide", rt::whileAlive(this, [](Options& o, const Value&) { o.hide(); })},
      {"content.soundVolume.slider.buttonPos",
       rt::whileAlive(this, [](Options& o, const Value& x) { o.writeBack("currentProfile.soundVolume", x); })},
      {"content.musicVolume.slider.buttonPos",
       rt::whileAlive(this, [](Options& o, const Value& x) { o.writeBack("currentProfile.musicVolume", x); })},
      {"content.fullScreen.checkBox.checked",
       rt::whileAlive(this, [](Options& o, const Value& b) { o.chooseFullScreen(b); })},
      {"context.currentProfile.userFullScreen",
       rt::whileAlive(this,
                      [](Options& o, const Value& b) { o.call(ORV_SYM("content.fullScreen.checkBox.check"), b); })},
  });
  // The shared frame has no "on" entry of its own, so adding this one displaces nothing. The frame
  // wires the apply button's click to "hide", which the handler above answers.
  Value description = Dynamo::m(PickDifficulty::frame("bigFont", Main::loc("options"), content, Main::loc("apply")),
                                rt::record({{"on", on}}));
  Element::construct(Dynamo::m(description, params));
}

// The three widget writes come first on purpose: any change event they cause finds visible_ still
// false and is dropped instead of being written back to the profile.
void Options::show() {
  call(ORV_SYM("content.soundVolume.slider.forceButtonPos"), Context::lookup(ORV_SYM("currentProfile.soundVolume")));
  call(ORV_SYM("content.musicVolume.slider.forceButtonPos"), Context::lookup(ORV_SYM("currentProfile.musicVolume")));
  call(ORV_SYM("content.fullScreen.checkBox.check"), Value(windowFullScreen()));
  call(ORV_SYM("visible"), Value(true));
}

bool Options::windowFullScreen() {
  // The display's state as the shell last published it; before it has, the player's choice.
  const Value state = Context::lookup(ORV_SYM("currentFullScreenState"));
  // Any state that is not a boolean, null included, falls back to the stored choice, and toBool
  // makes a plain boolean of whichever value was taken.
  return toBool(state.isBool() ? state : Context::lookup(ORV_SYM("currentProfile.fullScreen")));
}

// Example: the profile holds true but the window is not in full screen, so the box is unchecked. A
// click then asks for true, which equals the stored choice, so the box is set back to false and
// the method returns before the write.
void Options::chooseFullScreen(const Value& b) {
  if (!visible_) return;
  // A choice the profile holds already is none the display is asked to carry out again: the window
  // kept its state when it was asked (no window manager carried the switch out), so the box shows
  // that state again and the stored choice stays for a start where one does.
  if (dynEquals(Context::lookup(ORV_SYM("currentProfile.fullScreen")), Value(toBool(b)))) {
    call(ORV_SYM("content.fullScreen.checkBox.check"), Value(windowFullScreen()));
    return;
  }
  writeBack("currentProfile.fullScreen", b);
}

// No values are gathered here, since writeBack has stored each one as it changed; only the save
// remains to be asked for.
void Options::hide() {
  call(ORV_SYM("visible"), Value(false));
  Context::call(ORV_SYM("syncProfiles"), Value());
}

// Serves the volumes and the full-screen choice alike. The finite test applies to numbers only, so
// a boolean passes straight through, while NaN or an infinity is dropped and the profile keeps its
// previous value.
void Options::writeBack(const char* profileKey, const Value& v) {
  if (!visible_) return;
  // A volume is a fraction: anything else must not reach the profile and its saved store.
  if (v.isNumber() && !std::isfinite(v.floatValue())) return;
  Context::call(Sym(profileKey), v);
}

}  // namespace orv::game::interfaces
