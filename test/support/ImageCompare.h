#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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

}  // namespace orv::test
