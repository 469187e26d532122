#pragma once
// A sound template as the pools expect one (an audio source played by a SoundObject), for
// fixtures that need the sound pool to answer without real clips.
#include "core/sound_pool.h"
#include "engine/audio/audio_source.h"
#include "engine/scene.h"

namespace lf::testing {

inline Template SilentSound(const char* name) {
  return {name, [](GameObject& root) {
            AudioSource& a = root.Add<AudioSource>();
            root.Add<SoundObject>().source = &a;
          }};
}

}  // namespace lf::testing
