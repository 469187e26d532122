#pragma once
// Every named message the game's objects send one another, in one list: its name, what
// it carries, and whether a send must reach somebody. Every send of a message is held to
// its line here: one marked Required that reaches no handler is traced as missing_receiver
// (and logged, once per message), and one whose argument is of another kind than it
// carries is logged once per message. Senders and handlers use these constants, never
// the names as text. Animation events name a handler the same way.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/message.h"

namespace lf::msg {

/// What a message carries: the engine's MessageArg alternatives, in their order.
enum class Arg : int8_t { None, Int, Float, Bool, Object, Component };

struct Message {
  std::string_view name;
  Arg arg = Arg::None;
  Receiver receiver = Receiver::NotRequired;

  constexpr operator MessageId() const { return MessageId(name, receiver, int8_t(arg)); }
  constexpr operator std::string_view() const { return name; }
};

static_assert(std::is_same_v<std::variant_alternative_t<size_t(Arg::Int), MessageArg>, int32_t> &&
              std::is_same_v<std::variant_alternative_t<size_t(Arg::Float), MessageArg>, float> &&
              std::is_same_v<std::variant_alternative_t<size_t(Arg::Object), MessageArg>, ObjectHandle> &&
              std::is_same_v<std::variant_alternative_t<size_t(Arg::Component), MessageArg>, ComponentHandle>);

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
/// A swarm, flock or spawner wakes; what a spawner releases is told too, and the fodder,
/// which walks from the start, does not answer.
inline constexpr Message kGo{"Go"};
inline constexpr Message kThisDied{"ThisDied", Arg::Component, Receiver::Required};  ///< a mouther tells its swarm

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

// Sounds (the sound pool to the sound object it hands out)
inline constexpr Message kPlay{"Play", Arg::None, Receiver::Required};                          ///< with a random pitch
inline constexpr Message kPlayWithoutPitch{"PlayWithoutPitch", Arg::None, Receiver::Required};  ///< at pitch 1

// Calls a component schedules on itself, and other animation events
inline constexpr Message kDisableMe{"DisableMe"};                          ///< the laser's shot after its frame
inline constexpr Message kDealDamageToThings{"DealDamageToThings"};        ///< a tile's arrival clears its cell
inline constexpr Message kSpawnGnats{"SpawnGnats"};                        ///< Gnasty's vomit clip throws a swarm
inline constexpr Message kLogoAnimationFinished{"LogoAnimationFinished"};  ///< the title's logo has risen
inline constexpr Message kBlink{"Blink"};                                  ///< the sandbox's walking creature

// Menus: what their buttons send to the menu's root
inline constexpr Message kFadeIn{"FadeIn", Arg::None, Receiver::Required};  ///< the main panel's buttons appear
inline constexpr Message kStartSoloGame{"StartSoloGame", Arg::None, Receiver::Required};
inline constexpr Message kStartDailyGame{"StartDailyGame", Arg::None, Receiver::Required};
inline constexpr Message kOpenScores{"OpenScores", Arg::None, Receiver::Required};
inline constexpr Message kCloseScores{"CloseScores", Arg::None, Receiver::Required};
inline constexpr Message kOpenOptionsPanel{"OpenOptionsPanel", Arg::None, Receiver::Required};
inline constexpr Message kGoBackToMainPanel{"GoBackToMainPanel", Arg::None, Receiver::Required};
inline constexpr Message kQuitGame{"QuitGame", Arg::None, Receiver::Required};
inline constexpr Message kPauseGame{"PauseGame", Arg::None, Receiver::Required};
inline constexpr Message kUnpauseGame{"UnpauseGame", Arg::None, Receiver::Required};
inline constexpr Message kOpenBindingsScreen{"OpenBindingsScreen", Arg::None, Receiver::Required};
inline constexpr Message kCloseBindingsScreen{"CloseBindingsScreen", Arg::None, Receiver::Required};
inline constexpr Message kOpenOptions{"OpenOptions", Arg::None, Receiver::Required};
inline constexpr Message kCloseOptions{"CloseOptions", Arg::None, Receiver::Required};

// The controls screen (the engine's BindingsScreen answers these)
inline constexpr Message kOpen{"Open", Arg::None, Receiver::Required};    ///< show it, first row focused
inline constexpr Message kClose{"Close", Arg::Bool, Receiver::Required};  ///< hide it (true: also leave)

}  // namespace lf::msg
