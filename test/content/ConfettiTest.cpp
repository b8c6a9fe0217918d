// The results dialog's confetti loops its sequence for as long as the dialog is open: from one
// picture to the next, and from the last back to the first, every piece must drift and tumble a
// little, never jump to a new scatter or pop in and out.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Picture.h"
#include "Sheets.h"

namespace orv {
namespace {

using tools::content::Picture;
using tools::content::Sheets;

/// One frame's alpha, 0 to 255, row by row.
struct Frame {
  int w = 0, h = 0;
  std::vector<int> alpha;
  [[nodiscard]] int at(int x, int y) const { return alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

/// Every frame of a sequence in parts, in playing order, drawn as the generator draws its files.
std::vector<Frame> draw(const std::string& name) {
  std::vector<Frame> frames;
  for (const Picture& p : tools::content::sequencePictures(name)) {
    const Sheets::Image sheet = Sheets::render(p);
    for (int k = 0; k < p.frames(); ++k) {
      Frame f{p.frameWidth, p.frameHeight, {}};
      const int x0 = (k % p.columns) * f.w, y0 = (k / p.columns) * f.h;
      for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
          f.alpha.push_back(static_cast<int>(
              sheet.pixels[static_cast<size_t>(y0 + y) * static_cast<size_t>(sheet.width) + static_cast<size_t>(x0 + x)] >> 24));
      frames.push_back(std::move(f));
    }
  }
  return frames;
}

constexpr int kClear = 128, kFaint = 5;
/// How far a piece may travel from one picture to the next, in pixels, tumbling included.
constexpr int kStep = 6;
/// How far the search for a piece's earlier place goes.
constexpr int kSearch = 12;

/// The farthest any clearly shown pixel of `to` lies from a pixel of `from` that shows at all, or
/// kSearch + 1 when one has none within kSearch: how far the pieces moved, or that one popped up.
double farthestMove(const Frame& from, const Frame& to) {
  double farthest = 0;
  for (int y = 0; y < to.h; ++y)
    for (int x = 0; x < to.w; ++x) {
      if (to.at(x, y) < kClear) continue;
      double nearest = kSearch + 1;
      for (int dy = -kSearch; dy <= kSearch; ++dy)
        for (int dx = -kSearch; dx <= kSearch; ++dx) {
          const int fx = x + dx, fy = y + dy;
          if (fx < 0 || fy < 0 || fx >= from.w || fy >= from.h || from.at(fx, fy) < kFaint) continue;
          nearest = std::min(nearest, std::hypot(dx, dy));
        }
      farthest = std::max(farthest, nearest);
    }
  return farthest;
}

int changedPixels(const Frame& a, const Frame& b) {
  int changed = 0;
  for (size_t i = 0; i < a.alpha.size(); ++i) changed += std::abs(a.alpha[i] - b.alpha[i]) > kFaint;
  return changed;
}

TEST(Confetti, EveryPieceDriftsALittleFromOnePictureToTheNextAndTheLastLeadsIntoTheFirst) {
  for (const char* name : {"interface/win/confetti1", "interface/win/confetti2"}) {
    SCOPED_TRACE(name);
    const std::vector<Frame> frames = draw(name);
    ASSERT_GE(frames.size(), 10U) << "the dialog starts its clips at frames 0 to 9";
    double farthest = 0;
    size_t farthestFrom = 0;
    int leastChanged = INT_MAX;
    for (size_t k = 0; k < frames.size(); ++k) {
      const Frame& now = frames[k];
      const Frame& next = frames[(k + 1) % frames.size()];
      // Both ways: a piece neither appears nor vanishes, nor stands far from where it was.
      const double move = std::max(farthestMove(now, next), farthestMove(next, now));
      if (move > farthest) {
        farthest = move;
        farthestFrom = k;
      }
      leastChanged = std::min(leastChanged, changedPixels(now, next));
    }
    EXPECT_LE(farthest, kStep) << "a piece jumps, pops up or vanishes after frame " << farthestFrom << " of "
                               << frames.size() << (farthest > kSearch ? " (nothing near it before)" : "");
    EXPECT_GT(leastChanged, 100) << "the pieces stand still between two frames";
  }
}

}  // namespace
}  // namespace orv
