#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/TestScene.h"
#include "platform/display/RenderDevice.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/sdl/SdlCanvas.h"

namespace orv::platform {
namespace {

using testing::channelDistance;
using testing::hex;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kBackground = 0x202020;

constexpr int kPicWidth = 32;
constexpr int kPicHeight = 24;

/// The colour of the test picture at a point of it: quarters of red, green, blue and white, so a
/// wrong turn or mirror shows at once.
uint32_t quarterColour(double x, double y) {
  if (y < kPicHeight / 2) return x < kPicWidth / 2 ? 0xFF0000 : 0x00FF00;
  return x < kPicWidth / 2 ? 0x0000FF : 0xFFFFFF;
}

rt::Ref<BitmapData> quarters() {
  auto pic = rt::make<BitmapData>(kPicWidth, kPicHeight, true, 0);
  for (int y = 0; y < kPicHeight; ++y) {
    for (int x = 0; x < kPicWidth; ++x) pic->setPixel32(x, y, 0xFF000000 | quarterColour(x, y));
  }
  return pic;
}

uint32_t blend(uint32_t rgb, double alpha) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    double v = ((rgb >> s) & 0xFF) * alpha + ((kBackground >> s) & 0xFF) * (1 - alpha);
    out |= uint32_t(std::lround(v)) << s;
  }
  return out;
}

/// Checks every pixel whose centre falls clearly inside one quarter of the picture, or clearly
/// outside it, against the colour the placement `m` gives it; pixels within `margin` picture pixels
/// of a line between quarters, or a pixel of the outline, may go either way. Both SDL paths place pictures at whole pixels, so
/// the expected placement is `m` with its translation truncated.
void expectPlacedLike(const BitmapData& shot, Matrix m, double alpha, double margin, const char* name) {
  m.tx = std::trunc(m.tx);
  m.ty = std::trunc(m.ty);
  Matrix inverse = m.inverted();
  int checked = 0, wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Point s = inverse.transformPoint({x + 0.5, y + 0.5});
      auto near = [](double v, double edge, double within) { return std::abs(v - edge) < within; };
      bool inside = s.x > 0 && s.x < kPicWidth && s.y > 0 && s.y < kPicHeight;
      // The outline may be a pixel off: the renderers trim turned pictures to whole pixels.
      double outline = std::max(margin, 1.0);
      if (near(s.x, 0, outline) || near(s.x, kPicWidth, outline) || near(s.y, 0, outline) ||
          near(s.y, kPicHeight, outline)) {
        continue;
      }
      if (inside && (near(s.x, kPicWidth / 2, margin) || near(s.y, kPicHeight / 2, margin))) continue;
      uint32_t expected = inside ? blend(quarterColour(s.x, s.y), alpha) : kBackground;
      uint32_t got = shot.getPixel(x, y);
      ++checked;
      if (channelDistance(got, expected) > 4 && ++wrong <= 5) {
        ADD_FAILURE() << name << ": at (" << x << ", " << y << ") " << hex(got) << ", expected " << hex(expected);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name << ": " << wrong << " of " << checked << " pixels";
}

/// `pic` placed by `m` at `alpha`, drawn as two textured triangles straight through SDL's software
/// renderer: the reference the display list's drawings are compared with.
rt::Ref<BitmapData> drawnAsTriangles(const BitmapData& pic, const Matrix& m, double alpha) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_SetRenderDrawColor(renderer, 0x20, 0x20, 0x20, 255);
  SDL_RenderClear(renderer);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pic.width(), pic.height());
  SDL_UpdateTexture(texture, nullptr, pic.pixels().data(), pic.width() * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  auto a = static_cast<Uint8>(std::lround(alpha * 255));
  auto corner = [&](double x, double y, float u, float v) {
    Point p = m.transformPoint({x, y});
    return SDL_Vertex{{float(p.x), float(p.y)}, {255, 255, 255, a}, {u, v}};
  };
  double w = pic.width(), h = pic.height();
  SDL_Vertex quad[4] = {corner(0, 0, 0, 0), corner(w, 0, 1, 0), corner(w, h, 1, 1), corner(0, h, 0, 1)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer, texture, quad, 4, indices, 6);
  SDL_RenderFlush(renderer);
  auto shot = rt::make<BitmapData>(kWidth, kHeight, false, 0xFF000000);
  auto& px = shot->mutablePixels();
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kWidth * 4);
  for (uint32_t& p : px) p |= 0xFF000000;
  shot->markChanged();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return shot;
}

