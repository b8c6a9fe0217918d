#include "platform/display/Backend.h"

#include <SDL_error.h>
#include <SDL_render.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/display/AreaCanvas.h"
#include "platform/display/DisplayRenderer.h"
#include "platform/events/KeyCodes.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {

// The code points of well-formed UTF-8 that can be typed: no control characters (C0, DEL, C1),
// no surrogates, no non-characters. A malformed sequence is skipped one byte at a time.
std::vector<int32_t> typedCodePoints(std::string_view text) {
  std::vector<int32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    int32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool ok = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    constexpr int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kLeast[length] && cp <= 0x10FFFF;
    if (!ok) {
      ++i;
      continue;
    }
    i += static_cast<size_t>(length);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
    if (!control && !surrogate && !nonCharacter) out.push_back(cp);
  }
  return out;
}

int keyCharCode(int keyCode) { return keyCode == key::Backspace ? 8 : 0; }

}  // namespace

Backend::Backend() : stage_(rt::make<Stage>()) { stage_->setHost(this); }

Backend::~Backend() {
  stage_->setHost(nullptr);
  detachDevice();
}

void Backend::attachDevice(std::unique_ptr<RenderDevice> device, std::unique_ptr<Canvas> canvas) {
  detachDevice();
  device_ = std::move(device);
  canvas_ = std::move(canvas);
  contentLost_ = true;
  Point size = drawableSize();
  stage_->resize(static_cast<int>(size.x), static_cast<int>(size.y));
}

void Backend::detachDevice() {
  // The canvas draws through the renderer, so it goes first. Textures die with the renderer;
  // pictures notice through the device's serial.
  canvas_.reset();
  device_.reset();
  notedScreen_ = nullptr;
}

std::string Backend::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(device_->renderer(), &info) != 0) return "unknown";
  return info.name;
}

namespace {

// Areas are drawn in one walk over the display list, each call clipped to each area it reaches,
// and each goes to the window apart: beyond this many, their edges move out to a coarser grid.
constexpr size_t kMaxAreas = 64;
// Changed areas above this share of the screen are drawn as one frame.
constexpr double kMostOfTheScreen = 0.6;

}  // namespace

void Backend::noteFrame(const Point& size) {
  const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
  // The last walk's notes hold for this one on the same screen at the same size.
  const bool keep = damage_.deviceBounds() == Rectangle{0, 0, double(width), double(height)} &&
                    notedScreen_ == canvas_.get();
  notedScreen_ = canvas_.get();
  damage_.setScreen(canvas_.get());
  damage_.keepLast();
  damage_.begin(width, height);
  memo_.start(DisplayChanges::beginWalk(), keep);
  DisplayRenderer notes(damage_, memo_);
  if (!notes.renderCheckingCover(*stage_, cover_)) {
    // The cover changed since the last frame: walk again, knowing it.
    damage_.begin(width, height);
    memo_.start(memo_.walk, false);
    DisplayRenderer again(damage_, memo_);
    again.skipCovered(*stage_);
    cover_ = again.cover();
    again.renderContent(*stage_, Matrix{}, ColorTransform{});
  }
  damage_.walked();
}

void Backend::drawStage(const Point& size) {
  const bool covered = cover_ != nullptr;
  SDL_Renderer* r = device_->renderer();
  canvas_->begin(static_cast<int>(size.x), static_cast<int>(size.y));
  uint32_t c = stage_->color();
  SDL_SetRenderDrawColor(r, Uint8(c >> 16), Uint8(c >> 8), Uint8(c), 255);
  if (areas_.empty()) {
    // What a full-window opaque picture hides is not drawn (the notes left it out), nor is the stage
    // colour under it.
    if (!covered) SDL_RenderClear(r);
    damage_.replay(*canvas_);
  } else {
    // Within an area that opaque pictures hide whole (the land of a map over its water), what is
    // drawn before them is left out, the stage colour too.
    damage_.firstShown(areas_, firstShown_);
    if (!covered) {
      // Clearing ignores the clip; a filled rectangle does not.
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      for (size_t i = 0; i < areas_.size(); ++i) {
        if (firstShown_[i] > 0) continue;
        const Rectangle& area = areas_[i];
        SDL_Rect fill{int(area.x), int(area.y), int(area.width), int(area.height)};
        SDL_RenderFillRect(r, &fill);
      }
    }
    // The frame's calls once for all the areas: each is drawn in the areas it reaches.
    AreaCanvas inAreas(*canvas_, areas_, firstShown_);
    damage_.replay(inAreas);
  }
  // Grown by doubling: a frame with a draw or two more than any before (one more rising icon) would
  // otherwise make the list anew each time.
  const auto& draws = damage_.draws();
  if (draws.size() > shownDraws_.capacity()) shownDraws_.reserve(std::max(draws.size(), 2 * shownDraws_.capacity()));
  shownDraws_.assign(draws.begin(), draws.end());
  shownValid_ = !damage_.unbounded();
  shownCovered_ = covered;
  shownColor_ = c;
  shownSize_ = size;
}

void Backend::render() {
  Point size = drawableSize();
  noteFrame(size);
  areas_.clear();
  drawStage(size);
}

