#include "engine/audio/audio_device.h"

#include <SDL.h>

#include "engine/log.h"

namespace lf {

AudioDevice::~AudioDevice() { Close(); }

void AudioDevice::Callback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<AudioDevice*>(user);
  self->mixer_.Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

bool AudioDevice::Open() {
  if (IsOpen()) return true;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      LF_WARN("audio: no audio device (%s); the game runs silent", SDL_GetError());
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 10 ms: short enough that a shot sounds with its frame
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the card takes, so Render() always
  // sees 48 kHz stereo float.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    LF_WARN("audio: no audio device (%s); the game runs silent", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void AudioDevice::Pump(double seconds) {
  if (IsOpen() || !(seconds > 0.0)) return;
  pumpCarry_ += seconds * double(kMixRate);
  int frames = int(pumpCarry_);
  pumpCarry_ -= double(frames);
  // Nobody hears it: the voices move on in step, unmixed, in one call (the mixer keeps its
  // own blocks, so that moves them exactly as shorter calls one after the other would).
  if (frames > 0) mixer_.Advance(frames);
}

}  // namespace lf