/// The same placement drawn by the display list.
rt::Ref<BitmapData> drawnByTheDisplayList(const rt::Ref<BitmapData>& pic, const Matrix& m, double alpha,
                                          bool smooth = false) {
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  backend.stage().setColor(kBackground);
  auto bitmap = rt::make<Bitmap>(pic, PixelSnapping::Auto, smooth);
  bitmap->setMatrix(m);
  bitmap->setAlpha(alpha);
  backend.stage().addChild(bitmap);
  backend.render();
  return backend.capture();
}

/// How many pixels of two shots differ by more than rounding.
int differingPixels(const BitmapData& a, const BitmapData& b) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) n += channelDistance(a.getPixel32(x, y), b.getPixel32(x, y)) > 3;
  }
  return n;
}

struct SpriteCase {
  const char* name;
  double x, y, scaleX, scaleY, degrees, alpha;
  bool smooth = false;
  // Whether the triangle reference is a fair comparison. It ignores smoothing; and SDL's software
  // renderer redraws a quad whose corners line up as an upright copy, which loses a quarter turn.
  bool likeTheTriangles = true;
};

// A turned, mirrored or faded sprite is copied: it lands where its placement puts it, to the
// pixel, and differs from the triangle reference only along edges, where the triangles' own
// rounding puts some pixels one texel off. Smoothed, it blends only at edges.
TEST(SpritePaths, TurnedMirroredAndFadedSpritesLandWhereTheirPlacementPutsThem) {
  const SpriteCase cases[] = {
      {"turned", 70.4, 40.7, 1, 1, 30, 1},
      {"turned back and faded", 70.4, 40.7, 1, 1, -47, 0.6},
      {"mirrored, turned and faded", 80.6, 50.2, -1, 1, 30, 0.6},
      {"upside down and turned", 80.6, 50.2, 1, -1, 120, 0.8},
      {"mirrored both ways", 80.6, 50.2, -1, -1, 200, 1},
      {"scaled, mirrored and turned", 80, 60, -1.5, 1.25, 75, 0.7},
      {"barely turned", 60.3, 40.9, 1, 1, 0.5, 1},
      {"quarter turn, stretched and mirrored", 80.5, 80.5, -2, 1, 90, 0.5, false, false},
      {"half turn", 90.5, 60.5, 1, 1, 180, 1},
      {"upright mirrored", 80.5, 30.5, -1, 1, 0, 0.5},
      {"upright mirrored, opaque", 80.5, 30.5, -1, 1, 0, 1},
      {"upside down", 60.5, 70.5, 1, -1, 0, 1},
      {"smoothed and turned", 70.4, 40.7, 1, 1, 30, 0.6, true, false},
      {"smoothed, mirrored and turned", 80.6, 50.2, -1, 1, -60, 1, true, false},
      {"smoothed, upside down and turned", 80.6, 50.2, 1, -1, 120, 0.8, true, false},
  };
  auto pic = quarters();
  for (const auto& c : cases) {
    Matrix m = Matrix::box(c.scaleX, c.scaleY, c.degrees * std::numbers::pi / 180, c.x, c.y);
    auto copied = drawnByTheDisplayList(pic, m, c.alpha, c.smooth);
    // A blend reaches half a pixel from an edge between colours.
    expectPlacedLike(*copied, m, c.alpha, c.smooth ? 0.6 : 0.25, c.name);
    // Outline and the lines between the quarters, in device pixels.
    double edges = 3 * (kPicWidth + kPicHeight) * std::max(std::abs(c.scaleX), std::abs(c.scaleY));
    if (c.likeTheTriangles) {
      EXPECT_LE(differingPixels(*copied, *drawnAsTriangles(*pic, m, c.alpha)), edges) << c.name;
    }
  }
}

