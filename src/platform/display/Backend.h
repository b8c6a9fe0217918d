#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Canvas.h"
#include "platform/display/DamageCanvas.h"
#include "platform/display/DisplayChanges.h"
#include "platform/display/DisplayRenderer.h"
#include "platform/display/RenderDevice.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyModifiers.h"

namespace orv::platform {

/// A place the display list is shown and input comes from: a window or an offscreen surface.
///
/// The program's loop drives it once per frame:
///
///     backend.pumpEvents();          // OS input becomes stage events
///     /* timers */
///     backend.dispatchEnterFrame();  // the stage's enter-frame broadcast
///     backend.render();              // draw the stage into the back buffer
///     backend.present();             // show it
///
/// and stops when `closeRequested()`. The back end does no pacing; that is the loop's job.
/// Input comes in through the `inject…` calls, in window coordinates and the engine's key codes:
/// the window back end translates the OS events into them, and tests and scripted runs call them
/// directly, so the stage sees exactly what a user would cause.
class Backend : public StageHost {
 public:
  ~Backend() override;

  [[nodiscard]] Stage& stage() const { return *stage_; }
  [[nodiscard]] const rt::Ref<Stage>& stageRef() const { return stage_; }

  /// Reads the OS events waiting (none for the offscreen back end) and hands them to the `inject…` calls.
  virtual void pumpEvents() = 0;
  void dispatchEnterFrame() { stage_->dispatchEnterFrame(); }
  /// Clears to the stage colour and draws the display list into the back buffer.
  void render();
  /// Shows the back buffer.
  virtual void present() = 0;
  /// Shows the back buffer, of which only `areas` (device pixels) changed since the last frame shown.
  virtual void presentAreas(const std::vector<Rectangle>& /*areas*/) { present(); }
  /// Whether the back buffer still holds the last frame when the next one starts, so a frame can
  /// draw only what changed.
  [[nodiscard]] virtual bool keepsFrame() const { return false; }
  /// Whether the next frame needs drawing: something that can alter the picture changed since the
  /// last frame `drawFrame` showed, or the window lost its content (exposed, resized, a new renderer).
  [[nodiscard]] bool frameDue() const { return contentLost_ || DisplayChanges::count() != shownChanges_; }
  /// `render` and `present`, remembering what the shown frame holds. On a back buffer that keeps its
  /// frame only the areas that changed since the last frame are drawn and shown, and a frame that
  /// would look the same is neither.
  void drawFrame();
  /// The areas the last frame drawn by `drawFrame` covered, in device pixels; empty when it drew everything.
  [[nodiscard]] const std::vector<Rectangle>& drawnAreas() const { return areas_; }
  /// Frames `drawFrame` has shown.
  [[nodiscard]] uint64_t framesDrawn() const { return framesDrawn_; }
  /// The back buffer as a picture; call it after `render` and before `present`.
  [[nodiscard]] rt::Ref<BitmapData> capture() const;
  /// `capture`, written as a PNG file.
  void saveScreenshot(const std::string& path) const;

  [[nodiscard]] bool closeRequested() const { return closeRequested_; }
  void requestClose() override { closeRequested_ = true; }

