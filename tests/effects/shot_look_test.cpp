// The colour-safe shots: an enemy bullet fired with the option on is the star-shaped
// sprite, and the round one again once the option is off, from the next shot on.
#include "effects/shot_look.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/assets.h"
#include "content/templates/enemies.h"
#include "core/comfort_options.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {
namespace {

TEST(ShotLook, EnemyShotsTakeTheColourSafeShapeFromTheNextShot) {
  std::string error;
  ASSERT_TRUE(content::LoadArt(error)) << error;
  Time::Reset();
  EngineOptions o;
  o.headless = true;
  auto engine = std::make_unique<Engine>(o);
  content::RegisterEnemyTemplates();
  const Sprite* round = SpriteLibrary::Get("EnemyBullet");
  const Sprite* star = SpriteLibrary::Get("EnemyBulletSafe");
  ASSERT_NE(round, star);

  GameObject* bullet = engine->scene().Instantiate("EnemyBullet");
  ASSERT_NE(bullet, nullptr);
  SpriteRenderer* sr = bullet->Get<SpriteRenderer>();
  EXPECT_EQ(sr->sprite, round);
  ComfortOptions::colourSafeShots = true;
  EXPECT_EQ(sr->sprite, round);  // a shot in flight keeps its look
  bullet->SetActive(false);      // back to the pool, and fired again
  bullet->SetActive(true);
  EXPECT_EQ(sr->sprite, star);
  ComfortOptions::colourSafeShots = false;
  bullet->SetActive(false);
  bullet->SetActive(true);
  EXPECT_EQ(sr->sprite, round);
}

}  // namespace
}  // namespace lf
