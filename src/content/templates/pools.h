#pragma once
// What the object pool and the sound pool of a game scene hold.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lf {
struct Template;
}  // namespace lf

namespace lf::content {

/// The names the object pool must hold: every name the game's code asks for, every
/// projectile of the weapon data and every pooled enemy kind.
std::vector<std::string> ObjectPoolNames();
/// The same names without copies: `visit` is called with each, in the same order.
void ForEachObjectPoolName(const std::function<void(std::string_view)>& visit);
/// Every template the game scene's object pool holds, in the pool's order: the template of
/// each name above, then the effects' templates (those not registered are passed over).
void ForEachPooledTemplate(const std::function<void(const Template*)>& visit);
/// How many copies of a pool template to make room for when the pool is created.
int PoolPrefill(std::string_view name);
/// The same for the sound pool.
int SoundPrefill(std::string_view name);
/// The pool's template for a name: the registered one, or a plain effect that switches
/// itself off (for names whose behaviour comes with later parts of the game).
const Template* PoolTemplate(std::string_view name);
/// One sound template per effect clip, each an audio source with a SoundObject (made
/// once and kept): `visit` is called with each.
void ForEachSoundTemplate(const std::function<void(const Template*)>& visit);

}  // namespace lf::content
