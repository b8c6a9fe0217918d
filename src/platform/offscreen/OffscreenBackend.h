#pragma once

#include "platform/display/Backend.h"

struct SDL_Surface;

namespace orv::platform::offscreen {

/// Draws into a surface in memory with SDL's software renderer: no window, no display, no vsync.
/// Tests and headless runs use it; input arrives only through injection.
///
/// Full screen is simulated: the surface takes the size of the screen given at construction, and
/// leaving full screen gives back the windowed size. An injected resize changes the windowed size.
class OffscreenBackend : public Backend {
 public:
  explicit OffscreenBackend(int width = 1024, int height = 768, int screenWidth = 1920, int screenHeight = 1080);
  ~OffscreenBackend() override;

  void pumpEvents() override {}
  /// Finishes the frame's drawing in the surface.
  void present() override;
  /// The surface is plain memory: it holds the last frame until drawn over.
  [[nodiscard]] bool keepsFrame() const override { return true; }
  [[nodiscard]] int framesPresented() const { return frames_; }
  /// Whether the stage currently wants text input (an input field has the focus).
  [[nodiscard]] bool textInputActive() const { return textInput_; }

  Point applyDisplayState(StageDisplayState state) override;
  void setTextInput(bool active) override { textInput_ = active; }

 protected:
  void windowResized(int width, int height) override;
  [[nodiscard]] Point drawableSize() const override;

 private:
  void makeSurface(int width, int height);

  SDL_Surface* surface_ = nullptr;
  int windowWidth_;
  int windowHeight_;
  int screenWidth_;
  int screenHeight_;
  int frames_ = 0;
  bool textInput_ = false;
};

}  // namespace orv::platform::offscreen
