// Our display list against hand-written SDL loops drawing the same 1,000 sprites: 64 × 64 pictures
// with alpha, each moved, scaled, turned and faded, in a 1024 × 768 frame of the software renderer.
// RawSDL draws each as two textured triangles, RawCopyEx with SDL_RenderCopyExF (the quicker path,
// which the display list takes for such sprites).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Canvas.h"
#include "platform/display/DisplayRenderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "runtime/Angles.h"

namespace {

using namespace orv;
using namespace orv::platform;

constexpr int kSprites = 1000;
constexpr int kSide = 64;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
using rt::kDegToRad;

struct Placement {
  double x, y, rotation, scale, alpha;
};

/// The same pseudo-random placements for both loops.
std::vector<Placement> placements() {
  std::vector<Placement> out;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  for (int i = 0; i < kSprites; ++i) {
    out.push_back({next() * kWidth, next() * kHeight, next() * 360, 0.5 + next(), 0.3 + 0.7 * next()});
  }
  return out;
}

/// A soft disc with a colour ramp: every pixel is blended, none is skipped as fully transparent.
rt::Ref<BitmapData> spritePicture() {
  auto pic = rt::make<BitmapData>(kSide, kSide, true, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      double d = std::hypot(x - kSide / 2.0, y - kSide / 2.0) / (kSide / 2.0);
      auto a = static_cast<uint32_t>(std::clamp(255.0 * (1.2 - d), 16.0, 255.0));
      pic->setPixel32(x, y, (a << 24) | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x80);
    }
  }
  return pic;
}

void BM_Sprites1000Offscreen(benchmark::State& state) {
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  auto picture = spritePicture();
  auto layout = placements();
  std::vector<rt::Ref<Bitmap>> sprites;
  for (const auto& p : layout) {
    auto b = rt::make<Bitmap>(picture);
    b->setX(p.x);
    b->setY(p.y);
    b->setScaleX(p.scale);
    b->setScaleY(p.scale);
    b->setAlpha(p.alpha);
    backend.stage().addChild(b);
    sprites.push_back(b);
  }
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setRotation(layout[i].rotation + frame);
    backend.render();
    backend.present();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Sprites1000Offscreen)->Unit(benchmark::kMillisecond);

void BM_Sprites1000RawSDL(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  auto picture = spritePicture();
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  SDL_UpdateTexture(texture, nullptr, picture->pixels().data(), kSide * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  auto layout = placements();
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const auto& p : layout) {
      double r = (p.rotation + frame) * kDegToRad;
      double a = p.scale * std::cos(r), b = p.scale * std::sin(r);
      auto corner = [&](double x, double y, float u, float v) {
        return SDL_Vertex{{float(a * x - b * y + p.x), float(b * x + a * y + p.y)},
                          {255, 255, 255, Uint8(std::lround(p.alpha * 255))},
                          {u, v}};
      };
      SDL_Vertex quad[4] = {corner(0, 0, 0, 0), corner(kSide, 0, 1, 0), corner(kSide, kSide, 1, 1),
                            corner(0, kSide, 0, 1)};
      SDL_RenderGeometry(renderer, texture, quad, 4, indices, 6);
    }
    SDL_RenderFlush(renderer);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_Sprites1000RawSDL)->Unit(benchmark::kMillisecond);

