#pragma once
// The sound card end of the mixer. Opening can fail (no device, no driver): the
// game then runs silent and every mixer call still works; Pump() keeps silent
// voices advancing so their lengths and IsPlaying() answers stay true to time.
#include <cstdint>

#include "engine/audio/audio_mixer.h"

namespace lf {

class AudioDevice {
 public:
  /// The mixer is not owned and must outlive the device.
  explicit AudioDevice(AudioMixer& mixer) : mixer_(mixer) {}
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Starts SDL's audio subsystem and opens the default output at 48 kHz stereo float
  /// (SDL converts if the card wants otherwise), feeding it from the mixer's Render().
  /// On failure logs one line and returns false; the game then runs silent.
  bool Open();
  /// Stops the callback and closes the device; safe to call when not open.
  void Close();
  bool IsOpen() const { return device_ != 0; }

  /// Without an open device, moves the voices on by `seconds` worth of frames (unmixed) on the
  /// calling (game) thread, so a silent or headless run keeps mixer time. Does nothing
  /// while a device is open. Allocates nothing.
  void Pump(double seconds);

 private:
  static void Callback(void* user, uint8_t* stream, int len);

  AudioMixer& mixer_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  double pumpCarry_ = 0.0;
};

}  // namespace lf
