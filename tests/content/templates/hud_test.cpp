// The HUD's templates as data.
#include "content/templates/hud.h"

#include "../../score/loop_fixture.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"

namespace lf {
namespace {

class HudTemplatesTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    content::RegisterHudTemplates();
  }
};

TEST_F(HudTemplatesTest, TheGameOverOverlayHasSevenElementsWithLabelsAtThreeAndFive) {
  GameObject* o = scene().Instantiate("GameOverOverlay");
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->childCount(), 7u);
  EXPECT_NE(o->child(3)->Get<UIText>(), nullptr);
  EXPECT_NE(o->child(5)->Get<UIText>(), nullptr);
}

}  // namespace
}  // namespace lf
