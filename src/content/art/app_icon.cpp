// The game's icon: the player's vehicle, turret on hull, on a rounded tile of the arena's
// floor, for the web page's manifest and the desktop menu.
#include "content/art/app_icon.h"

#include <algorithm>
#include <cmath>

#include "content/art/art.h"
#include "content/art/canvas.h"

namespace lf::art {
namespace {

// Draws the first frame of a sheet scaled by a whole number, its pivot on (cx, cy).
void Stamp(Image& out, const Sheet& sheet, int scale, int cx, int cy) {
  if (sheet.frames.empty()) return;
  const SpriteFrame& f = sheet.frames[0];
  const int left = cx - int(std::lround(f.pivotX * float(f.w * scale)));
  const int top = cy - int(std::lround(f.pivotY * float(f.h * scale)));
  for (int y = 0; y < f.h * scale; ++y)
    for (int x = 0; x < f.w * scale; ++x) {
      const Rgba8 src = sheet.image.At(f.x + x / scale, f.y + y / scale);
      if (src.a == 0 || !out.Contains(left + x, top + y)) continue;
      Rgba8& dst = out.At(left + x, top + y);
      dst = Mix(dst, Rgba8{src.r, src.g, src.b, 255}, float(src.a) / 255.0f);
    }
}

}  // namespace

Image AppIcon(int size) {
  Image icon(size, size);
  const Rgba8 floor = Hex(0x1b2130), grid = Hex(0x252d3f), rim = Hex(0x3ad6c6);
  const float radius = float(size) * 0.18f, border = std::max(1.0f, float(size) / 48.0f);
  const int cell = std::max(4, size / 6);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance outside the rounded square (negative inside).
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float qx = std::max(std::abs(px - float(size) / 2) - (float(size) / 2 - radius), 0.0f);
      const float qy = std::max(std::abs(py - float(size) / 2) - (float(size) / 2 - radius), 0.0f);
      const float d = std::sqrt(qx * qx + qy * qy) - radius;
      if (d > 0) continue;
      Rgba8 c = (x % cell == 0 || y % cell == 0) ? grid : floor;
      if (d > -border) c = rim;
      icon.At(x, y) = c;
    }
  const Sheet* body = FindSheet("PlayerBody");
  const Sheet* turret = FindSheet("PlayerTurret_BasicGun");
  const int scale = std::max(1, int(float(size) * 0.62f) / kPixelsPerUnit);
  if (body) Stamp(icon, *body, scale, size / 2, size / 2);
  if (turret) Stamp(icon, *turret, scale, size / 2, size / 2);
  return icon;
}

}  // namespace lf::art
