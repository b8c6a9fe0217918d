#pragma once

#include <SDL_events.h>

#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/events/KeyModifiers.h"
#include "platform/display/RenderDevice.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/display/Stage.h"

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
/// Input can also be injected (`injectPointerMove` …); injected input passes through the same
/// translation as real SDL events, so the stage sees exactly what a user would cause.
class Backend : public StageHost {
 public:
  ~Backend() override;

  [[nodiscard]] Stage& stage() const { return *stage_; }
  [[nodiscard]] const rt::Ref<Stage>& stageRef() const { return stage_; }

  /// Reads the OS events waiting (none for the offscreen back end) and hands them to `handleEvent`.
  virtual void pumpEvents() = 0;
  void dispatchEnterFrame() { stage_->dispatchEnterFrame(); }
  /// Clears to the stage colour and draws the display list into the back buffer.
  void render();
  /// Shows the back buffer.
  virtual void present() = 0;
  /// The back buffer as a picture; call it after `render` and before `present`.
  [[nodiscard]] rt::Ref<BitmapData> capture() const;
  /// `capture`, written as a PNG file.
  void saveScreenshot(const std::string& path) const;

  [[nodiscard]] bool closeRequested() const { return closeRequested_; }
  void requestClose() override { closeRequested_ = true; }

  /// Translates one SDL event into stage calls: pointer positions are converted from window
  /// coordinates to stage pixels, keys to the engine's codes, focus and size changes to stage events.
  void handleEvent(const SDL_Event& e);

  // Input injection, in window coordinates; each builds the SDL event a user would cause.
  void injectPointerMove(double x, double y);
  /// Button 1 is the main button, 2 the middle one, 3 the right one.
  void injectPointerDown(double x, double y, int button = 1);
  void injectPointerUp(double x, double y, int button = 1);
  /// Notches, positive away from the user.
  void injectWheel(int notches);
  void injectPointerLeave();
  /// `key` is an SDL key code (SDLK_a, SDLK_ESCAPE …); `mods` SDL modifier bits (KMOD_SHIFT …).
  void injectKeyDown(SDL_Keycode key, uint16_t mods = 0, bool repeat = false);
  void injectKeyUp(SDL_Keycode key, uint16_t mods = 0);
  void injectTextInput(const std::string& utf8);
  void injectFocus(bool gained);
  void injectResize(int width, int height);
  void injectQuit();

  /// The renderer's name ("software", "opengl" …).
  [[nodiscard]] std::string rendererName() const;
  [[nodiscard]] RenderDevice& device() const { return *device_; }

 protected:
  Backend();
  /// Installs the renderer (again, after a size change of the offscreen surface) and sizes the stage.
  void attachDevice(std::unique_ptr<RenderDevice> device);
  /// Window coordinates to stage pixels (the ratio of drawable pixels to window points).
  [[nodiscard]] virtual Point toStage(double x, double y) const { return {x, y}; }
  /// The window's size changed to (width, height) window units; the back end updates its surface.
  virtual void windowResized(int width, int height) = 0;
  /// The drawable size in pixels.
  [[nodiscard]] virtual Point drawableSize() const = 0;
  /// Reads the window's display state after the window system changed it.
  virtual void refreshDisplayState() {}

 private:
  [[nodiscard]] KeyModifiers modifiers() const;

  rt::Ref<Stage> stage_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<SdlCanvas> canvas_;
  uint16_t mods_ = 0;
  bool closeRequested_ = false;
};

}  // namespace orv::platform
