#pragma once
// Damage that says who dealt it. "TakeDamage" carries only the amount; the source of the
// hit (one of core/damage_sources.h: an enemy's component name such as "DoomGuyController",
// or "Pit", "HotPlate", "LayerActivation") travels beside it for the length of the call, so
// that a receiver that cares (the player's vehicle) can record what hurt it.
#include <cstdint>
#include <string_view>

#include "core/damage_sources.h"
#include "engine/message.h"

namespace lf {

class GameObject;

/// The amount that removes whatever it reaches without reward: pits, a layer arriving
/// over a cell, the tank's crushing weight. Handlers tell it from a hit by this value.
inline constexpr int32_t kRemovalAmount = 9999;

/// Sends "TakeDamage" with `amount` to `target`; while its handlers run,
/// CurrentDamageSource() answers the source's name. Returns whether anybody answered, as
/// Send does.
bool SendDamage(GameObject* target, int32_t amount, const DamageSource& source,
                Receiver receiver = Receiver::NotRequired);

/// The kind that dealt the hit being delivered right now; empty outside SendDamage (a
/// "TakeDamage" sent without a source).
std::string_view CurrentDamageSource();

}  // namespace lf