// Skewed sprites, and sprites whose colours need offsets, are drawn as triangles: the same pixels
// as the triangle reference, in the right place.
TEST(SpritePaths, SkewedAndOffsetSpritesAreDrawnAsTriangles) {
  auto pic = quarters();
  const Matrix skews[] = {{1, 0.3, -0.4, 1, 60, 30}, {-1.2, 0.5, 0.9, 1.1, 90, 20}};
  for (const Matrix& m : skews) {
    auto drawn = drawnByTheDisplayList(pic, m, 0.7);
    EXPECT_EQ(differingPixels(*drawn, *drawnAsTriangles(*pic, m, 0.7)), 0) << m.b;
    expectPlacedLike(*drawn, m, 0.7, 1.0, "skewed");
  }

  ColorTransform brighter;
  brighter.redOffset = 40;
  Matrix turned = Matrix::box(1, 1, 0.5, 70.4, 40.7);
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  backend.stage().setColor(kBackground);
  auto bitmap = rt::make<Bitmap>(pic);
  bitmap->setMatrix(turned);
  bitmap->setColorTransform(brighter);
  backend.stage().addChild(bitmap);
  backend.render();
  EXPECT_EQ(differingPixels(*backend.capture(), *drawnAsTriangles(pic->transformed(brighter), turned, 1)), 0);
}

// Upright, a picture between pixels is drawn at the whole pixel the renderer truncates its corner to,
// at its own size: the difference of two float corners (31.999996) must not squeeze it by a pixel.
TEST(SpritePaths, AnUprightPictureBetweenPixelsKeepsItsSize) {
  auto pic = quarters();
  const Point corners[] = {{60.0274, 40.7}, {60.2055, 20.25}, {100.9396, 7.5}, {-3.6, 10.9}, {20.5, -4.25}};
  for (const Point& at : corners) {
    for (double scale : {1.0, 2.0}) {
      auto between = drawnByTheDisplayList(pic, {scale, 0, 0, scale, at.x, at.y}, 1);
      auto whole = drawnByTheDisplayList(pic, {scale, 0, 0, scale, std::trunc(at.x), std::trunc(at.y)}, 1);
      EXPECT_EQ(differingPixels(*between, *whole), 0) << at.x << ", " << at.y << " at scale " << scale;
    }
  }
}

struct PlacementCase {
  const char* name;
  Matrix m;
  bool software;
  bool copied;
  double degrees;
  bool flipHorizontal, flipVertical;
};

TEST(SpritePaths, CopiesOnlyRectanglesTheRendererCanTurn) {
  constexpr double kQuarter = std::numbers::pi / 2;
  const PlacementCase cases[] = {
      {"upright", Matrix::box(2, 3, 0, 5.5, 6.5), true, true, 0, false, false},
      {"mirrored", Matrix::box(-1, 1, 0, 5, 6), true, true, 0, true, false},
      {"upside down", Matrix::box(1, -1, 0, 5, 6), true, true, 0, false, true},
      {"quarter turn, sine noise snapped", Matrix::box(2, 1, kQuarter, 5, 6), true, true, 90, false, false},
      {"turned back", Matrix::box(1, 1, -0.5, 5, 6), true, true, -0.5 * 180 / std::numbers::pi, false, false},
      {"skewed", {1, 0.2, 0, 1, 5, 6}, true, false, 0, false, false},
      {"singular", Matrix::box(0, 1, 0.3, 5, 6), true, false, 0, false, false},
      {"too large to turn in memory", Matrix::box(100, 100, 0.3, 5, 6), true, false, 0, false, false},
      {"too large, but turned on the GPU", Matrix::box(100, 100, 0.3, 5, 6), false, true, 0.3 * 180 / std::numbers::pi,
       false, false},
      {"turned too little for fixed point", Matrix::box(1, 1, 1e-7, 5, 6), true, false, 0, false, false},
  };
  for (const auto& c : cases) {
    auto place = SdlCanvas::copyPlacement(c.m, 64, 64, c.software, false);
    ASSERT_EQ(place.has_value(), c.copied) << c.name;
    if (!place) continue;
    EXPECT_NEAR(place->degrees, c.degrees, 1e-9) << c.name;
    EXPECT_EQ(place->flipHorizontal, c.flipHorizontal) << c.name;
    EXPECT_EQ(place->flipVertical, c.flipVertical) << c.name;
  }
  auto quarter = SdlCanvas::copyPlacement(Matrix::box(2, 1, kQuarter, 5, 6), 64, 64, true, false);
  EXPECT_EQ(quarter->degrees, 90) << "a quarter turn must be exact for SDL's pixel reordering";
}

