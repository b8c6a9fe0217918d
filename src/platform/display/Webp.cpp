/*
 * Wraps libwebp for reading and writing pictures held as 32-bit ARGB words. Decoding checks the
 * header first, then has libwebp write straight into the new picture's pixels. Encoding configures
 * libwebp, imports the pixels and collects the output in a memory writer, whose bytes are then
 * copied into a vector. Failures in decoding and encoding are thrown as rt::Error, while the
 * feature query answers with an empty optional.
 */
#include "platform/display/Webp.h"

#include <algorithm>

#include <webp/decode.h>
#include <webp/encode.h>

#include "platform/display/BitmapData.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {

const char* statusText(VP8StatusCode s) {
  switch (s) {
    case VP8_STATUS_OK:
      return "ok";
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "damaged data";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
      return "suspended";
    case VP8_STATUS_USER_ABORT:
      return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "truncated data";
  }
  return "unknown error";
}

}  // namespace

// Only the header is parsed, so a file with damaged pixel data can still yield its features.
std::optional<WebpFeatures> Webp::getFeatures(std::span<const uint8_t> bytes) {
  WebPBitstreamFeatures f;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &f) != VP8_STATUS_OK) return std::nullopt;
  return WebpFeatures{f.width, f.height, f.has_alpha != 0, f.has_animation != 0, f.format};
}

rt::Ref<BitmapData> Webp::decodeARGB(std::span<const uint8_t> bytes, std::string_view name) {
  WebPBitstreamFeatures f;
  VP8StatusCode s = WebPGetFeatures(bytes.data(), bytes.size(), &f);
  if (s != VP8_STATUS_OK) throw rt::Error(std::string(name) + ": not a WebP image (" + statusText(s) + ")");
  if (f.has_animation) throw rt::Error(std::string(name) + ": animated WebP images are not supported");
  // Checked before the picture is made, since the dimensions come from the file.
  BitmapData::checkDecodedSize(f.width, f.height, name, "WebP");
  auto bmp = rt::make<BitmapData>(f.width, f.height, true, 0);
  auto& px = bmp->mutablePixels();
  // B, G, R, A bytes are the little-endian 0xAARRGGBB words the picture holds.
  uint8_t* out = WebPDecodeBGRAInto(bytes.data(), bytes.size(), reinterpret_cast<uint8_t*>(px.data()), px.size() * 4,
                                    f.width * 4);
  if (!out) throw rt::Error(std::string(name) + ": damaged WebP image (the pixel data cannot be decoded)");
  bmp->markChanged();
  return bmp;
}

std::vector<uint8_t> Webp::encode(const BitmapData& image, float quality, bool lossless, int effort) {
  const auto& px = image.pixels();
  if (px.empty()) throw rt::Error("Cannot encode a disposed picture as WebP");
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) throw rt::Error("WebP encoder version mismatch");
  config.lossless = lossless ? 1 : 0;
  // For lossless output libwebp reads quality as effort too; 70 is its own default.
  config.quality = lossless ? (effort <= 0 ? 0.0F : 70.0F) : std::clamp(quality, 0.0F, 100.0F);
  // An effort outside 0..6 is brought to the nearer end, so 9 becomes 6.
  config.method = std::clamp(effort, 0, 6);
  // libwebp has allocated nothing yet, so throwing here needs no cleanup.
  if (!WebPValidateConfig(&config)) throw rt::Error("WebP encoding failed: invalid settings");
  // Keeps the imported pixels in ARGB; otherwise libwebp would convert them to YUV, which loses
  // colour detail even for lossless output.
  picture.use_argb = 1;
  picture.width = image.width();
  picture.height = image.height();
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const auto* data = reinterpret_cast<const uint8_t*>(px.data());
  // A failed import skips the encoder. The picture and the writer's buffer have to be freed
  // whether or not this succeeds.
  const bool ok = WebPPictureImportBGRA(&picture, data, image.width() * 4) && WebPEncode(&config, &picture);
  const int error = picture.error_code;
  WebPPictureFree(&picture);
  if (!ok) {
    WebPMemoryWriterClear(&writer);
    throw rt::Error("WebP encoding failed (libwebp error " + std::to_string(error) + ")");
  }
  // The buffer belongs to libwebp, so its bytes are copied out before it is cleared.
  std::vector<uint8_t> result(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  return result;
}

int Webp::decoderVersion() { return WebPGetDecoderVersion(); }
int Webp::encoderVersion() { return WebPGetEncoderVersion(); }

// Each part takes one byte, so 0x010302 gives 1.3.2.
std::string Webp::versionText(int v) {
  return std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

}  // namespace orv::platform
