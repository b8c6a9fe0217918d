/*
 * Checks the main menu on a running program: its picture, its labels, its pointer input and the
 * motion of its clouds and eyes. Each test gets its menu from `menu`, which puts it on screen,
 * publishes it in the Context as "mainMenu" and, unless told otherwise, makes it visible. The
 * tests then write keys or inject pointer input, let program time run, and read the children back.
 * Visibility is the state most of the later tests turn on: hiding the menu must stop clouds and
 * blink timers, and showing it must start them again without doubling them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/interfaces/ScreenFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/Clip.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/menus/Eyes.h"
#include "game/interfaces/menus/MainMenu.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "platform/display/BitmapData.h"
#include "platform/time/Timer.h"
#include "support/ImageCompare.h"

namespace orv::game::interfaces::test {
namespace {

namespace fs = std::filesystem;
using display::Clip;
using display::Element;
using rt::Point;

std::string referencePath() {
  const char* source = std::getenv("ORV_SOURCE_DIR");
  const fs::path root = source && *source ? fs::path(source) : fs::path(__FILE__).parent_path() / "../../..";
  return (root / "test/game/interfaces/menus/reference/mainMenu.png").string();
}

class MainMenuTest : public ScreenTest {
 protected:
  // The profile is defined before any menu is created, so the player button has a name to read
  // from the start. "DEBUG" is the name that is greeted without being spoken.
  void SetUp() override {
    ScreenTest::SetUp();
    Context::define(Sym("currentProfile"), Value(Entity::create(rt::record({{"strict", false}, {"name", "DEBUG"}}))));
  }
  // The Context entry lets a test listen by a path such as "mainMenu.playBtn.click". Pass false to
  // get the menu in its starting, hidden state.
  Ref<MainMenu> menu(bool visible = true) {
    auto m = show(Entity::create<MainMenu>());
    Context::define(Sym("mainMenu"), Value(m));
    if (visible) m->call(Sym("visible"), Value(true));
    settle();
    return m;
  }
  // The reference points into the menu's own children, so the caller must keep the menu alive
  // while using it.
  static MenuButton& button(MainMenu& m, const char* name) { return *m.children()->lookup(Sym(name)).as<MenuButton>(); }
  static std::string labelOf(MainMenu& m, const char* name) { return toString(button(m, name).label()); }
  /// The children of one kind, in drawing order.
  template <class T>
  static std::vector<T*> childrenOf(MainMenu& m) {
    std::vector<T*> out;
    // Eyes are left out unless they are the kind asked for, so childrenOf<Clip> does not return an
    // eye that also answers as a Clip.
    for (const Value& c : m.stackingOrder())
      if (auto* t = c.as<T>(); t && (std::is_same_v<T, Eyes> || !c.as<Eyes>())) out.push_back(t);
    return out;
  }
  // A cloud is recognised by its "rounded" key being present and false. The null test keeps out
  // clips that have no such key. The order is the drawing order, which the tests rely on when they
  // index clouds.
  static std::vector<Clip*> clouds(MainMenu& m) {
    std::vector<Clip*> out;
    for (Clip* c : childrenOf<Clip>(m))
      if (!c->lookup(Sym("rounded")).isNull() && !toBool(c->lookup(Sym("rounded")))) out.push_back(c);
    return out;
  }
};

TEST_F(MainMenuTest, StartsHiddenWithThirtyChildrenInDrawingOrder) {
  auto m = menu(false);
  EXPECT_FALSE(m->visible());
  EXPECT_EQ(m->stackingOrder().size(), 30u);
  EXPECT_EQ(clouds(*m).size(), 6u);
  EXPECT_EQ(childrenOf<Eyes>(*m).size(), 11u);
  std::vector<std::string> top;
  // The six buttons are the last children, so they are drawn over the picture, clouds and eyes.
  for (size_t i = 24; i < 30; ++i) top.push_back(toString(m->stackingOrder()[i].as<Element>()->name()));
  EXPECT_EQ(top, (std::vector<std::string>{"playerBtn", "difficultyBtn", "optionsBtn", "playBtn", "scoresBtn", "exitBtn"}));
}

TEST_F(MainMenuTest, RendersTheSixButtonsAtTheirPlacesOverThePicture) {
  auto m = menu();
  // The player button has no key because its label depends on the profile, which has its own test.
  struct Place {
    const char* name;
    const char* key;
    Point pos;
  } places[] = {{"playerBtn", nullptr, {520, 555}}, {"difficultyBtn", "difficulty", {520, 630}},
                {"optionsBtn", "options", {520, 705}}, {"playBtn", "play", {520, 485}},
                {"scoresBtn", "scores", {160, 635}},   {"exitBtn", "exit", {880, 635}}};
  auto shot = render();
  if (const char* dir = std::getenv("ORV_BUILD_DIR")) shot->savePng(std::string(dir) + "/main_menu.png");
  // The options button's label sets the height expected of every button but playBtn.
  const double smallHeight = button(*m, "optionsBtn").children()->lookup(Sym("mark")).as<Element>()->dimensions().y;
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    MenuButton& b = button(*m, p.name);
    EXPECT_EQ(b.globalPos(), p.pos);
    if (p.key) {
      EXPECT_EQ(labelOf(*m, p.name), toString(localisation::loc(Value(p.key))));
    }
    // The red plaque's ends show just outside the label, level with the button's centre.
    const double half = b.children()->lookup(Sym("mark")).as<Element>()->dimensions().x / 2;
    // Samples one pixel column 3 pixels outside each end of the label. For a label 100 wide
    // centred at x 520 these are 467 and 573. Both must be clearly red, with red more than 40
    // above green and blue.
    for (double dx : {-half - 3, half + 3}) {
      const uint32_t c = shot->getPixel(static_cast<int>(p.pos.x + dx), static_cast<int>(p.pos.y));
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
      EXPECT_GT(r, g + 40) << "red plaque at dx " << dx << ": " << std::hex << c;
      EXPECT_GT(r, bl + 40) << "red plaque at dx " << dx << ": " << std::hex << c;
    }
    // Away from every button the picture shows, not the plaque.
    const uint32_t off = shot->getPixel(static_cast<int>(p.pos.x), static_cast<int>(p.pos.y - 34));
    EXPECT_FALSE(((off >> 16) & 0xFF) > ((off >> 8) & 0xFF) + 40 && ((off >> 16) & 0xFF) > (off & 0xFF) + 40)
        << "no plaque 34 pixels above the centre: " << std::hex << off;
    const double height = b.children()->lookup(Sym("mark")).as<Element>()->dimensions().y;
    if (std::string(p.name) == "playBtn") {
      EXPECT_GT(height, smallHeight * 1.2) << "the play button's label is in the big font";
    } else {
      EXPECT_EQ(height, smallHeight);
    }
  }

  const std::string reference = referencePath();
  // This overwrites the reference just before it is loaded, so a run with the variable set
  // compares the picture with itself and proves nothing about a change.
  if (std::getenv("ORV_UPDATE_REFERENCES")) shot->savePng(reference);
  ASSERT_TRUE(fs::exists(reference)) << reference << " is missing; ORV_UPDATE_REFERENCES=1 writes it";
  auto expected = platform::BitmapData::load(reference);
  const orv::test::ImageDifference d = orv::test::compareImages(*shot, *expected);
  // The size must match first, as the two limits below are meant for pictures of equal size. They
  // allow small rendering differences: a mean delta under 2 and under 1 % differing.
  ASSERT_TRUE(d.sameSize);
  EXPECT_LT(d.meanDelta, 2.0);
  EXPECT_LT(d.differingShare, 0.01);
}

TEST_F(MainMenuTest, ThePlayerButtonGreetsTheCurrentProfile) {
  auto m = menu();
  const std::string hello = toString(localisation::loc(Value("hello")));
  // An empty greeting would let the first case pass with an empty label.
  ASSERT_FALSE(hello.empty());
  struct Case {
    const char* name;
    std::string label;
  } cases[] = {{"DEBUG", hello}, {"Ann", hello + ", Ann"}, {"debug", hello + ", debug"}, {"Ζωή", hello + ", Ζωή"}};
  // Only the exact spelling "DEBUG" gives the bare greeting; lower case "debug" is greeted by
  // name, and so is a name outside ASCII.
  for (const Case& c : cases) {
    Context::call(Sym("currentProfile.name"), Value(c.name));
    EXPECT_EQ(labelOf(*m, "playerBtn"), c.label);
  }
  // Another profile becomes the current one: the greeting follows it.
  Context::define(Sym("currentProfile"), Value(Entity::create(rt::record({{"strict", false}, {"name", "Bob"}}))));
  EXPECT_EQ(labelOf(*m, "playerBtn"), hello + ", Bob");
}

TEST_F(MainMenuTest, HoverAndClickOnAButtonReportTheClickThroughTheContext) {
  auto m = menu();
  int clicks = 0;
  Context::on(Sym("mainMenu.playBtn.click"), Value(rt::fn([&](Value) { ++clicks; })));
  MenuButton& play = button(*m, "playBtn");
  const double label = play.children()->lookup(Sym("mark")).as<Element>()->dimensions().x;
  auto& back = *play.children()->lookup(Sym("back")).as<Element>();
  // Moves off the button and then clears the list, so exactly one "buttonOver" is expected from
  // the move that follows.
  moveTo(10, 10);
  sounds.clear();
  moveTo(520, 485);
  EXPECT_EQ(sounds, (std::vector<std::string>{"buttonOver"}));
  program->frames(3);
  // Catches the plaque part way through growing. With a label 100 wide the width lies strictly
  // between 100 and 120 here and is exactly 120 after the further 0.2 seconds.
  EXPECT_GT(numericValue(back.lookup(Sym("width"))), label);
  EXPECT_LT(numericValue(back.lookup(Sym("width"))), label + 20);
  program->advance(0.2);
  EXPECT_EQ(numericValue(back.lookup(Sym("width"))), label + 20);
  click(520, 485);
  EXPECT_EQ(clicks, 1);
  // Clicking adds no second "buttonOver", as the pointer was already on the button.
  EXPECT_EQ(sounds, (std::vector<std::string>{"buttonOver", "buttonClick"}));
}

TEST_F(MainMenuTest, CloudsStandStillWhileTheMenuIsHidden) {
  auto m = menu();
  // Pixels per second for each cloud, in the order `clouds` returns them.
  const std::vector<double> rates = {7, 14, 12, 16, 10, 22};
  program->advance(1);
  std::vector<double> before;
  for (Clip* c : clouds(*m)) before.push_back(c->pos().x);
  m->call(Sym("visible"), Value(false));
  // Long enough to notice a cloud that kept moving: the last one would travel 110 pixels.
  program->advance(5);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(clouds(*m)[i]->pos().x, before[i]) << "cloud " << i;
  m->call(Sym("visible"), Value(true));
  // Two seconds should move the last cloud 44 pixels, give or take 2.2, measured from where it
  // stood when hidden.
  program->advance(2);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(clouds(*m)[i]->pos().x - before[i], 2 * rates[i], rates[i] * 0.1) << "cloud " << i << " goes on from there";
}

TEST_F(MainMenuTest, ACloudReappearsOnTheLeftAfterItsCrossing) {
  auto m = menu();
  Clip* first = clouds(*m)[5];  // from 800 to 1500 at 22 pixels a second: about 31.8 s
  program->advance(31);
  // After 31 seconds it has covered about 682 of its 700 pixels and stands near 1482. Two seconds
  // later the crossing is over.
  EXPECT_GT(first->pos().x, 1400);
  program->advance(2);
  EXPECT_LT(first->pos().x, -400) << "back on the far left at once";
}

TEST_F(MainMenuTest, EachEyeRunsOneBlinkCycleHoweverOftenTheMenuIsShown) {
  auto m = menu(false);
  EXPECT_EQ(Eyes::pendingTimers(), 0) << "no cycle before the menu first shows";
  // Any wait that survived a hide would add up over these ten rounds and show in the count after
  // the loop.
  for (int i = 0; i < 10; ++i) {
    m->call(Sym("visible"), Value(true));
    program->advance(0.3);
    m->call(Sym("visible"), Value(false));
    program->advance(0.3);
  }
  EXPECT_EQ(Eyes::pendingTimers(), 0) << "hidden: nothing pending";
  m->call(Sym("visible"), Value(true));
  // The repeated write is deliberate: showing a menu that already shows must not start a second
  // wait.
  m->call(Sym("visible"), Value(true));
  EXPECT_EQ(Eyes::pendingTimers(), 11) << "one wait per eye";

  // Over a minute every pair blinks on its own: shut at most 0.15 s, then open at least 1 s.
  std::map<Eyes*, std::vector<std::pair<double, bool>>> changes;
  std::vector<closures::HookRef> listening;
  for (Eyes* e : childrenOf<Eyes>(*m)) {
    EXPECT_TRUE(e->waiting());
    // An eye's visible key is true while it is shut, so every change is stored with its time and
    // whether the eye has just shut.
    listening.push_back(e->on(Sym("visible"), Value(rt::fn([&changes, e, this](Value v) {
                                changes[e].emplace_back(program->clock.now(), toBool(v));
                              }))));
  }
  program->advance(60);
  EXPECT_EQ(changes.size(), 11u) << "every eye blinked";
  for (auto& [eye, list] : changes) {
    // The gap is judged by the earlier change: if that one shut the eye, the gap is the shut time,
    // otherwise the open time. One frame, 1/60 second, is allowed because changes fall on frames.
    for (size_t i = 1; i < list.size(); ++i) {
      const double gap = list[i].first - list[i - 1].first;
      if (list[i - 1].second) {
        EXPECT_LE(gap, Eyes::kBlinkSeconds + 1.0 / 60) << "shut too long";
      } else {
        EXPECT_GE(gap, 1.0 - 1.0 / 60) << "blinked again too soon";
      }
    }
  }
  EXPECT_LE(Eyes::pendingTimers(), 11);
  EXPECT_LE(platform::Timer::runningCount(), 11u);
  // The handlers refer to the local `changes`, so they are dropped before it goes out of scope.
  for (auto& hook : listening) hook->drop();
}

TEST_F(MainMenuTest, HidingTheMenuDuringABlinkEndsIt) {
  auto m = menu();
  Eyes* shut = nullptr;
  // Steps single frames, since a blink is short and a longer advance could jump over it. The limit
  // is 720 frames.
  for (int i = 0; i < 60 * 12 && !shut; ++i) {
    program->frames(1);
    for (Eyes* e : childrenOf<Eyes>(*m))
      if (e->visible()) shut = e;
  }
  ASSERT_NE(shut, nullptr);
  m->call(Sym("visible"), Value(false));
  // No frame runs after hiding, so the eye must open at once and not when its blink would have
  // ended.
  EXPECT_FALSE(shut->visible());
  EXPECT_EQ(Eyes::pendingTimers(), 0);
  // Enough time for a forgotten wait to fire and shut an eye behind the hidden menu.
  program->advance(20);
  for (Eyes* e : childrenOf<Eyes>(*m)) EXPECT_FALSE(e->visible());
  m->call(Sym("visible"), Value(true));
  EXPECT_FALSE(shut->visible()) << "shown again, the eyes are open";
  EXPECT_EQ(Eyes::pendingTimers(), 11);
}

}  // namespace
}  // namespace orv::game::interfaces::test
