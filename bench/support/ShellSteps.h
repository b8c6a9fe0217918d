#pragma once

#include <functional>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Element.h"
#include "platform/display/Backend.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::bench {

/// Frames a step of the screen flow may take before it counts as stuck (30 s of game time).
constexpr int kStepFrames = 30 * 60;

inline std::string controllerState() {
  return rt::toString(Context::lookup(ORV_SYM("interfaceController.state")));
}

/// The shell's screens stepped through the way a player's choices reach them, for the benchmarks
/// that run the whole game: a subclass says how a frame passes and which back end takes the pointer.
class ShellSteps {
 public:
  virtual ~ShellSteps() = default;

  virtual void frames(int n) = 0;
  [[nodiscard]] virtual platform::Backend& input() = 0;

  bool waitUntil(const std::function<bool()>& condition, int maxFrames = kStepFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      frames(1);
    }
    return condition();
  }
  /// Waits for the loading screen to go away after `before` hides; false when it stays.
  bool waitHidden(int before) {
    return waitUntil([this, before] { return hides > before; });
  }
  bool waitState(const char* wanted) {
    return waitUntil([wanted] { return controllerState() == wanted; });
  }
  /// Writes a context key the way a screen reports a choice, and lets a frame pass.
  void report(const std::string& path, const rt::Value& value) {
    Context::call(rt::Sym(path), value);
    frames(1);
  }
  /// From the new player's dialog to the main menu, the player "Bencher" in the normal mode.
  bool addPlayer() {
    report("newPlayer.addPlayer", rt::Value("Bencher"));
    if (!waitState("pickDifficulty")) return false;
    report("pickDifficulty.content.normalMode.label.click", rt::Value(true));
    report("pickDifficulty.closeBtns.applyBtn.click", rt::Value(true));
    return waitState("mainMenu");
  }
  /// From the main menu to the level `name` in play, its start button pressed; false when a step
  /// does not get through.
  bool openLevel(const std::string& name) {
    report("mainMenu.playBtn.click", rt::Value(true));
    if (!waitState("levelPicker")) return false;
    int index = 0, found = -1;
    rt::forEachItem(Context::lookup(ORV_SYM("levelMap")), [&](const rt::Value& row) {
      if (found < 0 && rt::toString(Dynamo::get(row, ORV_SYM("name"))) == name) found = index;
      ++index;
    });
    if (found < 0) return false;
    const int before = hides;
    report("levelPicked", rt::Value(found));
    if (controllerState() == "nextStory") report("story.nextLevel", rt::Value(true));
    if (!waitState("levelStart") || !waitHidden(before)) return false;
    return start();
  }
  /// Presses the start overlay of a built level; false when the level does not begin.
  bool start() {
    report("levelStartButton.click", rt::Value(true));
    return waitState("gameplay");
  }
  /// Moves the pointer over the map item `uid` until it takes it as hovered, then presses and
  /// releases there, as a player's mouse would; false when no point of the item takes the pointer.
  bool click(const std::string& uid) {
    auto* target = Context::lookup(rt::Sym("level.level." + uid)).as<display::Element>();
    if (!target) return false;
    auto* area = target->lookup(ORV_SYM("button")).as<display::Element>();
    // An obstacle's picture is its child named "button" rather than a key of its own.
    if (!area)
      rt::forEachItem(target->lookup(ORV_SYM("children")), [&area](const rt::Value& child) {
        auto* e = child.as<display::Element>();
        if (!area && e && rt::toString(e->name()) == "button") area = e;
      });
    const platform::Rectangle r = (area ? *area : *target).globalBounds();
    platform::Backend& pointer = input();
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const double x = r.x + r.width * (gx == 0 ? 4 : gx) / 8, y = r.y + r.height * (gy == 0 ? 4 : gy) / 8;
        pointer.injectPointerMove(x, y);
        frames(1);
        if (!rt::toBool(target->lookup(ORV_SYM("button.mouseOverFlag")))) continue;
        pointer.injectPointerDown(x, y);
        frames(1);
        pointer.injectPointerUp(x, y);
        frames(1);
        return true;
      }
    return false;
  }

  /// Times the loading screen went away.
  int hides = 0;
  /// Frames played since the start.
  int played = 0;

 protected:
  /// Counts the loading screen's hides; called once the program that holds the context exists.
  void countHides() {
    Context::on(ORV_SYM("loadingScreen.visible"), rt::Value(rt::fn([this](rt::Value v) {
                  if (!rt::toBool(v)) ++hides;
                })));
  }
};

}  // namespace orv::bench
