/*
 * Feeds scripted pointer, wheel, key and text input into an offscreen backend and checks which
 * events reach which display objects, in what order and with what data. The pointer tests share a
 * scene of two overlapping boxes whose listeners append "type:target" lines to a log; a test
 * injects input, then takes the log, which also empties it for the next step. Table-driven tests
 * build a new scene or backend for each row, so no hover, focus or held key carries over. The text
 * tests put an input field on the stage, give it the focus and compare its text and the changes it
 * reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/KeyCodes.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/offscreen/OffscreenBackend.h"

namespace orv::platform {
namespace {

using Lines = std::vector<std::string>;

// The rectangle is drawn at (x, y) in the sprite's own coordinates while the sprite itself stays
// at the origin, so in an untransformed scene these numbers are also stage positions.
rt::Ref<Sprite> box(const std::string& name, double x, double y, double w, double h) {
  auto s = rt::make<Sprite>();
  s->setName(name);
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(x, y, w, h);
  return s;
}

/// Two overlapping boxes in a group: "back" at (0, 0)-(100, 100) and "front" at (50, 50)-(150, 150).
struct Boxes {
  // The stage is larger than the boxes, which end at 150, so points such as (180, 20) hit nothing
  // but the stage.
  Boxes() : backend(200, 200) {
    stage().setName("stage");
    group = rt::make<Sprite>();
    group->setName("group");
    back = box("back", 0, 0, 100, 100);
    front = box("front", 50, 50, 100, 100);
    // The order matters: the child added later is drawn above, so front wins wherever the two
    // overlap.
    group->addChild(back);
    group->addChild(front);
    stage().addChild(group);
    // These events bubble, so one listener on the stage hears them for every object below it.
    for (EventType t : {events::mouseOver, events::mouseOut, events::mouseDown, events::mouseUp, events::click}) {
      stage().on(t, [this](Event& e) { record(e); });
    }
    for (DisplayObject* o : {static_cast<DisplayObject*>(group.get()), static_cast<DisplayObject*>(back.get()),
                             static_cast<DisplayObject*>(front.get())}) {
      // Roll events are heard on each object itself. The stage has no such listener, so the log
      // never holds a "rollOver:stage" line.
      for (EventType t : {events::rollOver, events::rollOut}) o->on(t, [this](Event& e) { record(e); });
    }
  }
  Stage& stage() { return backend.stage(); }
  void record(Event& e) {
    // The target is logged, not the object whose listener runs, so an event heard on the stage
    // still names the box it was sent to.
    auto* target = dynamic_cast<DisplayObject*>(e.target());
    log.push_back(std::string(e.typeName()) + ":" + target->name());
  }
  // Hands over the lines so far and leaves the log empty, so the next expectation covers only what
  // happened since.
  Lines take() { return std::exchange(log, {}); }

  // Declared first and so destroyed last: the stage outlives the references and the log below.
  offscreen::OffscreenBackend backend;
  rt::Ref<Sprite> group, back, front;
  Lines log;
};

// Each TEST_F gets a fresh scene and uses its members directly; the table tests create a Boxes per
// row instead.
class PointerInput : public ::testing::Test, public Boxes {};

TEST_F(PointerInput, TopmostObjectWinsAndOverOutFollowThePointer) {
  // (25, 25) lies in back only. The pointer comes from nowhere, so there are no out lines, and the
  // roll-overs run from the outermost object inwards.
  backend.injectPointerMove(25, 25);
  EXPECT_EQ(take(), (Lines{"rollOver:group", "rollOver:back", "mouseOver:back"}));
  backend.injectPointerMove(75, 75);  // both boxes are here; front is drawn above
  // group contains both the old and the new target, so it is neither rolled out nor rolled over.
  EXPECT_EQ(take(), (Lines{"mouseOut:back", "rollOut:back", "rollOver:front", "mouseOver:front"}));
  backend.injectPointerMove(76, 75);
  EXPECT_EQ(take(), Lines{}) << "moving within one object sends no over or out";
  // Leaves both boxes, so the whole chain is rolled out, this time from the inside outwards.
  backend.injectPointerMove(180, 20);
  EXPECT_EQ(take(), (Lines{"mouseOut:front", "rollOut:front", "rollOut:group", "mouseOver:stage"}));
}

TEST_F(PointerInput, ClickNeedsPressAndReleaseOnTheSameObject) {
  backend.injectPointerMove(75, 75);
  // Drops the over lines of the positioning move.
  take();
  backend.injectPointerDown(75, 75);
  backend.injectPointerUp(75, 75);
  EXPECT_EQ(take(), (Lines{"mouseDown:front", "mouseUp:front", "click:front"}));
  // Pressed on front and released on back: mouseUp goes to the object under the release, and no
  // click follows.
  backend.injectPointerDown(75, 75);
  backend.injectPointerMove(25, 25);
  backend.injectPointerUp(25, 25);
  EXPECT_EQ(take(), (Lines{"mouseDown:front", "mouseOut:front", "rollOut:front", "rollOver:back", "mouseOver:back",
                           "mouseUp:back"}));
  // A press on the empty stage and a release there click the stage.
  backend.injectPointerDown(180, 180);
  backend.injectPointerUp(180, 180);
  // The pointer jumps from (25, 25) with the press itself, so the out and over lines come before
  // mouseDown.
  EXPECT_EQ(take(), (Lines{"mouseOut:back", "rollOut:back", "rollOut:group", "mouseOver:stage", "mouseDown:stage",
                           "mouseUp:stage", "click:stage"}));
}

// A listener that takes objects of the pointer's chains off the stage while over and out are being
// sent: the display list holds the only reference, so they are freed unless the stage keeps them. They
// get no further events.
struct Removal {
  // Plain pointers that own nothing, so they do not keep a removed object alive.
  Stage* stage;
  Sprite* group;
  Sprite* back;
  Sprite* front;
};

struct RemovalCase {
  const char* name;
  EventType listenFor;
  // A pointer to a member lets the table name an object before the row's scene exists.
  Sprite* Removal::*listener;  // the object whose listener removes
  std::function<void(Removal&)> remove;
  // The move under test goes between these; the move to the first point only settles the pointer,
  // and its lines are dropped.
  Point from, to;
  Lines expected;
};

TEST(PointerRemoval, ObjectsRemovedDuringOverAndOutGetNoFurtherEvents) {
  // Without a removal, going from (25, 25) to (75, 75) logs mouseOut:back, rollOut:back,
  // rollOver:front, mouseOver:front. Removing back during mouseOut loses only its rollOut;
  // removing front during rollOut loses both of front's lines.
  const RemovalCase cases[] = {
      {"mouseOut removes the old target", events::mouseOut, &Removal::back,
       [](Removal& r) { r.group->removeChild(r.back); }, {25, 25}, {75, 75},
       {"mouseOut:back", "rollOver:front", "mouseOver:front"}},
      {"mouseOut removes the whole old chain", events::mouseOut, &Removal::back,
       [](Removal& r) { r.stage->removeChild(r.group); }, {25, 25}, {180, 20},
       {"mouseOut:back", "mouseOver:stage"}},
      {"rollOut removes the new target", events::rollOut, &Removal::back,
       [](Removal& r) { r.group->removeChild(r.front); }, {25, 25}, {75, 75},
       {"mouseOut:back", "rollOut:back"}},
      {"rollOver removes the object rolled over, parent of the new target", events::rollOver, &Removal::group,
       [](Removal& r) { r.stage->removeChild(r.group); }, {180, 20}, {75, 75},
       {"mouseOut:stage", "rollOver:group"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes t;
    t.backend.injectPointerMove(c.from.x, c.from.y);
    t.take();
    // The pointers must be taken before the references are cleared below.
    Removal r{&t.stage(), t.group.get(), t.back.get(), t.front.get()};
    bool removed = false;
    (r.*c.listener)->on(c.listenFor, [&](Event&) {
      // The flag is set before the removal runs, so a repeated event cannot remove twice, and it
      // later proves that the listener was called. A mouseOut still reaches the stage's recording
      // listener although its target was removed on the way up.
      if (!std::exchange(removed, true)) c.remove(r);
    });
    // While these references lived, a removed object could not be freed and the test would not
    // exercise its lifetime.
    t.group = nullptr;
    t.back = nullptr;
    t.front = nullptr;
    t.backend.injectPointerMove(c.to.x, c.to.y);
    EXPECT_TRUE(removed);
    EXPECT_EQ(t.take(), c.expected);
  }
}

struct TargetCase {
  const char* name;
  std::function<void(Boxes&)> arrange;
  // A stage position, used both for the press and for the direct query.
  double x, y;
  const char* target;
};

TEST(PointerTargets, HitTestingHonoursVisibilityEnablingAndHitAreas) {
  const TargetCase cases[] = {
      {"plain overlap", [](Boxes&) {}, 75, 75, "front"},
      {"hidden front lets back through", [](Boxes& t) { t.front->setVisible(false); }, 75, 75, "back"},
      {"disabled front lets back through", [](Boxes& t) { t.front->setMouseEnabled(false); }, 75, 75, "back"},
      {"group hides its children", [](Boxes& t) { t.group->setMouseChildren(false); }, 75, 75, "group"},
      {"a shape's hit goes to its parent",
       [](Boxes& t) {
         auto s = rt::make<Shape>();
         // (160, 160) lies outside both boxes, so only this shape can produce the hit.
         s->graphics().beginFill(0);
         s->graphics().drawRect(150, 150, 20, 20);
         t.front->addChild(s);
       },
       160, 160, "front"},
      {"hit area replaces the drawing",
       [](Boxes& t) {
         auto area = box("area", 160, 0, 30, 30);
         // Hidden on purpose: an invisible object still serves as a hit area. It covers (160, 0)
         // to (190, 30), clear of back's own drawing.
         area->setVisible(false);
         t.stage().addChild(area);
         t.back->setHitArea(area.get());
       },
       170, 10, "back"},
      {"outside the hit area misses",
       [](Boxes& t) {
         // (25, 25) is inside back's drawing but outside this area, and the drawing no longer
         // counts, so the press falls through to the stage.
         auto area = box("area", 160, 0, 30, 30);
         t.group->addChild(area);
         t.back->setHitArea(area.get());
       },
       25, 25, "stage"},
      {"a flattened object is never hit",
       [](Boxes& t) {
         auto flat = box("flat", 0, 0, 200, 200);
         // Unscaled, this object would cover the whole stage and win everywhere. A scale of 0
         // leaves it no width, and its transform has no inverse to map a point back.
         flat->setScaleX(0);
         t.stage().addChild(flat);
       },
       25, 25, "back"},
      {"a stroke counts", [](Boxes& t) {
         t.back->graphics().lineStyle(10, 0);
         t.back->graphics().moveTo(0, 190);
         t.back->graphics().lineTo(100, 190);
       }, 50, 194, "back"},
  };
  for (const auto& c : cases) {
    Boxes fresh;
    c.arrange(fresh);
    fresh.backend.injectPointerDown(c.x, c.y);
    // Where no object is hit the result is the stage itself, as the "outside the hit area" row
    // expects.
    DisplayObject* t = fresh.stage().hitTarget({c.x, c.y});
    EXPECT_EQ(t->name(), c.target) << c.name;
  }
}

TEST_F(PointerInput, EventsCarryStageAndLocalPositionsAndModifiers) {
  // Local positions undo the group's transform: x is 100 - 10 = 90 and y is 180 / 2 = 90. That
  // point lies in both boxes, and front is on top.
  group->setX(10);
  group->setScaleY(2);
  MouseEvent seen(events::mouseMove);
  front->on(events::mouseDown, [&](Event& e) { seen = e.as<MouseEvent>(); });
  // The pointer call below takes no modifiers, so its shiftKey must come from the state this key
  // press left behind.
  backend.injectKeyDown(key::Shift, {.shift = true});
  backend.injectPointerDown(100, 180);
  EXPECT_EQ(seen.stageX, 100);
  EXPECT_EQ(seen.stageY, 180);
  EXPECT_EQ(seen.localX, 90);
  EXPECT_EQ(seen.localY, 90);
  EXPECT_TRUE(seen.shiftKey);
  EXPECT_TRUE(seen.buttonDown);
  int delta = 0;
  stage().on(events::mouseWheel, [&](Event& e) { delta = e.as<MouseEvent>().delta; });
  // The wheel call has no position of its own; the sign of the delta must survive.
  backend.injectWheel(-2);
  EXPECT_EQ(delta, -2);
  int leaves = 0;
  stage().on(events::mouseLeave, [&](Event&) { ++leaves; });
  take();
  // Leaving the window rolls out the whole chain but sends no mouseOver to the stage, since the
  // pointer is now over nothing.
  backend.injectPointerLeave();
  EXPECT_EQ(take(), (Lines{"mouseOut:front", "rollOut:front", "rollOut:group"}));
  EXPECT_EQ(leaves, 1);
}

struct KeyCase {
  const char* name;
  int key;
  KeyModifiers mods;
  // 0 means that the key event carries no character.
  int charCode;
};

// Keys carry no characters (typed text does), except Backspace, which text input never sends.
TEST(KeyInput, KeysCarryTheirCodeAndOnlyBackspaceACharacter) {
  const KeyCase cases[] = {
      {"escape", key::Escape, {}, 0},
      {"a", key::A, {}, 0},
      {"shift a", key::A, {.shift = true}, 0},
      {"caps lock a", key::A, {.capsLock = true}, 0},
      {"shift a under caps lock", key::A, {.shift = true, .capsLock = true}, 0},
      {"caps lock leaves digits alone", key::digit(1), {.capsLock = true}, 0},
      {"z", key::Z, {}, 0},
      {"digit 0", key::Digit0, {}, 0},
      {"shift 1", key::digit(1), {.shift = true}, 0},
      {"left arrow", key::Left, {}, 0},
      {"up arrow", key::Up, {}, 0},
      {"right arrow", key::Right, {}, 0},
      {"down arrow", key::Down, {}, 0},
      {"enter", key::Enter, {}, 0},
      {"backspace", key::Backspace, {}, 8},
      {"space", key::Space, {}, 0},
      {"delete", key::Delete, {}, 0},
      {"tab", key::Tab, {}, 0},
      {"f1", key::F1, {}, 0},
      {"keypad 5", key::Numpad0 + 5, {}, 0},
      {"shift keypad 5", key::Numpad0 + 5, {.shift = true}, 0},
      {"keypad divide", key::NumpadDivide, {}, 0},
      {"comma", key::Comma, {}, 0},
      {"shift slash", key::Slash, {.shift = true}, 0},
      {"shift quote", key::Quote, {.shift = true}, 0},
      {"left shift itself", key::Shift, {.shift = true}, 0},
      {"control alt a", key::A, {.ctrl = true, .alt = true}, 0},
  };
  for (const auto& c : cases) {
    // No field has the focus here, so the key events are heard on the stage itself.
    offscreen::OffscreenBackend backend(10, 10);
    std::vector<KeyboardEvent> seen;
    for (EventType t : {events::keyDown, events::keyUp}) {
      backend.stage().on(t, [&](Event& e) { seen.push_back(e.as<KeyboardEvent>()); });
    }
    backend.injectKeyDown(c.key, c.mods);
    backend.injectKeyUp(c.key, c.mods);
    // Asserted, not just expected, because the two entries are read by index below.
    ASSERT_EQ(seen.size(), 2u) << c.name;
    for (const auto& e : seen) {
      EXPECT_EQ(e.keyCode, c.key) << c.name << " " << e.typeName();
      EXPECT_EQ(e.charCode, c.charCode) << c.name << " " << e.typeName();
      EXPECT_EQ(e.shiftKey, c.mods.shift) << c.name;
      EXPECT_EQ(e.ctrlKey, c.mods.ctrl) << c.name;
      EXPECT_EQ(e.altKey, c.mods.alt) << c.name;
    }
    EXPECT_EQ(seen[0].type(), events::keyDown) << c.name;
    EXPECT_EQ(seen[1].type(), events::keyUp) << c.name;
  }
}

TEST(KeyInput, TypedTextBecomesOneCharacterKeyPressEachAndRefusesWhatCannotBeTyped) {
  const struct {
    const char* name;
    // Texts with a nul byte are built with an explicit length, as a plain literal would end at the
    // nul.
    std::string text;
    // The code points expected, after refused bytes are skipped. For example, C3 A9 gives (3 << 6)
    // + 0x29 = 0xE9.
    std::vector<int> typed;
  } cases[] = {
      {"plain letters", "aB", {'a', 'B'}},
      {"two and three byte characters", "\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
      {"a four byte character", "\xF0\x9F\x90\x91", {0x1F411}},
      {"control characters", std::string("\x1B\t\r\n\x7F\xC2\x85", 7), {}},
      {"a nul byte", std::string("a\0b", 3), {'a', 'b'}},
      {"non-characters", "\xEF\xBF\xBF\xEF\xBF\xBE\xEF\xB7\x90", {}},
      {"an encoded surrogate", "\xED\xA0\x80x", {'x'}},
      {"an overlong slash", "\xC0\xAFy", {'y'}},
      {"a cut sequence", "z\xE2\x82", {'z'}},
  };
  for (const auto& c : cases) {
    offscreen::OffscreenBackend backend(10, 10);
    std::vector<KeyboardEvent> seen;
    for (EventType t : {events::keyDown, events::keyUp}) {
      backend.stage().on(t, [&](Event& e) { seen.push_back(e.as<KeyboardEvent>()); });
    }
    backend.injectTextInput(c.text);
    ASSERT_EQ(seen.size(), c.typed.size() * 2) << c.name;
    // Press and release of one character are adjacent: character i sits at 2i and 2i + 1, so its
    // release comes before the next press.
    for (size_t i = 0; i < c.typed.size(); ++i) {
      EXPECT_EQ(seen[2 * i].type(), events::keyDown) << c.name;
      EXPECT_EQ(seen[2 * i + 1].type(), events::keyUp) << c.name;
      // Typed text belongs to no key, hence key code 0.
      EXPECT_EQ(seen[2 * i].keyCode, 0) << c.name;
      // A whole code point in one event: the four-byte character arrives as 0x1F411, not as a
      // surrogate pair.
      EXPECT_EQ(seen[2 * i].charCode, c.typed[i]) << c.name << " #" << i;
    }
  }
}

// A key that typed a character carries it on its press and again on its release, whatever the
// modifiers are by then; the focused field gets the text.
TEST(KeyInput, AKeyThatTypedACharacterCarriesItUntilItsRelease) {
  const struct {
    const char* name;
    // An empty text stands for a key that typed nothing; the same key twice without a release is a
    // key repeat.
    std::vector<std::pair<int, std::string>> presses;  // key, the text it typed
    std::vector<int> releases;
    // One character goes with its key: D0 B9 is 1081, reported with key code 81. The two-character
    // text is not tied to Enter, which keeps 0, and each character gets its own press and release
    // with key code 0.
    std::vector<std::string> expected;  // type, key code, character code
    std::string text;                   // what the focused field took
  } cases[] = {
      {"a", {{key::A, "a"}}, {key::A}, {"down 65 97", "up 65 97"}, "a"},
      {"shift a, shift let go first",
       {{key::Shift, ""}, {key::A, "A"}},
       {key::Shift, key::A},
       {"down 16 0", "down 65 65", "up 16 0", "up 65 65"},
       "A"},
      {"a key without text", {{key::Escape, ""}}, {key::Escape}, {"down 27 0", "up 27 0"}, ""},
      {"two keys held at once",
       {{key::A, "a"}, {key::letter('b'), "b"}},
       {key::letter('b'), key::A},
       {"down 65 97", "down 66 98", "up 66 98", "up 65 97"},
       "ab"},
      {"a key repeating", {{key::A, "a"}, {key::A, "a"}}, {key::A}, {"down 65 97", "down 65 97", "up 65 97"}, "aa"},
      {"a key of a non-Latin layout", {{key::letter('q'), "\xD0\xB9"}}, {key::letter('q')}, {"down 81 1081", "up 81 1081"}, "\xD0\xB9"},
      {"a release after the character was forgotten", {{key::A, "a"}}, {key::A, key::A}, {"down 65 97", "up 65 97", "up 65 0"}, "a"},
      {"an input method's text after a key",
       {{key::Enter, "\xE4\xBD\xA0\xE5\xA5\xBD"}},
       {key::Enter},
       {"down 13 0", "down 0 20320", "up 0 20320", "down 0 22909", "up 0 22909", "up 13 0"},
       "\xE4\xBD\xA0\xE5\xA5\xBD"},
  };
  for (const auto& c : cases) {
    offscreen::OffscreenBackend backend(100, 100);
    auto field = rt::make<TextField>();
    field->setType(TextFieldType::Input);
    backend.stage().addChild(field);
    // Typed text goes to the focus, while the key events bubble from the field to the stage's
    // listeners.
    backend.stage().setFocus(field.get());
    std::vector<std::string> seen;
    for (EventType t : {events::keyDown, events::keyUp}) {
      backend.stage().on(t, [&seen, t](Event& e) {
        const auto& k = e.as<KeyboardEvent>();
        seen.push_back(std::string(t == events::keyDown ? "down " : "up ") + std::to_string(k.keyCode) + " " +
                       std::to_string(k.charCode));
      });
    }
    // Shift is set only for the Shift key's own press, so the "A" row shows that the character
    // comes from the text and not from the modifiers.
    for (const auto& [code, text] : c.presses) backend.injectKeyDown(code, {.shift = code == key::Shift}, text);
    for (int code : c.releases) backend.injectKeyUp(code);
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_EQ(field->text(), c.text) << c.name;
  }
}

class TextInput : public ::testing::Test {
 protected:
  // The field covers (0, 0) to (200, 30) of a 300 by 100 stage: (10, 10) presses it and (250, 80)
  // misses it.
  TextInput() : backend(300, 100) {
    field = rt::make<TextField>();
    field->setType(TextFieldType::Input);
    field->setWidth(200);
    field->setHeight(30);
    backend.stage().addChild(field);
    // Stores the whole text after each change, not the piece that was added.
    field->on(events::change, [this](Event&) { changes.push_back(field->text()); });
  }
  offscreen::OffscreenBackend backend;
  rt::Ref<TextField> field;
  std::vector<std::string> changes;
};

TEST_F(TextInput, AFocusedFieldTakesTypedTextAndEditingKeys) {
  backend.injectTextInput("ignored");
  EXPECT_EQ(field->text(), "") << "without the focus the field takes nothing";
  backend.injectPointerDown(10, 10);
  backend.injectPointerUp(10, 10);
  EXPECT_EQ(backend.stage().focus(), field.get());
  EXPECT_TRUE(backend.textInputActive());
  backend.injectTextInput("héllo");
  // Backspace takes the "o" at the end, Home and Delete take the "h" at the start, and End moves
  // back for "p!". Moving the caret and the ignored Enter add no entry, which leaves four changes.
  backend.injectKeyDown(key::Backspace);
  backend.injectKeyDown(key::Home);
  backend.injectKeyDown(key::Delete);
  backend.injectKeyDown(key::Enter);  // a single-line field ignores Enter
  backend.injectKeyDown(key::End);
  backend.injectTextInput("p!");
  EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "héll", "éll", "éllp!"}));
  // Indices count characters, not bytes: in "éllp!" the two-byte "é" is index 0, so 1 to 3 selects
  // "ll".
  field->setSelection(1, 3);
  EXPECT_EQ(field->selectionBeginIndex(), 1);
  EXPECT_EQ(field->selectionEndIndex(), 3);
  backend.injectTextInput("X");
  EXPECT_EQ(field->text(), "éXp!") << "typing replaces the selection; its end is exclusive";
  backend.injectPointerDown(250, 80);
  EXPECT_EQ(backend.stage().focus(), nullptr) << "a press elsewhere takes the focus away";
  EXPECT_FALSE(backend.textInputActive());
}

TEST_F(TextInput, MaxCharsAndMultilineLimitWhatIsTyped) {
  backend.stage().setFocus(field.get());
  field->setMaxChars(4);
  // The line break is dropped in a single-line field and does not use up the limit, so "d" still
  // fits as the fourth character.
  backend.injectTextInput("ab\ncdef");
  EXPECT_EQ(field->text(), "abcd");
  backend.injectTextInput("x");
  EXPECT_EQ(changes.size(), 1u) << "a full field takes nothing more and reports no change";
  field->setText("");
  // 0 lifts the limit.
  field->setMaxChars(0);
  field->setMultiline(true);
  backend.injectTextInput("a");
  backend.injectKeyDown(key::Enter);
  backend.injectTextInput("b");
  EXPECT_EQ(field->text(), "a\nb");
  EXPECT_EQ(field->numLines(), 2);
}

TEST_F(TextInput, LongTextArrivesInPiecesCutBetweenCharacters) {
  backend.stage().setFocus(field.get());
  std::string text;
  // 40 characters of two bytes each make 80 bytes, which arrive as pieces of 30, 30 and 20.
  for (int i = 0; i < 40; ++i) text += "é";
  backend.injectTextInput(text);
  // 31-byte pieces would cut an "é" in two: each piece stops before it.
  ASSERT_EQ(changes.size(), 3u);
  // Each entry holds the text so far, so the second one is 60 bytes long.
  EXPECT_EQ(changes[0], text.substr(0, 30));
  EXPECT_EQ(changes[1], text.substr(0, 60));
  EXPECT_EQ(field->text(), text);

  // Continuation bytes with no character to end are no text, but must not stall the input.
  field->setText("");
  changes.clear();
  // With no character start to step back to, the 40 bytes go in as a full piece of 31 and a rest
  // of 9, hence two changes.
  const std::string junk(40, '\x80');
  backend.injectTextInput(junk);
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(field->text(), junk);
}

TEST_F(TextInput, KeyEventsGoToTheFocusAndBubbleToTheStage) {
  backend.stage().setName("stage");
  field->setName("field");
  backend.stage().setFocus(field.get());
  std::vector<std::string> heard;
  backend.stage().on(events::keyDown, [&](Event& e) {
    heard.push_back(dynamic_cast<DisplayObject*>(e.target())->name());
  });
  backend.injectKeyDown(key::Escape);
  // The fixture still holds a reference, so the field stays alive; only its place on the stage and
  // the focus are gone.
  backend.stage().removeChild(field.get());
  EXPECT_EQ(backend.stage().focus(), nullptr) << "an object leaving the stage loses the focus";
  backend.injectKeyDown(key::Escape);
  // The first press targets the field and bubbles up; the second, with nothing focused, targets
  // the stage directly.
  EXPECT_EQ(heard, (std::vector<std::string>{"field", "stage"}));
}

}  // namespace
}  // namespace orv::platform
