#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Surface;

namespace orv::platform {

/// Owns one SDL renderer and gives it a serial number that is never reused, so a picture can tell
/// whether the texture it holds belongs to this renderer or to one that is gone (SDL frees a
/// renderer's textures with it).
class RenderDevice {
 public:
  /// Takes ownership of `renderer`; `surface` is the surface a software renderer made for one draws
  /// on (it stays the caller's), null for a renderer of a window.
  explicit RenderDevice(SDL_Renderer* renderer, SDL_Surface* surface = nullptr);
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;
  ~RenderDevice();

  [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
  [[nodiscard]] uint64_t serial() const { return serial_; }
  /// Whether it is SDL's software renderer, whose textures are pictures in main memory.
  [[nodiscard]] bool software() const { return software_; }
  /// The pixels a software renderer draws on now: its surface, or its window's; null while it draws
  /// into a texture, and for any other renderer.
  [[nodiscard]] SDL_Surface* drawnSurface() const;
  /// Whether the device with that serial still exists.
  [[nodiscard]] static bool alive(uint64_t serial);

 private:
  SDL_Renderer* renderer_;
  uint64_t serial_;
  SDL_Surface* surface_;
  bool software_ = false;
};

}  // namespace orv::platform
