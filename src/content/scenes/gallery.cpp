#include "content/scenes/gallery.h"

#include <algorithm>
#include <string>

#include "content/art/art.h"
#include "content/layer_setup.h"
#include "content/sound/sounds.h"
#include "content/ui_kit.h"
#include "core/types.h"
#include "effects/animated_tile.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/ui.h"

namespace lf::content {

namespace {

// The gallery shows 30 units top to bottom: at 720 lines that is the art's own 24 pixels
// per unit, and a label's font pixel is one screen pixel.
constexpr float kViewHeight = 30.0f;
constexpr float kRowWidth = 54.0f;  // world units a row of the gallery may fill
constexpr float kFontPixel = 1.0f / 24.0f;
constexpr float kGap = 0.6f;
constexpr float kLabelHeight = 0.5f;

// The 47 wall tiles read best as one block, in blob order, under one label.
void AddWallTiles(Scene& scene, float x, float y, float& width, float& height) {
  constexpr int kColumns = 16;
  for (int i = 0; i < 47; i++) {
    const Sprite* sprite = SpriteLibrary::Find("WallTile_" + std::to_string(i));
    if (!sprite) continue;
    GameObject& o = scene.CreateObject("WallTile");
    const SpriteFrame& f = sprite->frames[0];
    const int column = i % kColumns, row = i / kColumns;
    o.SetPosition(Vec2{x + float(column) * 1.2f + f.pivotX, y - float(row + 1) * 1.2f + (1 - f.pivotY)});
    SpriteRenderer& sr = o.Add<SpriteRenderer>();
    sr.sprite = sprite;
    sr.SetSortingLayer(sorting::kActors);
  }
  width = kColumns * 1.2f;
  height = 3 * 1.2f;
}

void AddSprites(Scene& scene, float& heightOut) {
  float x = 0, y = 0, rowHeight = 0;
  bool wallsShown = false;
  for (const art::Sheet& sheet : art::AllSheets()) {
    const Sprite* sprite = SpriteLibrary::Find(sheet.name);
    if (!sprite) continue;
    if (sheet.name.rfind("WallTile_", 0) == 0) {
      if (wallsShown) continue;
      wallsShown = true;
      float w = 0, h = 0;
      if (x + 17 > kRowWidth && x > 0) {
        x = 0;
        y -= rowHeight + kLabelHeight + kGap;
        rowHeight = 0;
      }
      AddWallTiles(scene, x, y, w, h);
      GameObject& label = scene.CreateObject("Label");
      label.SetPosition(Vec2{x + w * 0.5f, y - h - kLabelHeight * 0.5f});
      TextRenderer& t = label.Add<TextRenderer>();
      t.SetText("WallTile_0 .. WallTile_46");
      t.scale = 16.0f * kFontPixel;
      t.color = Color{0.65f, 0.75f, 0.85f, 1};
      t.SetSortingLayer(sorting::kOverlay);
      rowHeight = std::max(rowHeight, h);
      x += w + kGap;
      continue;
    }
    // Animations play; sets of variants lie side by side, a few at most.
    bool animated = sheet.fps > 0 || sheet.frames.size() == 1;
    int shown = animated ? 1 : std::min<int>(int(sheet.frames.size()), 6);
    float w = 0, h = 0;
    for (int i = 0; i < shown; i++) {
      w += sprite->WidthUnits(i) + (i ? 0.15f : 0);
      h = std::max(h, sprite->HeightUnits(i));
    }
    float labelWidth = float(sheet.name.size()) * 6.0f / 20.0f;  // a font pixel is a screen pixel
    float cell = std::max(w, labelWidth);
    if (x + cell > kRowWidth && x > 0) {
      x = 0;
      y -= rowHeight + kLabelHeight + kGap;
      rowHeight = 0;
    }
    float left = x + (cell - w) * 0.5f;
    for (int i = 0; i < shown; i++) {
      const SpriteFrame& f = sprite->frames[size_t(i)];
      GameObject& o = scene.CreateObject(sheet.name);
      float fw = sprite->WidthUnits(i), fh = sprite->HeightUnits(i);
      // Place by the frame's pivot so every sprite's box sits on the row's top line.
      o.SetPosition(Vec2{left + fw * f.pivotX, y - fh * f.pivotY});
      SpriteRenderer& sr = o.Add<SpriteRenderer>();
      sr.sprite = sprite;
      sr.frame = i;
      sr.SetSortingLayer(sorting::kActors);
      if (animated && sprite->frames.size() > 1) {
        o.Add<AnimatedTile>().framesPerSecond = sheet.fps > 0 ? sheet.fps : 6;
      }
      left += fw + 0.15f;
    }
    GameObject& label = scene.CreateObject("Label");
    label.SetPosition(Vec2{x + cell * 0.5f, y - h - kLabelHeight * 0.5f});
    TextRenderer& t = label.Add<TextRenderer>();
    t.SetText(sheet.name);
    t.scale = 16.0f * kFontPixel;
    t.color = Color{0.65f, 0.75f, 0.85f, 1};
    t.SetSortingLayer(sorting::kOverlay);
    rowHeight = std::max(rowHeight, h);
    x += cell + kGap;
  }
  heightOut = -(y - rowHeight - kLabelHeight);
}

void AddSoundButtons(Scene& scene) {
  GameObject& canvas = ui::Canvas("GalleryCanvas");
  GameObject& panel = ui::Panel(canvas, "Sounds", {0.5f, 1.0f}, {0, -52}, {1270, 96});
  const auto& clips = sound::All();
  const int columns = 10;
  int i = 0;
  auto place = [&](int index) {
    int col = index % columns, row = index / columns;
    return Vec2{-1270 / 2.0f + 66 + float(col) * 126, 13 + float(row) * 22};
  };
  for (const AudioClip& clip : clips) {
    GameObject& holder = scene.CreateObject(clip.name + "Voice", &panel);
    AudioSource& src = holder.Add<AudioSource>();
    src.clip = &clip;
    ui::Button(panel, clip.name + "Button", clip.name, {0.5f, 0.0f}, place(i), {122, 19}, [&src] { src.Play(); });
    i++;
  }
  GameObject& music = scene.CreateObject("MusicVoice", &panel);
  AudioSource& track = music.Add<AudioSource>();
  track.clip = &sound::Music();
  track.loop = true;
  track.bus = Bus::Music;
  ui::Button(panel, "MusicButton", "MUSIC", {0.5f, 0.0f}, place(i), {122, 19}, [&track] {
    if (track.isPlaying()) track.Stop();
    else track.Play();
  }).normalColor = Color{0.6f, 1.0f, 0.8f, 1};
  ui::Label(canvas, "Title", "GALLERY", {1.0f, 1.0f}, {-120, -30}, {200, 16}, 2, ui::kAccent);
}

}  // namespace

void BuildGalleryScene(Scene& scene) {
  SetUpSortingLayers();
  float height = 0;
  AddSprites(scene, height);
  // Zoom out so the whole set fits above the sound panel.
  CameraSystem& camera = Engine::current()->camera();
  camera.ClearBounds();
  // Zoom out further only if the set outgrew the space above the sound panel.
  camera.SetViewHeight(std::max(kViewHeight, height * 720.0f / 580.0f + 1.0f));
  float top = camera.viewHeight() * 0.5f;
  camera.SetCenter({kRowWidth * 0.5f, -top + 1.0f});
  AddSoundButtons(scene);
}

}  // namespace lf::content
