// Sound: opening a 3-minute music track ready to play on the SDL_mixer back end (dummy driver),
// streamed as the game does it (arg 1) beside decoding it whole (arg 0), with the heap bytes the
// loaded track keeps; and one second of frames with 32 overlapping sound effects playing through
// a player on the offscreen mixer (fragments following their player, completions, frame routines).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "framework/Entity.h"
#include "framework/resources/Resources.h"
#include "framework/resources/Sounds.h"
#include "platform/io/Files.h"
#include "platform/media/SoundEncoder.h"
#include "platform/media/SoundMixer.h"
#include "platform/sdl/SoundMixerSdl.h"
#include "runtime/Error.h"
#include "support/BenchProgram.h"

namespace orv::resources {
namespace {

constexpr double kTrackSeconds = 180;

/// A folder with a 3-minute stereo track of chords and noise (so the encoder spends a music-like
/// bitrate on it) and a 2-second effect, made once and removed at exit.
struct SoundFolder {
  SoundFolder() {
    path = (std::filesystem::temp_directory_path() / ("orv-bench-sound-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
    const int rate = 44100;
    std::vector<float> samples(static_cast<size_t>(kTrackSeconds * rate));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (size_t i = 0; i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double chord = 110.0 * (1 + static_cast<int>(t / 2) % 4);
      samples[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * chord * t) + 0.1 * std::sin(2 * M_PI * chord * 1.5 * t) +
                                      0.05 * std::sin(2 * M_PI * chord * 4.01 * t)) +
                   noise(random);
    }
    platform::Files::writeBytes(path + "/track.ogg", platform::SoundEncoder::encode(samples, rate, 2));
    trackFileBytes = static_cast<double>(std::filesystem::file_size(path + "/track.ogg"));
    platform::SoundEncoder::writeTone(path + "/effect.ogg", {.seconds = 2});
  }
  ~SoundFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
  double trackFileBytes = 0;
};

SoundFolder& folder() {
  static SoundFolder f;
  return f;
}

/// Heap bytes in use, small blocks and mapped ones alike.
size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_LoadMusicTrack(benchmark::State& state) {
  const std::string track = folder().path + "/track.ogg";
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const bool streamed = state.range(0) == 1;
  try {
    platform::SoundMixer::install(std::make_unique<platform::SoundMixerSdl>(streamed ? 10 : 1e9));
  } catch (const rt::Error& e) {
    state.SkipWithError(e.text().c_str());
    return;
  }
  double kept = 0;
  for (auto _ : state) {
    const size_t before = heapInUse();
    auto sound = platform::Sound::fromFile(track);
    // Ready to play: the first playback opens (streamed) or points into (decoded) the track.
    auto channel = sound->play();
    channel->stop();
    kept += static_cast<double>(heapInUse() - before);
    benchmark::DoNotOptimize(sound);
  }
  platform::SoundMixer::install(nullptr);
  state.counters["resident_bytes"] = kept / static_cast<double>(state.iterations());
  state.counters["file_bytes"] = folder().trackFileBytes;
  // The CSV report needs every counter in every row.
  state.counters["channels"] = 1;
  state.SetLabel(streamed ? "streamed" : "decoded whole");
}
BENCHMARK(BM_LoadMusicTrack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Mix32Channels(benchmark::State& state) {
  bench::Program program;
  auto loader = Resources::make(rt::record({{"urlPrefix", folder().path + "/"}, {"defaultExtension", "ogg"}}));
  auto player = Entity::create<Sounds>(rt::record({{"resources", Value(loader)}, {"volume", 0.8}}));
  player->bookSound(Value("effect"));
  auto& mixer = platform::SoundMixer::current();
  size_t playing = 0;
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i)
      player->playSound(rt::record({{"name", "effect"}, {"delay", i / 64.0}, {"volume", 0.5 + i / 64.0}}));
    for (int frame = 0; frame < 60; ++frame) {
      program.clock.advanceBy(1.0 / 60.0);
      mixer.update();
      program.object().backend().dispatchEnterFrame();
    }
    state.PauseTiming();
    playing = mixer.channels().size();
    player->call(ORV_SYM("forceDrop"), Value());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 32 * 60);
  // Channels still playing at the end of the second: all 32 overlap.
  state.counters["channels"] = static_cast<double>(playing);
  state.counters["resident_bytes"] = 0;
  state.counters["file_bytes"] = 0;
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv::resources

BENCHMARK_MAIN();
