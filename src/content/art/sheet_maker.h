#pragma once
// How the art files turn drawing functions into sheets.
#include <string>
#include <vector>

#include "content/art/art.h"
#include "content/art/canvas.h"

namespace lf::art {

enum class Finish {
  kPlain,        ///< effects, glows, floor-level cells: drawn as they are
  kOutline,      ///< actors: a dark outline is added around each frame
  kSelfOutlined  ///< actors that outline themselves before drawing a shadow
};

struct SheetDef {
  std::string name;
  int w = 24, h = 24;
  int frames = 1;
  float fps = 0.0f;
  Finish finish = Finish::kPlain;
  float pivotX = 0.5f, pivotY = 0.5f;
};

/// Draws `def.frames` frames with draw(canvas, frame) and lays them out in a row.
template <class F>
Sheet MakeSheet(const SheetDef& def, F&& draw) {
  Sheet sheet;
  sheet.name = def.name;
  sheet.fps = def.fps;
  sheet.outlined = def.finish != Finish::kPlain;
  sheet.image = Image(def.w * def.frames, def.h);
  for (int f = 0; f < def.frames; ++f) {
    Canvas c(def.w, def.h);
    draw(c, f);
    if (def.finish == Finish::kOutline) c.Outline();
    for (int y = 0; y < def.h; ++y)
      for (int x = 0; x < def.w; ++x) sheet.image.At(f * def.w + x, y) = c.img.At(x, y);
    sheet.frames.push_back({f * def.w, 0, def.w, def.h, def.pivotX, def.pivotY, float(kPixelsPerUnit)});
  }
  return sheet;
}

void AddArenaSheets(std::vector<Sheet>& out);
void AddPlayerSheets(std::vector<Sheet>& out);
void AddEffectSheets(std::vector<Sheet>& out);
void AddPickupSheets(std::vector<Sheet>& out);
void AddHudSheets(std::vector<Sheet>& out);
void AddEnemySheets(std::vector<Sheet>& out);
void AddGlyphSheets(std::vector<Sheet>& out);
void AddBossSheets(std::vector<Sheet>& out);

inline constexpr float kPi = 3.14159265f;

}  // namespace lf::art
