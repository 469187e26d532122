/*
 * Forwards each call to the current mixer under the one voice id kept here; setters store their
 * value first, so it reaches the next Play() even with no mixer or live voice.
 */
#include "engine/audio/audio_source.h"

namespace lf {

void AudioSource::Play() {
  AudioMixer* m = AudioMixer::current;
  if (m == nullptr) return;
  // The old voice fades out under its own id while the new one starts.
  m->Stop(voice_);
  voice_ = m->Play({.clip = clip, .pitch = pitch, .gain = volume, .loop = loop, .bus = bus});
}

void AudioSource::Stop() {
  if (AudioMixer* m = AudioMixer::current) m->Stop(voice_);
  voice_ = {};
}

bool AudioSource::isPlaying() const {
  const AudioMixer* m = AudioMixer::current;
  return m != nullptr && m->IsPlaying(voice_);
}

void AudioSource::SetPitch(float p) {
  pitch = p;
  if (AudioMixer* m = AudioMixer::current) m->SetPitch(voice_, p);
}

void AudioSource::SetLoop(bool on) {
  loop = on;
  if (AudioMixer* m = AudioMixer::current) m->SetLoop(voice_, on);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (AudioMixer* m = AudioMixer::current) m->SetGain(voice_, v);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

// After OnDisable() the id is already empty, which the mixer ignores.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace lf
