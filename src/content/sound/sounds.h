#pragma once
// Every sound the game plays, synthesized in code the first time it is asked for
// and kept in memory from then on. The same build always makes the same samples.
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"

namespace lf::sound {

/// The effect clip of that name ("Hurt", "ShotLaser", "FlamerLoop", ...), or null.
const AudioClip* Find(std::string_view name);
/// Every effect clip, in a fixed order.
const std::vector<AudioClip>& All();
/// The background track: a seamless loop of a bit over a minute, mixed under the effects.
const AudioClip& Music();
/// Starts making every effect and the music on threads of their own (where the platform has
/// threads), for All(), Find() and Music() to take when first asked for; the samples are
/// the same as made on the spot. The game calls it first thing, so the sounds are made
/// while the rest loads.
void MakeInBackground();

/// Effects peak no higher than this (dBFS).
inline constexpr float kEffectPeakDb = -3.0f;
/// The loops among All(): they wrap back to their start without a seam.
inline constexpr std::string_view kLoopNames[] = {"FlamerLoop", "GrinderLoop"};

namespace detail {
std::vector<AudioClip> MakeEffects();
AudioClip MakeMusic();
}  // namespace detail

}  // namespace lf::sound
