#include "content/templates/pools.h"

#include <deque>

#include "content/sound/sounds.h"
#include "content/templates/effects.h"
#include "content/templates/kit.h"
#include "content/templates/weapons.h"
#include "core/enemy_record.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "effects/small_effects.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace lf::content {

namespace {

// Names asked of the object pool by the game's code besides the enemies' (their records
// say which are pooled); a name no template bears gets a plain, self-ending stand-in.
constexpr std::string_view kPoolNames[] = {
    "TileSpawnEffect", "TileDeathParticle", "Splatter",    "SplatterWithoutParticles",
    "BloodParticles",  "ShotHit",           "RocketBoom",  "LaserHit",
    "LaserObject",     "Biforcation",       "EnemyBullet", "SmallExplosion",
    "Fireball"};

std::deque<Template> g_standIns;
std::deque<Template> g_sounds;

}  // namespace

int PoolPrefill(std::string_view name) {
  // The most copies of each long autopilot games needed (six seeded 20-minute runs, and
  // seven 15-minute runs at the weakest skill with many game overs: 340 splats, 53
  // mouthers, 49 enemy shots, 47 machine-gun shots at once), with room to spare; the
  // warning tiles are one per cell of the 40 x 40 grid; an enemy's is its record's. A copy
  // beyond these is made in play, from the heap the first time a game needs more than any
  // before.
  if (const EnemyRecord* r = FindEnemyRecord(name); r && r->pool.pooled) return r->pool.prefill;
  static constexpr std::pair<std::string_view, int> kHighWater[] = {{"TileSpawnEffect", 1600},
                                                                    {"TileDeathParticle", 320},
                                                                    {"Splatter", 420},
                                                                    {"BloodParticles", 60},
                                                                    {"BloodSplat", 60},
                                                                    {"ShotHit", 80},
                                                                    {"EnemyBullet", 64},
                                                                    {"FlameBullet", 80},
                                                                    {"Bullet", 32},
                                                                    {"MachineGunBullet", 64},
                                                                    {"PenetratorBullet", 16},
                                                                    {"Rocket", 10},
                                                                    {"RocketBoom", 8},
                                                                    {"Explosion", 8},
                                                                    {"Biforcate", 12},
                                                                    {"Biforcation", 12},
                                                                    {"SpawnLarge", 6},
                                                                    {"SmallExplosion", 2},
                                                                    {"LaserHit", 6},
                                                                    {"LaserShot", 8},
                                                                    {"GnastyVomit", 2},
                                                                    {"BossTrident", 2},
                                                                    {"BossDeath1", 2},
                                                                    {"BossDeath2", 2},
                                                                    {"Death", 2},
                                                                    {"RoomChangeWarning", 2},
                                                                    {"LaserObject", 4},
                                                                    {"SplatterWithoutParticles", 8}};
  for (const auto& [n, count] : kHighWater)
    if (n == name) return count;
  return 0;
}

int SoundPrefill(std::string_view name) {
  // Hits and splats come in crowds (54 and 40 at once seen); the rest a few at a time.
  if (name == "Impact" || name == "BloodSplat") return 80;
  return 8;
}

void ForEachObjectPoolName(const std::function<void(std::string_view)>& visit) {
  for (std::string_view name : kPoolNames) visit(name);
  for (const ProjectileData& p : Weapons().projectiles) visit(p.name);
  for (const EnemyRecord* r : EnemyRecords())
    if (r->pool.pooled) visit(r->kind);
}

void ForEachPooledTemplate(const std::function<void(const Template*)>& visit) {
  ForEachObjectPoolName([&visit](std::string_view name) { visit(PoolTemplate(name)); });
  for (const Template* t : EffectPoolTemplates())
    if (t) visit(t);
}

std::vector<std::string> ObjectPoolNames() {
  std::vector<std::string> names;
  ForEachObjectPoolName([&names](std::string_view name) { names.emplace_back(name); });
  return names;
}

const Template* PoolTemplate(std::string_view name) {
  if (const Template* t = Templates::Find(name)) return t;
  for (const Template& t : g_standIns)
    if (t.name == name) return &t;
  g_standIns.push_back({std::string(name), [](GameObject& o) {
                          o.SetLayer(LayerIndex(layers::kEffect));
                          AddSprite(o, "ShotHit", sorting::kEffects);
                          o.Add<DisableAfterTime>().timeToDisable = 0.2f;
                        }});
  return &g_standIns.back();
}

void ForEachSoundTemplate(const std::function<void(const Template*)>& visit) {
  if (g_sounds.empty())
    for (const AudioClip& clip : sound::All()) {
      const AudioClip* c = &clip;
      g_sounds.push_back({clip.name, [c](GameObject& o) {
                            o.SetLayer(LayerIndex(layers::kEffect));
                            auto& s = o.Add<AudioSource>();
                            s.clip = c;
                            s.bus = Bus::Sound;
                            o.Add<SoundObject>();
                          }});
    }
  for (const Template& t : g_sounds) visit(&t);
}

}  // namespace lf::content
