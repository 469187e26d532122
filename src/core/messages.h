#pragma once
// Every named message the game's objects send one another, in one list: its name, what
// it carries, and whether a send must reach somebody (a send marked Required that
// reaches no handler is logged and traced as missing_receiver). Senders and handlers use
// these constants, never the names as text. Animation events name a handler the same way.
#include <cstdint>
#include <string_view>

#include "engine/message.h"

namespace lf::msg {

/// What a message carries (the engine's MessageArg alternatives).
enum class Arg : uint8_t { None, Int, Float, Bool, Object, Component };

struct Message {
  std::string_view name;
  Arg arg = Arg::None;
  Receiver receiver = Receiver::NotRequired;

  constexpr operator MessageId() const { return MessageId(name); }
  constexpr operator std::string_view() const { return name; }
};

// Damage and removal
inline constexpr Message kTakeDamage{"TakeDamage", Arg::Int};     ///< a hit's amount (kRemovalAmount removes)
inline constexpr Message kDestroyTile{"DestroyTile"};             ///< a wall tile breaks without reward
inline constexpr Message kHitByLaser{"HitByLaser", Arg::Object};  ///< a beam lit a splitter (its shooter)

// Shots
inline constexpr Message kEnableBullet{"EnableBullet", Arg::None, Receiver::Required};    ///< placed and turned: fly
inline constexpr Message kStartShooting{"StartShooting", Arg::None, Receiver::Required};  ///< the vehicle's turret
inline constexpr Message kStopShooting{"StopShooting", Arg::None, Receiver::Required};
inline constexpr Message kStartFiring{"StartFiring", Arg::None, Receiver::Required};  ///< a segment's flames
inline constexpr Message kStopFiring{"StopFiring", Arg::None, Receiver::Required};

// Enemies
inline constexpr Message kGo{"Go", Arg::None, Receiver::Required};                ///< a swarm, flock or spawner wakes
inline constexpr Message kThisDied{"ThisDied", Arg::Object, Receiver::Required};  ///< a mouther tells its swarm

// Animation events
inline constexpr Message kCock{"Cock"};                  ///< the shotgunner's reload clip
inline constexpr Message kShoot{"Shoot"};                ///< the shotgunner's and the tank's shot
inline constexpr Message kFireBullet{"FireBullet"};      ///< the tank arm's shot
inline constexpr Message kDoneShooting{"DoneShooting"};  ///< the tank arm's clip ends
inline constexpr Message kDoneVomiting{"DoneVomiting"};  ///< Gnasty's vomit clip ends

// The vehicle's power-ups
inline constexpr Message kEnablePowerUp{"EnablePowerUp", Arg::Component, Receiver::Required};  ///< the Pickup
inline constexpr Message kDisablePowerUp{"DisablePowerUp", Arg::Int, Receiver::Required};      ///< a PickupType

// The arena's layers (the board to a LayerController)
inline constexpr Message kStageForActivation{"StageForActivation", Arg::None, Receiver::Required};
inline constexpr Message kBecomeActive{"BecomeActive", Arg::None, Receiver::Required};
inline constexpr Message kBecomeInactive{"BecomeInactive", Arg::None, Receiver::Required};

}  // namespace lf::msg
