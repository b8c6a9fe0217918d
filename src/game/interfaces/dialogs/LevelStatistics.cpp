/*
 * Shows the outcome of a level and runs its celebration. `construct` builds a hidden body, with
 * menu, title and stars, and a separate confetti layer. `open` rewrites the texts, schedules the
 * star reveals and may then start the confetti timers and the success sound; `close` sinks the
 * body and fires its reason once that motion ends. `open`, `close` and `drop` all call
 * `endCelebration`, which clears the timers and the sound held in the fields and gives the clips
 * back to the pool.
 */
#include "game/interfaces/dialogs/LevelStatistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/closures/Call.h"
#include "framework/closures/ProxyHook.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/PlayMode.h"
#include "framework/display/Row.h"
#include "framework/display/Vertical.h"
#include "framework/resources/SoundFragment.h"
#include "framework/resources/Sounds.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/dialogs/LevelMenu.h"
#include "game/interfaces/dialogs/Star.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using closures::Call;
using containers::CUpdate;
using display::Alignment;
using display::Clip;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(LevelStatistics, "tests.orvathil.interfaces.LevelStatistics") {
  c.method("confettiCount", &LevelStatistics::confettiCount);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LevelStatistics>(rt::arg(a, 0))); });
}

namespace {

// Both this table and the sounds below are indexed by the star count, 0 to 4, so each needs five
// entries.
constexpr const char* kSubHeaders[] = {"winZeroStars", "winOneStar", "winTwoStars", "winThreeStars", "winFourStars"};
// There is no sound of its own for four stars.
constexpr const char* kSuccessSounds[] = {nullptr, "levelSuccess1Star", "levelSuccess2Stars", "levelSuccess3Stars",
                                          "levelSuccess3Stars"};
constexpr const char* kConfetti = "interface/win/confetti1";

// What tells one star from the next. `name` becomes a segment of the paths that `starKey` builds;
// the other two are handed to `Star` as they are.
struct StarRow {
  const char* name;
  const char* contentName;
  const char* text;
};
// The order matters: star i is shown when the result is greater than i, so a result of 2 shows the
// first two rows.
constexpr StarRow kStars[] = {{"star1", "levelCompleteMark", "levelCompletedInTime"},
                              {"star2", "bonusTimeMark", "levelCompletedInBonusTime"},
                              {"star3", "goldenSheepMark", "goldenWoolHarvested"},
                              {"star4", "expertMark", "levelCompletedInExpertMode"}};

Value element(Value params) { return Value(Entity::create<display::Element>(std::move(params))); }

Value clip(Value params) { return Value(Entity::create<Clip>(std::move(params))); }

Value shadow(double y) {
  return clip(record({{"frames", "interface/levelDialog/columnShadow"},
                      {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::A(15))},
                      {"y", y}}));
}

// The font record is read from the context during the call, so it has to be there before the
// dialog is built.
Value glyphs(const char* font, Value keys) {
  return Value(Entity::create<display::Glyphs>(Dynamo::m(Context::lookup(rt::Sym(font)), std::move(keys))));
}

/// The result as a star count; anything but a number counts as none.
int starsOf(const Value& result) {
  if (!result.isNumber()) return 0;
  const double v = result.floatValue();
  // NaN is sorted out first because `clamp` would pass it through and its conversion to int is
  // undefined. The cast drops the fraction: 2.7 gives 2, -1 gives 0 and 9 gives 4.
  return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, 0.0, 4.0));
}

// For example, i = 0 with "alpha" gives "body.stars.star1.alpha". `i` must be 0 to 3.
std::string starKey(int i, const char* key) { return std::string("body.stars.") + kStars[i].name + "." + key; }

/// The stars' emblems hold still while the dialog is hidden, and move on from there when shown.
void pauseEmblems(display::Element& dialog, bool paused) {
  for (int i = 0; i < 4; ++i) dialog.call(rt::Sym(starKey(i, "content.paused")), Value(paused));
}

}  // namespace

