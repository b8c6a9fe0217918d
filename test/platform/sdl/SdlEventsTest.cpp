/*
 * Feeds hand-built SDL events to the translation functions and checks what comes out on an
 * offscreen stage: which engine events, in which order, or which state of the back end changed.
 * Small builders make one zeroed event apiece, tables pair inputs with expected results, and
 * listeners on the stage record what arrives. Two entry points are exercised: translateEvent takes
 * a single event, while translateEvents pulls a queue through a callback and can join neighbouring
 * events. Each table row gets a fresh back end, so held modifiers and focus don't carry over from
 * one row to the next.
 */
#include <gtest/gtest.h>

#include <SDL_events.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/TextField.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/sdl/SdlEvents.h"

// SDL's events are translated onto the offscreen back end: the translation needs no window.

namespace orv::platform {
namespace {

using Lines = std::vector<std::string>;

// One row feeds both a press and a release: the two codes are expected on either event, and mods
// is both the input and the source of the expected shift and control flags.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  uint16_t mods;
  int keyCode;
  int charCode;
};

// The scancode stays unknown unless a caller gives one, so rows without it must be resolved from
// the key symbol alone.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, uint16_t mods, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mods;
  return e;
}

TEST(SdlKeys, KeysCarryTheEngineCodesOnPressAndRelease) {
  // Codes name the key, not the character: SDLK_a is 97 but gives 65, with or without shift or
  // caps lock. The character code is 0 because characters come with text events; backspace is the
  // exception and carries 8 itself.
  const KeyCase cases[] = {
      {"escape", SDLK_ESCAPE, 0, 27, 0},
      {"a", SDLK_a, 0, 65, 0},
      {"shift a", SDLK_a, KMOD_LSHIFT, 65, 0},
      {"caps lock a", SDLK_a, KMOD_CAPS, 65, 0},
      {"z", SDLK_z, 0, 90, 0},
      {"digit 0", SDLK_0, 0, 48, 0},
      {"shift 1", SDLK_1, KMOD_RSHIFT, 49, 0},
      {"left arrow", SDLK_LEFT, 0, 37, 0},
      {"up arrow", SDLK_UP, 0, 38, 0},
      {"right arrow", SDLK_RIGHT, 0, 39, 0},
      {"down arrow", SDLK_DOWN, 0, 40, 0},
      {"enter", SDLK_RETURN, 0, 13, 0},
      {"keypad enter", SDLK_KP_ENTER, 0, 13, 0},
      {"backspace", SDLK_BACKSPACE, 0, 8, 8},
      {"space", SDLK_SPACE, 0, 32, 0},
      {"delete", SDLK_DELETE, 0, 46, 0},
      {"tab", SDLK_TAB, 0, 9, 0},
      {"f1", SDLK_F1, 0, 112, 0},
      {"f12", SDLK_F12, 0, 123, 0},
      {"keypad 5", SDLK_KP_5, 0, 101, 0},
      {"keypad 0", SDLK_KP_0, 0, 96, 0},
      {"comma", SDLK_COMMA, 0, 188, 0},
      {"shift slash", SDLK_SLASH, KMOD_LSHIFT, 191, 0},
      {"quote", SDLK_QUOTE, 0, 222, 0},
      {"left shift itself", SDLK_LSHIFT, KMOD_LSHIFT, 16, 0},
      {"right control", SDLK_RCTRL, KMOD_RCTRL, 17, 0},
      {"a key the engine does not name", SDLK_PRINTSCREEN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    offscreen::OffscreenBackend backend(10, 10);
    std::vector<KeyboardEvent> seen;
    for (EventType t : {events::keyDown, events::keyUp}) {
      // The event is copied into the vector, so it can be examined after the dispatch has ended.
      // Both listeners fill the same vector, which keeps the order of arrival.
      backend.stage().on(t, [&](Event& e) { seen.push_back(e.as<KeyboardEvent>()); });
    }
    sdl::translateEvent(backend, keyEvent(SDL_KEYDOWN, c.key, c.mods));
    sdl::translateEvent(backend, keyEvent(SDL_KEYUP, c.key, c.mods));
    // Must be an ASSERT, since seen[0] and seen[1] are read below; a failure ends the whole test,
    // not just this row.
    ASSERT_EQ(seen.size(), 2u) << c.name;
    for (const auto& e : seen) {
      EXPECT_EQ(e.keyCode, c.keyCode) << c.name << " " << e.typeName();
      EXPECT_EQ(e.charCode, c.charCode) << c.name << " " << e.typeName();
      // KMOD_SHIFT and KMOD_CTRL cover the left and right keys, so KMOD_RSHIFT counts as shift.
      // KMOD_CAPS lies in neither mask, so the caps lock row expects both flags to be false.
      EXPECT_EQ(e.shiftKey, (c.mods & KMOD_SHIFT) != 0) << c.name;
      EXPECT_EQ(e.ctrlKey, (c.mods & KMOD_CTRL) != 0) << c.name;
    }
    EXPECT_EQ(seen[0].type(), events::keyDown) << c.name;
    EXPECT_EQ(seen[1].type(), events::keyUp) << c.name;
  }
}

TEST(SdlKeys, NonLatinLayoutsAreReadByKeyPosition) {
  offscreen::OffscreenBackend backend(10, 10);
  KeyboardEvent seen(events::keyDown);
  backend.stage().on(events::keyDown, [&](Event& e) { seen = e.as<KeyboardEvent>(); });
  // The symbol 0x0439 is no Latin letter, so the code has to come from the scancode: position Q
  // gives 81, the code of the letter Q.
  sdl::translateEvent(backend, keyEvent(SDL_KEYDOWN, 0x0439, 0, SDL_SCANCODE_Q));  // Cyrillic short i, on the Q key
  EXPECT_EQ(seen.keyCode, 81);
  EXPECT_EQ(seen.charCode, 0) << "the character comes with the text event";
}

TEST(SdlKeys, TextEventsTypeTheirCharacters) {
  offscreen::OffscreenBackend backend(10, 10);
  std::vector<int> typed;
  backend.stage().on(events::keyDown, [&](Event& e) { typed.push_back(e.as<KeyboardEvent>().charCode); });
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // One text event holds two characters in three bytes: D0 B9 decodes to 0x439 and the last byte
  // is "!", so two keyDown events are expected. The hex escape ends at "!" because that is no hex
  // digit.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xD0\xB9!");  // Cyrillic short i, then "!"
  sdl::translateEvent(backend, text);
  EXPECT_EQ(typed, (std::vector<int>{0x439, '!'}));
}

// The copy is bounded by SDL's fixed array and is terminated; a longer text would be cut short.
SDL_Event text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

// Declared ahead of its definition because the queue table below already needs it.
SDL_Event motion(int x, int y);

// SDL reports a key press and the text it typed as two events in a row; the queue's translation
// makes them one press carrying both codes, and the release carries the character too.
TEST(SdlKeys, AKeyPressAndTheTextItTypedBecomeOneEvent) {
  // Expected lines read "down" or "up", key code, character code. For "a" the press takes 97 from
  // the text behind it and the release repeats it. In "shift a" the shift release comes in between
  // and still reports 0, so the character belongs to its own key. Text with no key held becomes a
  // press and release pair with key code 0. A press followed by motion or by the end of the queue
  // must still be delivered, and the motion must not be lost.
  const struct {
    const char* name;
    std::vector<SDL_Event> queue;
    Lines expected;
  } cases[] = {
      {"a", {keyEvent(SDL_KEYDOWN, SDLK_a, 0), text("a"), keyEvent(SDL_KEYUP, SDLK_a, 0)}, {"down 65 97", "up 65 97"}},
      {"shift a",
       {keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT), keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), text("A"),
        keyEvent(SDL_KEYUP, SDLK_LSHIFT, 0), keyEvent(SDL_KEYUP, SDLK_a, 0)},
       {"down 16 0", "down 65 65", "up 16 0", "up 65 65"}},
      {"a key of a non-Latin layout",
       {keyEvent(SDL_KEYDOWN, 0x0439, 0, SDL_SCANCODE_Q), text("\xD0\xB9"), keyEvent(SDL_KEYUP, 0x0439, 0, SDL_SCANCODE_Q)},
       {"down 81 1081", "up 81 1081"}},
      {"a key that types nothing, then motion",
       {keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 0), motion(5, 5), keyEvent(SDL_KEYUP, SDLK_ESCAPE, 0)},
       {"down 27 0", "move", "up 27 0"}},
      {"the last event is a key", {keyEvent(SDL_KEYDOWN, SDLK_b, 0)}, {"down 66 0"}},
      {"text without a key", {text("x")}, {"down 0 120", "up 0 120"}},
      {"text after a key's release is not the key's",
       {keyEvent(SDL_KEYDOWN, SDLK_c, 0), keyEvent(SDL_KEYUP, SDLK_c, 0), text("c")},
       {"down 67 0", "up 67 0", "down 0 99", "up 0 99"}},
  };
  for (const auto& c : cases) {
    offscreen::OffscreenBackend backend(10, 10);
    auto field = rt::make<TextField>();
    field->setType(TextFieldType::Input);
    backend.stage().addChild(field);
    // Typed text goes to the focused field, so without this the field check at the end of the loop
    // would find nothing.
    backend.stage().setFocus(field.get());
    Lines seen;
    for (EventType t : {events::keyDown, events::keyUp}) {
      // The type t is captured by value because the loop variable is gone by the time events
      // arrive.
      backend.stage().on(t, [&seen, t](Event& e) {
        const auto& k = e.as<KeyboardEvent>();
        seen.push_back(std::string(t == events::keyDown ? "down " : "up ") + std::to_string(k.keyCode) + " " +
                       std::to_string(k.charCode));
      });
    }
    backend.stage().on(events::mouseMove, [&seen](Event&) { seen.push_back("move"); });
    size_t at = 0;
    // The callback acts like SDL_PollEvent: it fills the event and returns true, or returns false
    // when the queue is empty. Asking again after the end is harmless, as the index stays at the
    // queue's size.
    sdl::translateEvents(backend, [&](SDL_Event& e) {
      if (at == c.queue.size()) return false;
      e = c.queue[at++];
      return true;
    });
    EXPECT_EQ(seen, c.expected) << c.name;
    // The expected text is joined from the row's own text events. A character inserted once for
    // the key and once for the text would show here as "aa" instead of "a".
    std::string typed;
    for (const SDL_Event& e : c.queue) {
      if (e.type == SDL_TEXTINPUT) typed += e.text.text;
    }
    EXPECT_EQ(field->text(), typed) << c.name << ": the field takes the text either way";
  }
}

SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event wheel(int x, int y, Uint32 direction) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = x;
  e.wheel.y = y;
  e.wheel.direction = direction;
  return e;
}

// The meaning of data1 and data2 depends on the id: width and height for a size change, x and y
// for a move.
SDL_Event window(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

SDL_Event ofType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

/// An empty 200 x 200 stage that logs what reaches it.
struct StageLog {
  // The listeners hold a pointer to this object, so it must stay where it was built; a copy or
  // move would leave them writing to the old one.
  StageLog() : backend(200, 200) {
    for (EventType t : {events::mouseMove, events::mouseDown, events::mouseUp, events::middleMouseDown,
                        events::middleMouseUp, events::rightMouseDown, events::rightMouseUp}) {
      stage().on(t, [this](Event& e) {
        const auto& m = e.as<MouseEvent>();
        // Coordinates are cut to whole numbers, and the shift suffix appears just when the flag is
        // set, so a stray modifier fails the comparison.
        log.push_back(std::string(e.typeName()) + " " + std::to_string(int(m.stageX)) + "," +
                      std::to_string(int(m.stageY)) + (m.shiftKey ? " shift" : ""));
      });
    }
    stage().on(events::mouseWheel, [this](Event& e) {
      log.push_back("mouseWheel " + std::to_string(e.as<MouseEvent>().delta));
    });
    stage().on(events::keyDown, [this](Event& e) {
      log.push_back("keyDown " + std::to_string(e.as<KeyboardEvent>().keyCode));
    });
    for (EventType t : {events::mouseLeave, events::activate, events::deactivate}) {
      stage().on(t, [this](Event& e) { log.push_back(std::string(e.typeName())); });
    }
    stage().on(events::resize, [this](Event&) {
      // The size is read from the stage, so the log also shows that the stage had its new size
      // when the listeners ran.
      log.push_back("resize " + std::to_string(stage().stageWidth()) + "x" + std::to_string(stage().stageHeight()));
    });
  }
  Stage& stage() { return backend.stage(); }

  offscreen::OffscreenBackend backend;
  Lines log;
};

TEST(SdlEvents, PointerWindowAndQuitEventsReachTheStage) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    Lines expected;
  };
  // An empty expected list means the stage must stay silent. A flipped wheel negates y, so 2 gives
  // -2, while a sideways wheel has y 0 and gives nothing. SDL's motion event has no modifier
  // field, so the shift row works only if the state is remembered from the key event before it.
  const Case cases[] = {
      {"motion", {motion(30, 40)}, {"mouseMove 30,40"}},
      {"main button",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 8)},
       {"mouseDown 5,6", "mouseUp 7,8"}},
      {"middle button", {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2)}, {"middleMouseDown 1,2"}},
      {"right button", {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4)}, {"rightMouseUp 3,4"}},
      {"side buttons are ignored",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 1, 1)},
       {}},
      {"wheel", {wheel(0, 2, SDL_MOUSEWHEEL_NORMAL)}, {"mouseWheel 2"}},
      {"flipped wheel", {wheel(0, 2, SDL_MOUSEWHEEL_FLIPPED)}, {"mouseWheel -2"}},
      {"sideways wheel", {wheel(1, 0, SDL_MOUSEWHEEL_NORMAL)}, {}},
      {"shift held for the pointer", {keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT), motion(1, 1)},
       {"keyDown 16", "mouseMove 1,1 shift"}},
      {"focus", {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_GAINED)}, {"deactivate", "activate"}},
      {"minimise", {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED)}, {"deactivate", "activate"}},
      {"pointer leaves the window", {window(SDL_WINDOWEVENT_LEAVE)}, {"mouseLeave"}},
      {"size", {window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150)}, {"resize 300x150"}},
      {"other window events", {window(SDL_WINDOWEVENT_MOVED, 10, 10), window(SDL_WINDOWEVENT_ENTER)}, {}},
      {"other events", {ofType(SDL_JOYAXISMOTION), ofType(SDL_CLIPBOARDUPDATE)}, {}},
  };
  for (const auto& c : cases) {
    StageLog s;
    // A row's events go through the same back end in order, so a later one can depend on an
    // earlier one.
    for (const SDL_Event& e : c.events) sdl::translateEvent(s.backend, e);
    EXPECT_EQ(s.log, c.expected) << c.name;
    EXPECT_FALSE(s.backend.closeRequested()) << c.name;
  }
  StageLog s;
  // Quitting is kept out of the table because it sets the close request that each row there must
  // leave unset; no listener hears of it.
  sdl::translateEvent(s.backend, ofType(SDL_QUIT));
  EXPECT_TRUE(s.backend.closeRequested());
  EXPECT_EQ(s.log, Lines{});
}

