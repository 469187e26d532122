/*
 * Flashes the level announcement and sizes the level timer's bar. ChangeLevelText starts a chain
 * of routines: FlashOn hands over to FlashOff, which starts FlashOn again until kFlashes is
 * reached. The colour's alpha carries the progress of the fade between them.
 */
#include "arena/level_text_controller.h"

#include "arena/game_board.h"
#include "core/sound_pool.h"
#include "engine/ui/ui.h"
#include "player/player_controller.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

LevelTextController* LevelTextController::current = nullptr;

namespace {
// The warning sounds where the player is.
Vec3 ListenerPosition() {
  PlayerController* p = PlayerController::current;
  return p ? p->gameObject().position() : Vec3();
}
}  // namespace

Color LevelTextController::color() const {
  if (UIText* t = text.Get()) return t->color;
  return fallbackColor_;
}

// The colour is stored in both places so that the fades, which read their alpha back through
// color(), still advance and end when there is no UIText.
void LevelTextController::SetColor(Color c) {
  if (UIText* t = text.Get()) t->color = c;
  fallbackColor_ = c;
}

void LevelTextController::SetBossIndicator(bool shown) {
  if (GameObject* o = bossIndicator.Get()) o->SetActive(shown);
}

void LevelTextController::OnStart() {
  current = this;
  text = gameObject().Get<UIText>();
  SetColor(Color::Clear());
  SetBossIndicator(false);
}

void LevelTextController::OnDestroy() {
  if (current == this) current = nullptr;
}

void LevelTextController::ChangeLevelText(std::string_view newText, bool isBossLayer) {
  if (UIText* t = text.Get()) t->SetText(newText);
  if (isBossLayer) SetBossIndicator(true);
  StartRoutine("FlashOn", FlashOn());
}

Routine LevelTextController::FlashOn() {
  for (;;) {
    const float a = color().a;
    if (a < 1) {
      // Adding the frame time makes a full fade last about one second: alpha 0.4 and a frame of
      // 0.1 s give 0.5.
      SetColor(Color::Lerp(Color::Clear(), Color::White(), a + Time::deltaTime()));
      co_await NextFrame();
      continue;
    }
    StartRoutine("FlashOff", FlashOff());
    if (SoundPool::current) SoundPool::current->InstantiateWithoutPitch("RoomChangeWarning", ListenerPosition());
    co_return;
  }
}

Routine LevelTextController::FlashOff() {
  for (;;) {
    const float a = color().a;
    if (a > 0) {
      SetColor(Color::Lerp(Color::Clear(), Color::White(), a - Time::deltaTime()));
      co_await NextFrame();
      continue;
    }
    // A flash counts once it has faded out. The last one resets the counter, so the next
    // announcement starts from zero.
    if (++timesFlashed >= kFlashes) {
      timesFlashed = 0;
      SetBossIndicator(false);
    } else {
      StartRoutine("FlashOn", FlashOn());
    }
    co_return;
  }
}

void LevelTimer::OnStart() {
  // Read once, before OnUpdate overwrites the width; scaling the current width each frame would
  // compound.
  if (UIRect* r = gameObject().Get<UIRect>()) fullWidth = r->size.x;
}

void LevelTimer::OnUpdate() {
  GameBoard* board = GameBoard::current;
  if (!board) return;
  const float part = board->PercentageToNextLevel();
  gameObject().SetLocalScale(Vec2(part, 1));
  // The canvas lays out by rects, not by scale: the bar's rect follows the same part.
  if (UIRect* r = gameObject().Get<UIRect>()) r->size.x = fullWidth * part;
}

}  // namespace lf
