/*
 * Backs the stage with a surface in memory and a software renderer that draws into it.
 * Construction, a windowed resize and a display state change all go through makeSurface, which
 * builds a new surface, renderer, device and canvas and swaps them in together. The windowed size
 * is kept apart from the surface's own size, so full screen does not overwrite it.
 */
#include "platform/offscreen/OffscreenBackend.h"

#include <SDL_error.h>
#include <SDL_render.h>
#include <SDL_surface.h>

#include "platform/sdl/SdlCanvas.h"
#include "runtime/Error.h"

namespace orv::platform::offscreen {

OffscreenBackend::OffscreenBackend(int width, int height, int screenWidth, int screenHeight)
    : windowWidth_(width), windowHeight_(height), screenWidth_(screenWidth), screenHeight_(screenHeight) {
  makeSurface(width, height);
}

OffscreenBackend::~OffscreenBackend() {
  // The renderer draws into the surface, so it goes first.
  detachDevice();
  SDL_FreeSurface(surface_);
}

void OffscreenBackend::makeSurface(int width, int height) {
  // A size below one pixel leaves whatever surface is there, which at construction is none.
  if (width < 1 || height < 1) return;
  // Surface and renderer are both created before a member changes, so a failure here throws with
  // the previous surface still in place.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) throw rt::Error(std::string("Cannot create the offscreen surface (") + SDL_GetError() + ")");
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SDL_FreeSurface(surface);
    throw rt::Error(std::string("Cannot create the offscreen renderer (") + SDL_GetError() + ")");
  }
  SDL_Surface* old = surface_;
  surface_ = surface;
  auto device = std::make_unique<RenderDevice>(renderer, surface);
  auto canvas = std::make_unique<SdlCanvas>(*device, width, height);
  attachDevice(std::move(device), std::move(canvas));
  // Freed only after attachDevice has taken the new device, because the previous renderer targets
  // this surface.
  if (old) SDL_FreeSurface(old);
}

Point OffscreenBackend::drawableSize() const {
  if (!surface_) return {};
  return {double(surface_->w), double(surface_->h)};
}

void OffscreenBackend::present() {
  // SDL may queue draw commands; without the flush the surface could lack the last of them.
  SDL_RenderFlush(device().renderer());
  ++frames_;
}

void OffscreenBackend::windowResized(int width, int height) {
  // In full screen the reported size is the screen's; the windowed size is kept for the way back.
  if (width < 1 || height < 1 || stage().displayState() != StageDisplayState::Normal) return;
  windowWidth_ = width;
  windowHeight_ = height;
  makeSurface(width, height);
}

Point OffscreenBackend::applyDisplayState(StageDisplayState state) {
  if (state == StageDisplayState::Normal) {
    makeSurface(windowWidth_, windowHeight_);
  } else {
    makeSurface(screenWidth_, screenHeight_);
  }
  return drawableSize();
}

}  // namespace orv::platform::offscreen