void LevelStatistics::construct(const Value& params) {
  Ref<LevelStatistics> self(this);
  pool_ = containers::Pool::make(Value(rt::fn([] { return clip(record({{"frames", kConfetti}, {"slowdown", 3}})); })));

  // The listener is set on a button but acts on the dialog, because `bound` ties it to `this`.
  auto closeWith = [this](const char* reason) {
    return bound([reason](Element& e, const Value&) { e.call(ORV_SYM("close"), Value(reason)); });
  };
  // The shadows stand at the heights of the two buttons, 70 and 140, so a button and its shadow
  // have to be moved together.
  const Value menu = element(record(
      {{"name", "menu"},
       {"y", 150},
       {"children",
        array({clip(record({{"frames", "interface/levelDialog/menuColumnShort"},
                            {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::A(100))}})),
               shadow(70), shadow(140),
               LevelMenu::menuButton(record({{"name", "continueBtn"},
                                             {"y", 70},
                                             {"label", localisation::loc("continue")},
                                             {"on", record({{"click", closeWith("continue")}})}})),
               LevelMenu::menuButton(record({{"name", "restartBtn"},
                                             {"y", 140},
                                             {"label", localisation::loc("restart")},
                                             {"on", record({{"click", closeWith("restart")}})}}))})}}));
  // These texts last until the first `show`; `open` then replaces both through the names "header"
  // and "subHeader".
  const Value fronton = element(record(
      {{"name", "fronton"},
       {"y", -220},
       {"children", array({clip(record({{"frames", "interface/fronton"}})),
                           glyphs("bigFont", record({{"name", "header"}, {"y", 20}, {"lines", array({localisation::loc("congrats")})}})),
                           glyphs("comicsFont", record({{"name", "subHeader"},
                                                        {"y", 75},
                                                        {"lines", array({localisation::loc("winThreeStars")})}}))})}}));
  auto stars = rt::Array::make();
  for (const StarRow& s : kStars)
    stars->push(Value(Entity::create<Star>(record({{"name", s.name}, {"contentName", s.contentName}, {"text", s.text}}))));
  const Value starRow = Value(Entity::create<display::Row>(
      record({{"name", "stars"}, {"pivot", Alignment::Center()}, {"y", -10}, {"gap", 150}, {"children", Value(stars)}})));

  // The confetti layer is a sibling of the body, so it neither moves nor fades with the body's
  // tween, and it comes later so that the clips lie over the body. The body starts at alpha 0 and
  // becomes opaque through the rise.
  Value defaults = record({
      {"visible", false},
      {"alignment", Alignment::Center()},
      {"children", array({element(record({{"name", "body"},
                                          {"alpha", 0},
                                          {"traits", array({Value(Entity::create<Realtime>())})},
                                          {"children", array({menu, fronton, starRow})}})),
                          element(record({{"name", "confetti"}}))})},
      {"on", record({{"show", bound([](LevelStatistics& e, const Value& v) { e.open(v); })},
                     {"close", bound([](LevelStatistics& e, const Value& v) { e.close(v); })},
                     {"visible", bound([](Element& e, const Value& v) { pauseEmblems(e, !toBool(v)); })}})},
  });
  Element::construct(Dynamo::m(defaults, params));
  // Sets the emblems for the starting state. It has to follow `Element::construct`, which creates
  // the stars these paths lead to and settles `visible_`, since `params` may have changed it.
  pauseEmblems(*this, !visible_);
  // Booked now, so they are loaded by the time a level ends.
  resources::Sounds::book(ORV_SYM("menuSounds"),
                          array({"levelSuccess1Star", "levelSuccess2Stars", "levelSuccess3Stars", "starGranted"}));
}

void LevelStatistics::drop() {
  if (isDropped()) return;
  Ref<LevelStatistics> self(this);
  // Comes before `Element::drop` because it looks for the confetti layer among the dialog's
  // children.
  endCelebration();
  Element::drop();
}

// Counts the layer's children instead of keeping a tally, so the number cannot drift from what is
// there. A layer that is not found counts as 0.
int LevelStatistics::confettiCount() const {
  auto* confetti = children() ? children()->lookup(ORV_SYM("confetti")).as<display::Element>() : nullptr;
  return confetti && confetti->children() ? static_cast<int>(confetti->children()->size()) : 0;
}

