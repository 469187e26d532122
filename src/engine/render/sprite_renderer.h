#pragma once
// The sprite component, and the placement history that every drawing component keeps so
// that drawing can fall between two logic frames.
#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/draw_list.h"

namespace lf {

struct Sprite;
class Renderer;
class GameObject;

/// The placements of the last two logic frames. Drawing lerps between them by the
/// renderer's alpha; a jump of more than kTeleportDistance in one frame (a pooled object
/// taken again, a respawn) or a fresh enable snaps, so nothing smears across the arena.
/// Only a placement that changed is recorded: a history last written before the newest
/// logic frame means "still there", and drawing takes the live placement.
struct PlacementHistory {
  static constexpr float kTeleportDistance = 2.0f;  // world units in one logic frame
  Vec2 previous, current;
  float previousRotation = 0, currentRotation = 0;  // degrees
  bool valid = false;                               // false until the first logic frame after an enable
  uint64_t frame = 0;                               // the logic frame of `current`
  uint32_t version = 0;                             // the object's placement version at `current`

  void Snap(Vec2 p, float rotation);
  /// Records the placement at the end of a logic frame.
  void Push(Vec2 p, float rotation, const SnapshotClock& clock);
  /// Records it only when the object's placement version moved on since the last record.
  void PushIfMoved(const GameObject& o, const SnapshotClock& clock);
  /// Whether drawing at `clock` falls between the two recorded placements.
  bool Fresh(const SnapshotClock& clock) const { return valid && frame == clock.frame; }
  Vec2 Position(float alpha) const;
  /// Along the shorter way round.
  float Rotation(float alpha) const;
};

/// Registers a drawable with the running engine's renderer while enabled.
class DrawableRegistration {
 public:
  ~DrawableRegistration();
  void Register(Drawable* d);
  void Unregister(Drawable* d);

 private:
  Renderer* renderer_ = nullptr;
  Drawable* drawable_ = nullptr;
};

/// A sprite drawn at its object's world placement (position at the pivot, rotation and
/// scale from the hierarchy). The component's enabled flag is its visibility.
class SpriteRenderer : public Component, public Drawable {
  LF_COMPONENT(SpriteRenderer)

 public:
  const Sprite* sprite = nullptr;  ///< from SpriteLibrary; nothing is drawn without one
  int frame = 0;                   ///< index into the sprite's frames
  Color color = Color::White();    ///< tint, multiplied with the picture; alpha fades it
  bool flipX = false, flipY = false;
  int sortingLayer = 0;   ///< index into SortingLayers; see SetSortingLayer
  int16_t order = 0;      ///< within the layer: higher draws on top
  bool additive = false;  ///< glows: adds light instead of covering
  /// World units to draw the sprite at, before the object's scale (0 keeps the
  /// sprite's own size on that axis).
  Vec2 size{0, 0};
  /// Above 0, the sheet's frames cycle by game time at this rate when drawn (`frame` is
  /// then ignored), so hidden or far-off animated tiles cost nothing.
  float framesPerSecond = 0;

  /// The frame of a sheet of `frameCount` frames cycling at `framesPerSecond` at `time`
  /// (seconds): every animated tile of a rate shows the same frame at once.
  static int FrameAt(float time, float framesPerSecond, int frameCount);
  /// The frame drawn now: `frame`, or the one time picks when animated.
  int shownFrame() const;

  /// Puts the sprite on the sorting layer of that name (unknown names: layer 0).
  void SetSortingLayer(std::string_view name);
  /// Enabled, on an active object, with a sprite, and inside the camera's view.
  bool isVisible() const;

  void OnEnable() override;
  void OnDisable() override;
  void Collect(DrawList& out, float alpha) override;
  void AfterLogicFrame(const SnapshotClock& clock) override;

 private:
  Vec2 DrawScale() const;
  PlacementHistory placement_;
  DrawableRegistration registration_;
};

}  // namespace lf
