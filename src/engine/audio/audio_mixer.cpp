#include "engine/audio/audio_mixer.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace lf {

AudioMixer* AudioMixer::current = nullptr;

namespace {

// A voice fades in over this many frames (2 ms): short enough to keep an attack
// punchy, long enough that a clip starting off zero does not click.
constexpr int kStartRampFrames = 96;
constexpr float kMinPitch = 1.0f / 64.0f;
constexpr float kMaxPitch = 64.0f;
constexpr float kMaxDb = 24.0f;

// The exponent of the lowest power of two of which `x` is a whole multiple (finite x;
// a large number for 0, which is a multiple of everything).
int LowestBit(double x) {
  if (x == 0.0) return 4096;
  int e = 0;
  const double f = std::frexp(std::fabs(x), &e);  // |x| = f * 2^e, f in [0.5, 1)
  const auto mantissa = uint64_t(std::ldexp(f, 53));
  return e - 53 + std::countr_zero(mantissa);
}

int BusFromName(std::string_view name) {
  if (name == "SoundVolume") return int(Bus::Sound);
  if (name == "MusicVolume") return int(Bus::Music);
  return -1;
}

float ClampPitch(float p) {
  if (!(p >= kMinPitch)) return kMinPitch;  // also catches NaN
  return p > kMaxPitch ? kMaxPitch : p;
}

// Transparent up to the knee, then bends towards (never reaching) full scale with
// a continuous slope, so a pile-up of loud voices squashes instead of clipping.
float SoftLimit(float x) {
  const float a = std::fabs(x);
  if (a <= AudioMixer::kLimiterKnee) return x;
  if (!(a == a)) return 0.0f;  // NaN
  const float room = 1.0f - AudioMixer::kLimiterKnee;
  const float over = (a - AudioMixer::kLimiterKnee) / room;
  const float y = AudioMixer::kLimiterKnee + room * (over / (1.0f + over));
  return x < 0.0f ? -y : y;
}

}  // namespace

void AudioMixer::Ramp::Set(float to, int frames) {
  target = to;
  if (frames <= 0) {
    value = to;
    step = 0.0f;
    left = 0;
  } else {
    step = (to - value) / float(frames);
    left = frames;
  }
}

float AudioMixer::Ramp::Next() {
  if (left > 0) {
    value += step;
    if (--left == 0) value = target;
  }
  return value;
}

void AudioMixer::Ramp::Skip(int frames) {
  for (; left > 0 && frames > 0; --frames) Next();
}

float AudioMixer::DbToGain(float dB) {
  if (!(dB > kSilenceDb)) return 0.0f;  // also -inf and NaN
  if (dB > kMaxDb) dB = kMaxDb;
  return std::pow(10.0f, dB / 20.0f);
}

AudioMixer::AudioMixer() {
  for (int b = 0; b < 2; ++b) {
    busGain_[b].Set(1.0f, 0);
    pauseGain_[b].Set(1.0f, 0);
  }
}

