// DeviceManager and AutoQualitySettingsManager in an engine, with a made-up device and the
// preferences store of a temp data folder.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/device.h"
#include "engine_services.h"
#include "game/device/auto_quality_settings_manager.h"
#include "game/device/device_manager.h"
#include "game/device/device_scene.h"

namespace {

// Lets a test start the program several times on different devices. The preferences outlive each
// start, so a level stored by one is read by the next, while the engine and the device are built
// anew.
class QualityManagersTest : public ::testing::Test, public testsupport::EngineServices {
protected:
  // One program start on a device: wakes and starts the two components.
  void StartOn(const char* gpu, int width, int height) {
    // The order matters. The engine stops while its device still exists, and the old device goes
    // before the new one is made, since plain assignment would construct the second while the
    // first was alive. The new device must be in place before the engine starts, because the
    // components read it as they wake.
    StopEngine();
    m_Device.reset();
    engine::DeviceInfo info;
    info.DeviceModel = "SM-X";
    info.GraphicsDeviceName = gpu;
    info.Platform = engine::RuntimePlatform::Android;
    info.ScreenWidth = info.DisplayWidth = width;
    info.ScreenHeight = info.DisplayHeight = height;
    m_Device = std::make_unique<engine::Device>(info);
    StartEngine();
    Eng->RegisterScene("Game", [](engine::Scene& s) { game::AddDeviceQuality(s); });
    Eng->LoadScene("Game");
    Step();
  }
  // Takes down engine before device, for the same reason as in StartOn.
  void TearDown() override {
    StopEngine();
    m_Device.reset();
  }

  std::unique_ptr<engine::Device> m_Device;
};

// The fallback of -1 in GetInt tells a level that was really written from a missing key.
TEST_F(QualityManagersTest, FirstRunOnAHighEndGpuFixesLevelTwoAndTheLargeDesignSize) {
  StartOn("Adreno (TM) 640", 2560, 1440);
  ASSERT_NE(game::DeviceManager::Instance, nullptr);
  EXPECT_TRUE(game::DeviceManager::Instance->HighEndModels);
  EXPECT_EQ(m_Device->TargetFrameRate(), 60);
  EXPECT_EQ(m_Device->QualityLevel(), 2);
  EXPECT_EQ(Svc->Prefs().GetInt("QualityLevel", -1), 2);
  EXPECT_EQ(m_Device->RequestedResolution().Width, 1921);
  EXPECT_EQ(m_Device->RequestedResolution().Height, 1080);
  EXPECT_TRUE(m_Device->RequestedResolution().FullScreen);
  EXPECT_EQ(m_Device->ScreenSleep(), engine::SleepTimeout::NeverSleep);
  // It survives scene loads.
  ASSERT_NE(game::AutoQualitySettingsManager::Instance, nullptr);
  EXPECT_EQ(&game::AutoQualitySettingsManager::Instance->GetGameObject().GetScene(), &Eng->PersistentScene());
}

// The first start stores 0 and the test replaces it with 1. The Adreno would choose 2 on a first
// run, so finding 1 proves that the stored level won, while the width of 1921 still comes from the
// high tier.
TEST_F(QualityManagersTest, LaterStartsApplyTheStoredLevelWhileTheTiersStillPickTheDesignSize) {
  StartOn("Mali-G52", 1600, 720);
  EXPECT_EQ(m_Device->QualityLevel(), 0);
  EXPECT_FALSE(m_Device->RequestedResolution().IsSet());  // 1600 / 1600 is not below 1
  Svc->Prefs().SetInt("QualityLevel", 1);
  Svc->Prefs().Save();

  StartOn("Adreno (TM) 640", 2560, 1440);  // the same phone file, another GPU: the level stays
  EXPECT_EQ(m_Device->QualityLevel(), 1);
  EXPECT_EQ(Svc->Prefs().GetInt("QualityLevel", -1), 1);
  EXPECT_EQ(m_Device->RequestedResolution().Width, 1921);
}

// The first start brings up the preferences, so that a level past the end can be planted for the
// second. The stored 7 must be replaced by 2, the level the device took.
TEST_F(QualityManagersTest, AStoredLevelBeyondTheListIsClampedAndWrittenBackAsTaken) {
  StartOn("Mali-G76", 1280, 720);
  Svc->Prefs().SetInt("QualityLevel", 7);
  Svc->Prefs().Save();
  StartOn("Mali-G76", 1280, 720);
  EXPECT_EQ(m_Device->QualityLevel(), 2);
  EXPECT_EQ(Svc->Prefs().GetInt("QualityLevel", -1), 2);
}

}  // namespace
