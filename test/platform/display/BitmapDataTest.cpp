/*
 * Checks BitmapData's pixel storage, copying, drawing and area queries, then its image loading and
 * the Webp codec, by building small pictures and reading pixels back as 0xAARRGGBB. Each test
 * makes its own pictures, so the tests share no state and may run in any order. The image tests
 * encode a picture and decode it again, or damage encoded bytes and look for the right words in
 * the error. Those that need a real file get a path from tempPath and remove the file themselves.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/TestScene.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Webp.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::platform {
namespace {

// Builds a path without creating anything. The process id keeps test programs running side by side
// apart, and the name comes last so that its extension survives.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("orv-bitmap-" + std::to_string(::getpid()) + "-" + name)).string();
}

// Binary mode keeps the bytes as given, and the stream closes on return, so a load that follows
// sees the whole content.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(BitmapData, CreationFillsAndOpaquePicturesIgnoreAlpha) {
  BitmapData* clear = nullptr;
  auto a = rt::make<BitmapData>(3, 2, true, 0x80112233);
  clear = a.get();
  EXPECT_EQ(clear->getPixel32(2, 1), 0x80112233u);
  // Without transparency the alpha given is replaced by 0xFF, both at creation and in setPixel32:
  // 0x00112233 reads back as 0xFF112233.
  auto opaque = rt::make<BitmapData>(3, 2, false, 0x00112233);
  EXPECT_EQ(opaque->getPixel32(0, 0), 0xFF112233u);
  opaque->setPixel32(1, 1, 0x10ABCDEF);
  EXPECT_EQ(opaque->getPixel32(1, 1), 0xFFABCDEFu);
  EXPECT_EQ(a->getPixel32(3, 0), 0u) << "outside reads 0";
  EXPECT_EQ(a->getPixel32(-1, 0), 0u);
  a->setPixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(a->getPixel32(0, 0), 0x80FFFFFFu) << "setPixel keeps the alpha";
  // Zero, negative and oversized sides must all throw. 20000 × 1 is few pixels, so the side length
  // itself has a limit.
  for (auto [w, h] : {std::pair{0, 1}, std::pair{1, -1}, std::pair{20000, 1}}) {
    EXPECT_THROW(rt::make<BitmapData>(w, h), rt::Error);
  }
}

TEST(BitmapData, CopyPixelsClipsAtBothPicturesAndCanMergeAlpha) {
  auto src = rt::make<BitmapData>(4, 4, true, 0xFF00FF00);
  src->fillRect({2, 0, 2, 4}, 0x80FF0000);
  auto dst = rt::make<BitmapData>(4, 4, true, 0xFF0000FF);
  // Source rectangle reaching past the source and destination reaching past the destination.
  dst->copyPixels(*src, {1, -1, 10, 3}, {2, 2});
  // A source pixel lands at its own place plus (1, 3). Source row -1 would go to row 2 but does
  // not exist, row 0 goes to row 3, and row 1 would fall below the picture. Columns 1 and 2 go to
  // 2 and 3, so just (2, 3) and (3, 3) change.
  EXPECT_EQ(dst->getPixel32(1, 1), 0xFF0000FFu) << "untouched";
  EXPECT_EQ(dst->getPixel32(2, 3), 0xFF00FF00u) << "from source (1, 0)";
  EXPECT_EQ(dst->getPixel32(3, 3), 0x80FF0000u) << "from source (2, 0), replaced with its alpha";
  EXPECT_EQ(dst->getPixel32(2, 2), 0xFF0000FFu) << "source row -1 does not exist";
  auto merged = rt::make<BitmapData>(1, 1, true, 0xFF0000FF);
  // With merging on, red at alpha 0x80 goes over opaque blue: red is about 128, blue about 255 -
  // 128 = 127, and alpha stays full. The tolerance of 2 leaves room for rounding.
  merged->copyPixels(*src, {2, 0, 1, 1}, {0, 0}, true);
  uint32_t p = merged->getPixel32(0, 0);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(double((p >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(double(p & 0xFF), 127, 2);
  // Copying a picture onto itself with overlap moves the pixels as they were.
  auto strip = rt::make<BitmapData>(4, 1, true, 0);
  // Blue holds the column number, so the strip 0 1 2 3 must become 0 0 1 2. Copying in place from
  // left to right would smear column 0 along it, and the last pixel would read 0 instead of 2.
  for (int x = 0; x < 4; ++x) strip->setPixel32(x, 0, 0xFF000000u | uint32_t(x));
  strip->copyPixels(*strip, {0, 0, 3, 1}, {1, 0});
  EXPECT_EQ(strip->getPixel32(3, 0) & 0xFF, 2u);
  EXPECT_EQ(strip->getPixel32(1, 0) & 0xFF, 0u);
}

TEST(BitmapData, CopyChannelRedIntoAlphaCutsAPictureToAMask) {
  auto picture = rt::make<BitmapData>(2, 1, true, 0xFF336699);
  auto mask = rt::make<BitmapData>(2, 1, true, 0xFF000000);
  mask->setPixel32(1, 0, 0xFF800000);
  // The mask's red bytes, 0 and 0x80, become the alpha. The colour bytes must stay 336699 even
  // where alpha becomes 0.
  picture->copyChannel(*mask, mask->rect(), {0, 0}, BitmapData::RED, BitmapData::ALPHA);
  EXPECT_EQ(picture->getPixel32(0, 0), 0x00336699u);
  EXPECT_EQ(picture->getPixel32(1, 0), 0x80336699u);
  EXPECT_THROW(picture->copyChannel(*mask, mask->rect(), {0, 0}, 3, BitmapData::ALPHA), rt::Error);
}

TEST(BitmapData, ColorBoundsFindVisibleColumns) {
  // A glyph cell 8 × 12 whose visible pixels are in columns 2 to 5.
  auto cell = rt::make<BitmapData>(8, 12, true, 0);
  cell->fillRect({2, 3, 4, 5}, 0xFFFFFFFF);
  // With false, the bounds take in pixels whose masked value differs from the colour, here alpha
  // other than 0. With true they take in those that equal it, and the clear pixels reach all four
  // edges of the cell.
  EXPECT_EQ(cell->getColorBoundsRect(0xFF000000, 0, false), (Rectangle{2, 3, 4, 5}));
  EXPECT_EQ(cell->getColorBoundsRect(0xFF000000, 0, true), (Rectangle{0, 0, 8, 12}));
  auto empty = rt::make<BitmapData>(8, 12, true, 0);
  EXPECT_TRUE(empty->getColorBoundsRect(0xFF000000, 0, false).isEmpty());
}

TEST(BitmapData, DrawRendersAShapeThroughAMatrixOnTheCpu) {
  // A 2.9 × 3.2 rectangle drawn into a 2 × 3 picture is clipped to it.
  auto shape = rt::make<Shape>();
  // Alpha 0.5 is 127.5 of 255 and must round up to 0x80. The rectangle covers the picture's last
  // pixel, (1, 2), completely, so no edge smoothing lowers it.
  shape->graphics().beginFill(0x123456, 0.5);
  shape->graphics().drawRect(0, 0, 2.9, 3.2);
  shape->setX(50);  // the source's own placement is ignored
  auto small = rt::make<BitmapData>(2, 3, true, 0);
  small->draw(*shape);
  EXPECT_EQ(small->getPixel32(1, 2) >> 24, 0x80u);
  EXPECT_LE(testing::channelDistance(small->getPixel32(1, 2), 0x123456), 1);
  // A scaling matrix and a red multiplier, as the hint overlay draws its mask.
  auto white = rt::make<Shape>();
  white->graphics().beginFill(0xFFFFFF);
  white->graphics().drawRect(0, 0, 2, 2);
  auto big = rt::make<BitmapData>(8, 8, true, 0);
  // Scaling turns the 2 × 2 square into 4 × 4 pixels, so (3, 3) is inside and (5, 5) outside.
  // Halving red gives 127.5, stored as 0x80, while green and blue stay 0xFF.
  Matrix m = Matrix::scaling(2, 2);
  ColorTransform half;
  half.redMultiplier = 0.5;
  big->draw(*white, &m, &half);
  EXPECT_EQ(big->getPixel32(3, 3), 0xFF80FFFFu);
  EXPECT_EQ(big->getPixel32(5, 5), 0u);
  // The clip is smaller than the 2 × 2 shape, so (1, 1) would be white without it.
  Rectangle clip{0, 0, 1, 1};
  auto clipped = rt::make<BitmapData>(4, 4, true, 0);
  clipped->draw(*white, nullptr, nullptr, &clip);
  EXPECT_EQ(clipped->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(clipped->getPixel32(1, 1), 0u);
}

// What a picture hides of what is below it: areas holding only opaque pixels, large enough to matter,
// found again when the pixels change.
TEST(BitmapData, OpaqueAreasHoldOnlyOpaquePixelsAndMostOfThem) {
  // A landscape with a lake: opaque round a hole, with a ragged top edge and a see-through pixel.
  auto land = rt::make<BitmapData>(101, 67, true, 0xFF336622);
  // Column x loses its top 3 + x % 7 rows: 3 in column 0, 9 in column 6. Row 3 is therefore the
  // first with anything visible, and the visible height is 67 - 3 = 64.
  for (int x = 0; x < 101; ++x) {
    for (int y = 0; y < 3 + x % 7; ++y) land->setPixel32(x, y, 0x00000000);
  }
  land->fillRect({30, 25, 40, 18}, 0x00000000);
  // Alpha 0xFE is one short of opaque, so this pixel must lie outside the areas.
  land->setPixel32(90, 60, 0xFE336622);
  const std::span<const Rectangle> areas = land->opaqueAreas();
  ASSERT_FALSE(areas.empty());
  int held = 0, opaque = 0;
  for (int y = 0; y < land->height(); ++y) {
    for (int x = 0; x < land->width(); ++x) {
      bool in = false;
      // Testing the pixel's centre avoids doubt at shared edges, and the flag counts a pixel once
      // even if areas overlap.
      for (const Rectangle& a : areas) in = in || a.contains(x + 0.5, y + 0.5);
      // Alpha is the top byte, so comparing the whole value this way is true exactly when alpha is
      // 0xFF.
      const bool solid = land->getPixel32(x, y) >= 0xFF000000;
      opaque += solid;
      held += in;
      EXPECT_TRUE(!in || solid) << "(" << x << ", " << y << ") is not opaque";
    }
  }
  EXPECT_GT(held, opaque * 2 / 3) << "most of the opaque pixels";
  EXPECT_EQ(land->visibleBounds(), (Rectangle{0, 3, 101, 64})) << "the rows above the ragged edge are clear";
  auto spot = rt::make<BitmapData>(30, 20, true, 0);
  EXPECT_TRUE(spot->visibleBounds().isEmpty());
  spot->setPixel32(4, 15, 0x01000000);
  spot->setPixel32(20, 3, 0x80FFFFFF);
  // Both end pixels count: columns 4 to 20 make 17 and rows 3 to 15 make 13.
  EXPECT_EQ(spot->visibleBounds(), (Rectangle{4, 3, 17, 13})) << "every pixel with some alpha";
  // Scanned once per version, and again after a change.
  land->fillRect({0, 0, 101, 67}, 0x80FFFFFF);
  // fillRect replaces pixels with their alpha. Had it blended over the opaque ones, areas would
  // remain.
  EXPECT_TRUE(land->opaqueAreas().empty());
  auto solid = rt::make<BitmapData>(5, 3, false, 0);
  ASSERT_EQ(solid->opaqueAreas().size(), 1u) << "an opaque picture is one area, however small";
  EXPECT_EQ(solid->opaqueAreas()[0], solid->rect());
}

TEST(BitmapData, TilesTellClearOpaqueAndMixedSquaresOfTheCurrentPixels) {
  using Tile = BitmapData::Tile;
  // 70 × 40: squares of 32, the last column 6 wide and the last row 8 high.
  auto pic = rt::make<BitmapData>(70, 40, true, 0);
  pic->fillRect({32, 0, 32, 32}, 0xFF336699);
  pic->setPixel32(66, 5, 0x80FFFFFF);
  pic->fillRect({0, 32, 32, 8}, 0xFF000000);
  pic->setPixel32(40, 39, 0xFF000000);
  struct Case {
    int col, row;
    Tile expected;
  };
  // Squares at the right and bottom edges are judged by the pixels they really have, so (0, 1) is
  // opaque with 8 rows. Pixel (40, 39) falls in square (1, 1). Outside the 3 × 2 grid the answer
  // is Mixed, which promises neither clear nor opaque.
  const Case cases[] = {
      {0, 0, Tile::Transparent}, {1, 0, Tile::Opaque},      {2, 0, Tile::Mixed},  // a half-clear pixel
      {0, 1, Tile::Opaque},      {1, 1, Tile::Mixed},       {2, 1, Tile::Transparent},
      {3, 0, Tile::Mixed},       {-1, 0, Tile::Mixed},      {0, 2, Tile::Mixed},  // outside
  };
  for (const Case& c : cases) EXPECT_EQ(pic->tile(c.col, c.row), c.expected) << c.col << ", " << c.row;
  // These changes come after the squares were asked about, so an answer kept from before would
  // fail here.
  pic->setPixel32(3, 3, 0x01000000);
  pic->fillRect({32, 32, 32, 8}, 0xFF000000);
  EXPECT_EQ(pic->tile(0, 0), Tile::Mixed) << "a nearly clear pixel drawn since";
  EXPECT_EQ(pic->tile(1, 1), Tile::Opaque) << "filled since";
}

TEST(BitmapData, DisposeLeavesAnEmptyPictureThatIsSafeToUse) {
  auto b = rt::make<BitmapData>(4, 4, true, 0xFFFFFFFF);
  // Disposing leaves width 0: reads give 0, filling and copying from it change nothing, and a
  // second dispose is allowed. Cloning is the exception and throws.
  b->dispose();
  EXPECT_TRUE(b->disposed());
  EXPECT_EQ(b->width(), 0);
  EXPECT_EQ(b->getPixel32(0, 0), 0u);
  b->fillRect({0, 0, 4, 4}, 0xFF000000);
  auto other = rt::make<BitmapData>(2, 2, true, 0xFF00FF00);
  other->copyPixels(*b, {0, 0, 2, 2}, {0, 0});
  EXPECT_EQ(other->getPixel32(0, 0), 0xFF00FF00u);
  b->dispose();
  EXPECT_THROW((void)b->clone(), rt::Error);
}

TEST(Images, PngAndWebpRoundTrip) {
  auto pic = rt::make<BitmapData>(5, 3, true, 0);
  pic->setPixel32(0, 0, 0xFFFF0000);
  pic->setPixel32(4, 2, 0x8000FF00);
  std::string png = tempPath("round.png");
  pic->savePng(png);
  auto back = BitmapData::load(png);
  // The file goes before the checks, so a failed one leaves nothing behind.
  std::filesystem::remove(png);
  EXPECT_EQ(back->width(), 5);
  EXPECT_EQ(back->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(back->getPixel32(4, 2), 0x8000FF00u);

  // JPEG arrives through the same decoder; lossy, so only close.
  std::string jpg = tempPath("round.jpg");
  auto orange = rt::make<BitmapData>(16, 16, true, 0xFFFF8000);
  // The surface borrows the pixels without copying them, so the picture must outlive it. One row
  // is 16 pixels × 4 bytes = 64 bytes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(orange->mutablePixels().data(), 16, 16, 32, 64,
                                                      SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 95), 0);
  SDL_FreeSurface(s);
  auto fromJpg = BitmapData::load(jpg);
  std::filesystem::remove(jpg);
  EXPECT_LE(testing::channelDistance(fromJpg->getPixel32(8, 8), 0xFF8000), 6);
  EXPECT_EQ(fromJpg->getPixel32(8, 8) >> 24, 0xFFu);

  std::vector<uint8_t> webp = Webp::encode(*pic);
  auto features = Webp::getFeatures(webp);
  ASSERT_TRUE(features);
  EXPECT_EQ(features->width, 5);
  EXPECT_EQ(features->height, 3);
  EXPECT_TRUE(features->hasAlpha);
  EXPECT_EQ(features->format, 2) << "lossless";
  auto decoded = BitmapData::decode(webp, "round.webp");
  EXPECT_EQ(decoded->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(decoded->getPixel32(4, 2), 0x8000FF00u);
  EXPECT_EQ(Webp::versionText(Webp::decoderVersion()).substr(0, 2), "1.");
  EXPECT_GT(Webp::encoderVersion(), 0);
  // Bytes that are no WebP header give an empty answer, not an error.
  EXPECT_FALSE(Webp::getFeatures(std::vector<uint8_t>{1, 2, 3}));
}

// One damaged file: the name also sets its extension, and `says` is text the error must contain.
struct BadImage {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* says;
};

// The checksum PNG stores after each chunk, worked out bit by bit. 0u - (c & 1) is all ones when
// the low bit is set and 0 otherwise, so the constant is mixed in only for a set bit.
uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

TEST(Images, LosslessWebpKeepsEveryVisiblePixelAtAnyEffort) {
  // A picture with gradients, noise and partial alpha: what the fast setting must not spoil.
  auto pic = rt::make<BitmapData>(37, 23, true, 0);
  // A fixed seed gives the same noise on each run.
  uint32_t seed = 12345;
  for (int y = 0; y < pic->height(); ++y) {
    for (int x = 0; x < pic->width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      // Alpha runs from 1 to 255, never 0, because a lossless encoder may change the colour of
      // fully clear pixels and the check below compares whole values. The largest red, 36 * 7 =
      // 252, and green, 22 * 11 = 242, still fit a byte.
      const uint32_t alpha = 1 + (seed >> 24) % 255;
      pic->setPixel32(x, y, alpha << 24 | uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | ((seed >> 8) & 0xFF));
    }
  }
  // Efforts -3 and 99 lie outside WebP's 0 to 6 and must still give an exact picture.
  for (int effort : {0, 4, 6, -3, 99}) {
    auto back = BitmapData::decode(Webp::encode(*pic, 90, true, effort), "effort.webp");
    ASSERT_EQ(back->width(), pic->width());
    EXPECT_EQ(back->pixels(), pic->pixels()) << "effort " << effort;
  }
}

// The left side is taken by value, so the caller's bytes stay as they were.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Images, DamagedOrMissingFilesAreErrorsNamingTheFile) {
  std::vector<uint8_t> webp = Webp::encode(*rt::make<BitmapData>(16, 16, true, 0xFF336699), 80, false);
  std::vector<uint8_t> truncatedWebp(webp.begin(), webp.begin() + std::ptrdiff_t(webp.size() / 2));
  std::vector<uint8_t> brokenWebp = webp;
  // The first 30 bytes stay, so the file still starts as WebP and the damage lies behind that.
  for (size_t i = 30; i < brokenWebp.size(); ++i) brokenWebp[i] = uint8_t(i * 7);
  std::string pngPath = tempPath("ok.png");
  rt::make<BitmapData>(4, 4, true, 0xFF00FF00)->savePng(pngPath);
  std::ifstream in(pngPath, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(pngPath);
  // The signature and IHDR take 33 bytes, so the cut falls inside the next chunk's header.
  std::vector<uint8_t> brokenPng(png.begin(), png.begin() + 40);
  // Headers that claim more pixels than a picture may hold, with nothing behind them: refused before
  // the decoder takes the memory they ask for.
  std::vector<uint8_t> hugePng = png;  // IHDR with 20000 x 20000 and its checksum redone
  // Width is at bytes 16 to 19 and height at 20 to 23, highest byte first: 20000 becomes 00 00 4E
  // 20.
  for (int i = 0; i < 2; ++i) {
    for (int b = 0; b < 4; ++b) hugePng[size_t(16 + 4 * i + b)] = uint8_t(20000u >> (24 - 8 * b));
  }
  // The checksum covers the chunk's 4 type bytes and 13 data bytes, and is stored at byte 29. Left
  // stale, it could get the file refused for damage instead of size.
  uint32_t crc = crc32(std::span(hugePng).subspan(12, 17));
  for (int b = 0; b < 4; ++b) hugePng[size_t(29 + b)] = uint8_t(crc >> (24 - 8 * b));
  std::vector<uint8_t> hugeWebp = Webp::encode(*rt::make<BitmapData>(16, 16, true, 0xFF336699), 100, true);
  // The lossless header: 14 bits of width - 1 and 14 of height - 1 after the 0x2F signature.
  uint32_t bits = uint32_t(hugeWebp[21]) | uint32_t(hugeWebp[22]) << 8 | uint32_t(hugeWebp[23]) << 16 |
                  uint32_t(hugeWebp[24]) << 24;
  // The top four bits are kept. Since the fields hold the side minus 1, 16383 claims 16384 each
  // way.
  bits = (bits & ~0xFFFFFFFu) | 16383u | 16383u << 14;
  for (int b = 0; b < 4; ++b) hugeWebp[size_t(21 + b)] = uint8_t(bits >> (8 * b));
  // The screen size says 10 × 10 while the frame claims 40000 × 40000 (bytes 40 9C, low byte
  // first), so the frame's size has to be checked too.
  const std::vector<uint8_t> hugeGif = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0,
                                        0x2C, 0, 0, 0, 0, 0x40, 0x9C, 0x40, 0x9C, 0, 2, 2, 0x44, 0x01, 0, ';'};
  // The frame header gives height and width as EA 60, highest byte first, which is 60000.
  const std::vector<uint8_t> hugeJpg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8,
                                        0xEA, 0x60, 0xEA, 0x60, 1, 1, 0x11, 0, 0xFF, 0xD9};
  const BadImage cases[] = {
      {"huge.png", hugePng, "image too large (20000 x 20000;"},
      {"huge.webp", hugeWebp, "image too large (16384 x 16384;"},
      {"huge.gif", hugeGif, "image too large (40000 x 40000;"},
      {"huge.jpg", hugeJpg, "image too large (60000 x 60000;"},
      {"zero.png", std::vector<uint8_t>(png.begin(), png.begin() + 16) + std::vector<uint8_t>(8, 0),
       "damaged PNG image"},
      {"picture.bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}, "unknown format"},
      {"empty.png", {}, "empty image file"},
      {"noise.jpg", {1, 2, 3, 4, 5, 6, 7, 8}, "not a readable"},
      {"half.webp", truncatedWebp, "WebP"},
      {"scrambled.webp", brokenWebp, "WebP"},
      {"cut.png", brokenPng, "not a readable"},
  };
  for (const auto& c : cases) {
    std::string path = tempPath(c.name);
    writeFile(path, c.bytes);
    // Going through a real file lets the test check that the error names the full path as well as
    // the cause.
    std::string text = orv::test::errorOf([&] { (void)BitmapData::load(path); });
    EXPECT_NE(text.find(path), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ": " << text;
    std::filesystem::remove(path);
  }
  std::string missing = orv::test::errorOf([] { (void)BitmapData::load("/no/such/dir/picture.png"); });
  EXPECT_NE(missing.find("/no/such/dir/picture.png: cannot open"), std::string::npos) << missing;
}

}  // namespace
}  // namespace orv::platform
