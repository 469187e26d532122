#pragma once
// The game's own mixer: pitched, looping, panned voices on two buses with levels
// in decibels, a master headroom and a soft limiter.
//
// Threads: everything but Render() is called from the game thread, which hands
// commands to Render() (the audio callback, or a hand pump in headless runs)
// through a lock-free queue. Render() neither locks nor allocates.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "engine/audio/spsc_queue.h"
#include "engine/audio_clip.h"

namespace lf {

/// Where a voice is mixed. Sound effects pause with the game; music plays on.
enum class Bus : uint8_t { Sound = 0, Music = 1 };

/// A generational handle to a voice; a finished or stopped voice's id stops playing.
struct VoiceId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never live: a default id refers to nothing
  constexpr bool operator==(const VoiceId&) const = default;
  constexpr bool Empty() const { return generation == 0; }
};

/// How to start a voice.
struct VoiceDef {
  const AudioClip* clip = nullptr;  ///< not owned; must outlive the voice
  float pitch = 1.0f;               ///< playback rate: 2 plays in half the time; > 0
  float gain = 1.0f;                ///< linear
  float pan = 0.0f;                 ///< -1 left .. 0 centre .. 1 right
  bool loop = false;
  Bus bus = Bus::Sound;
};

class AudioMixer {
 public:
  static constexpr int kMaxVoices = 64;
  static constexpr int kCommandCapacity = 1024;
  /// Starts, stops and level changes glide over this many frames (5 ms) so nothing clicks.
  static constexpr int kRampFrames = 240;
  /// Gain applied to the sum before the limiter, so a few loud voices still mix linearly.
  static constexpr float kHeadroom = 0.5f;
  /// The limiter is transparent below this level and bends the sum into [-1, 1] above it.
  static constexpr float kLimiterKnee = 0.7f;
  /// Levels at or below this many dB are silence.
  static constexpr float kSilenceDb = -80.0f;

  /// The mixer the running application owns (set by the engine); sources reach it through here.
  static AudioMixer* current;

  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// Starts a voice. Returns an empty id when the clip is null or empty, every voice is busy,
  /// or the command queue is full.
  VoiceId Play(const VoiceDef& def);
  /// Fades the voice out over kRampFrames and frees it. Unknown or finished ids are ignored.
  void Stop(VoiceId voice);
  /// Changes the playback rate from now on (> 0).
  void SetPitch(VoiceId voice, float pitch);
  /// A voice that stops looping plays on to the end of its clip.
  void SetLoop(VoiceId voice, bool loop);
  /// Glides the voice's linear gain to `gain`.
  void SetGain(VoiceId voice, float gain);
  /// Game-side estimate: true until the clip's length / pitch has been mixed (always, for a
  /// loop) and the voice was not stopped. Needs no lock.
  bool IsPlaying(VoiceId voice) const;

  /// Sets an exposed level ("SoundVolume" or "MusicVolume") in dB; false for an unknown name.
  bool SetLevel(std::string_view name, float dB);
  /// Reads back the last level set; false for an unknown name.
  bool GetLevel(std::string_view name, float& dB) const;
  /// A paused bus fades out, then its voices hold their place until it resumes.
  void SetBusPaused(Bus bus, bool paused);
  bool IsBusPaused(Bus bus) const { return busPaused_[int(bus)]; }

  /// Audio side: mixes `frames` interleaved stereo frames into `stereoOut` (overwrites).
  /// The device callback and hand pumping both come here; never locks or allocates.
  void Render(float* stereoOut, int frames);
  /// Audio side: moves every voice on by `frames` exactly as Render() would, without
  /// making a sound (a silent or headless run keeps the voices' timing for nothing).
  void Advance(int frames);

  /// Frames mixed so far (published by Render()).
  uint64_t FramesRendered() const { return framesRendered_.load(std::memory_order_acquire); }
  /// Commands thrown away because the queue was full.
  uint64_t DroppedCommands() const { return dropped_.load(std::memory_order_relaxed); }

  /// dB to linear gain: 10^(dB/20), 0 at or below kSilenceDb.
  static float DbToGain(float dB);

 private:
  enum class Op : uint8_t { Play, Stop, SetPitch, SetLoop, SetGain, SetBusGain, SetBusPaused };
  struct Command {
    Op op = Op::Play;
    Bus bus = Bus::Sound;
    bool flag = false;
    uint32_t slot = 0;
    uint32_t generation = 0;
    const AudioClip* clip = nullptr;
    float a = 0.0f;  // pitch, gain or bus gain
    float b = 0.0f;  // pan
    float gain = 1.0f;
  };

  // What the game thread knows about each slot, to answer IsPlaying without asking.
  struct GameVoice {
    uint32_t generation = 0;
    bool loop = false;
    bool stopped = true;
    Bus bus = Bus::Sound;
    double length = 0.0;       // clip samples
    double anchorPos = 0.0;    // estimated clip position at anchorClock
    uint64_t anchorClock = 0;  // bus clock when the estimate was anchored
    float pitch = 1.0f;
  };

  // A ramp moving `value` to `target` in a fixed number of frames.
  struct Ramp {
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int left = 0;
    void Set(float to, int frames);
    float Next();
    void Skip(int frames);  // as many Next() calls, the values unused
  };

  struct Voice {
    const AudioClip* clip = nullptr;
    uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    bool stopping = false;
    Bus bus = Bus::Sound;
    double pos = 0.0;
    float pitch = 1.0f;
    float pan = 0.0f;
    Ramp gain;
  };

  static constexpr int kBlock = 256;

  bool Send(const Command& c);
  GameVoice* Lookup(VoiceId voice);
  const GameVoice* Lookup(VoiceId voice) const;
  double EstimatePos(const GameVoice& g) const;
  void Apply(const Command& c);
  void Release(int slot);
  template <bool kMix>
  void RenderVoice(Voice& v, float* bus, int frames);
  void AdvanceSteady(Voice& v, int frames);
  template <bool kMix>
  void Mix(float* stereoOut, int frames);

  // Game thread.
  std::array<GameVoice, kMaxVoices> game_{};
  std::array<float, 2> levelDb_{0.0f, 0.0f};
  std::array<bool, 2> busPaused_{false, false};
  uint32_t nextSlot_ = 0;

  // Shared.
  SpscQueue<Command, kCommandCapacity> queue_;
  std::array<std::atomic<uint64_t>, 2> busClock_{};           // frames each bus has advanced its voices
  std::array<std::atomic<uint32_t>, kMaxVoices> released_{};  // last generation the audio side let go
  std::atomic<uint64_t> framesRendered_{0};
  std::atomic<uint64_t> dropped_{0};

  // Audio side.
  std::array<Voice, kMaxVoices> voices_{};
  std::array<Ramp, 2> busGain_{};
  std::array<Ramp, 2> pauseGain_{};
  std::array<bool, 2> audioPaused_{false, false};
  std::array<float, kBlock * 2 * 2> busBuffer_{};  // two stereo buses, one block each
};

}  // namespace lf
