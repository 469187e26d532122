#pragma once
// The player's turret: three barrels (main, left, right) that fire the current weapon's
// projectiles from the object pool, the weapon data they fire, the turret's sprite that
// follows the weapon and the tri-shot state, and the muzzle flash.
#include <vector>

#include "core/types.h"
#include "core/messages.h"
#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/recycling_allocator.h"
#include "engine/render/sprite_renderer.h"
#include "weapons/gun_data.h"

namespace lf {

class GunController;

/// One barrel: a scene object of its own whose position is where its shots appear and
/// whose rotation is their direction.
class Gun : public Component {
  LF_COMPONENT(Gun)

 public:
  GunController* gunController = nullptr;
  const GunData* gunData = nullptr;
  Ref<AudioSource> specialSoundSource;  ///< plays the weapon's continuous sound; may be absent
  float timeOfLastShot = 0;
  ObjectHandle lastShotFired;

  void SetController(GunController* controller) { gunController = controller; }
  /// Switches to `newData`, restarting the cadence and showing its sprites.
  void SetData(const GunData* newData);
  /// Fires once if the cadence allows: sound, a pooled projectile placed, turned by a
  /// random spread and sent "EnableBullet", and the muzzle flash.
  void Shoot();
  void StopSpecialSound();
};

class GunController : public Component {
  LF_COMPONENT(GunController)

 public:
  static void RegisterMessages(MessageTable<GunController>& m) {
    m.On(msg::kStartShooting, &GunController::StartShooting);
    m.On(msg::kStopShooting, &GunController::StopShooting);
  }

  bool shooting = false;
  ObjectHandle muzzleFlash;  ///< carries a MuzzleFlashController
  Ref<SpriteRenderer> sr;    ///< the turret's sprite
  bool hasTriShot = false;
  const Sprite* basicTurretImage = nullptr;
  const Sprite* upgradedTurretImage = nullptr;
  Ref<Gun> leftGun;
  Ref<Gun> rightGun;
  Ref<Gun> mainGun;
  RecycledVector<const GunData*> gunData;  ///< one entry per weapon kind; first of a kind wins

  void StartShooting() { shooting = true; }
  void StopShooting() { shooting = false; }
  void SetCurrentGunControllers();
  /// Switches every barrel to the weapon of a gun pickup.
  void NewGun(PickupType newGunType);
  /// Back to the basic gun.
  void GunExpire();
  void Flash();
  void ChangeImages(const Sprite* normalImage, const Sprite* upgradedImage);
  void GetTriShot();
  void LoseTriShot();

  /// The first entry of `gunData` for that weapon, or null.
  const GunData* FindData(Guns g) const;
  /// The weapon the main gun fires now.
  Guns currentGun() const;

  void OnStart() override;
  void OnUpdate() override;

 private:
  /// Gives the left, main and right guns (in that order) the data of `g`; stops at a
  /// missing entry, as a set-up fault.
  void SetAll(Guns g);
  void Show(const Sprite* s);
};

/// The muzzle flash blinks for about two frames after each shot that uses it.
class MuzzleFlashController : public Component {
  LF_COMPONENT(MuzzleFlashController)

 public:
  float timeOfActivation = 0;
  float timeToWait = 0;

  void OnEnable() override;
  void OnUpdate() override;
};

}  // namespace lf
