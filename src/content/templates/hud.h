#pragma once
// The templates of the game's HUD pieces: "ScoreHud" (the score with the multiplier and
// the combo's name), "PowerUpHub" with its bars "PowerUpTimer", and "GameOverOverlay".

namespace lf::content {

/// Registers "ScoreHud", "PowerUpTimer", "PowerUpHub" and "GameOverOverlay".
void RegisterHudTemplates();

}  // namespace lf::content
