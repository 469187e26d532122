/*
 * Fires the turret's barrels while the shooting flag is set and switches their weapon.
 * GunController calls Shoot on its guns every frame, and each gun decides from its own last shot
 * time whether it is due. A weapon change runs through SetAll into each gun's SetData, which calls
 * back into the controller to change the turret's sprites. The muzzle flash object is switched on
 * by a shot and switches itself off.
 */
#include "core/run_facts.h"
#include "weapons/gun_controller.h"

#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf {

// ---- Gun ------------------------------------------------------------------------------

void Gun::SetData(const GunData* newData) {
  // Stored before the null test, so null data leaves a gun whose Shoot does nothing.
  gunData = newData;
  // The old weapon's wait is dropped: with 0.2 s between shots, a gun switched at 30 s may fire at
  // once.
  timeOfLastShot = 0;
  if (!newData) return;
  if (gunController) gunController->ChangeImages(newData->normalSprite, newData->upgradedSprite);
  if (newData->useSpecialSound)
    if (AudioSource* s = specialSoundSource.Get()) s->clip = newData->specialSound;
}

void Gun::Shoot() {
  if (!gunData) return;
  // Equality does not fire; nothing carries over, so at most one shot per frame.
  if (!(Time::time() > timeOfLastShot + gunData->timeBetweenShots)) return;
  // Takes the frame's time, not the moment the shot was due: with 0.2 s between shots, a shot due
  // after 1.20 but fired at 1.21 puts the next one after 1.41.
  timeOfLastShot = Time::time();

  GameObject& self = gameObject();
  AudioSource* special = specialSoundSource.Get();
  // A weapon with a continuous sound falls back to the pooled one when the barrel has no source. A
  // source that is already playing is left to run, so that rapid shots don't restart it.
  if (!gunData->useSpecialSound || !special) {
    if (SoundPool* sounds = SoundPool::current) sounds->Instantiate(gunData->soundName, self.position());
  } else if (!special->isPlaying()) {
    special->Play();
  }

  GameObject* shot = ObjectPool::current ? ObjectPool::current->Instantiate(gunData->projectileName) : nullptr;
  // Without a projectile the handle is emptied, so it never points at an earlier shot.
  lastShotFired = shot ? shot->handle() : ObjectHandle{};
  if (shot) {
    // Position and rotation come before the message, because a shot that acts on it at once, as a
    // laser casting its ray does, needs its final aim.
    shot->SetPosition(self.position());
    float spread = Random::Game().Range(-gunData->maxSpread, gunData->maxSpread);
    shot->SetRotation(self.rotation() + spread);
    Send(shot, msg::kEnableBullet, {}, Receiver::Required);
  }

  const char* which = "main";
  if (gunController) {
    if (gunController->leftGun.Get() == this) which = "left";
    else if (gunController->rightGun.Get() == this) which = "right";
  }
  RunFacts::Tell({RunFact::Kind::Shot, 0, false, GunsName(gunData->gunType)});
  Trace::Event("shot", {{"weapon", GunsName(gunData->gunType)}, {"gun", which}});

  if (gunData->useMuzzleFlash && gunController) gunController->Flash();
}

void Gun::StopSpecialSound() {
  if (AudioSource* s = specialSoundSource.Get())
    if (s->isPlaying()) s->Stop();
}

// ---- GunController --------------------------------------------------------------------

const GunData* GunController::FindData(Guns g) const {
  for (const GunData* d : gunData)
    if (d && d->gunType == g) return d;
  return nullptr;
}

Guns GunController::currentGun() const {
  const Gun* g = mainGun.Get();
  return g && g->gunData ? g->gunData->gunType : Guns::BasicGun;
}

void GunController::SetCurrentGunControllers() {
  for (Gun* g : {leftGun.Get(), mainGun.Get(), rightGun.Get()})
    if (g) g->SetController(this);
}

void GunController::SetAll(Guns g) {
  // The lookup comes before any barrel is touched, so a missing entry leaves all of them on their
  // previous weapon.
  const GunData* data = FindData(g);
  if (!data) {
    LF_ERROR("the turret has no weapon data for %.*s", int(GunsName(g).size()), GunsName(g).data());
    return;
  }
  for (Gun* gun : {leftGun.Get(), mainGun.Get(), rightGun.Get()})
    if (gun) gun->SetData(data);
}

void GunController::OnStart() {
  // Must precede SetAll: SetData reaches the turret's sprites through gunController and skips them
  // while it is null.
  SetCurrentGunControllers();
  SetAll(Guns::BasicGun);
  if (GameObject* flash = muzzleFlash.Get()) flash->SetActive(false);
}

void GunController::OnUpdate() {
  if (shooting) {
    if (Gun* g = mainGun.Get()) g->Shoot();
    if (hasTriShot) {
      if (Gun* g = leftGun.Get()) g->Shoot();
      if (Gun* g = rightGun.Get()) g->Shoot();
    }
  } else if (Gun* g = mainGun.Get()) {
    g->StopSpecialSound();
  }
}

void GunController::NewGun(PickupType newGunType) {
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("ItemPickup", gameObject().position());
  // Stopped before the switch, since OnUpdate stops it only while the trigger is released and the
  // new weapon may have no continuous sound.
  if (Gun* g = mainGun.Get()) g->StopSpecialSound();
  if (std::optional<Guns> weapon = GunOfPickup(newGunType)) SetAll(*weapon);
}

void GunController::GunExpire() {
  if (Gun* g = mainGun.Get()) g->StopSpecialSound();
  SetAll(Guns::BasicGun);
  SetCurrentGunControllers();
}

void GunController::Flash() {
  if (GameObject* flash = muzzleFlash.Get()) flash->SetActive(true);
}

void GunController::Show(const Sprite* s) {
  if (SpriteRenderer* r = sr.Get()) r->sprite = s;
}

void GunController::ChangeImages(const Sprite* normalImage, const Sprite* upgradedImage) {
  // Both sprites are kept so that gaining or losing the tri-shot can swap them without the weapon
  // data.
  basicTurretImage = normalImage;
  upgradedTurretImage = upgradedImage;
  Show(hasTriShot ? upgradedImage : normalImage);
}

void GunController::GetTriShot() {
  Show(upgradedTurretImage);
  hasTriShot = true;
}

void GunController::LoseTriShot() {
  Show(basicTurretImage);
  hasTriShot = false;
}

// ---- MuzzleFlashController -------------------------------------------------------------

void MuzzleFlashController::OnEnable() {
  timeOfActivation = Time::time();
  // Scales with the frame rate: at 0.02 s a frame the flash stays until more than 0.04 s have
  // passed.
  timeToWait = 2 * Time::deltaTime();
}

void MuzzleFlashController::OnUpdate() {
  if (Time::time() > timeOfActivation + timeToWait) gameObject().SetActive(false);
}

}  // namespace lf
