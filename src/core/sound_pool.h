#pragma once
// Every sound effect is a short-lived object with an audio source and a SoundObject,
// taken by name from the SoundPool, placed where the sound happens and played at once.
// The SoundObject disables itself when the clip's length of game time has passed, which
// returns it to the pool; while the game is paused it waits.
#include <string_view>
#include <vector>

#include "core/object_pool.h"
#include "engine/audio/audio_source.h"
#include "core/messages.h"

namespace lf {

class SoundPool : public Component {
  LF_COMPONENT(SoundPool)

 public:
  static SoundPool* current;

  RecycledVector<const Template*> objectPrefabs;
  RecycledVector<PoolList> pooledObjects;
  RecycledVector<size_t> maxCopies;  ///< the most copies of sound i (0 or missing: defaultMaxCopies)
  /// Copies of sound i whose memory is made ready when the pool is created (see ObjectPool).
  RecycledVector<int> prefill;
  size_t defaultMaxCopies = kDefaultMaxCopies;

  /// Plays the sound `objectType` at `position` with a slightly random pitch; returns the
  /// sound object, or null when no template bears that name or every allowed copy is
  /// still playing (the sound is then not heard). Fire and forget.
  GameObject* Instantiate(std::string_view objectType, Vec3 position);
  GameObject* Instantiate(std::string_view objectType, Vec2 position) {
    return Instantiate(objectType, Vec3(position));
  }
  /// The same, keeping the pitch the object already has.
  GameObject* InstantiateWithoutPitch(std::string_view objectType, Vec3 position);
  GameObject* InstantiateWithoutPitch(std::string_view objectType, Vec2 position) {
    return InstantiateWithoutPitch(objectType, Vec3(position));
  }

  size_t CopyCount(std::string_view objectType) const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  GameObject* Take(std::string_view objectType, Vec3 position, MessageId play);
};

class SoundObject : public Component {
  LF_COMPONENT(SoundObject)

 public:
  static void RegisterMessages(MessageTable<SoundObject>& m) {
    m.On(msg::kPlay, &SoundObject::Play);
    m.On(msg::kPlayWithoutPitch, &SoundObject::PlayWithoutPitch);
  }

  Ref<AudioSource> source;
  float clipLength = 0;  ///< seconds, read at every play
  float startTime = 0;   ///< game time the current play began
  bool canDisable = false;

  /// Plays the clip from its start at a pitch drawn from 0.95..1.05.
  void Play();
  /// Plays the clip from its start at the pitch the source already has.
  void PlayWithoutPitch();

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Begin();
  void Restart();
};

/// Keeps one background-music object alive across scene loads: a second one made while
/// one survives removes itself at once, and the music goes on without a break.
class MusicLoop : public Component {
  LF_COMPONENT(MusicLoop)

 public:
  static MusicLoop* current;

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace lf
