#include "platform/sdl/SoundMixerSdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/System.h"
#include "platform/media/OggMemory.h"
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

/// What a sound of this back end holds: its decoded PCM, or (streamed) its compressed file.
struct SdlSound {
  Mix_Chunk* chunk = nullptr;
  std::vector<uint8_t> file;
};


/// One playback of a streamed sound: its own decoder, so any number may play one file at once.
/// Opened on the main thread; read only by the audio thread while its channel plays; freed on the
/// main thread after the channel has been halted (which ends the effect).
struct VorbisStream {
  OggMemorySource source;
  OggVorbis_File file{};
  bool open = false;
  SDL_AudioStream* converter = nullptr;
  ogg_int64_t startFrame = 0;
  int loopsLeft = 0;
  bool flushed = false;

  ~VorbisStream() {
    if (converter) SDL_FreeAudioStream(converter);
    if (open) ov_clear(&file);
  }
};

/// The channel effect of a streamed playback: replaces the carrier's silence with decoded audio,
/// converted to the device's format. Runs on the audio thread.
void SDLCALL streamEffect(int channel, void* stream, int len, void* udata) {
  auto* s = static_cast<VorbisStream*>(udata);
  auto* out = static_cast<Uint8*>(stream);
  int need = len;
  char pcm[4096];
  while (need > 0) {
    const int got = SDL_AudioStreamGet(s->converter, out, need);
    if (got > 0) {
      out += got;
      need -= got;
      continue;
    }
    if (got < 0 || s->flushed) break;
    int section = 0;
    const long n = ov_read(&s->file, pcm, sizeof pcm, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
    if (n > 0) {
      SDL_AudioStreamPut(s->converter, pcm, static_cast<int>(n));
    } else if (n == OV_HOLE) {
      continue;
    } else if (n == 0 && s->loopsLeft > 0 && ov_pcm_seek(&s->file, s->startFrame) == 0) {
      --s->loopsLeft;
    } else {
      // The end, or a decoding error: what is left in the converter still plays.
      SDL_AudioStreamFlush(s->converter);
      s->flushed = true;
    }
  }
  if (need > 0) {
    std::memset(out, 0, static_cast<size_t>(need));
    if (s->flushed && channel >= 0 && channel < SoundMixer::kMaxChannels)
      finished[channel].store(true, std::memory_order_release);
  }
}

Uint8 silence[4096];

// The lines ALSA reported while they were held, and the lock for them: SDL's device detection may
// report from its own thread.
std::mutex alsaMutex;
std::vector<std::string> alsaLines;

/// Formats a report as ALSA's default handler prints it, and keeps it.
void holdAlsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string out = std::string("ALSA lib ") + file + ":" + std::to_string(line) + ":(" + function + ") " + text;
  if (err != 0) out += std::string(": ") + snd_strerror(err);
  const std::lock_guard<std::mutex> lock(alsaMutex);
  alsaLines.push_back(std::move(out));
}

}  // namespace

AlsaLinesHeld::AlsaLinesHeld() {
  {
    const std::lock_guard<std::mutex> lock(alsaMutex);
    alsaLines.clear();
  }
  snd_lib_error_set_handler(&holdAlsaLine);
}

AlsaLinesHeld::~AlsaLinesHeld() {
  // ALSA's own handler again, for whatever it reports later.
  snd_lib_error_set_handler(nullptr);
  const std::lock_guard<std::mutex> lock(alsaMutex);
  alsaLines.clear();
}

void AlsaLinesHeld::print() {
  std::vector<std::string> lines;
  {
    const std::lock_guard<std::mutex> lock(alsaMutex);
    lines.swap(alsaLines);
  }
  for (const std::string& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
}

SoundMixerSdl::SoundMixerSdl(double streamFromSeconds) : streamFromSeconds_(streamFromSeconds) {
  if (deviceOpen) throw rt::Error("Can't open audio: the SDL mixer is already open");
  // Without a sound card ALSA prints a dozen lines of its own for one attempt; the failure is
  // reported in the error instead. A device that opens shows them as ALSA would.
  AlsaLinesHeld alsa;
  // The sound server lists the game's stream under the application's file name rather than the
  // library's default, unless the user named it.
  const std::string& file = System::packageInfo().file;
  if (!file.empty()) SDL_SetHint(SDL_HINT_APP_NAME, file.c_str());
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
  alsa.print();
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency_, &format, &channels);
  bytesPerFrame_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  format_ = format;
  deviceChannels_ = channels;
  carrier_ = Mix_QuickLoad_RAW(silence, sizeof silence);
  for (auto& f : finished) f.store(false);
  Mix_AllocateChannels(kFirstChannels);
  slots_.resize(kFirstChannels);
  Mix_ChannelFinished(onChannelFinished);
}

SoundMixerSdl::~SoundMixerSdl() {
  shutdown();
  Mix_ChannelFinished(nullptr);
  if (carrier_) Mix_FreeChunk(carrier_);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen = false;
}

