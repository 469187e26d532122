#pragma once
// The real game's data and templates loaded as the game loads them before its first scene,
// for the whole-game tests: fresh clocks and random streams, and the preferences in their
// own fresh folder. The data folder is LF_TEST_DATA when set, else the project's.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "arena/layer_file.h"
#include "content/assets.h"
#include "content/templates/arena.h"
#include "content/templates/bosses.h"
#include "content/templates/effects.h"
#include "content/templates/enemies.h"
#include "content/templates/hud.h"
#include "content/templates/pickups.h"
#include "content/templates/player.h"
#include "content/templates/swarms.h"
#include "content/templates/weapons.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "runs/runs.h"

namespace lf::testing {

/// False, with `error` set, when the game's data does not load.
inline bool LoadWholeGame(const std::string& prefsFolder, uint64_t seed, std::string& error) {
  std::filesystem::remove_all(prefsFolder);
  std::filesystem::create_directories(prefsFolder);
  Time::Reset();
  Random::SeedAll(seed);
  Prefs::Reset();
  Prefs::Open(prefsFolder);
  // Each game reseeds from the runs' seed: this one, whatever an earlier run in the same
  // process left there. (No folder: nothing recorded.)
  Runs::Setup runs;
  runs.seed = seed;
  Runs::Configure(runs);
  Files::SetDataDir(std::getenv("LF_TEST_DATA") ? std::getenv("LF_TEST_DATA") : LAYERFALL_DATA_DIR);
  if (!content::LoadArt(error) || !LoadLayerSet(error) || !content::LoadWeaponData(error)) return false;
  content::RegisterWeaponTemplates();
  content::RegisterSplitterTemplate();
  content::RegisterPlayerTemplate();
  content::RegisterArenaTemplates();
  content::RegisterPickupTemplates();
  content::RegisterEffectTemplates();
  content::RegisterHudTemplates();
  content::RegisterEnemyTemplates();  // and every other enemy the layers place
  content::RegisterSwarmTemplates();
  content::RegisterBossTemplates();
  return true;
}

}  // namespace lf::testing