  // Input, in window coordinates: pointer positions are converted to stage pixels (`toStage`),
  // whole pixels as the OS reports them.
  void injectPointerMove(double x, double y);
  /// Button 1 is the main button, 2 the middle one, 3 the right one; any other number is the main one.
  void injectPointerDown(double x, double y, int button = 1);
  void injectPointerUp(double x, double y, int button = 1);
  /// Notches, positive away from the user; 0 is no event.
  void injectWheel(int notches);
  void injectPointerLeave();
  /// A key press, with the text it typed (the OS reports that text right after the key; the window
  /// back end pairs the two). `keyCode` is one of the engine's key codes (`platform/events/KeyCodes.h`).
  /// When the key typed one character, the press carries it as its character code, the key's release
  /// carries it again, and the focused field takes it as typed text. Without text a key carries no
  /// character code except Backspace (8), so Escape, arrows and the like never type; text of several
  /// characters (an input method's) follows the press as `injectTextInput`. The modifiers stay in
  /// force for the pointer events that follow.
  void injectKeyDown(int keyCode, KeyModifiers mods = {}, std::string_view typed = {});
  /// A key release; it carries the character its press typed.
  void injectKeyUp(int keyCode, KeyModifiers mods = {});
  /// Text that came without a key (an input method's), delivered in the pieces of at most
  /// `kTextPiece` bytes the OS would send, cut on character boundaries. Each character also goes out
  /// as a key press and release with key code 0 and its code point as the character code; control
  /// characters, non-characters and broken UTF-8 type nothing.
  void injectTextInput(std::string_view utf8);
  /// The window gained or lost the focus (a restored window gains it, a minimised one loses it).
  void injectFocus(bool gained);
  /// The window's size changed to (width, height) window units.
  void injectResize(int width, int height);
  void injectQuit();
  /// The window's content must be drawn again (it was uncovered or restored).
  void injectExpose() { contentLost_ = true; }

  /// The longest piece of text one OS text event carries (its 32 bytes hold the terminating zero too).
  static constexpr size_t kTextPiece = 31;

  /// The renderer's name ("software", "opengl" …).
  [[nodiscard]] std::string rendererName() const;
  [[nodiscard]] RenderDevice& device() const { return *device_; }

 protected:
  Backend();
  /// Installs the renderer and the canvas that draws through it (again, after a size change of the
  /// offscreen surface) and sizes the stage. The canvas is sized at the start of each frame.
  void attachDevice(std::unique_ptr<RenderDevice> device, std::unique_ptr<Canvas> canvas);
  /// Drops the canvas and the renderer; the back end's destructor calls it before freeing its surface.
  void detachDevice();
  /// Window coordinates to stage pixels (the ratio of drawable pixels to window points).
  [[nodiscard]] virtual Point toStage(double x, double y) const { return {x, y}; }
  /// The window's size changed to (width, height) window units; the back end updates its surface.
  virtual void windowResized(int width, int height) = 0;
  /// The drawable size in pixels.
  [[nodiscard]] virtual Point drawableSize() const = 0;
  /// Reads the window's display state after the window system changed it.
  virtual void refreshDisplayState() {}

 private:
  /// Notes what a frame of the stage as it is now would draw (`damage_`) and which full-window
  /// picture, if any, hides what is below it (`cover_`).
  void noteFrame(const Point& size);
  /// Draws the stage as `noteFrame` found it (the calls it noted) into the back buffer within
  /// `areas_`, or everywhere when `areas_` is empty.
  void drawStage(const Point& size);

  rt::Ref<Stage> stage_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<Canvas> canvas_;
  KeyModifiers mods_;
  /// The character each held key typed, for its release: (key code, character code).
  std::vector<std::pair<int, int>> heldChars_;
  bool closeRequested_ = false;
  // The change count when the last frame was drawn; a fresh back end draws its first frame.
  uint64_t shownChanges_ = 0;
  bool contentLost_ = true;
  uint64_t framesDrawn_ = 0;
  // What the back buffer holds: the calls of the frame drawn last, on what background, at what size.
  DamageCanvas damage_;
  // What the last walk noted per object, and on which screen canvas (whose placements the notes
  // hold), so the next walk copies what nothing changed in.
  DisplayRenderer::Memo memo_;
  const Canvas* notedScreen_ = nullptr;
  const DisplayObject* cover_ = nullptr;
  std::vector<DamageCanvas::Draw> shownDraws_;
  bool shownValid_ = false;
  bool shownCovered_ = false;
  uint32_t shownColor_ = 0;
  Point shownSize_;
  std::vector<Rectangle> areas_;
  // For each area, the first call that shows there (`DamageCanvas::firstShown`).
  std::vector<size_t> firstShown_;
};

}  // namespace orv::platform
