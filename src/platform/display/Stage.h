#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayChanges.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/events/KeyModifiers.h"
#include "platform/events/MouseEvent.h"

namespace orv::platform {

class TextField;

/// The window's display states.
enum class StageDisplayState { Normal, FullScreen, FullScreenInteractive };
/// The engine's name of a display state ("normal", "fullScreen", "fullScreenInteractive").
[[nodiscard]] std::string_view displayStateName(StageDisplayState s);

/// What the stage asks of the back end that shows it.
class StageHost {
 public:
  virtual ~StageHost() = default;
  /// Switches the window's display state and answers the drawable size in pixels that results.
  virtual Point applyDisplayState(StageDisplayState state) = 0;
  /// Text input is wanted while an input text field has the focus.
  virtual void setTextInput(bool active) = 0;
  /// Asks the program's loop to end.
  virtual void requestClose() = 0;
};

/// The root of the display list: the drawable area of the window, in pixels.
///
/// Its size is the window's (the program scales its own root into it; see `Letterbox`). It owns the
/// pointer and keyboard state: the back end feeds it input through the `pointer…`, `key…` and
/// `textInput` entry points, it finds the target by hit testing and dispatches the engine's events.
///
/// Enter-frame reaches only objects on the stage: `dispatchEnterFrame` sends it to the stage and then
/// to every object of the display list that listens for it, parent before children and children in
/// index order. The set is taken before the first listener runs; an object that has left the stage by
/// its turn is skipped, and one that joins during the broadcast first hears the next frame. Objects
/// off the stage hear nothing, so work hung on a detached object waits until it is shown.
class Stage : public DisplayObjectContainer {
 public:
  explicit Stage(int width = 1024, int height = 768);
  ~Stage() override;

  [[nodiscard]] int stageWidth() const { return width_; }
  [[nodiscard]] int stageHeight() const { return height_; }
  /// The last pointer position, in stage pixels.
  [[nodiscard]] Point mousePosition() const { return mouse_; }
  /// The object that receives key events (null: the stage itself).
  [[nodiscard]] DisplayObject* focus() const { return focus_.get(); }
  /// Gives the keyboard focus to an object on this stage, or takes it away with null.
  void setFocus(DisplayObject* obj);

  [[nodiscard]] StageDisplayState displayState() const { return displayState_; }
  /// Asks the back end for the state; the resulting "resize" is dispatched before this returns.
  void setDisplayState(StageDisplayState state);
  /// Stored only: the program places its content itself.
  [[nodiscard]] const std::string& align() const { return align_; }
  void setAlign(std::string v) { align_ = std::move(v); }
  [[nodiscard]] const std::string& scaleMode() const { return scaleMode_; }
  void setScaleMode(std::string v) { scaleMode_ = std::move(v); }
  /// Background colour, 0xRRGGBB.
  [[nodiscard]] uint32_t color() const { return color_; }
  void setColor(uint32_t rgb) {
    if ((rgb & 0xFFFFFF) == color_) return;
    color_ = rgb & 0xFFFFFF;
    DisplayChanges::note();
  }
  /// The frame rate the program asked for; the loop reads it, the stage does nothing with it.
  [[nodiscard]] double frameRate() const { return frameRate_; }
  void setFrameRate(double fps) { frameRate_ = fps; }
  /// Asks the back end to end the program's loop.
  void close();

  /// Dispatches one "enterFrame" (see the class comment).
  void dispatchEnterFrame();

  // Input, in stage pixels. The back end calls these; tests may too.
  void pointerMove(Point p, KeyModifiers mods = {});
  /// Button 1 is the main button, 2 the middle one, 3 the right one.
  void pointerButton(Point p, int button, bool down, KeyModifiers mods = {});
  /// `delta` in notches, positive away from the user.
  void pointerWheel(int delta, KeyModifiers mods = {});
  /// The pointer left the window.
  void pointerLeave();
  void keyEvent(bool down, int keyCode, int charCode, KeyModifiers mods);
  /// Characters typed, in UTF-8; they go to the focused input text field.
  void textInput(std::string_view utf8);
  /// The drawable area changed; sizes of zero or less are ignored (a minimised window).
  void resize(int width, int height);
  /// The window gained or lost the input focus.
  void setWindowActive(bool active);
  /// Sets the state without asking the back end (the user switched it through the window system).
  void noteDisplayState(StageDisplayState state) { displayState_ = state; }

  /// The topmost object that can take pointer events at a stage point; the stage when there is none.
  [[nodiscard]] DisplayObject* hitTarget(Point p) const;
  /// Whether `o`'s drawing or any visible descendant's covers the stage point; `world` maps o's coordinates to the stage.
  [[nodiscard]] static bool hitsDrawing(const DisplayObject& o, Point p, const Matrix& world, bool evenInvisible);

  void setHost(StageHost* host) { host_ = host; }
  [[nodiscard]] StageHost* host() const { return host_; }

 private:
  friend class DisplayObjectContainer;
  /// Drops references to an object that left the stage.
  void forget(DisplayObject& o);
  void updateOver(DisplayObject* target, const MouseEvent& like);
  void sendMouse(DisplayObject& target, EventType type, const MouseEvent& like, DisplayObject* related = nullptr);
  [[nodiscard]] MouseEvent mouseEvent(EventType type, KeyModifiers mods) const;
  [[nodiscard]] TextField* focusedInput() const;

  int width_;
  int height_;
  Point mouse_;
  bool buttonDown_ = false;
  bool active_ = true;
  uint32_t color_ = 0;
  double frameRate_ = 60;
  std::string align_;
  std::string scaleMode_ = "noScale";
  StageDisplayState displayState_ = StageDisplayState::Normal;
  rt::Ref<DisplayObject> focus_;
  rt::Weak<DisplayObject> over_;
  rt::Weak<DisplayObject> pressed_;
  StageHost* host_ = nullptr;
  std::vector<rt::Ref<DisplayObject>> frameListeners_;
  // The enter-frame broadcast's order, kept between frames for their room.
  struct FrameSpot {
    DisplayObject* object;
    size_t start;
    size_t length;
  };
  std::vector<int> framePaths_;
  std::vector<FrameSpot> frameSpots_;
};

}  // namespace orv::platform
