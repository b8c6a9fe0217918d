#pragma once

#include <string>
#include <vector>

#include "platform/display/Backend.h"

struct SDL_Window;
struct SDL_Rect;

namespace orv::platform::sdl {

struct WindowOptions {
  std::string title = "Orvathil";
  int width = 1024;
  int height = 768;
  bool resizable = true;
  /// Try a hardware renderer first; the software renderer is the fallback either way, and is taken
  /// instead of OpenGL rasterized on the CPU unless SDL_RENDER_DRIVER names a driver.
  bool accelerated = true;
  bool vsync = false;
  /// Create the window without showing it.
  bool hidden = false;
};

/// A desktop window with an SDL renderer (accelerated when the machine has a graphics chip, else software).
/// Full screen uses the desktop's resolution; the window's own size comes back when it ends.
class WindowBackend : public Backend {
 public:
  /// Opens the window; throws `rt::Error` when there is no display (SDL's headless video drivers do
  /// not count unless chosen through SDL_VIDEODRIVER) or no renderer.
  explicit WindowBackend(const WindowOptions& options = {});
  ~WindowBackend() override;

  void pumpEvents() override;
  void present() override;
  /// The software renderer's window surface keeps its pixels, so only the changed areas go to the
  /// window system.
  void presentAreas(const std::vector<Rectangle>& areas) override;
  [[nodiscard]] bool keepsFrame() const override { return software_; }
  Point applyDisplayState(StageDisplayState state) override;
  void setTextInput(bool active) override;

  [[nodiscard]] SDL_Window* window() const { return window_; }
  void setTitle(const std::string& title);
  /// SDL's video driver ("x11", "wayland" …).
  [[nodiscard]] std::string videoDriver() const;
  /// Whether the renderer is the software fallback.
  [[nodiscard]] bool softwareRenderer() const { return software_; }

 protected:
  [[nodiscard]] Point toStage(double x, double y) const override;
  void windowResized(int, int) override {}
  [[nodiscard]] Point drawableSize() const override;
  void refreshDisplayState() override;

 private:
  SDL_Window* window_ = nullptr;
  bool software_ = false;
  std::vector<SDL_Rect> updates_;
};

}  // namespace orv::platform::sdl
