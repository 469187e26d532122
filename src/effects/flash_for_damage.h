#pragma once
// The hit flash every hurt thing shows (walls, enemies, bosses, the player): its sprites
// turn pure red and blend back to white at 2 per second of frame time, in 0.5 s. Each
// counted hit restarts it:
//
//   RestartFlashForDamage(*this, FlashSprites(sr));   // stops a running flash, starts anew
//   StopFlashForDamage(*this);                        // on the killing hit
//
// The routine runs under the name "FlashForDamage" on the component that starts it; it
// keeps its sprites by handle, so a sprite that leaves the scene mid-flash is skipped.
// Starting it allocates nothing (routine frames are recycled, the list is fixed-size).
#include <array>
#include <initializer_list>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace lf {

class SpriteRenderer;

inline constexpr Color kFlashColor{1, 0, 0, 1};  ///< where the flash starts
inline constexpr float kFlashRate = 2.0f;        ///< blend fraction per second of frame time
inline constexpr MessageId kFlashForDamage{"FlashForDamage"};

/// Up to eight sprites that flash together (a boss's body parts, a turret's base and head).
class FlashSprites {
 public:
  static constexpr int kMax = 8;
  FlashSprites() = default;
  FlashSprites(std::initializer_list<SpriteRenderer*> sprites) {
    for (SpriteRenderer* s : sprites) Add(s);
  }
  /// Adds a sprite; null and any beyond kMax are ignored.
  void Add(SpriteRenderer* s);
  int count() const { return count_; }
  /// Sprite i, or null when it has left the scene.
  SpriteRenderer* Get(int i) const;

 private:
  std::array<Ref<SpriteRenderer>, kMax> sprites_{};
  int count_ = 0;
};

/// The flash itself: red at once, then each frame, while the first sprite that still
/// exists is not white, t += 2 × frame time and every sprite becomes the blend from red
/// to white at t. Ends when that sprite is white (or every sprite is gone).
Routine FlashForDamage(FlashSprites sprites);

/// Stops `owner`'s running "FlashForDamage" and starts a new one on `sprites`.
void RestartFlashForDamage(Component& owner, const FlashSprites& sprites);
/// Stops `owner`'s running "FlashForDamage" (the colour stays where it is).
void StopFlashForDamage(Component& owner);

}  // namespace lf
