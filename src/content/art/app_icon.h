#pragma once
// The game's icon, drawn by the art generator at any size.
#include "engine/image.h"

namespace lf::art {

/// A square RGBA icon `size` pixels wide: the player's vehicle on a rounded floor tile,
/// transparent outside the rounding.
Image AppIcon(int size);

}  // namespace lf::art
