#include "platform/sdl/SoundMixerSdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "platform/io/Files.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {

// Written by SDL_mixer's audio thread, read and cleared by the main thread. A plain C callback
// has no user data, hence the one static table.
std::atomic<bool> finished[SoundMixer::kMaxChannels];
bool deviceOpen = false;

void SDLCALL onChannelFinished(int channel) {
  if (channel >= 0 && channel < SoundMixer::kMaxChannels) finished[channel].store(true, std::memory_order_release);
}

constexpr int kFirstChannels = 64;

}  // namespace

SoundMixerSdl::SoundMixerSdl() {
  if (deviceOpen) throw rt::Error("Can't open audio: the SDL mixer is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw rt::Error(std::string("Can't open audio: ") + SDL_GetError());
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    std::string reason = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw rt::Error("Can't open audio: no OGG decoder (" + reason + ")");
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::string reason = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw rt::Error("Can't open audio: " + reason);
  }
  deviceOpen = true;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency_, &format, &channels);
  bytesPerFrame_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  for (auto& f : finished) f.store(false);
  Mix_AllocateChannels(kFirstChannels);
  slots_.resize(kFirstChannels);
  Mix_ChannelFinished(onChannelFinished);
}

SoundMixerSdl::~SoundMixerSdl() {
  shutdown();
  Mix_ChannelFinished(nullptr);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen = false;
}

rt::Ref<Sound> SoundMixerSdl::load(const std::string& path) {
  if (!Files::exists(path)) throw rt::Error("Can't load sound " + path + ": no such file");
  // The file is opened and closed here: SDL_mixer leaves a handle it was given open when it does not
  // recognise the data.
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) throw rt::Error("Can't load sound " + path + ": " + SDL_GetError());
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  std::string reason = chunk ? std::string() : std::string(Mix_GetError());
  SDL_RWclose(rw);
  if (!chunk) throw rt::Error("Can't load sound " + path + ": " + reason);
  double lengthMs = static_cast<double>(chunk->alen / static_cast<Uint32>(bytesPerFrame_)) * 1000.0 / frequency_;
  return makeSound(path, lengthMs, chunk);
}

void SoundMixerSdl::freeSound(void* data) { Mix_FreeChunk(static_cast<Mix_Chunk*>(data)); }

double SoundMixerSdl::appliedVolume(const SoundChannel& channel) const {
  if (channel.slot() < 0) return 0;
  return Mix_Volume(channel.slot(), -1) / static_cast<double>(MIX_MAX_VOLUME);
}

bool SoundMixerSdl::startChannel(SoundChannel& channel) {
  auto* chunk = static_cast<Mix_Chunk*>(soundData(*channel.sound()));
  if (!chunk) return false;
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.channel; });
  int slot = static_cast<int>(free - slots_.begin());
  if (free == slots_.end()) {
    if (slots_.size() >= static_cast<size_t>(kMaxChannels)) return false;
    size_t grown = std::min(slots_.size() * 2, static_cast<size_t>(kMaxChannels));
    Mix_AllocateChannels(static_cast<int>(grown));
    slots_.resize(grown);
  }
  Slot& s = slots_[static_cast<size_t>(slot)];
  s.channel = &channel;
  setSlot(channel, slot);
  finished[slot].store(false);

  const auto frames = static_cast<Uint32>(std::floor(channel.startPosition() * frequency_ / 1000.0));
  const Uint32 offset = std::min(frames * static_cast<Uint32>(bytesPerFrame_), chunk->alen);
  if (offset >= chunk->alen) {
    // Nothing left to play: the channel completes at the next update, as the offscreen one does.
    finished[slot].store(true);
    return true;
  }
  Mix_Chunk* toPlay = chunk;
  if (offset > 0) {
    s.part = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
    toPlay = s.part;
  }
  applyTransform(channel);
  if (!toPlay || Mix_PlayChannel(slot, toPlay, channel.loops()) < 0) {
    freeSlot(slot);
    setSlot(channel, -1);
    return false;
  }
  return true;
}

void SoundMixerSdl::haltChannel(SoundChannel& channel) {
  const int slot = channel.slot();
  if (slot < 0) return;
  // SDL_mixer runs the finished callback inside HaltChannel, under its audio lock; clearing the
  // flag afterwards makes sure a stopped channel never reports a completion.
  Mix_HaltChannel(slot);
  finished[slot].store(false);
  freeSlot(slot);
}

void SoundMixerSdl::releaseChannel(SoundChannel& channel) {
  if (channel.slot() >= 0) freeSlot(channel.slot());
}

void SoundMixerSdl::freeSlot(int slot) {
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (s.part) Mix_FreeChunk(s.part);
  s = Slot{};
}

void SoundMixerSdl::applyTransform(SoundChannel& channel) {
  const int slot = channel.slot();
  if (slot < 0) return;
  const SoundTransform& t = channel.transform();
  Mix_Volume(slot, static_cast<int>(std::lround(t.playedVolume() * MIX_MAX_VOLUME)));
  const double pan = t.playedPan();
  auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1.0 - pan)));
  auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1.0 + pan)));
  Mix_SetPanning(slot, left, right);
}

void SoundMixerSdl::collectFinished(std::vector<rt::Ref<SoundChannel>>& out) {
  const size_t first = out.size();
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].channel && finished[i].exchange(false, std::memory_order_acquire))
      out.emplace_back(slots_[i].channel);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const auto& a, const auto& b) { return a->sequence() < b->sequence(); });
}

}  // namespace orv::platform
