#pragma once

#include <cstdint>

struct SDL_Renderer;

namespace orv::platform {

/// Owns one SDL renderer and gives it a serial number that is never reused, so a picture can tell
/// whether the texture it holds belongs to this renderer or to one that is gone (SDL frees a
/// renderer's textures with it).
class RenderDevice {
 public:
  /// Takes ownership of `renderer`.
  explicit RenderDevice(SDL_Renderer* renderer);
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;
  ~RenderDevice();

  [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
  [[nodiscard]] uint64_t serial() const { return serial_; }
  /// Whether it is SDL's software renderer, whose textures are pictures in main memory.
  [[nodiscard]] bool software() const { return software_; }
  /// Whether the device with that serial still exists.
  [[nodiscard]] static bool alive(uint64_t serial);

 private:
  SDL_Renderer* renderer_;
  uint64_t serial_;
  bool software_ = false;
};

}  // namespace orv::platform