rt::Ref<Sound> SoundMixerSdl::load(const std::string& path) {
  if (!Files::exists(path)) throw rt::Error("Can't load sound " + path + ": no such file");
  auto sound = std::make_unique<SdlSound>();
  try {
    sound->file = Files::readBytes(path);
  } catch (const rt::Error& e) {
    throw rt::Error("Can't load sound " + path + ": " + e.text());
  }
  // Long OGG files (music) stay compressed and are decoded while they play.
  OggMemorySource source{sound->file.data(), sound->file.size(), 0};
  OggVorbis_File vf;
  if (ov_open_callbacks(&source, &vf, nullptr, 0, kOggMemoryCallbacks) == 0) {
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    const double lengthMs = info && info->rate > 0 && frames >= 0 ? static_cast<double>(frames) * 1000.0 / info->rate : -1;
    ov_clear(&vf);
    if (lengthMs < 0) throw rt::Error("Can't load sound " + path + ": damaged OGG Vorbis file");
    if (lengthMs >= streamFromSeconds_ * 1000.0) {
      // The reader leaves room to spare; a track kept for the whole game keeps only its bytes.
      sound->file.shrink_to_fit();
      return makeSound(path, lengthMs, sound.release());
    }
  }
  // SDL_mixer leaves a handle it was given open when it does not recognise the data: it is closed here.
  SDL_RWops* rw = SDL_RWFromConstMem(sound->file.data(), static_cast<int>(sound->file.size()));
  if (!rw) throw rt::Error("Can't load sound " + path + ": " + SDL_GetError());
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  std::string reason = chunk ? std::string() : std::string(Mix_GetError());
  SDL_RWclose(rw);
  if (!chunk) throw rt::Error("Can't load sound " + path + ": " + reason);
  sound->chunk = chunk;
  sound->file = {};
  double lengthMs = static_cast<double>(chunk->alen / static_cast<Uint32>(bytesPerFrame_)) * 1000.0 / frequency_;
  return makeSound(path, lengthMs, sound.release());
}

void SoundMixerSdl::freeSound(void* data) {
  auto* sound = static_cast<SdlSound*>(data);
  if (sound->chunk) Mix_FreeChunk(sound->chunk);
  delete sound;
}

bool SoundMixerSdl::startStream(SoundChannel& channel, int slot) {
  auto* sound = static_cast<SdlSound*>(soundData(*channel.sound()));
  auto stream = std::make_unique<VorbisStream>();
  stream->source = {sound->file.data(), sound->file.size(), 0};
  if (ov_open_callbacks(&stream->source, &stream->file, nullptr, 0, kOggMemoryCallbacks) != 0) return false;
  stream->open = true;
  const vorbis_info* info = ov_info(&stream->file, -1);
  if (!info) return false;
  stream->converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                         format_, static_cast<Uint8>(deviceChannels_), frequency_);
  if (!stream->converter) return false;
  stream->startFrame = static_cast<ogg_int64_t>(std::floor(channel.startPosition() * static_cast<double>(info->rate) / 1000.0));
  stream->loopsLeft = channel.loops();
  if (stream->startFrame > 0 && ov_pcm_seek(&stream->file, stream->startFrame) != 0) stream->flushed = true;
  // Registered before the channel starts, so no buffer of the carrier's silence plays first.
  if (Mix_RegisterEffect(slot, streamEffect, nullptr, stream.get()) == 0) return false;
  slots_[static_cast<size_t>(slot)].stream = stream.release();
  applyTransform(channel);
  return Mix_PlayChannel(slot, carrier_, -1) >= 0;
}

double SoundMixerSdl::appliedVolume(const SoundChannel& channel) const {
  if (channel.slot() < 0) return 0;
  return Mix_Volume(channel.slot(), -1) / static_cast<double>(MIX_MAX_VOLUME);
}

bool SoundMixerSdl::startChannel(SoundChannel& channel) {
  auto* sound = static_cast<SdlSound*>(soundData(*channel.sound()));
  if (!sound) return false;
  Mix_Chunk* chunk = sound->chunk;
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

  if (!chunk) {
    if (startStream(channel, slot)) return true;
    Mix_UnregisterAllEffects(slot);
    Mix_HaltChannel(slot);
    finished[slot].store(false);
    freeSlot(slot);
    setSlot(channel, -1);
    return false;
  }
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
  const int slot = channel.slot();
  if (slot < 0) return;
  if (slots_[static_cast<size_t>(slot)].stream) {
    // The carrier loops for ever: the channel ends here, which also ends its effect.
    Mix_HaltChannel(slot);
    finished[slot].store(false);
  }
  freeSlot(slot);
}

void SoundMixerSdl::freeSlot(int slot) {
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (s.part) Mix_FreeChunk(s.part);
  delete static_cast<VorbisStream*>(s.stream);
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
