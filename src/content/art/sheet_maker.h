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

struct SheetSpec {
  std::string name;
  int w = 24, h = 24;
  int frames = 1;
  float fps = 0.0f;
  Finish finish = Finish::kPlain;
  float pivotX = 0.5f, pivotY = 0.5f;
};

/// Draws `spec.frames` frames with draw(canvas, frame) and lays them out in a row.
template <class F>
Sheet MakeSheet(const SheetSpec& spec, F&& draw) {
  Sheet sheet;
  sheet.name = spec.name;
  sheet.fps = spec.fps;
  sheet.outlined = spec.finish != Finish::kPlain;
  sheet.image = Image(spec.w * spec.frames, spec.h);
  for (int f = 0; f < spec.frames; ++f) {
    Canvas c(spec.w, spec.h);
    draw(c, f);
    if (spec.finish == Finish::kOutline) c.Outline();
    for (int y = 0; y < spec.h; ++y)
      for (int x = 0; x < spec.w; ++x) sheet.image.At(f * spec.w + x, y) = c.img.At(x, y);
    sheet.frames.push_back({f * spec.w, 0, spec.w, spec.h, spec.pivotX, spec.pivotY, float(kPixelsPerUnit)});
  }
  return sheet;
}

void AddArenaSheets(std::vector<Sheet>& out);
void AddPlayerSheets(std::vector<Sheet>& out);
void AddEffectSheets(std::vector<Sheet>& out);
void AddPickupSheets(std::vector<Sheet>& out);
void AddHudSheets(std::vector<Sheet>& out);
void AddEnemySheets(std::vector<Sheet>& out);

inline constexpr float kPi = 3.14159265f;

}  // namespace lf::art
