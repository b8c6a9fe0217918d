#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/display/BitmapData.h"

namespace orv::test {

/// How far two pictures of one size lie apart, colour channels only.
struct ImageDifference {
  bool sameSize = false;
  /// The mean absolute difference over every colour channel of every pixel, 0 to 255.
  double meanDelta = 0;
  /// The share of pixels whose largest channel difference exceeds the tolerance given.
  double differingShare = 0;
};

/// Compares a rendered picture with a reference; `tolerance` is the largest channel difference a
/// pixel may have and still count as equal (anti-aliasing and scaling leave small ones).
inline ImageDifference compareImages(const platform::BitmapData& actual, const platform::BitmapData& expected,
                                     int tolerance = 24) {
  ImageDifference d;
  if (actual.width() != expected.width() || actual.height() != expected.height()) return d;
  d.sameSize = true;
  const int w = actual.width(), h = actual.height();
  if (w == 0 || h == 0) return d;
  double sum = 0;
  long differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = actual.getPixel(x, y), b = expected.getPixel(x, y);
      int largest = 0;
      for (int shift : {0, 8, 16}) {
        const int delta = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        sum += delta;
        largest = std::max(largest, delta);
      }
      if (largest > tolerance) ++differing;
    }
  d.meanDelta = sum / (3.0 * w * h);
  d.differingShare = double(differing) / (double(w) * h);
  return d;
}

/// Checks a render against a committed reference PNG, `reference` being a path below the source
/// folder (ORV_SOURCE_DIR). Pixels whose colour channels differ by more than `channelTolerance`
/// count as different; the render matches while they are at most `maxShare` of all pixels. A
/// mismatch saves the render below the build folder (ORV_BUILD_DIR) and names both files. With
/// ORV_UPDATE_REFERENCES set, the render replaces the reference instead.
inline ::testing::AssertionResult matchesReference(const platform::BitmapData& shot, const std::string& reference,
                                                   int channelTolerance = 8, double maxShare = 0.005) {
  auto under = [](const char* variable, const std::string& rel) {
    const char* root = std::getenv(variable);
    return std::string(root && *root ? root : ".") + "/" + rel;
  };
  const std::string expectedPath = under("ORV_SOURCE_DIR", reference);
  if (std::getenv("ORV_UPDATE_REFERENCES")) {
    shot.savePng(expectedPath);
    return ::testing::AssertionSuccess() << "reference rewritten: " << expectedPath;
  }
  if (!std::filesystem::exists(expectedPath)) return ::testing::AssertionFailure() << "no reference image " << expectedPath;
  auto expected = platform::BitmapData::load(expectedPath);
  if (expected->width() != shot.width() || expected->height() != shot.height())
    return ::testing::AssertionFailure() << "the render is " << shot.width() << " x " << shot.height() << ", the reference "
                                         << expected->width() << " x " << expected->height();
  long off = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const uint32_t a = shot.getPixel32(x, y), b = expected->getPixel32(x, y);
      int d = 0;
      for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
      off += d > channelTolerance;
    }
  }
  const long allowed = static_cast<long>(maxShare * shot.width() * shot.height());
  if (off <= allowed) return ::testing::AssertionSuccess();
  const std::string actual = under("ORV_BUILD_DIR", std::filesystem::path(reference).filename().replace_extension("").string() + "-actual.png");
  shot.savePng(actual);
  return ::testing::AssertionFailure() << off << " pixels differ from " << expectedPath << " (at most " << allowed
                                       << " may); this render is in " << actual;
}

}  // namespace orv::test
