#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Output.h"
#include "Picture.h"

namespace orv::tools::content {

/// Turns pictures into files: draws every frame into one sheet, encodes it (lossless WebP through
/// our binding, or JPEG for names that end in ".jpg") and writes the JSON descriptor beside it.
class Sheets {
 public:
  /// The sheet of a picture as non-premultiplied 0xAARRGGBB pixels, row by row.
  struct Image {
    /// A box of pixels, (x, y) its top-left corner.
    struct Area {
      int x = 0, y = 0, width = 0, height = 0;
    };

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    /// Within `within` (clipped to the image), the smallest box holding every pixel whose alpha is
    /// at least `minAlpha`, relative to the corner of `within`; of no width when there is none.
    [[nodiscard]] Area bounds(const Area& within, uint32_t minAlpha) const;
  };

  /// Draws the whole sheet of `p`.
  [[nodiscard]] static Image render(const Picture& p);
  /// The descriptor text of `p` (grid or atlas form), or empty when it has none.
  [[nodiscard]] static std::string descriptor(const Picture& p);
  /// The file and descriptor of a picture stored trimmed (`Picture::trim`), cut from its drawn sheet.
  [[nodiscard]] static std::pair<Image, std::string> trimmed(const Picture& p, const Image& sheet);
  /// Every line of text drawn into `p`, frame by frame (drawn on a recording, never rasterised).
  [[nodiscard]] static std::vector<std::string> texts(const Picture& p);
  /// Draws, encodes and writes `p` and its descriptor.
  static void write(const Picture& p, Output& out);

  [[nodiscard]] static std::vector<uint8_t> encodeWebp(const Image& image, bool lossless = true);
  [[nodiscard]] static std::vector<uint8_t> encodeJpeg(const Image& image, const std::string& name);
  [[nodiscard]] static std::vector<uint8_t> encodePng(const Image& image, const std::string& name);
};

}  // namespace orv::tools::content