bool AudioMixer::Send(const Command& c) {
  if (queue_.TryPush(c)) return true;
  dropped_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

AudioMixer::GameVoice* AudioMixer::Lookup(VoiceId voice) {
  if (voice.Empty() || voice.index >= uint32_t(kMaxVoices)) return nullptr;
  GameVoice& g = game_[voice.index];
  return g.generation == voice.generation ? &g : nullptr;
}

const AudioMixer::GameVoice* AudioMixer::Lookup(VoiceId voice) const {
  return const_cast<AudioMixer*>(this)->Lookup(voice);
}

double AudioMixer::EstimatePos(const GameVoice& g) const {
  const uint64_t now = busClock_[int(g.bus)].load(std::memory_order_acquire);
  return g.anchorPos + double(now - g.anchorClock) * double(g.pitch);
}

VoiceId AudioMixer::Play(const VoiceDef& def) {
  if (def.clip == nullptr || def.clip->samples.empty()) return {};
  // Prefer a slot the audio side has let go of; failing that, one whose voice must
  // have ended by now (only reached when nothing renders, e.g. a silent run).
  int slot = -1;
  for (int pass = 0; pass < 2 && slot < 0; ++pass) {
    for (int k = 0; k < kMaxVoices; ++k) {
      const int s = int((nextSlot_ + uint32_t(k)) % uint32_t(kMaxVoices));
      const GameVoice& g = game_[s];
      const bool free = pass == 0 ? released_[s].load(std::memory_order_acquire) == g.generation
                                  : !IsPlaying(VoiceId{uint32_t(s), g.generation});
      if (free) {
        slot = s;
        break;
      }
    }
  }
  if (slot < 0) return {};

  GameVoice& g = game_[slot];
  uint32_t generation = g.generation + 1;
  if (generation == 0) generation = 1;
  Command c;
  c.op = Op::Play;
  c.bus = def.bus;
  c.flag = def.loop;
  c.slot = uint32_t(slot);
  c.generation = generation;
  c.clip = def.clip;
  c.a = ClampPitch(def.pitch);
  c.b = def.pan < -1.0f ? -1.0f : (def.pan > 1.0f ? 1.0f : def.pan);
  c.gain = def.gain > 0.0f ? def.gain : 0.0f;
  if (!Send(c)) return {};
  g.generation = generation;
  g.loop = def.loop;
  g.stopped = false;
  g.bus = def.bus;
  g.length = double(def.clip->samples.size());
  g.anchorPos = 0.0;
  g.anchorClock = busClock_[int(def.bus)].load(std::memory_order_acquire);
  g.pitch = c.a;
  nextSlot_ = uint32_t(slot + 1) % uint32_t(kMaxVoices);
  return VoiceId{uint32_t(slot), generation};
}

void AudioMixer::Stop(VoiceId voice) {
  GameVoice* g = Lookup(voice);
  if (g == nullptr || g->stopped) return;
  Command c;
  c.op = Op::Stop;
  c.slot = voice.index;
  c.generation = voice.generation;
  if (Send(c)) g->stopped = true;
}

void AudioMixer::SetPitch(VoiceId voice, float pitch) {
  GameVoice* g = Lookup(voice);
  if (g == nullptr || g->stopped) return;
  Command c;
  c.op = Op::SetPitch;
  c.slot = voice.index;
  c.generation = voice.generation;
  c.a = ClampPitch(pitch);
  if (!Send(c)) return;
  double pos = EstimatePos(*g);
  if (g->loop && g->length > 0.0) pos = std::fmod(pos, g->length);
  g->anchorPos = pos;
  g->anchorClock = busClock_[int(g->bus)].load(std::memory_order_acquire);
  g->pitch = c.a;
}

void AudioMixer::SetLoop(VoiceId voice, bool loop) {
  GameVoice* g = Lookup(voice);
  if (g == nullptr || g->stopped) return;
  Command c;
  c.op = Op::SetLoop;
  c.slot = voice.index;
  c.generation = voice.generation;
  c.flag = loop;
  if (!Send(c)) return;
  if (g->loop && !loop && g->length > 0.0) {
    // From here the voice plays out the pass it is in.
    g->anchorPos = std::fmod(EstimatePos(*g), g->length);
    g->anchorClock = busClock_[int(g->bus)].load(std::memory_order_acquire);
  }
  g->loop = loop;
}

void AudioMixer::SetGain(VoiceId voice, float gain) {
  GameVoice* g = Lookup(voice);
  if (g == nullptr || g->stopped) return;
  Command c;
  c.op = Op::SetGain;
  c.slot = voice.index;
  c.generation = voice.generation;
  c.a = gain > 0.0f ? gain : 0.0f;
  Send(c);
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
  const GameVoice* g = Lookup(voice);
  if (g == nullptr || g->stopped) return false;
  if (released_[voice.index].load(std::memory_order_acquire) == voice.generation) return false;
  return g->loop || EstimatePos(*g) < g->length;
}

bool AudioMixer::SetLevel(std::string_view name, float dB) {
  const int b = BusFromName(name);
  if (b < 0) return false;
  levelDb_[b] = dB;
  Command c;
  c.op = Op::SetBusGain;
  c.bus = Bus(b);
  c.a = DbToGain(dB);
  Send(c);
  return true;
}

bool AudioMixer::GetLevel(std::string_view name, float& dB) const {
  const int b = BusFromName(name);
  if (b < 0) return false;
  dB = levelDb_[b];
  return true;
}

void AudioMixer::SetBusPaused(Bus bus, bool paused) {
  if (busPaused_[int(bus)] == paused) return;
  Command c;
  c.op = Op::SetBusPaused;
  c.bus = bus;
  c.flag = paused;
  if (Send(c)) busPaused_[int(bus)] = paused;
}

// ---- audio side ----

void AudioMixer::Apply(const Command& c) {
  if (c.op == Op::SetBusGain) {
    busGain_[int(c.bus)].Set(c.a, kRampFrames);
    return;
  }
  if (c.op == Op::SetBusPaused) {
    audioPaused_[int(c.bus)] = c.flag;
    pauseGain_[int(c.bus)].Set(c.flag ? 0.0f : 1.0f, kRampFrames);
    return;
  }
  if (c.slot >= uint32_t(kMaxVoices)) return;
  Voice& v = voices_[c.slot];
  if (c.op == Op::Play) {
    v.clip = c.clip;
    v.generation = c.generation;
    v.active = true;
    v.loop = c.flag;
    v.stopping = false;
    v.bus = c.bus;
    v.pos = 0.0;
    v.pitch = c.a;
    v.pan = c.b;
    v.gain.value = 0.0f;
    v.gain.Set(c.gain, kStartRampFrames);
    return;
  }
  if (!v.active || v.generation != c.generation) return;
  switch (c.op) {
    case Op::Stop:
      v.stopping = true;
      v.gain.Set(0.0f, kRampFrames);
      break;
    case Op::SetPitch: v.pitch = c.a; break;
    case Op::SetLoop: v.loop = c.flag; break;
    case Op::SetGain:
      if (!v.stopping) v.gain.Set(c.a, kRampFrames);
      break;
    default: break;
  }
}

void AudioMixer::Release(int slot) {
  Voice& v = voices_[slot];
  v.active = false;
  v.clip = nullptr;
  released_[slot].store(v.generation, std::memory_order_release);
}

// A voice at its full gain, not stopping, moved on by `frames` without being mixed: the
// mixing loop's additions of the pitch to the position, many at once. The sums are all
// whole multiples of the lowest bit of the position and the pitch and stay below 2^53 of
// it, so every one is exact, and k of them added one by one make exactly pos + k * pitch.
// Where that does not hold, one addition at a time, as the loop makes them.
void AudioMixer::AdvanceSteady(Voice& v, int frames) {
  const double dlen = double(v.clip->samples.size());
  const double pitch = double(v.pitch);
  for (int i = 0; i < frames;) {
    if (v.pos >= dlen) {
      if (!v.loop) {
        Release(int(&v - voices_.data()));
        return;
      }
      v.pos = std::fmod(v.pos, dlen);
    }
    const int left = frames - i;
    const int bit = std::min(LowestBit(v.pos), LowestBit(pitch));
    if (!(pitch > 0.0) || !(dlen + 4.0 * pitch < std::ldexp(1.0, std::min(53 + bit, 1000)))) {
      v.pos += pitch;
      ++i;
      continue;
    }
    // The first whole k with pos + k * pitch >= dlen (the division is only a first guess).
    double k = std::max(1.0, std::ceil((dlen - v.pos) / pitch));
    while (k > 1.0 && v.pos + (k - 1.0) * pitch >= dlen) k -= 1.0;
    while (v.pos + k * pitch < dlen) k += 1.0;
    if (k >= double(left)) {
      v.pos += double(left) * pitch;
      return;
    }
    v.pos += k * pitch;
    i += int(k);
  }
}

template <bool kMix>
void AudioMixer::RenderVoice(Voice& v, float* bus, int frames) {
  const float* data = v.clip->samples.data();
  const std::size_t len = v.clip->samples.size();
  const double dlen = double(len);
  const float panL = v.pan <= 0.0f ? 1.0f : 1.0f - v.pan;
  const float panR = v.pan >= 0.0f ? 1.0f : 1.0f + v.pan;
  const int slot = int(&v - voices_.data());
  for (int i = 0; i < frames; ++i) {
    if constexpr (!kMix) {
      if (v.gain.left == 0 && !v.stopping) {
        AdvanceSteady(v, frames - i);
        return;
      }
    }
    if (v.pos >= dlen) {
      if (!v.loop) {
        Release(slot);
        return;
      }
      v.pos = std::fmod(v.pos, dlen);
    }
    if constexpr (kMix) {
      const std::size_t idx = std::size_t(v.pos);
      const float frac = float(v.pos - double(idx));
      const float s0 = data[idx];
      const float s1 = idx + 1 < len ? data[idx + 1] : (v.loop ? data[0] : 0.0f);
      const float s = (s0 + (s1 - s0) * frac) * v.gain.Next();
      bus[2 * i] += s * panL;
      bus[2 * i + 1] += s * panR;
    } else {
      v.gain.Next();
    }
    v.pos += double(v.pitch);
    if (v.stopping && v.gain.left == 0) {
      Release(slot);
      return;
    }
  }
}

template <bool kMix>
void AudioMixer::Mix(float* stereoOut, int frames) {
  Command c;
  while (queue_.TryPop(c)) Apply(c);

  while (frames > 0) {
    int n = frames < kBlock ? frames : kBlock;
    if constexpr (!kMix) {
      // Unmixed, with no bus fading into a pause, which buses are frozen stays as it is to
      // the end of the call, and a voice moved on by many frames at once ends exactly where
      // block after block would take it: the whole call is one block.
      if (!(audioPaused_[0] && pauseGain_[0].left > 0) && !(audioPaused_[1] && pauseGain_[1].left > 0)) n = frames;
    }
    bool frozen[2];
    for (int b = 0; b < 2; ++b) {
      frozen[b] = audioPaused_[b] && pauseGain_[b].left == 0 && pauseGain_[b].value == 0.0f;
    }
    float* buses[2] = {busBuffer_.data(), busBuffer_.data() + kBlock * 2};
    if constexpr (kMix)
      for (int i = 0; i < n * 2; ++i) buses[0][i] = buses[1][i] = 0.0f;
    for (Voice& v : voices_) {
      if (v.active && !frozen[int(v.bus)]) RenderVoice<kMix>(v, buses[int(v.bus)], n);
    }
    for (int b = 0; b < 2; ++b) {
      if (!frozen[b]) busClock_[b].fetch_add(uint64_t(n), std::memory_order_acq_rel);
    }
    if constexpr (kMix) {
      for (int i = 0; i < n; ++i) {
        float l = 0.0f;
        float r = 0.0f;
        for (int b = 0; b < 2; ++b) {
          const float g = busGain_[b].Next() * pauseGain_[b].Next();
          l += buses[b][2 * i] * g;
          r += buses[b][2 * i + 1] * g;
        }
        stereoOut[2 * i] = SoftLimit(l * kHeadroom);
        stereoOut[2 * i + 1] = SoftLimit(r * kHeadroom);
      }
    } else {
      for (int b = 0; b < 2; ++b) {
        busGain_[b].Skip(n);
        pauseGain_[b].Skip(n);
      }
    }
    if constexpr (kMix) stereoOut += 2 * n;
    frames -= n;
    framesRendered_.fetch_add(uint64_t(n), std::memory_order_acq_rel);
  }
}

void AudioMixer::Render(float* stereoOut, int frames) { Mix<true>(stereoOut, frames); }

void AudioMixer::Advance(int frames) { Mix<false>(nullptr, frames); }

}  // namespace lf
