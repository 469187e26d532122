#include "content/game_content.h"

#include <nlohmann/json.hpp>

#include "arena/game_board.h"
#include "arena/layer_file.h"
#include "content/assets.h"
#include "content/scenes/gallery.h"
#include "content/scenes/main.h"
#include "content/scenes/menu.h"
#include "content/scenes/range.h"
#include "content/scenes/sandbox.h"
#include "content/templates/arena.h"
#include "content/templates/bosses.h"
#include "content/templates/effects.h"
#include "content/templates/enemies.h"
#include "content/templates/hud.h"
#include "content/templates/pickups.h"
#include "content/templates/swarms.h"
#include "content/templates/weapons.h"
#include "content/ui_kit.h"
#include "core/input_actions.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "score/score_controller.h"

namespace lf::content {

void RegisterGame() {
  ui::InstallStyle();  // the controls screen draws in the game's palette
  // Pools look their templates up by name, so every template exists before a scene is built.
  RegisterArenaTemplates();
  RegisterPickupTemplates();
  RegisterEffectTemplates();
  RegisterHudTemplates();
  RegisterEnemyTemplates();
  RegisterBossTemplates();
  RegisterSwarmTemplates();
  Input::SetTouchStickSprites("StickBase", "StickKnob");
  // Every scene starts with a fresh camera.
  auto scene = [](void (*build)(Scene&)) {
    return [build](Scene& s) {
      if (Engine* e = Engine::current()) e->camera().Reset();
      build(s);
    };
  };
  Scene::SetSceneList({
      {"MainMenu", scene(BuildMenuScene)},
      {"Main", scene(BuildMainScene)},
      {"Sandbox", scene(BuildSandboxScene)},
      {"Range", scene(BuildRangeScene)},
      {"Gallery", scene(BuildGalleryScene)},
  });
}

bool LoadAssets(std::string& error) { return LoadArt(error); }

bool CheckData(std::string& error) {
  return LoadGameActions(error) && LoadWeaponData(error) && LoadLayerSet(error);
}

void FillReport(nlohmann::json& report) {
  report["score"] = ScoreController::current ? ScoreController::current->currentScore : 0;
  report["best_score"] = Prefs::GetInt("HighScore", 0);
  report["player"] = {{"x", 0.0}, {"y", 0.0}, {"health", 0}, {"armor", 0}, {"alive", false}};
  report["pools"] = nlohmann::json::object();
  FillSpineReport(report);
  report["layers"] = GameBoard::ActivatedLayerNames();
}

}  // namespace lf::content
