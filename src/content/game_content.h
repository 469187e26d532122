#pragma once
// The game's content as the app sees it: the scene list, the assets, and the game's
// part of the run report.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace lf::content {

/// Registers every template and the scene list (index 0 the main menu, then "Main").
void RegisterGame();
/// Hands every enemy kind's record to the game (RegisterGame does it first, and registering
/// a kind's templates does it for that kind): what the layer files may place and the words
/// of what ended a run are read from them. Calling it again changes nothing.
void AddEnemyRecords();
/// Generates (or loads from the cache) the art and sounds. False with `error` set when
/// something the game needs cannot be had.
bool LoadAssets(std::string& error);
/// Checks the game data (layers, weapons) before the first frame; false with a message
/// naming the file and line when it is broken.
bool CheckData(std::string& error);
/// Every spawner of the loaded layers names a template the game's pool holds (after RegisterGame).
bool CheckSpawnerTemplates(std::string& error);
/// Adds the game's figures to the report: score, best_score, player, layers, pools.
void FillReport(nlohmann::json& report);

}  // namespace lf::content
