#pragma once
// A sound on a scene object: plays a clip through the running mixer
// (AudioMixer::current). Without a mixer every call is harmless and nothing sounds.
#include "engine/audio/audio_mixer.h"
#include "engine/component.h"

namespace lf {

class AudioSource : public Component {
  LF_COMPONENT(AudioSource)

 public:
  const AudioClip* clip = nullptr;  ///< not owned; clips outlive every source
  float pitch = 1.0f;               ///< playback rate for the next Play(); SetPitch() for a voice in flight
  bool loop = false;
  bool playOnAwake = false;  ///< plays whenever the source becomes enabled
  Bus bus = Bus::Sound;
  float volume = 1.0f;  ///< linear gain

  /// Plays the clip from the start, restarting it if it was playing.
  void Play();
  /// Fades the sound out (a few ms) and forgets it.
  void Stop();
  /// True while the clip sounds (to its end at the current pitch; always for a loop).
  bool isPlaying() const;
  /// Sets `pitch` and bends a sound already playing.
  void SetPitch(float p);
  /// Sets `loop`; a playing sound that stops looping plays out its current pass.
  void SetLoop(bool on);
  /// Sets `volume`, gliding a playing sound to it.
  void SetVolume(float v);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  VoiceId voice_;
};

}  // namespace lf
