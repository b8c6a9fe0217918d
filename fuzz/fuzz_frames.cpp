// Feeds arbitrary bytes to the sprite-sheet library as a sheet descriptor (grid or atlas form) and
// as a layout table. Besides crashes it checks that a descriptor cuts exactly as many frames as
// the library counts for it, that every frame it cuts keeps pixels inside the sheet and inside its
// own box, and that every lookup either answers or fails with a plain error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/closures/Pin.h"
#include "framework/resources/Frames.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace {

using orv::rt::Ref;
using orv::rt::Value;

const Ref<orv::platform::BitmapData>& sheet() {
  static const Ref<orv::platform::BitmapData> image = orv::rt::make<orv::platform::BitmapData>(37, 23);
  return image;
}

void cut(const Value& descriptor) {
  try {
    int counted = orv::resources::Frames::countFrames(descriptor);
    Value frames = orv::resources::Frames::makeFrames(descriptor, sheet());
    if (!frames.isArray() || static_cast<int>(frames.array()->size()) != counted) __builtin_trap();
    const double W = sheet()->width(), H = sheet()->height(), slack = 1e-3;
    for (const Value& v : frames.array()->items()) {
      auto* f = v.as<orv::resources::Frame>();
      if (!f || !(f->width > 0 && f->height > 0 && f->trimWidth > 0 && f->trimHeight > 0) ||
          !(f->atlasLeft >= -slack && f->atlasTop >= -slack && f->atlasLeft + f->trimWidth <= W + slack &&
            f->atlasTop + f->trimHeight <= H + slack) ||
          !(f->trimLeft >= -slack && f->trimTop >= -slack && f->trimLeft + f->trimWidth <= f->width + slack &&
            f->trimTop + f->trimHeight <= f->height + slack)) {
        __builtin_trap();
      }
    }
  } catch (const orv::rt::Error&) {
  }
}

/// Every top-level name of the table looked up in a library whose images "a" and "b" are cached
/// and whose other files are missing (a folder that does not exist).
void lookUpAll(const Value& layouts) {
  if (!layouts.isTree()) return;
  auto pinned = [] { return Value(orv::closures::LockPin::make(Value(orv::closures::Pin::make(Value(sheet()))))); };
  auto images = orv::resources::Resources::make(orv::rt::record(
      {{"urlPrefix", "/nonexistent-orv-fuzz/"}, {"resources", orv::rt::record({{"a", pinned()}, {"b", pinned()}})}}));
  auto library = orv::resources::Frames::make(orv::rt::record(
      {{"resources", Value(images)}, {"layouts", layouts}, {"layoutResources", Value()}}));
  std::vector<orv::rt::Sym> names;
  for (const auto& e : layouts.dict()->entries()) names.push_back(e.key);
  for (orv::rt::Sym name : names) {
    try {
      Value check = Value(orv::rt::fn([](Value v) {
        auto* seq = v.as<orv::resources::FrameSequence>();
        if (!seq) __builtin_trap();
        for (int i = 0; i < seq->get_length() && i < 64; ++i) (void)seq->frame(i);
      }));
      library->lookup(name.str(), check)->drop();
    } catch (const orv::rt::Error&) {
    }
  }
  library->compact();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    orv::rt::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  Value parsed;
  try {
    parsed = orv::platform::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const orv::rt::Error&) {
    return 0;
  }
  cut(parsed);
  lookUpAll(parsed);
  return 0;
}
