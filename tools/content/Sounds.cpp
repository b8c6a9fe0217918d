/*
 * Builds sound effects, ambient loops and music purely from file names. Writing a file synthesises
 * its samples and then picks an encoder by extension. Synthesis seeds a noise generator from the
 * name, finds the first branch whose substring tests match, mixes tones, noise and growls into one
 * float buffer and scales the result to a common peak. Music takes a separate route that skips the
 * scaling. The helpers add into a buffer that must already have its final length, and they share
 * the generator's state, so the order of calls affects the samples.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/media/SoundEncoder.h"
#include "runtime/Angles.h"

namespace orv::tools::content {

namespace {

using rt::kTau;
// A double, so that dividing an integer sample index by it gives fractional seconds.
constexpr double kRate = Sounds::kSampleRate;

// The match is case-sensitive, and the branches of `synthesise` rely on it: "buildingRepaired"
// does not contain "repair", so it becomes a chime and not a knock.
bool has(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

/// A small deterministic noise source, seeded from the name.
class Noise {
 public:
  // Hashes the name byte by byte, xor first and then multiply. A state of zero would stay zero
  // through the shifts in `next`, so it is replaced by 1.
  explicit Noise(const std::string& seed) {
    for (char c : seed) state_ = (state_ ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    if (state_ == 0) state_ = 1;
  }
  // One xorshift step. The top 53 bits become a fraction in [0, 1), which is then stretched to
  // [-1, 1).
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53 * 2 - 1;
  }
  // Reads the state without advancing it, so two reads with no `next` between them give the same
  // number.
  [[nodiscard]] uint64_t bits() const { return state_; }

 private:
  uint64_t state_ = 1469598103934665603ULL;
};

using Buffer = std::vector<float>;

// The length is truncated to whole samples: 1.5 seconds gives 33075.
Buffer silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0f); }

/// Adds a tone with an attack-decay envelope starting at `at` seconds.
void tone(Buffer& b, double at, double seconds, double freq, double amp, double decay = 6, double harmonics = 0.3,
          double slideTo = 0) {
  // A tone that runs past the end of the buffer is cut there, because the buffer does not grow.
  // `tune` depends on this for its last notes.
  const size_t start = static_cast<size_t>(at * kRate);
  const size_t n = static_cast<size_t>(seconds * kRate);
  double phase = 0;
  for (size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = i / kRate;
    const double f = slideTo > 0 ? freq + (slideTo - freq) * (t / seconds) : freq;
    // The phase is summed step by step, so a sliding frequency bends the wave without jumps.
    phase += kTau * f / kRate;
    // The attack reaches full level after 5 ms (0.005 * 200 = 1). The decay is relative to the
    // length, so the tone ends at exp(-decay): about 0.0025 for 6, but 0.14 for 2.
    const double env = std::min(1.0, t * 200) * std::exp(-decay * t / seconds);
    const double v = std::sin(phase) + harmonics * std::sin(2 * phase) + harmonics * 0.5 * std::sin(3 * phase);
    // The partials have weights 1, h and h/2, so dividing by 1 + 1.5h keeps the tone within `amp`.
    b[start + i] += static_cast<float>(amp * env * v / (1 + 1.5 * harmonics));
  }
}

/// Adds filtered noise: `brightness` 0 (rumble) to 1 (hiss), with a swelling or falling envelope.
void noise(Buffer& b, Noise& rng, double at, double seconds, double amp, double brightness, bool swell) {
  const size_t start = static_cast<size_t>(at * kRate);
  const size_t n = static_cast<size_t>(seconds * kRate);
  double low = 0;
  // Coefficient of a one-pole low-pass filter, from 0.02 (slow, dull) to 0.92 (nearly raw noise).
  const double k = 0.02 + 0.9 * brightness;
  for (size_t i = 0; i < n && start + i < b.size(); ++i) {
    // Here `t` is the fraction of the burst that has passed, whereas in `tone` and `growl` it is
    // seconds.
    const double t = static_cast<double>(i) / static_cast<double>(n);
    low += k * (rng.next() - low);
    // The swell is half a sine, silent at the start and loudest in the middle. The other shape
    // rises within the first 1/80 of the burst and then falls away.
    const double env = swell ? std::sin(rt::kPi * t) : std::exp(-5 * t) * std::min(1.0, t * 80);
    b[start + i] += static_cast<float>(amp * env * low);
  }
}

/// A growl: a low buzzing tone with a wobble.
void growl(Buffer& b, Noise& rng, double base, double seconds, double amp) {
  double phase = 0;
  for (size_t i = 0; i < b.size() && i < static_cast<size_t>(seconds * kRate); ++i) {
    const double t = i / kRate;
    // The pitch wavers by 8% either way, seven times a second.
    const double f = base * (1 + 0.08 * std::sin(kTau * 7 * t));
    phase += kTau * f / kRate;
    // Turns the running phase into a sawtooth between -1 and 1.
    const double saw = 2 * (phase / kTau - std::floor(phase / kTau + 0.5));
    const double env = std::min(1.0, t * 20) * std::exp(-2.5 * t / seconds);
    b[i] += static_cast<float>(amp * env * (0.7 * saw + 0.3 * rng.next() * 0.3));
  }
}

/// A short looping tune: a bass line and an arpeggiated melody in a key chosen by the name.
Buffer tune(const std::string& name, double seconds) {
  Noise rng(name);
  Buffer b = silence(seconds);
  // Semitones above the root: a major pentatonic scale that continues into the next octave.
  static const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
  // Zero to six semitones above 110 Hz, so at most about 156 Hz.
  const double root = 110 * std::pow(2.0, static_cast<double>(rng.bits() % 7) / 12.0);
  const bool minor = has(name, "episode5") || has(name, "episode4") || has(name, "track04");
  const double beat = 0.25;
  const int steps = static_cast<int>(seconds / beat);
  for (int s = 0; s < steps; ++s) {
    // The shift is at most 31, which leaves plenty of bits for the modulo. The state also moves on
    // once per step, so the melody does not simply read along one number.
    int degree = scale[(rng.bits() >> (s % 32)) % 8];
    // Lowers the major third, and the same note an octave up, by a semitone.
    if (minor && (degree == 4 || degree == 16)) degree -= 1;
    rng.next();
    // Melody notes last 1.6 beats at one-beat spacing, so at most two overlap. With one bass note
    // below them the peak stays within 2 * 0.16 + 0.2 = 0.52, which is why the tune needs no
    // scaling.
    tone(b, s * beat, beat * 1.6, root * 2 * std::pow(2.0, degree / 12.0), 0.16, 4, 0.25);
    if (s % 4 == 0) tone(b, s * beat, beat * 4, root * (s % 8 == 0 ? 1 : 0.75), 0.2, 3, 0.5);
  }
  // Fade the last beat so the loop joins without a click.
  const size_t fade = static_cast<size_t>(beat * kRate);
  // `i` counts back from the end, so the last sample is multiplied by 0 and earlier ones by
  // steadily more.
  for (size_t i = 0; i < fade && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / fade);
  return b;
}

// Brings the loudest sample to `peak`. The amplitudes in `synthesise` therefore set the balance
// between layers, not the final loudness. A silent or empty buffer is left alone, which avoids
// dividing by zero.
void normalise(Buffer& b, double peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  const float k = static_cast<float>(peak / m);
  for (float& v : b) v *= k;
}

}  // namespace

std::vector<std::string> Sounds::files() {
  static const char* const effects[] = {
      "altarAphroditeBoost", "altarHermesBoost", "altarRepaired", "altarZeusBoost", "bear", "bigItem", "blockageRepaired",
      "bolid", "bonusTimeExpired", "build", "buildingRepaired", "buildingRepaired_vo", "buildingUpgraded",
      "buildingUpgraded_vo", "buttonClick", "buttonOver", "caveGuard", "caveMaster", "caveMasterMagic", "caveMerchant",
      "centaur", "cerberus", "chop", "cliffBroken", "colossusBroken", "colossusCrack", "colossusHandBroken", "crabe",
      "cyclops", "depotComplete", "depotFull", "dog", "dog2", "dragonFight", "dragonFlame", "elephant", "elk",
      "enemyLeader", "entranceComplete", "fish", "gardenBoost", "gold", "goldenSheep", "grainFarmBoost", "greekMerchant",
      "greekWarrior", "griffinComplete", "hack", "houseComplete", "hydra", "hyperFishingPlace", "hyperMerchant", "kraken",
      "levelFailure", "levelSuccess1Star", "levelSuccess2Stars", "levelSuccess3Stars", "lightning", "lion", "loggerBoost",
      "magic", "magicOld", "mana", "mapButtonOver", "meat", "mechHandsComplete", "medal_scores", "melting", "minotaur",
      "nereidComplete", "octopus", "octopus2", "palaceComplete", "palmStage1", "palmStage2", "persianFisherman",
      "persianMerchant", "persianWarrior", "phoenix", "phoenixStone", "pineDown", "platformMove", "platformRise",
      "platformStop", "platformSwitch", "poseidonComplete", "productionCycle", "prophecyStone", "quarryBoost", "rain",
      "ramDeviceHit", "repairBuilding", "repairStone", "repairWooden", "resourceCollected", "runningMan",
      "runningManHidden", "runningWoman", "runningWomanHidden", "seabedRise", "sheepFarmBoost", "shipFire", "soul",
      "starGranted", "stoneGate", "taskComplete", "telamon", "thorComplete", "thunder", "troll", "waterfall", "wolf",
      "workerIn", "workerOut", "wrongClick",
      // Named by the rules table but missing from the packaged manifest.
      "dionysusComplete"};
  std::vector<std::string> out;
  for (const char* e : effects) out.push_back(std::string(e) + ".ogg");
  // This name exists in both formats, as do the six tracks below.
  out.emplace_back("buttonOver.wav");
  for (const char* a : {"coast", "desert", "forest", "hades1", "hades2", "hyper1", "hyper2", "lava", "waterfall"})
    out.push_back(std::string("ambient/") + a + ".ogg");
  for (int e = 1; e <= 5; ++e)
    for (int t = 0; t < 3; ++t) out.push_back("music/episode" + std::to_string(e) + "track" + std::to_string(t) + ".ogg");
  for (const char* m : {"menuTrack", "track01", "track02", "track03", "track04", "track05"}) {
    out.push_back(std::string("music/") + m + ".ogg");
    out.push_back(std::string("music/") + m + ".wav");
  }
  // Sorting makes the order independent of how the groups above are arranged.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<float> Sounds::synthesise(const std::string& file) {
  // The extension is dropped before seeding, so "track01.ogg" and "track01.wav" hold the same
  // tune.
  const std::string name = file.substr(0, file.rfind('.'));
  Noise rng(name);
  if (name.rfind("music/", 0) == 0) return tune(name, 6);
  Buffer b;
  if (name.rfind("ambient/", 0) == 0) {
    // Loops of surf, wind or rumble with a faint drone.
    b = silence(4);
    const bool hot = has(name, "lava") || has(name, "hades");
    // The swell spans the whole buffer, so the noise is near silence where the loop joins. The
    // second layer runs from 0.5 to 3.5 seconds.
    noise(b, rng, 0, 4, 0.5, hot ? 0.05 : has(name, "waterfall") ? 0.6 : 0.25, true);
    noise(b, rng, 0.5, 3, 0.3, hot ? 0.1 : 0.4, true);
    tone(b, 0, 4, hot ? 55 : 110, 0.08, 0.5, 0.6);
  } else if (has(name, "Click") || name == "buttonOver" || name == "mapButtonOver" || name == "platformSwitch") {
    b = silence(name == "buttonClick" ? 0.12 : 0.08);
    tone(b, 0, b.size() / kRate, name == "wrongClick" ? 180 : name == "buttonClick" ? 1200 : 1800, 0.6, 12, 0.1);
    noise(b, rng, 0, 0.02, 0.4, 1, false);
    // Discards the click mixed above and starts again with two tones 7 Hz apart, which beat
    // against each other as a harsh buzz.
    if (name == "wrongClick") {
      b = silence(0.35);
      tone(b, 0, 0.35, 140, 0.6, 2, 1.0);
      tone(b, 0, 0.35, 147, 0.5, 2, 1.0);
    }
  } else if (has(name, "running") || has(name, "worker") || has(name, "bolid") || has(name, "platformMove") ||
             has(name, "Rise") || has(name, "phoenix") || name == "soul") {
    // Whooshes and footsteps.
    b = silence(has(name, "running") ? 1.0 : 0.6);
    if (has(name, "running")) {
      // The last step starts at 0.8 s and ends at 0.88 s, inside the one-second buffer.
      for (int i = 0; i < 6; ++i) noise(b, rng, i * 0.16, 0.08, has(name, "Hidden") ? 0.25 : 0.6, 0.15, false);
    } else {
      noise(b, rng, 0, b.size() / kRate, 0.8, 0.7, true);
    }
  } else if (has(name, "chop") || has(name, "hack") || has(name, "repair") || name == "build" || has(name, "Hit") ||
             has(name, "Broken") || has(name, "Crack") || has(name, "stoneGate") || has(name, "platformStop") ||
             has(name, "pineDown")) {
    // Knocks: a short noise burst on a dull tone, repeated for the work loops.
    b = silence(has(name, "repair") || name == "build" ? 0.7 : 0.45);
    // The second knock starts at 0.35 s and its tone ends at 0.6 s, within the 0.7 s buffer.
    const int hits = has(name, "repair") || name == "build" ? 2 : 1;
    const double pitch = has(name, "Stone") || has(name, "hack") || has(name, "stone") ? 220 : has(name, "Wooden") || has(name, "chop") ? 160 : 120;
    for (int i = 0; i < hits; ++i) {
      noise(b, rng, i * 0.35, 0.2, 0.7, has(name, "Stone") || has(name, "hack") ? 0.8 : 0.3, false);
      tone(b, i * 0.35, 0.25, pitch, 0.5, 8, 0.4);
    }
  } else if (has(name, "lightning") || has(name, "thunder") || has(name, "rain") || has(name, "Fire") ||
             has(name, "Flame") || has(name, "melting") || has(name, "waterfall") || has(name, "seabed")) {
    b = silence(has(name, "rain") ? 1.5 : 1.0);
    // Rain is bright and swells. The others burst and fall away, lightning brighter than thunder.
    noise(b, rng, 0, b.size() / kRate, 0.9, has(name, "rain") ? 0.9 : has(name, "lightning") ? 0.6 : 0.1, has(name, "rain"));
  } else if (has(name, "levelFailure") || has(name, "bonusTimeExpired")) {
    b = silence(1.2);
    const double notes[] = {440, 392, 330, 262};
    // Falling notes that overlap by half. The last would end at 1.25 s and is cut at 1.2 s.
    for (int i = 0; i < 4; ++i) tone(b, i * 0.25, 0.5, notes[i], 0.4, 3, 0.3);
  } else if (has(name, "bear") || has(name, "lion") || has(name, "dog") || has(name, "wolf") || has(name, "cyclops") ||
             has(name, "troll") || has(name, "hydra") || has(name, "kraken") || has(name, "minotaur") ||
             has(name, "cerberus") || has(name, "elephant") || has(name, "elk") || has(name, "centaur") ||
             has(name, "crabe") || has(name, "octopus") || has(name, "Warrior") || has(name, "Guard") ||
             has(name, "enemyLeader") || has(name, "dragonFight") || has(name, "telamon") || has(name, "caveMaster")) {
    b = silence(0.8);
    // Gives 60 to 199 Hz, fixed by the name, so different beasts tend to differ in pitch.
    const double base = 60 + static_cast<double>(rng.bits() % 140);
    growl(b, rng, base, 0.8, 0.7);
  } else {
    // Chimes: rising notes, more of them for the bigger events.
    const int notes = has(name, "3Stars") || has(name, "Complete") ? 4 : has(name, "2Stars") || has(name, "Upgraded") ? 3 : 2;
    // Leaves room for the last note to ring: four notes get 1.6 s, and the fourth ends at 1.24 s.
    b = silence(0.25 * notes + 0.6);
    const double root = 523.25 * std::pow(2.0, static_cast<double>(rng.bits() % 5) / 12.0);
    static const int steps[] = {0, 4, 7, 12};
    for (int i = 0; i < notes; ++i) tone(b, i * 0.18, 0.7, root * std::pow(2.0, steps[i] / 12.0), 0.4, 5, 0.15);
    // Adds a low tone sliding from 180 to 140 Hz beneath the chime.
    if (has(name, "_vo")) tone(b, 0, 0.6, 180, 0.3, 2, 0.8, 140);
  }
  normalise(b, 0.7);
  return b;
}

std::vector<uint8_t> Sounds::encodeOgg(const std::vector<float>& samples) {
  return platform::SoundEncoder::encode(samples, kSampleRate);
}

std::vector<uint8_t> Sounds::encodeWav(const std::vector<float>& samples) {
  std::vector<uint8_t> out;
  // WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte order.
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&out](const char* text) {
    for (const char* c = text; *c; ++c) out.push_back(static_cast<uint8_t>(*c));
  };
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  out.reserve(44 + data);
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 + data - 8.
  u32(36 + data);
  tag("WAVEfmt ");
  u32(16);
  // Format 1 is plain PCM, followed by one channel.
  u16(1);
  u16(1);
  u32(kSampleRate);
  // Bytes per second, then below it bytes per frame and bits per sample. These must agree with the
  // mono 16-bit samples written at the end.
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  // Clamping comes before scaling so that a loud sample cannot wrap round. The cast through
  // int16_t keeps the two's complement bits: -1 becomes -32767, stored as 0x8001.
  for (float s : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
  return out;
}

void Sounds::write(const std::string& file, Output& out) {
  const std::vector<float> samples = synthesise(file);
  // The length test keeps `size() - 4` from underflowing on short names. Names without ".wav" at
  // the end are encoded as OGG.
  const bool wav = file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0;
  out.write("sound/" + file, wav ? encodeWav(samples) : encodeOgg(samples));
}

}  // namespace orv::tools::content
