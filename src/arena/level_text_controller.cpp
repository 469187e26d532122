#include "arena/level_text_controller.h"

#include "arena/game_board.h"
#include "core/sound_pool.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

LevelTextController* LevelTextController::current = nullptr;

namespace {
// The warning sounds where the player is.
Vec3 ListenerPosition() { return Vec3(); }
}  // namespace

Color LevelTextController::color() const { return fallbackColor_; }

void LevelTextController::SetColor(Color c) { fallbackColor_ = c; }

void LevelTextController::SetBossIndicator(bool shown) {
  if (GameObject* o = bossIndicator.Get()) o->SetActive(shown);
}

void LevelTextController::OnStart() {
  current = this;
  SetColor(Color::Clear());
  SetBossIndicator(false);
}

void LevelTextController::OnDestroy() {
  if (current == this) current = nullptr;
}

void LevelTextController::ChangeLevelText(std::string_view, bool isBossLayer) {
  if (isBossLayer) SetBossIndicator(true);
  StartRoutine("FlashOn", FlashOn());
}

Routine LevelTextController::FlashOn() {
  for (;;) {
    const float a = color().a;
    if (a < 1) {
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
    if (++timesFlashed >= kFlashes) {
      timesFlashed = 0;
      SetBossIndicator(false);
    } else {
      StartRoutine("FlashOn", FlashOn());
    }
    co_return;
  }
}

void LevelTimer::OnUpdate() {
  if (GameBoard* board = GameBoard::instance) gameObject().SetLocalScale(Vec2(board->PercentageToNextLevel(), 1));
}

}  // namespace lf