TEST(SdlEvents, AnUncoveredWindowIsDrawnAgain) {
  StageLog s;
  // A drawn frame clears the initial state; without it, frameDue could be true for reasons other
  // than the expose event.
  s.backend.drawFrame();
  ASSERT_FALSE(s.backend.frameDue());
  // A move leaves the window's contents intact, so it must not ask for a frame.
  sdl::translateEvent(s.backend, window(SDL_WINDOWEVENT_MOVED, 10, 10));
  EXPECT_FALSE(s.backend.frameDue());
  sdl::translateEvent(s.backend, window(SDL_WINDOWEVENT_EXPOSED));
  EXPECT_TRUE(s.backend.frameDue());
  s.backend.drawFrame();
  EXPECT_FALSE(s.backend.frameDue());
}

TEST(SdlEvents, TypedTextReachesTheFocusedField) {
  offscreen::OffscreenBackend backend(100, 100);
  auto field = rt::make<TextField>();
  field->setType(TextFieldType::Input);
  backend.stage().addChild(field);
  backend.stage().setFocus(field.get());
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", "héllo");
  // Here the text comes through the single-event entry point with no key press before it, and the
  // two-byte é must reach the field whole.
  sdl::translateEvent(backend, e);
  EXPECT_EQ(field->text(), "héllo");
}

}  // namespace
}  // namespace orv::platform
