/*
 * Fills the SpriteLibrary from the generated sheets, letting a drawn PNG of the same name stand in
 * for any of them, then sets up the wall tiles. LoadArt tries UseDrawnSheet on each sheet and adds
 * the generated image when that returns false. Only then does it resolve the 256 wall masks,
 * because they are looked up by sprite name in the library just filled.
 */
#include "content/assets.h"

#include <array>

#include "content/art/art.h"
#include "engine/files.h"
#include "engine/image_io.h"
#include "engine/log.h"
#include "engine/render/sprite.h"
#include "engine/tilemap/wall_tile.h"

namespace lf::content {

namespace {
std::array<const Sprite*, 256> g_wallTiles{};

const Sprite* PickWallTile(uint8_t mask) { return g_wallTiles[mask]; }

// A drawn replacement keeps the generated sheet's frame count; frames split its width evenly.
bool UseDrawnSheet(const art::Sheet& sheet) {
  std::string path = Files::dataDir() + "/art/" + sheet.name + ".png", why;
  std::optional<Image> image = LoadPng(path, &why);
  if (!image) {
    bool missing = false;
    // Tells a file that is not there, the usual case and passed over silently, from one that is
    // there but would not load.
    Files::Read(path, FileKind::Image, nullptr, &missing);
    if (!missing) LF_WARN("art: %s; using the generated %s", why.c_str(), sheet.name.c_str());
    return false;
  }
  std::vector<SpriteFrame> frames = sheet.frames;
  int n = int(frames.size());
  // Whole pixels only: a 100 pixel wide image for 3 frames gives 33 each and leaves the last
  // column unused.
  int w = image->width / (n > 0 ? n : 1);
  for (int i = 0; i < n; i++) {
    frames[size_t(i)].x = i * w;
    frames[size_t(i)].y = 0;
    frames[size_t(i)].w = w;
    frames[size_t(i)].h = image->height;
  }
  SpriteLibrary::Add(sheet.name, std::move(*image), std::move(frames), sheet.fps);
  return true;
}
}  // namespace

bool LoadArt(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
  const auto& sheets = art::AllSheets();
  if (sheets.empty()) {
    error = "the art generator produced nothing";
    return false;
  }
  for (const art::Sheet& sheet : sheets)
    if (!UseDrawnSheet(sheet)) SpriteLibrary::Add(sheet.name, sheet.image, sheet.frames, sheet.fps);
  for (int mask = 0; mask < 256; mask++)
    g_wallTiles[size_t(mask)] = SpriteLibrary::Find("WallTile_" + std::to_string(art::BlobIndex(uint8_t(mask))));
  WallTile::SetSpritePicker(&PickWallTile);
  loaded = true;
  return true;
}

}  // namespace lf::content
