#pragma once
// Floor hazards placed in a layer's layout. A hot plate burns the vehicle (and splitters):
// 1 on stepping on, 1 more at every burn of the plate's own 0.3 s clock while it stays.
// A pit is a hole in the floor: it hides its floor cell while it exists and sends the
// removal amount 9999 to anything that enters it.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/recycling_allocator.h"

namespace lf {

class Collider;

class HotPlateController : public Component {
  LF_COMPONENT(HotPlateController)

 public:
  /// The player-side objects on the plate, in order of entry (an object entering twice is
  /// listed twice). Not owned.
  RecycledVector<ObjectHandle> objectsToDamage;
  float timeBetweenDamage = 0.3f;  ///< seconds between burns
  float timeOfLastDamage = 0;      ///< game time of the last burn

  void OnWarmUp() override { OnCreate(); }
  void OnCreate() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

class PitController : public Component {
  LF_COMPONENT(PitController)

 public:
  void OnStart() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  bool hidCell_ = false;  // only a pit that hid its cell shows it again
};

/// The floor cell of a world coordinate: the integer part, the fraction dropped towards zero.
int CellOf(float v);

}  // namespace lf
