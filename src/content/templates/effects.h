#pragma once
// The templates of blood on the floor: "Splatter" (a splat that stays, with a burst of
// blood), "SplatterWithoutParticles" (the splat alone) and "BloodParticles" (the burst
// alone), and the blood burst the grinder's gore is made from too.
#include <array>
#include <string_view>
#include <vector>

namespace lf {
class GameObject;
class ParticleSystem;
struct Template;
}  // namespace lf

namespace lf::content {

/// Registers "Splatter", "SplatterWithoutParticles" and "BloodParticles".
void RegisterEffectTemplates();

/// The object pool's entries of these effects, in pool order (null where one is not registered).
std::array<const Template*, 3> EffectPoolTemplates();

/// A burst of `count` red drops drawn with `sprite` that slow down, shrink and end by
/// themselves.
ParticleSystem& BloodBurst(GameObject& o, std::string_view sprite, int count);

}  // namespace lf::content