void Backend::drawFrame() {
  Point size = drawableSize();
  noteFrame(size);
  const bool covered = cover_ != nullptr;
  bool partial = keepsFrame() && !contentLost_ && shownValid_ && !damage_.unbounded() && size == shownSize_ &&
                 covered == shownCovered_ && (covered || stage_->color() == shownColor_);
  if (partial) {
    damage_.changedAreas(shownDraws_, kMaxAreas, areas_);
    double changed = 0;
    for (const Rectangle& a : areas_) changed += a.width * a.height;
    if (changed > kMostOfTheScreen * size.x * size.y) areas_.clear();
    if (changed == 0) {
      // Nothing that shows changed: the buffer already holds this frame.
      shownChanges_ = DisplayChanges::count();
      return;
    }
  } else {
    areas_.clear();
  }
  drawStage(size);
  // Read after drawing: the drawing's own caches (filtered pictures) count as changes but show nothing new.
  shownChanges_ = DisplayChanges::count();
  contentLost_ = false;
  if (areas_.empty()) {
    present();
  } else {
    presentAreas(areas_);
  }
  ++framesDrawn_;
}

rt::Ref<BitmapData> Backend::capture() const {
  Point size = drawableSize();
  auto shot = rt::make<BitmapData>(static_cast<int>(size.x), static_cast<int>(size.y), false, 0xFF000000);
  auto& px = shot->mutablePixels();
  if (SDL_RenderReadPixels(device_->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), shot->width() * 4) != 0) {
    throw rt::Error(std::string("Cannot read the frame back (") + SDL_GetError() + ")");
  }
  // The back buffer's alpha means nothing on screen.
  for (uint32_t& p : px) p |= 0xFF000000;
  shot->markChanged();
  return shot;
}

void Backend::saveScreenshot(const std::string& path) const { capture()->savePng(path); }

namespace {

int whole(double v) { return static_cast<int>(std::lround(v)); }

int mainButtonOr(int button) { return button == 2 || button == 3 ? button : 1; }

}  // namespace

void Backend::injectPointerMove(double x, double y) { stage_->pointerMove(toStage(whole(x), whole(y)), mods_); }

void Backend::injectPointerDown(double x, double y, int button) {
  stage_->pointerButton(toStage(whole(x), whole(y)), mainButtonOr(button), true, mods_);
}

void Backend::injectPointerUp(double x, double y, int button) {
  stage_->pointerButton(toStage(whole(x), whole(y)), mainButtonOr(button), false, mods_);
}

void Backend::injectWheel(int notches) {
  if (notches) stage_->pointerWheel(notches, mods_);
}

void Backend::injectPointerLeave() { stage_->pointerLeave(); }

void Backend::injectKeyDown(int keyCode, KeyModifiers mods, std::string_view typed) {
  mods_ = mods;
  const std::vector<int32_t> chars = typed.empty() ? std::vector<int32_t>{} : typedCodePoints(typed);
  const bool oneChar = chars.size() == 1;
  const int charCode = oneChar ? chars[0] : keyCharCode(keyCode);
  auto held = std::find_if(heldChars_.begin(), heldChars_.end(), [&](const auto& h) { return h.first == keyCode; });
  if (oneChar) {
    if (held != heldChars_.end()) {
      held->second = charCode;
    } else {
      heldChars_.emplace_back(keyCode, charCode);
    }
  } else if (held != heldChars_.end()) {
    heldChars_.erase(held);
  }
  stage_->keyEvent(true, keyCode, charCode, mods);
  if (oneChar) {
    stage_->textInput(typed);
  } else if (!typed.empty()) {
    injectTextInput(typed);
  }
}

void Backend::injectKeyUp(int keyCode, KeyModifiers mods) {
  mods_ = mods;
  int charCode = keyCharCode(keyCode);
  auto held = std::find_if(heldChars_.begin(), heldChars_.end(), [&](const auto& h) { return h.first == keyCode; });
  if (held != heldChars_.end()) {
    charCode = held->second;
    heldChars_.erase(held);
  }
  stage_->keyEvent(false, keyCode, charCode, mods);
}

void Backend::injectTextInput(std::string_view utf8) {
  std::string_view rest(utf8);
  while (!rest.empty()) {
    size_t n = std::min(rest.size(), kTextPiece);
    auto continues = [&](size_t i) { return i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80; };
    size_t cut = n;
    while (cut > 0 && continues(cut)) --cut;
    // A run of continuation bytes longer than a piece is no text; it is cut anywhere rather than never.
    if (cut > 0) n = cut;
    stage_->textInput(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  for (int32_t cp : typedCodePoints(utf8)) {
    stage_->keyEvent(true, 0, cp, mods_);
    stage_->keyEvent(false, 0, cp, mods_);
  }
}

void Backend::injectFocus(bool gained) { stage_->setWindowActive(gained); }

void Backend::injectResize(int width, int height) {
  contentLost_ = true;
  windowResized(width, height);
  refreshDisplayState();
  Point size = drawableSize();
  stage_->resize(static_cast<int>(size.x), static_cast<int>(size.y));
}

void Backend::injectQuit() { closeRequested_ = true; }

}  // namespace orv::platform
