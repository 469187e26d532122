// The blood splat: one shape and turn for its whole life, its sound and particles at the
// start of every life, the 80-second fade and the reset for reuse.
#include "effects/splatter.h"

#include "support/loop_fixture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace lf {
namespace {

class SplatterTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    shapes[0].name = "a";
    shapes[1].name = "b";
    shapes[2].name = "c";
  }
  /// A splat as the pool would hand it out, not yet started.
  Splatter& MakeSplat(bool particles = true, bool randomColor = true, Color templateColor = Color::White()) {
    GameObject& o = scene().CreateObject("Splatter");
    SpriteRenderer& r = o.Add<SpriteRenderer>();
    r.color = templateColor;
    Splatter& s = o.Add<Splatter>();
    for (Sprite& sp : shapes) s.sprites.push_back({&sp, 0});
    s.useBloodParticles = particles;
    s.randomColor = randomColor;
    return s;
  }
  Sprite shapes[3];
};

TEST_F(SplatterTest, FirstLifeTakesStyleAndPlaysItsOneTimeEffectsOnce) {
  Splatter& s = MakeSplat();
  Frame();  // start and first update
  SpriteRenderer* r = s.spriteRenderer.Get();
  ASSERT_NE(r->sprite, nullptr);
  float rot = s.gameObject().localRotation();
  EXPECT_EQ(rot, float(int(rot)));
  EXPECT_GE(rot, 0.0f);
  EXPECT_LT(rot, 360.0f);
  EXPECT_FLOAT_EQ(r->color.r, 0.5f);
  EXPECT_EQ(Events("sound").size(), 1u);
  EXPECT_EQ(ActiveCopies("BloodParticles"), 1u);
  Frame(30);
  EXPECT_EQ(Events("sound").size(), 1u);  // once per life, not per frame
  EXPECT_EQ(pool->CopyCount("BloodParticles"), 1u);
}

TEST_F(SplatterTest, FadesForEightySecondsThenResetsAndDisablesItself) {
  Splatter& s = MakeSplat();
  GameObject& o = s.gameObject();
  Frame();
  RunSeconds(79.0f);
  EXPECT_TRUE(o.activeSelf());
  EXPECT_NEAR(s.spriteRenderer->color.a, 0.8f - 0.01f * Time::time(), 1e-3f);
  RunSeconds(1.5f);
  EXPECT_FALSE(o.activeSelf());
  EXPECT_TRUE(s.spriteRenderer->color == Splatter::kBloodColor);
  EXPECT_FALSE(s.splatSet);
}

TEST_F(SplatterTest, ReuseKeepsShapeAndTurnAndReplaysSoundAndParticles) {
  Splatter& s = MakeSplat();
  GameObject& o = s.gameObject();
  Frame();
  const Sprite* shape = s.spriteRenderer->sprite;
  float rot = o.localRotation();
  s.spriteRenderer->color.a = 0.00001f;  // end this life now
  Frame();
  ASSERT_FALSE(o.activeSelf());
  o.SetActive(true);  // the pool hands it out again
  Frame();
  EXPECT_EQ(s.spriteRenderer->sprite, shape);
  EXPECT_EQ(o.localRotation(), rot);
  EXPECT_NEAR(s.spriteRenderer->color.a, 0.8f, 1e-3f);
  EXPECT_EQ(Events("sound").size(), 2u);
  EXPECT_EQ(pool->CopyCount("BloodParticles"), 2u);
}

TEST_F(SplatterTest, WithoutParticlesOnlyTheSoundPlays) {
  MakeSplat(false);
  Frame();
  EXPECT_EQ(Events("sound").size(), 1u);
  EXPECT_EQ(pool->CopyCount("BloodParticles"), 0u);
}

TEST_F(SplatterTest, FixedColourWithZeroAlphaEndsInItsFirstFrameAfterItsSound) {
  Splatter& s = MakeSplat(true, false, Color(0.2f, 0.2f, 0.9f, 0));
  Frame();
  EXPECT_EQ(Events("sound").size(), 1u);
  EXPECT_FALSE(s.gameObject().activeSelf());
  EXPECT_EQ(s.gameObject().localRotation(), 0.0f);  // not styled: no random turn
}

}  // namespace
}  // namespace lf
