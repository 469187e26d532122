/*
 * Playing a sound passes through both classes here: the pool picks a copy by name, places it and
 * sends it a play message, and the SoundObject on that copy restarts its audio source and notes
 * the time. Switching itself off once the clip's time is over is what makes the copy free for the
 * pool's next search. The music object stays outside this cycle and guards a single instance of
 * its own.
 */
#include "core/sound_pool.h"

#include <algorithm>

#include "engine/random.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "core/messages.h"

namespace lf {

SoundPool* SoundPool::current = nullptr;
MusicLoop* MusicLoop::current = nullptr;

void SoundPool::OnCreate() {
  current = this;
  pooledObjects.clear();
  pooledObjects.resize(objectPrefabs.size());
  for (size_t i = 0; i < objectPrefabs.size(); i++) {
    const int copies = i < prefill.size() ? prefill[i] : 0;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. A prefill of 40 reserves 40 handles; 3, or no entry, reserves kListRoom, 16.
    pooledObjects[i].reserve(std::max(size_t(std::max(copies, 0)), kListRoom));
    gameObject().scene().WarmUp(objectPrefabs[i], copies);
  }
}

void SoundPool::OnDestroy() {
  // A newer pool may already have taken over `current`; only the pool still registered clears it.
  if (current == this) current = nullptr;
}

GameObject* SoundPool::Take(std::string_view objectType, Vec3 position, MessageId play) {
  int i = pool_detail::FindTemplate(objectPrefabs, objectType);
  if (i < 0) return nullptr;
  // Templates added after OnCreate have no list yet; growing here keeps index i valid and leaves
  // the existing lists as they are.
  if (pooledObjects.size() < objectPrefabs.size()) pooledObjects.resize(objectPrefabs.size());
  auto& list = pooledObjects[size_t(i)];
  GameObject* o = pool_detail::FirstFree(list);
  if (o) o->SetActive(true);
  else
    o = pool_detail::MakeCopy(*objectPrefabs[size_t(i)], list,
                              pool_detail::MaxCopies(maxCopies, size_t(i), defaultMaxCopies));
  if (!o) return nullptr;
  o->SetPosition(position);
  // A sound refused for its name or its limit has returned by now, so it leaves no trace event.
  Trace::Event("sound", {{"name", objectType}, {"x", position.x}, {"y", position.y}});
  Send(o, play, {}, Receiver::Required);
  return o;
}

GameObject* SoundPool::Instantiate(std::string_view objectType, Vec3 position) {
  return Take(objectType, position, msg::kPlay);
}

GameObject* SoundPool::InstantiateWithoutPitch(std::string_view objectType, Vec3 position) {
  return Take(objectType, position, msg::kPlayWithoutPitch);
}

size_t SoundPool::CopyCount(std::string_view objectType) const {
  int i = pool_detail::FindTemplate(objectPrefabs, objectType);
  if (i < 0 || size_t(i) >= pooledObjects.size()) return 0;
  size_t n = 0;
  // Handles of removed objects stay listed until a search for a free copy drops them, so only
  // valid ones count, whether playing or free.
  for (ObjectHandle h : pooledObjects[size_t(i)])
    if (h.Valid()) n++;
  return n;
}

// ---- SoundObject -----------------------------------------------------------------------

void SoundObject::OnStart() { source = gameObject().Get<AudioSource>(); }

// Looks the source up itself, so a play message does not depend on OnStart having run. Without a
// source or clip the length is 0, and the object goes back at the first update with a later time.
void SoundObject::Begin() {
  source = gameObject().Get<AudioSource>();
  AudioSource* s = source.Get();
  clipLength = s && s->clip ? s->clip->Length() : 0.0f;
  startTime = Time::time();
}

void SoundObject::Restart() {
  if (AudioSource* s = source.Get()) {
    s->Stop();
    s->Play();
  }
  // Set even when there is no source, or the copy would stay active and never return to the pool.
  canDisable = true;
}

void SoundObject::Play() {
  Begin();
  // The pitch is flavour only: it comes from the cosmetic stream so that sounds never
  // change what the game draws for its rules.
  float pitch = Random::Cosmetic().Range(0.95f, 1.05f);
  if (AudioSource* s = source.Get()) s->SetPitch(pitch);
  Restart();
}

void SoundObject::PlayWithoutPitch() {
  Begin();
  Restart();
}

void SoundObject::OnUpdate() {
  // The clip's length at normal speed, in game time: a paused game keeps the object.
  if (Time::time() > startTime + clipLength && canDisable) {
    // A reused copy is switched on with its old times, which have already run out; the cleared
    // flag keeps it from disabling itself before its new play begins.
    canDisable = false;
    gameObject().SetActive(false);
  }
}

// ---- MusicLoop -------------------------------------------------------------------------

void MusicLoop::OnCreate() {
  gameObject().DontDestroyOnLoad();
  if (current && current != this) {
    // The surviving music plays on; this newcomer must not start a second track.
    if (AudioSource* s = gameObject().Get<AudioSource>()) s->SetEnabled(false);
    gameObject().Destroy();
    return;
  }
  current = this;
}

void MusicLoop::OnDestroy() {
  // The rejected newcomer is destroyed too, and must not unregister the music that survives.
  if (current == this) current = nullptr;
}

}  // namespace lf
