#include "content/game_content.h"

#include <nlohmann/json.hpp>

#include "content/assets.h"
#include "content/sandbox_scene.h"
#include "engine/prefs.h"
#include "engine/scene.h"

namespace lf::content {

void RegisterGame() {
  Scene::SetSceneList({
      {"MainMenu", [](Scene&) {}},
      {"Main", [](Scene&) {}},
      {"Sandbox", [](Scene& s) { BuildPresentationSandbox(s); }},
      {"Gallery", [](Scene&) {}},
  });
}

bool LoadAssets(std::string& error) { return LoadArt(error); }

bool CheckData(std::string&) { return true; }

void FillReport(nlohmann::json& report) {
  report["score"] = 0;
  report["best_score"] = Prefs::GetInt("HighScore", 0);
  report["player"] = {{"x", 0.0}, {"y", 0.0}, {"health", 0}, {"armor", 0}, {"alive", false}};
  report["layers"] = nlohmann::json::array();
  report["pools"] = nlohmann::json::object();
}

}  // namespace lf::content