/// The best a hand-written loop gets from SDL for these sprites: each one copied turned and faded
/// about its corner with SDL_RenderCopyExF, the renderer's quick path for turned rectangles.
void BM_Sprites1000RawCopyEx(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  auto picture = spritePicture();
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  SDL_UpdateTexture(texture, nullptr, picture->pixels().data(), kSide * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  auto layout = placements();
  const SDL_FPoint corner{0, 0};
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const auto& p : layout) {
      float side = float(std::lround(p.scale * kSide));
      SDL_FRect dst{float(p.x), float(p.y), side, side};
      SDL_SetTextureAlphaMod(texture, Uint8(std::lround(p.alpha * 255)));
      SDL_RenderCopyExF(renderer, texture, nullptr, &dst, p.rotation + frame, &corner, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(renderer);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_Sprites1000RawCopyEx)->Unit(benchmark::kMillisecond);

/// The same sprites upright, scaled and faded: the software renderer's scaled copy, whole frames.
/// Argument: whether the pictures are smoothed.
void BM_Sprites1000UprightScaled(benchmark::State& state) {
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  auto picture = spritePicture();
  auto layout = placements();
  std::vector<rt::Ref<Bitmap>> sprites;
  for (const auto& p : layout) {
    auto b = rt::make<Bitmap>(picture);
    b->setY(p.y);
    b->setScaleX(p.scale);
    b->setScaleY(p.scale * 1.1);
    b->setAlpha(p.alpha);
    b->setSmoothing(state.range(0) != 0);
    backend.stage().addChild(b);
    sprites.push_back(b);
  }
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setX(layout[i].x + frame % 7);
    backend.render();
    backend.present();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Sprites1000UprightScaled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Counts the quads a frame asks for and draws nothing: what the display list itself costs.
class CountingCanvas : public Canvas {
 public:
  void drawImage(const BitmapData&, const Rectangle&, const Matrix& m, const ColorTransform& ct, bool) override {
    sum += m.tx + ct.alphaMultiplier;
  }
  void drawVector(const Graphics&, size_t, const Matrix&, const ColorTransform&) override {}
  void pushClip(const Rectangle&, const Matrix&) override {}
  void popClip() override {}
  [[nodiscard]] Rectangle deviceBounds() const override { return {0, 0, kWidth, kHeight}; }
  double sum = 0;
};

void BM_Sprites1000WalkOnly(benchmark::State& state) {
  auto stage = rt::make<Stage>(kWidth, kHeight);
  auto picture = spritePicture();
  auto layout = placements();
  std::vector<rt::Ref<Bitmap>> sprites;
  for (const auto& p : layout) {
    auto b = rt::make<Bitmap>(picture);
    b->setX(p.x);
    b->setY(p.y);
    b->setScaleX(p.scale);
    b->setScaleY(p.scale);
    b->setAlpha(p.alpha);
    stage->addChild(b);
    sprites.push_back(b);
  }
  CountingCanvas canvas;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setRotation(layout[i].rotation + frame);
    DisplayRenderer(canvas).renderContent(*stage, Matrix{}, ColorTransform{});
  }
  benchmark::DoNotOptimize(canvas.sum);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Sprites1000WalkOnly)->Unit(benchmark::kMicrosecond);

/// A screen's layers as a menu has them: an opaque backdrop under two window-wide pictures that are
/// clear over most of the window and opaque over much of the rest (a foreground opaque below a soft
/// horizon; soft clouds). Every frame draws the whole window.
rt::Ref<BitmapData> layerPicture(int height, bool clouds) {
  auto pic = rt::make<BitmapData>(kWidth, height, true, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double a = 0;
      if (clouds) {
        // Soft discs 90 pixels across, opaque within 30 of their centres.
        double cx = std::round(x / 200.0) * 200, cy = std::round(y / 150.0) * 150;
        a = std::clamp((45 - std::hypot(x - cx, y - cy)) / 15, 0.0, 1.0);
      } else {
        a = std::clamp((y - 400 - 20 * std::sin(x / 60.0)) / 24, 0.0, 1.0);
      }
      auto alpha = static_cast<uint32_t>(std::lround(a * 255));
      pic->setPixel32(x, y, (alpha << 24) | (uint32_t(x / 4) << 16) | (uint32_t(y / 4) << 8) | 0x40);
    }
  }
  return pic;
}

void BM_LayeredWindowFullFrame(benchmark::State& state) {
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  auto backdrop = rt::make<BitmapData>(kWidth, kHeight, false, 0xFF305070);
  backend.stage().addChild(rt::make<Bitmap>(backdrop));
  backend.stage().addChild(rt::make<Bitmap>(layerPicture(600, true)));
  backend.stage().addChild(rt::make<Bitmap>(layerPicture(kHeight, false)));
  auto sprite = rt::make<Bitmap>(spritePicture());
  backend.stage().addChild(sprite);
  int frame = 0;
  for (auto _ : state) {
    sprite->setX(++frame % kWidth);
    backend.render();
    backend.present();
  }
}
BENCHMARK(BM_LayeredWindowFullFrame)->Unit(benchmark::kMillisecond);

/// The layered screen in a larger window, as the game fits its picture to one: everything scaled by
/// 1.25 and smoothed, while one sprite moves over it, so each frame is drawn in part, in the few
/// areas the sprite left and reached, cutting the scaled layers.
void BM_LayeredWindowScaledInPart(benchmark::State& state) {
  constexpr double kFit = 1.25;
  offscreen::OffscreenBackend backend(int(kWidth * kFit), int(kHeight * kFit));
  auto root = rt::make<Sprite>();
  root->setScaleX(kFit);
  root->setScaleY(kFit);
  backend.stage().addChild(root);
  auto backdrop = rt::make<Bitmap>(rt::make<BitmapData>(kWidth, kHeight, false, 0xFF305070));
  auto clouds = rt::make<Bitmap>(layerPicture(600, true));
  auto ground = rt::make<Bitmap>(layerPicture(kHeight, false));
  auto sprite = rt::make<Bitmap>(spritePicture());
  for (const auto& layer : {backdrop, clouds, ground, sprite}) {
    layer->setSmoothing(true);
    root->addChild(layer);
  }
  int frame = 0;
  double drawn = 0;
  for (auto _ : state) {
    sprite->setX(100 + ++frame % 600);
    sprite->setY(300 + frame % 5);
    backend.drawFrame();
    for (const Rectangle& a : backend.drawnAreas()) drawn += a.width * a.height;
  }
  state.counters["drawn_px_per_frame"] = benchmark::Counter(drawn / double(state.iterations()));
}
BENCHMARK(BM_LayeredWindowScaledInPart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
