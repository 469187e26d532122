/*
 * Ties the game's parts to the engine: it registers records, templates and scenes, checks the
 * loaded data and fills the run report. RegisterGame only stores the scene builders, each wrapped
 * so that the camera is reset first; they run when a scene is built. CheckSpawnerTemplates
 * compares the loaded layers with the pool's templates, so it needs both RegisterGame and a
 * successful CheckData before it. FillReport reads whatever is live at that moment and falls back
 * to defaults where no game is running.
 */
#include "content/game_content.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "arena/game_board.h"
#include "arena/layer_controller.h"
#include "arena/layer_file.h"
#include "arena/layer_template.h"
#include "content/assets.h"
#include "content/scenes/gallery.h"
#include "content/scenes/main.h"
#include "content/scenes/menu.h"
#include "content/scenes/range.h"
#include "content/scenes/sandbox.h"
#include "content/templates/arena.h"
#include "content/templates/bosses.h"
#include "content/templates/effects.h"
#include "content/templates/pools.h"
#include "content/templates/enemies.h"
#include "content/templates/hud.h"
#include "content/templates/pickups.h"
#include "content/templates/swarms.h"
#include "content/templates/weapons.h"
#include "content/ui_kit.h"
#include "core/comfort_options.h"
#include "core/controller_glyphs.h"
#include "core/enemy_record.h"
#include "core/input_actions.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui/bindings_screen.h"
#include "menus/first_game_hint.h"
#include "menus/options_controller.h"
#include "score/score_controller.h"

namespace lf::content {

void AddEnemyRecords() {
  for (std::span<const EnemyRecord> list : {EnemyKindRecords(), SwarmKindRecords(), BossKindRecords()})
    for (const EnemyRecord& r : list) AddEnemyRecord(r);
}

void RegisterGame() {
  ui::InstallStyle();  // the controls screen draws in the game's palette
  AddEnemyRecords();   // the layer files' item kinds and the causes' words come from them
  // Pools look their templates up by name, so every template exists before a scene is built.
  RegisterArenaTemplates();
  // The weapon, splitter and player templates are not in this list: AddSpine registers them
  // itself, just before it builds the pools.
  RegisterPickupTemplates();
  RegisterEffectTemplates();
  RegisterHudTemplates();
  RegisterEnemyTemplates();
  RegisterBossTemplates();
  RegisterSwarmTemplates();
  Input::SetTouchStickSprites("StickBase", "StickKnob");
  BindingsScreen::SetGlyphNamer([](ControllerLayout layout, const InputSource& s) { return GlyphSprite(layout, s); });
  DeclareStoredSettings();
  Prefs::NeverLower("HighScore");  // lowered only by removing it
  // Every scene starts with a fresh camera.
  auto scene = [](void (*build)(Scene&)) {
    return [build](Scene& s) {
      // Has to come before build, since the builders set the camera up themselves: AddSpine gives
      // it bounds and a target, the gallery a view height and centre.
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
  AddEnemyRecords();  // the layers place the kinds they name
  // Stops at the first loader that fails, so the error is that loader's and the ones after it do
  // not run.
  return LoadGameActions(error) && LoadWeaponData(error) && LoadLayerSet(error);
}

bool CheckSpawnerTemplates(std::string& error) {
  // A spawner takes its copies from the game's pool: a template the pool does not hold
  // (a misspelt name) would spawn nothing and say nothing.
  std::vector<std::string> pooled;
  ForEachPooledTemplate([&pooled](const Template* t) {
    if (t) pooled.push_back(t->name);
  });
  // Only parameters with the key "template" are checked, on every item of every loaded layer, and
  // the first unknown name ends the search.
  for (const auto& layer : LoadedLayerSet().layers)
    for (const LayerItem& item : layer->items)
      for (const LayerParam& p : item.params)
        if (p.key == "template" && std::find(pooled.begin(), pooled.end(), p.text) == pooled.end()) {
          error = layer->file + ":" + std::to_string(item.line) + ":" + std::to_string(item.column) + ": " +
                  item.templateName + " spawns \"" + p.text + "\", which the game's pool does not hold";
          return false;
        }
  return true;
}

void FillReport(nlohmann::json& report) {
  report["score"] = ScoreController::current ? ScoreController::current->currentScore : 0;
  report["best_score"] = Prefs::GetInt("HighScore", 0);
  // Defaults for a report made without a vehicle. FillSpineReport overwrites them when there is a
  // current player and replaces the pools in any case, so it must run after these lines.
  report["player"] = {{"x", 0.0}, {"y", 0.0}, {"health", 0}, {"armor", 0}, {"alive", false}};
  report["pools"] = nlohmann::json::object();
  FillSpineReport(report);
  report["layers"] = GameBoard::ActivatedLayerNames();
  report["layer_activation_ms"] = LayerController::slowestActivationMs;
  // The player's options in force for this run.
  nlohmann::json options = {{"sound_volume", Prefs::GetFloat("SFXVol", 1)},
                            {"music_volume", Prefs::GetFloat("MusVol", 1)},
                            {"reduced_flashing", ComfortOptions::reducedFlashing},
                            {"colour_safe_shots", ComfortOptions::colourSafeShots},
                            {"controls_hint_seen", Prefs::GetInt(FirstGameHint::kSeenKey, 0) != 0}};
  // Without an engine the display options and the "ui" block are left out of the report
  // altogether, not set to zero.
  if (Engine* e = Engine::current()) {
    options["screen_shake"] = e->camera().shakeAmount();
    int scale = e->renderer().uiScaleChoice();
    // The type varies: a choice of 0 is written as the string "auto", a choice of 2 as the number
    // 2. The scale actually drawn with is in ui_scale_in_use.
    options["ui_scale"] = scale == 0 ? nlohmann::json("auto") : nlohmann::json(scale);
    options["ui_scale_in_use"] = e->renderer().uiScale();
    options["fullscreen"] = e->renderer().fullscreen();
    options["vsync"] = e->renderer().vsync();
    report["ui"] = {{"scale", e->renderer().uiScale()}, {"smallest_text_px", e->renderer().lastFrame().smallestTextPx}};
  }
  // Stored last because this copies the object: an option added to it afterwards would not reach
  // the report.
  report["options"] = options;
}

}  // namespace lf::content
