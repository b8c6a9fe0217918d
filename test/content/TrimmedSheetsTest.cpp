// A picture stored trimmed keeps only each frame's visible box in its file; cut by the game's own
// reader, every frame must show exactly what was drawn, in its place within the frame box.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Picture.h"
#include "Sheets.h"
#include "framework/resources/Frame.h"
#include "framework/resources/Frames.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Error.h"

namespace orv {
namespace {

using tools::content::Picture;
using tools::content::Sheets;

constexpr int kFrames = 3, kWidth = 40, kHeight = 30;

/// Three frames of 40 x 30: a block that moves and grows, half see-through in the last frame, and a
/// nearly clear pixel off its lower right corner that trimming must keep. With `emptyMiddle` the
/// middle frame draws nothing.
Picture threeFrames(int hold, bool emptyMiddle) {
  Picture p;
  p.name = "test/trimmed";
  p.file = "webp/test/trimmed.webp";
  p.descriptor = "webp/test/trimmed.json";
  p.frameWidth = kWidth;
  p.frameHeight = kHeight;
  p.columns = kFrames;
  p.trim = true;
  p.hold = hold;
  p.painter = [emptyMiddle](cairo_t* cr, double, double, double t) {
    const int k = static_cast<int>(std::lround(t * kFrames));
    if (emptyMiddle && k == 1) return;
    cairo_set_source_rgba(cr, 0.2 + 0.3 * k, 0.5, 0.1, k == 2 ? 0.5 : 1);
    cairo_rectangle(cr, 3 + 7 * k, 2 + 5 * k, 11 + k, 9);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.02);
    cairo_rectangle(cr, 15 + 8 * k, 11 + 5 * k, 1, 1);
    cairo_fill(cr);
  };
  return p;
}

TEST(TrimmedSheets, EachFrameCutFromTheTrimmedFileShowsWhatWasDrawn) {
  struct Case {
    const char* what;
    int hold;
    bool emptyMiddle;
  };
  for (const Case& c : {Case{"each frame shown once", 1, false}, Case{"each frame held for two", 2, false},
                        Case{"a frame that draws nothing", 1, true}}) {
    SCOPED_TRACE(c.what);
    const Picture p = threeFrames(c.hold, c.emptyMiddle);
    const Sheets::Image sheet = Sheets::render(p);
    const auto [file, descriptor] = Sheets::trimmed(p, sheet);
    EXPECT_LT(file.width * file.height, sheet.width * sheet.height / 2) << "the margins are cut away";

    auto bitmap = rt::make<platform::BitmapData>(file.width, file.height, true, 0);
    bitmap->mutablePixels() = file.pixels;
    bitmap->markChanged();
    const rt::Value cut = resources::Frames::makeFrames(platform::Json::parse(descriptor, "trimmed.json"), bitmap);
    ASSERT_NE(cut.array(), nullptr);
    ASSERT_EQ(cut.array()->size(), size_t(kFrames * c.hold));
    for (int shown = 0; shown < kFrames * c.hold; ++shown) {
      const auto* f = cut.array()->items()[size_t(shown)].as<resources::Frame>();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->width, kWidth);
      EXPECT_EQ(f->height, kHeight);
      const int drawn = shown / c.hold;
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t expected = sheet.pixels[size_t(y) * size_t(sheet.width) + size_t(drawn * kWidth + x)];
          const double u = x - f->trimLeft, v = y - f->trimTop;
          const bool stored = u >= 0 && v >= 0 && u < f->trimWidth && v < f->trimHeight;
          const uint32_t actual =
              stored ? file.pixels[size_t(f->atlasTop + v) * size_t(file.width) + size_t(f->atlasLeft + u)] : 0;
          if (actual != expected) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "frame " << shown;
    }
  }
}

TEST(TrimmedSheets, OnlyAGridPictureWithADescriptorIsStoredTrimmed) {
  Picture noDescriptor = threeFrames(1, false);
  noDescriptor.descriptor.clear();
  Picture cells = threeFrames(1, false);
  cells.cells.push_back({});
  for (const Picture* p : {&noDescriptor, &cells}) {
    EXPECT_THROW((void)Sheets::trimmed(*p, Sheets::render(*p)), rt::Error);
  }
}

}  // namespace
}  // namespace orv
