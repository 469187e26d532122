#pragma once
// A headless engine with preferences in a folder of the test's own, so that what the
// menus write to storage can be read back as the next run would.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/game_fixture.h"
#include "content/assets.h"
#include "engine/prefs.h"
#include "menus/demo_mode.h"
#include "menus/options_controller.h"
#include "menus/screens.h"

namespace lf::testing {

class MenuFixture : public GameTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    prefsDir = (std::filesystem::temp_directory_path() / ("lf_menus_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(prefsDir);
    std::filesystem::create_directories(prefsDir);
    Prefs::Reset();
    Prefs::Open(prefsDir);
    ResetStoredSettingsForTests();
    DemoMode::Reset();
    Screens::Reset();  // every menu opens as a new run's does, on the title
    GameTest::SetUp();
  }
  void TearDown() override {
    DemoMode::Reset();
    Screens::Reset();
    GameTest::TearDown();
    Scene::SetSceneList({});
    Prefs::Reset();
    std::filesystem::remove_all(prefsDir);
  }
  /// Forgets the preferences in memory and reads the file back, as a new run would.
  void ReopenPrefs() {
    Prefs::Reset();
    Prefs::Open(prefsDir);
  }
  float Level(const char* name) {
    float dB = 1234;
    EXPECT_TRUE(engine->mixer().GetLevel(name, dB));
    return dB;
  }

  std::string prefsDir;
};

}  // namespace lf::testing
