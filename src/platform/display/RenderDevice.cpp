/*
 * Owns an SDL renderer and keeps the serials of living devices in a shared list: the constructor
 * adds one, the destructor removes it, and alive looks it up.
 */
#include "platform/display/RenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace orv::platform {

namespace {
// Starts at 1, so serial 0 matches no device.
uint64_t nextSerial = 1;
// Few devices exist at a time (one per back end), so a plain list is enough.
std::vector<uint64_t>& liveSerials() {
  static std::vector<uint64_t> list;
  return list;
}
}  // namespace

RenderDevice::RenderDevice(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), serial_(nextSerial++), surface_(surface) {
  liveSerials().push_back(serial_);
  SDL_RendererInfo info;
  software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

RenderDevice::~RenderDevice() {
  std::erase(liveSerials(), serial_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

SDL_Surface* RenderDevice::drawnSurface() const {
  // With a render target set, drawing goes to that texture, not to the window or surface.
  if (!software_ || SDL_GetRenderTarget(renderer_)) return nullptr;
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) return SDL_GetWindowSurface(window);
  return surface_;
}

bool RenderDevice::alive(uint64_t serial) {
  const auto& l = liveSerials();
  return std::find(l.begin(), l.end(), serial) != l.end();
}

}  // namespace orv::platform
