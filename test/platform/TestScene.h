#pragma once

// One scene holding every kind of display object, with probe points whose colour the geometry
// decides. Shared by the offscreen render test and the window test.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Tilesheet.h"

namespace orv::platform::testing {

inline constexpr int kSceneWidth = 320;
inline constexpr int kSceneHeight = 240;
inline constexpr uint32_t kBackground = 0x202020;

struct Probe {
  const char* what;
  int x;
  int y;
  uint32_t rgb;
};

/// Where the scene's colours are known, and which colour (over the 0x202020 background).
inline const std::vector<Probe>& sceneProbes() {
  static const std::vector<Probe> probes = {
      {"background", 5, 5, kBackground},
      {"round rect centre", 70, 50, 0x3366CC},
      {"round rect top edge", 70, 22, 0x3366CC},
      {"round rect cut corner", 21, 21, kBackground},
      {"circle centre", 200, 60, 0xCC3333},
      {"circle inside rim", 226, 60, 0xCC3333},
      {"circle outside diagonal", 223, 83, kBackground},
      // 40×20 picture, blue left half, green right; x scaled by 2, turned 90° clockwise, alpha 0.5.
      {"bitmap first half", 100, 120, 0x101090},
      {"bitmap second half", 100, 160, 0x109010},
      {"bitmap beside", 80, 140, kBackground},
      // Tiles: white left half, yellow right; the second is mirrored, the third at alpha 0.5.
      {"tile plain left", 163, 130, 0xFFFFFF},
      {"tile plain right", 177, 130, 0xFFFF00},
      {"tile mirrored left", 163, 150, 0xFFFF00},
      {"tile mirrored right", 177, 150, 0xFFFFFF},
      {"tile half alpha", 163, 170, 0x909090},
      // Clip frame from an atlas (red left, blue right), mirrored inside its 40×20 frame.
      {"clip frame left", 276, 110, 0x0000FF},
      {"clip frame right", 284, 110, 0xFF0000},
      {"clip frame trimmed away", 262, 110, kBackground},
      // A square with a yellow glow.
      {"glowing square", 265, 195, 0x4444FF},
      {"glow far away", 265, 230, kBackground},
  };
  return probes;
}

/// The area the text field covers; it holds white text and nothing else.
inline constexpr int kTextLeft = 20, kTextTop = 190, kTextRight = 140, kTextBottom = 225;

inline void buildScene(Stage& stage) {
  stage.setColor(kBackground);

  auto roundRect = rt::make<Shape>();
  roundRect->setX(20);
  roundRect->setY(20);
  roundRect->graphics().beginFill(0x3366CC);
  roundRect->graphics().drawRoundRect(0, 0, 100, 60, 20, 20);
  roundRect->graphics().endFill();
  stage.addChild(roundRect);

  auto circle = rt::make<Shape>();
  circle->setX(200);
  circle->setY(60);
  circle->graphics().beginFill(0xCC3333);
  circle->graphics().drawCircle(0, 0, 30);
  stage.addChild(circle);

  auto picture = rt::make<BitmapData>(40, 20, true, 0xFF00FF00);
  picture->fillRect({0, 0, 20, 20}, 0xFF0000FF);
  auto bitmap = rt::make<Bitmap>(picture);
  bitmap->setX(110);
  bitmap->setY(100);
  bitmap->setScaleX(2);
  bitmap->setRotation(90);
  bitmap->setAlpha(0.5);
  stage.addChild(bitmap);

  auto tilePicture = rt::make<BitmapData>(20, 10, true, 0xFFFFFF00);
  tilePicture->fillRect({0, 0, 10, 10}, 0xFFFFFFFF);
  auto sheet = rt::make<Tilesheet>(tilePicture);
  sheet->addTileRect({0, 0, 20, 10}, Point{10, 5});
  auto tiles = rt::make<Shape>();
  const double tileData[] = {170, 130, 0, 1, 0, 0, 1, 1,    //
                             170, 150, 0, -1, 0, 0, 1, 1,   //
                             170, 170, 0, 1, 0, 0, 1, 0.5};
  tiles->graphics().drawTiles(*sheet, tileData, false, Graphics::TILE_TRANS_2x2 | Graphics::TILE_ALPHA);
  stage.addChild(tiles);

  // A clip frame as the animated clips draw it: trimmed picture at atlas (32, 0, 16, 16), full frame
  // 40 × 20 with the picture 4 pixels from the left and 2 from the top, mirrored horizontally.
  auto atlas = rt::make<BitmapData>(64, 32, true, 0);
  atlas->fillRect({32, 0, 8, 16}, 0xFFFF0000);
  atlas->fillRect({40, 0, 8, 16}, 0xFF0000FF);
  auto frameSheet = rt::make<Tilesheet>(atlas);
  frameSheet->addTileRect({32, 0, 16, 16}, Point{8, 8});
  auto clip = rt::make<MovieClip>();
  clip->setX(250);
  clip->setY(100);
  auto frame = rt::make<Shape>();
  const double frameData[] = {40 - 4 - 8, 2 + 8, 0, -1, 0, 0, 1};
  frame->graphics().drawTiles(*frameSheet, frameData, true, Graphics::TILE_TRANS_2x2);
  clip->addChild(frame);
  stage.addChild(clip);

  auto glowing = rt::make<Shape>();
  glowing->setX(250);
  glowing->setY(180);
  glowing->graphics().beginFill(0x4444FF);
  glowing->graphics().drawRect(0, 0, 30, 30);
  glowing->setFilters({rt::make<GlowFilter>(0xFFFF00, 1.0, 8, 8, 2, 1)});
  stage.addChild(glowing);

  auto text = rt::make<TextField>();
  text->setX(kTextLeft);
  text->setY(kTextTop);
  TextFormat format;
  format.setSize(20);
  format.setColor(0xFFFFFF);
  text->setDefaultTextFormat(format);
  text->setAutoSize(TextFieldAutoSize::Left);
  text->setText("Orvathil");
  stage.addChild(text);
}

inline int channelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return d;
}

inline std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", v & 0xFFFFFF);
  return buf;
}

inline std::string sourcePath(const std::string& rel) {
  const char* root = std::getenv("ORV_SOURCE_DIR");
  return std::string(root ? root : ".") + "/" + rel;
}

inline std::string buildPath(const std::string& rel) {
  const char* root = std::getenv("ORV_BUILD_DIR");
  return std::string(root ? root : ".") + "/" + rel;
}

}  // namespace orv::platform::testing
