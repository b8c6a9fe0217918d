// Resources: decoding a 1024 × 1024 lossy WebP sheet through the loader (file read, decode into the
// picture's own pixel order, cache pin, release) beside libwebp's own decode of the same bytes,
// which is the floor; and the cost of looking up a sequence the frames library has cached.
#include <benchmark/benchmark.h>
#include <webp/decode.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/display/Webp.h"
#include "runtime/Trace.h"

namespace orv::resources {
namespace {

/// A sheet with smooth shapes and fine detail, so the lossy encoder has real work to undo.
std::vector<uint8_t> lossySheet1024() {
  platform::BitmapData image(1024, 1024, true, 0);
  auto& px = image.mutablePixels();
  for (int y = 0; y < 1024; ++y) {
    for (int x = 0; x < 1024; ++x) {
      auto r = static_cast<uint32_t>(128 + 127 * std::sin(x * 0.05) * std::cos(y * 0.03));
      auto g = static_cast<uint32_t>((x ^ y) & 0xFF);
      auto b = static_cast<uint32_t>((x * 7 + y * 13) % 256);
      uint32_t a = ((x / 64 + y / 64) % 5 == 0) ? 0 : 255;
      px[size_t(y) * 1024 + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  image.markChanged();
  return platform::Webp::encode(image, 80, false);
}

/// A folder holding the sheet, removed at the end.
struct SheetFolder {
  SheetFolder() {
    path = (std::filesystem::temp_directory_path() / ("orv-bench-resources-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
    bytes = lossySheet1024();
    platform::Files::writeBytes(path + "/sheet.webp", bytes);
    // The loader traces every release; the measurement leaves it out.
    rt::setTraceSink([](std::string_view, int, std::string_view) {});
  }
  ~SheetFolder() {
    rt::setTraceSink({});
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
  std::vector<uint8_t> bytes;
};

void BM_DecodeWebp1024(benchmark::State& state) {
  SheetFolder folder;
  auto loader = Resources::make(rt::record({{"urlPrefix", folder.path + "/"}, {"defaultExtension", "webp"}}));
  for (auto _ : state) {
    Value image;
    HookRef hold = loader->lookup("sheet", Value(rt::fn([&image](Value v) { image = v; })));
    benchmark::DoNotOptimize(image.object());
    // Dropping the only hold disposes the picture, so the next lookup reads and decodes again.
    hold->drop();
  }
  state.counters["file_bytes"] = static_cast<double>(folder.bytes.size());
}
BENCHMARK(BM_DecodeWebp1024)->Unit(benchmark::kMillisecond);

void BM_LibwebpDecode1024(benchmark::State& state) {
  SheetFolder folder;
  for (auto _ : state) {
    int w = 0, h = 0;
    uint8_t* out = WebPDecodeBGRA(folder.bytes.data(), folder.bytes.size(), &w, &h);
    benchmark::DoNotOptimize(out);
    WebPFree(out);
  }
  state.counters["file_bytes"] = static_cast<double>(folder.bytes.size());
}
BENCHMARK(BM_LibwebpDecode1024)->Unit(benchmark::kMillisecond);

void BM_FramesLookupCached(benchmark::State& state) {
  auto image = rt::make<platform::BitmapData>(256, 64);
  // The sheet is already in the loader's cache, so the library cuts it at once.
  auto images = Resources::make(rt::record(
      {{"resources", rt::record({{"walk", Value(closures::LockPin::make(Value(closures::Pin::make(Value(image)))))}})}}));
  auto frames = Frames::make(rt::record({{"resources", Value(images)},
                                         {"layouts", rt::record({{"walk", rt::record({{"columns", 8}, {"rows", 2}})}})},
                                         {"layoutResources", Value()}}));
  HookRef first = frames->lookup("walk", Value());
  std::string name = "walk";
  for (auto _ : state) {
    HookRef hook = frames->lookup(name, Value());
    hook->drop();
  }
  first->drop();
}
BENCHMARK(BM_FramesLookupCached);

}  // namespace
}  // namespace orv::resources

BENCHMARK_MAIN();
