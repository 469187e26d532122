#pragma once
// The game's art and sound, made by the project's own generators and handed to the
// engine: sprites into the SpriteLibrary, wall tiles to the tile kit's picker.
#include <string>

namespace lf::content {

/// Fills the sprite library from the generated art. A drawn PNG at
/// "<data>/art/<SpriteName>.png" replaces the generated sheet of that name (its frames
/// laid out left to right, as wide as the generated ones). Idempotent.
bool LoadArt(std::string& error);

}  // namespace lf::content