void LevelStatistics::open(const Value& result) {
  const int stars = starsOf(result);
  // Has to run before anything new is started: the fields for the timers and the sound are
  // overwritten below, and the earlier ones could then no longer be stopped.
  endCelebration();
  apply(record({{"visible", true},
                {"body.tween", LevelMenu::riseTween()},
                {"body.fronton.header.lines", array({localisation::loc(stars >= 1 ? "congrats" : "tryAgain")})},
                {"body.fronton.subHeader.lines", array({localisation::loc(kSubHeaders[stars])})}}));
  // Brings the stars to a known state first. For a result of 2, stars 1 and 2 are visible but
  // transparent and the others are hidden. Without the alpha write, a star left opaque by an
  // earlier opening would show during its delay.
  for (int i = 0; i < 4; ++i) {
    call(rt::Sym(starKey(i, "alpha")), Value(0));
    call(rt::Sym(starKey(i, "visible")), Value(stars > i));
  }
  for (int i = 0; i < 4; ++i) {
    // An earned star waits for its own delay and then fades in: star 2 runs from 0.8 to 1.1
    // seconds. The `start` record plays the star's sound as the fade begins, so the two keep in
    // step.
    const Value reveal =
        stars > i ? Tween::FromTo(0, 1,
                                  record({{"delay", kStarDelays[i]},
                                          {"duration", LevelMenu::kMotion},
                                          {"start", record({{"context.menuSounds.playSound", "starGranted"}})}}))
                  : Tween::Now(0);
    call(rt::Sym(starKey(i, "alpha")), reveal);
  }
  // The stars are already scheduled here, so the context flag skips just the confetti and the
  // success sound. Leaving at zero stars also keeps the null first entry of `kSuccessSounds` from
  // being used.
  if (stars == 0 || toBool(Context::lookup(ORV_SYM("g31_33")))) return;

  auto timers = rt::Array::make();
  const Value throwOne = bound([](LevelStatistics& e, const Value&) { e.burst(); });
  // The random part keeps the bursts from an even beat: burst 3 with a random value of 0.4 comes
  // after 3.4 seconds.
  for (int k = 0; k < kBursts; ++k)
    if (HookRef timer = Call::delayed(throwOne, Value(k + Maths::random()))) timers->push(Value(timer));
  // One hook stands for all the timers, so a single drop cancels every burst still to come.
  confettiHook_ = closures::ProxyHook::multi(Value(timers));
  successSound_ = resources::Sounds::play(ORV_SYM("menuSounds"), Value(kSuccessSounds[stars]));
}

void LevelStatistics::close(const Value& reason) {
  Value done = rt::whileAlive<LevelStatistics>(this, [reason](LevelStatistics& dialog, const Value&) {
    // This write also reaches the dialog's `visible` listener, which pauses the emblems.
    dialog.call(ORV_SYM("visible"), Value(false));
    if (reason.isString() && !reason.str().empty()) dialog.call(rt::Sym(reason.str()), Value());
  });
  call(ORV_SYM("body.tween"), LevelMenu::sinkTween(done));
  // Done now and not in `done`, or new bursts could still be thrown over the sinking body.
  endCelebration();
}

void LevelStatistics::burst() {
  auto* confetti = children() ? children()->lookup(ORV_SYM("confetti")).as<display::Element>() : nullptr;
  if (!confetti) return;
  Ref<display::Element> keep(confetti);
  for (int i = 0; i < kClipsPerBurst; ++i) {
    // Spreads the clips in steps of 150 around the middle: the base runs from -600 for i = 0 to
    // 450 for i = 7, and the random part shifts each by up to 20 either way.
    const double x = (i - 4) * 150 + Maths::random() * 40 - 20;
    const double y = Maths::random() * 40 - 20;
    const int start = Maths::dice(Value(10));
    // A clip from the pool may have been used before, so its position and its frame are written
    // anew each time.
    const Value piece = pool_->allocate(record(
        {{"x", x},
         {"y", y},
         {"frame", display::PlayMode::Frames("default", Tween::FromTo(start, -1, record({{"loop", true}})))}}));
    // Appending leaves earlier clips in place; they pile up to at most 14 * 8 = 112 in one
    // opening, until `endCelebration` removes them.
    confetti->call(ORV_SYM("children"), CUpdate::Append(array({piece})));
  }
}

// May be called at any time and repeatedly: a step that finds nothing to end does nothing.
void LevelStatistics::endCelebration() {
  // The hook leaves the field before it is dropped, so the field no longer holds it if the drop
  // leads back here.
  if (HookRef hook = std::move(confettiHook_)) hook->drop();
  if (Value sound = std::move(successSound_); auto* fragment = sound.as<resources::SoundFragment>()) fragment->forceFadeOut();
  successSound_ = Value();
  auto* confetti = children() ? children()->lookup(ORV_SYM("confetti")).as<display::Element>() : nullptr;
  if (!confetti || !confetti->children() || confetti->children()->size() == 0) return;
  Ref<display::Element> keep(confetti);
  auto pieces = rt::Array::make();
  // The separate list keeps the clips alive after they have left the layer, until each has been
  // freed.
  confetti->children()->forEachItem([&](const Value& piece) { pieces->push(piece); });
  // All at once: one change of children, then each clip stops and goes back to the pool.
  confetti->call(ORV_SYM("children"), CUpdate::Remove(Value(pieces)));
  for (const Value& piece : pieces->items()) {
    if (auto* c = piece.as<Clip>()) {
      Ref<Clip> hold(c);
      // A fixed frame replaces the looping tween that `burst` set; a clip freed without this would
      // keep its endless tween in the pool.
      c->call(ORV_SYM("frame"), Value("default#0"));
      c->call(ORV_SYM("free"), Value());
    }
  }
}

}  // namespace orv::game::interfaces