// An opaque picture is drawn without blending, which must give the pixels blending gives: placed
// upright, scaled, smoothed, turned, mirrored or skewed. Faded, it still blends.
TEST(OpaquePictures, DrawTheSamePixelsWithoutBlending) {
  struct Case {
    const char* name;
    Matrix m;
    double alpha;
    bool smooth;
  };
  const Case cases[] = {
      {"upright", Matrix::translation(20, 10), 1, false},
      {"scaled", Matrix::box(1.5, 2, 0, 30.5, 20.25), 1, false},
      {"scaled and smoothed", Matrix::box(1.5, 2, 0, 30.5, 20.25), 1, true},
      {"turned", Matrix::box(1, 1, 0.5, 70.4, 40.7), 1, false},
      {"mirrored quarter turn", Matrix::box(-1, 1, std::numbers::pi / 2, 80, 30), 1, false},
      {"skewed", {1, 0.3, -0.4, 1, 60, 30}, 1, false},
      {"faded", Matrix::translation(20, 10), 0.5, false},
  };
  auto opaque = quarters();
  // One pixel a shade short of opaque makes the picture blend: the blended drawing is the reference.
  auto blended = quarters();
  blended->setPixel32(0, 0, 0xFEFF0000);
  for (const auto& c : cases) {
    auto shot = drawnByTheDisplayList(opaque, c.m, c.alpha, c.smooth);
    EXPECT_EQ(differingPixels(*shot, *drawnByTheDisplayList(blended, c.m, c.alpha, c.smooth)), 0) << c.name;
  }
}

// A picture drawn while opaque and given a see-through hole afterwards blends from then on.
TEST(OpaquePictures, APictureThatLosesItsOpacityBlendsAgain) {
  auto pic = quarters();
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  backend.stage().setColor(kBackground);
  auto bitmap = rt::make<Bitmap>(pic);
  bitmap->setX(10);
  bitmap->setY(10);
  backend.stage().addChild(bitmap);
  backend.render();
  EXPECT_EQ(backend.capture()->getPixel(12, 12), 0xFF0000u);
  pic->fillRect({0, 0, 4, 4}, 0x00000000);
  backend.render();
  EXPECT_EQ(backend.capture()->getPixel(12, 12), kBackground) << "the hole shows what is behind it";
}

// A mirrored picture is drawn from a mirrored copy of it: a change of its pixels shows, mirrored, at
// the next frame, and so does a change of the mirroring.
TEST(MirroredPictures, FollowTheirPictureAndTheirMirroring) {
  auto pic = quarters();
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  backend.stage().setColor(kBackground);
  auto bitmap = rt::make<Bitmap>(pic);
  bitmap->setScaleX(-1);
  bitmap->setX(50);
  bitmap->setY(10);
  backend.stage().addChild(bitmap);
  backend.render();
  // The picture's column 0 lands on device column 49, its row 0 on row 10.
  EXPECT_EQ(backend.capture()->getPixel(49, 10), 0xFF0000u);
  pic->setPixel32(0, 0, 0xFF00FFFF);
  backend.render();
  EXPECT_EQ(backend.capture()->getPixel(49, 10), 0x00FFFFu) << "the changed pixel";
  bitmap->setScaleX(1);
  bitmap->setScaleY(-1);
  bitmap->setY(40);
  backend.render();
  // Upside down: row 0 lands on row 39, column 0 on column 50.
  EXPECT_EQ(backend.capture()->getPixel(50, 39), 0x00FFFFu) << "mirrored the other way";
  EXPECT_EQ(backend.capture()->getPixel(50 + kPicWidth - 1, 39), 0x00FF00u);
}

