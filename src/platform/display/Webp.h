#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Object.h"

namespace orv::platform {

class BitmapData;

/// What a WebP file says about itself before it is decoded.
struct WebpFeatures {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  bool hasAnimation = false;
  /// 0 mixed or unknown, 1 lossy, 2 lossless (libwebp's numbering).
  int format = 0;
};

/// Our binding of libwebp: image features, decoding into ARGB pictures, encoding and version queries.
class Webp {
 public:
  /// The header's information, or nothing when the bytes are not a WebP image.
  [[nodiscard]] static std::optional<WebpFeatures> getFeatures(std::span<const uint8_t> bytes);
  /// Decodes into a new picture; a damaged image throws `rt::Error` naming `name`.
  [[nodiscard]] static rt::Ref<BitmapData> decodeARGB(std::span<const uint8_t> bytes, std::string_view name);
  /// Encodes a picture; `quality` 0..100 for lossy output, ignored when `lossless`. `effort` 0..6
  /// trades encoding time for size (libwebp's method; 4 is its default, 0 the fastest).
  [[nodiscard]] static std::vector<uint8_t> encode(const BitmapData& image, float quality = 90, bool lossless = true,
                                                   int effort = 4);
  /// Library versions as 0xMMmmpp numbers.
  [[nodiscard]] static int decoderVersion();
  [[nodiscard]] static int encoderVersion();
  /// A version number as "major.minor.patch".
  [[nodiscard]] static std::string versionText(int version);
};

}  // namespace orv::platform