// A rectangle of one colour lying on whole pixels is filled rather than drawn from a raster: the same
// colour, faded or tinted, over exactly its pixels. A visible stroke or an edge between pixels keeps
// the raster, and must still show.
TEST(ColourRectangles, ShowTheirColourOverExactlyTheirPixels) {
  struct Case {
    const char* name;
    double x, y;
    uint32_t colour;
    double fillAlpha;
    double strokeAlpha;  // NaN: no stroke
    double fade, redTint;
    bool exactEdges;
  };
  const Case cases[] = {
      {"opaque", 10, 20, 0x3366CC, 1, NAN, 1, 1, true},
      {"a dimming cover, faded by its parent", 10, 20, 0x000000, 1, NAN, 0.5, 1, true},
      {"see-through, with a stroke nobody sees", 10, 20, 0xFF8000, 0.6, 0, 1, 1, true},
      {"tinted", 10, 20, 0xFFFFFF, 1, NAN, 1, 0.5, true},
      {"between pixels", 10.5, 20.25, 0x3366CC, 1, NAN, 0.8, 1, false},
  };
  constexpr double kW = 40, kH = 30;
  for (const Case& c : cases) {
    offscreen::OffscreenBackend backend(kWidth, kHeight);
    backend.stage().setColor(kBackground);
    auto holder = rt::make<Sprite>();
    auto shape = rt::make<Shape>();
    shape->graphics().lineStyle(std::isnan(c.strokeAlpha) ? NAN : 2, 0xFF0000, std::isnan(c.strokeAlpha) ? 1 : c.strokeAlpha);
    shape->graphics().beginFill(c.colour, c.fillAlpha);
    shape->graphics().drawRect(0, 0, kW, kH);
    shape->graphics().endFill();
    shape->setX(c.x);
    shape->setY(c.y);
    ColorTransform tint;
    tint.redMultiplier = c.redTint;
    shape->setColorTransform(tint);
    holder->setAlpha(c.fade);
    holder->addChild(shape);
    backend.stage().addChild(holder);
    backend.render();
    auto shot = backend.capture();
    uint32_t tinted = (uint32_t(std::lround(((c.colour >> 16) & 0xFF) * c.redTint)) << 16) | (c.colour & 0xFFFF);
    uint32_t inside = blend(tinted, c.fillAlpha * c.fade);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Pixel centres well inside or outside; on whole pixels, every pixel.
        double margin = c.exactEdges ? 0 : 1.5;
        bool in = x + 0.5 > c.x + margin && x + 0.5 < c.x + kW - margin && y + 0.5 > c.y + margin &&
                  y + 0.5 < c.y + kH - margin;
        bool out = x + 0.5 < c.x - margin || x + 0.5 > c.x + kW + margin || y + 0.5 < c.y - margin ||
                   y + 0.5 > c.y + kH + margin;
        if (!in && !out) continue;
        uint32_t expected = in ? inside : kBackground;
        if (channelDistance(shot->getPixel(x, y), expected) > 2 && ++wrong <= 3) {
          ADD_FAILURE() << c.name << ": at (" << x << ", " << y << ") " << hex(shot->getPixel(x, y)) << ", expected "
                        << hex(expected);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }

  // A stroke that shows is drawn over the fill's edge.
  offscreen::OffscreenBackend backend(kWidth, kHeight);
  backend.stage().setColor(kBackground);
  auto framed = rt::make<Shape>();
  framed->graphics().lineStyle(2, 0xFF0000, 1);
  framed->graphics().beginFill(0x0000FF, 1);
  framed->graphics().drawRect(10, 20, kW, kH);
  framed->graphics().endFill();
  backend.stage().addChild(framed);
  backend.render();
  auto shot = backend.capture();
  EXPECT_EQ(shot->getPixel(10, 35), 0xFF0000u) << "the stroke on the left edge";
  EXPECT_EQ(shot->getPixel(30, 35), 0x0000FFu) << "the fill";
}

// A picture that is not opaque throughout is copied square by square: clear squares left out, opaque
// ones copied without blending, and at full strength straight into the surface the renderer draws
// on. Every pixel must come out as one blended copy of the whole picture by SDL makes it, over a
// background with something to show through, on a surface with an alpha channel and on one without
// (as a window's).
TEST(SquareCopies, DrawWhatOneBlendedCopyDraws) {
  static constexpr int kW = 200, kH = 150;  // squares of 32: the last column 8 wide, the last row 22 high
  auto picture = [] {
    auto pic = rt::make<BitmapData>(kW, kH, true, 0);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        uint32_t rgb = uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x * y) & 0xFF);
        uint32_t a = x < 64 && y < 64 ? 0 : y < 64 ? 0xFF : uint32_t(std::min(255, (x + y) % 300));
        pic->setPixel32(x, y, a << 24 | rgb);
      }
    }
    pic->setPixel32(100, 10, 0x80FFFFFF);  // one see-through pixel in an opaque square
    pic->setPixel32(40, 40, 0xFF00FF00);   // one opaque pixel in a clear square
    pic->fillRect({160, 96, 40, 54}, 0xFF2040C0);  // the cut squares at the corner, opaque
    return pic;
  };
  struct Case {
    const char* name;
    Rectangle source;
    Point at;
    ColorTransform ct;
    std::optional<Rectangle> clip;
    bool dumped;
  };
  ColorTransform tinted;
  tinted.redMultiplier = 0.5;
  tinted.greenMultiplier = 0.75;
  ColorTransform faded;
  faded.alphaMultiplier = 0.5;
  const Case cases[] = {
      {"whole picture", {0, 0, kW, kH}, {13, 7}, {}, std::nullopt, false},
      {"tinted", {0, 0, kW, kH}, {13, 7}, tinted, std::nullopt, false},
      {"faded: opaque squares blend", {0, 0, kW, kH}, {13, 7}, faded, std::nullopt, false},
      {"clipped within squares", {0, 0, kW, kH}, {13, 7}, {}, Rectangle{30, 20, 90, 70}, false},
      {"part of the picture", {40, 20, 150, 120}, {5, 3}, {}, std::nullopt, false},
      {"part of the window", {0, 0, kW, kH}, {-50, -40}, {}, std::nullopt, false},
      {"memory copy gone", {0, 0, kW, kH}, {13, 7}, {}, Rectangle{0, 0, 120, 90}, true},
  };
  constexpr int kSurfaceW = 240, kSurfaceH = 180;
  for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(SDL_GetPixelFormatName(format));
      auto pic = picture();
      // Each surface gets a background of stripes, the picture over it.
      auto draw = [&](const std::function<void(SDL_Renderer*, RenderDevice&)>& paint) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceW, kSurfaceH, 32, format);
        auto device = std::make_unique<RenderDevice>(SDL_CreateSoftwareRenderer(surface), surface);
        SDL_Renderer* r = device->renderer();
        for (int y = 0; y < kSurfaceH; ++y) {
          SDL_SetRenderDrawColor(r, Uint8(y), Uint8(255 - y), Uint8(y * 7), 255);
          SDL_RenderDrawLine(r, 0, y, kSurfaceW - 1, y);
        }
        paint(r, *device);
        SDL_RenderFlush(r);
        std::vector<uint32_t> px(size_t(kSurfaceW) * kSurfaceH);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kSurfaceW * 4);
        device.reset();
        SDL_FreeSurface(surface);
        return px;
      };
      auto c8 = [](double v) { return Uint8(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      const std::vector<uint32_t> expected = draw([&](SDL_Renderer* r, RenderDevice&) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
        SDL_UpdateTexture(t, nullptr, pic->pixels().data(), kW * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, c8(c.ct.redMultiplier), c8(c.ct.greenMultiplier), c8(c.ct.blueMultiplier));
        SDL_SetTextureAlphaMod(t, c8(c.ct.alphaMultiplier));
        if (c.clip) {
          SDL_Rect clip{int(c.clip->x), int(c.clip->y), int(c.clip->width), int(c.clip->height)};
          SDL_RenderSetClipRect(r, &clip);
        }
        SDL_Rect from{int(c.source.x), int(c.source.y), int(c.source.width), int(c.source.height)};
        SDL_Rect to{int(c.at.x), int(c.at.y), from.w, from.h};
        SDL_RenderCopy(r, t, &from, &to);
      });
      const std::vector<uint32_t> got = draw([&](SDL_Renderer*, RenderDevice& device) {
        SdlCanvas canvas(device, kSurfaceW, kSurfaceH);
        canvas.begin(kSurfaceW, kSurfaceH);
        if (c.clip) canvas.pushClip(*c.clip, Matrix{});
        if (c.dumped) {
          // Drawn once elsewhere first, so the memory copy can go; what is drawn next comes from the texture.
          static_cast<void>(pic->texture(device, false));
          pic->dumpBits();
          ASSERT_TRUE(pic->pixels().empty());
        }
        canvas.drawImage(*pic, c.source, Matrix::translation(c.at.x, c.at.y), c.ct, false);
      });
      // A window's surface has no alpha to compare.
      const uint32_t compared = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFFFFFFFF : 0xFFFFFF;
      int wrong = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        if ((got[i] & compared) != (expected[i] & compared) && ++wrong <= 3) {
          ADD_FAILURE() << "at (" << i % kSurfaceW << ", " << i / kSurfaceW << ") " << hex(got[i]) << ", expected "
                        << hex(expected[i]);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace orv::platform
