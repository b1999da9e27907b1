// DeviceManager and AutoQualitySettingsManager in an engine, with a made-up device and the
// preferences store of a temp data folder.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/device.h"
#include "engine/services/paths.h"
#include "engine/services/services.h"
#include "game/device/auto_quality_settings_manager.h"
#include "game/device/device_manager.h"
#include "game/device/device_scene.h"
#include "temp_dir.h"

namespace {

class QualityManagersTest : public ::testing::Test {
protected:
  // One program start on a device: wakes and starts the two components.
  void StartOn(const char* gpu, int width, int height) {
    m_Services.reset();
    m_Engine.reset();
    m_Device.reset();
    engine::DeviceInfo info;
    info.DeviceModel = "SM-X";
    info.GraphicsDeviceName = gpu;
    info.Platform = engine::RuntimePlatform::Android;
    info.ScreenWidth = info.DisplayWidth = width;
    info.ScreenHeight = info.DisplayHeight = height;
    m_Device = std::make_unique<engine::Device>(info);
    engine::Paths::SetPersistentDataPath(m_Dir.Path());
    m_Engine = std::make_unique<engine::Engine>(m_Clock);
    m_Services = std::make_unique<engine::Services>(*m_Engine);
    m_Engine->RegisterScene("Game", [](engine::Scene& s) { game::AddDeviceQuality(s); });
    m_Engine->LoadScene("Game");
    m_Clock.Advance(1.0 / 60.0);
    m_Engine->Frame();
  }
  void TearDown() override {
    if (m_Engine) m_Engine->Shutdown();
    m_Services.reset();
    m_Engine.reset();
    m_Device.reset();
  }

  testsupport::TempDir m_Dir;
  engine::ManualClock m_Clock;
  std::unique_ptr<engine::Device> m_Device;
  std::unique_ptr<engine::Engine> m_Engine;
  std::unique_ptr<engine::Services> m_Services;
};

TEST_F(QualityManagersTest, FirstRunOnAHighEndGpuFixesLevelTwoAndTheLargeDesignSize) {
  StartOn("Adreno (TM) 640", 2560, 1440);
  ASSERT_NE(game::DeviceManager::Instance, nullptr);
  EXPECT_TRUE(game::DeviceManager::Instance->HighEndModels);
  EXPECT_EQ(m_Device->TargetFrameRate(), 60);
  EXPECT_EQ(m_Device->QualityLevel(), 2);
  EXPECT_EQ(m_Services->Prefs().GetInt("QualityLevel", -1), 2);
  EXPECT_EQ(m_Device->RequestedResolution().Width, 1921);
  EXPECT_EQ(m_Device->RequestedResolution().Height, 1080);
  EXPECT_TRUE(m_Device->RequestedResolution().FullScreen);
  EXPECT_EQ(m_Device->ScreenSleep(), engine::SleepTimeout::NeverSleep);
  // It survives scene loads.
  ASSERT_NE(game::AutoQualitySettingsManager::Instance, nullptr);
  EXPECT_EQ(&game::AutoQualitySettingsManager::Instance->GetGameObject().GetScene(), &m_Engine->PersistentScene());
}

TEST_F(QualityManagersTest, LaterStartsApplyTheStoredLevelWhileTheTiersStillPickTheDesignSize) {
  StartOn("Mali-G52", 1600, 720);
  EXPECT_EQ(m_Device->QualityLevel(), 0);
  EXPECT_FALSE(m_Device->RequestedResolution().IsSet());  // 1600 / 1600 is not below 1
  m_Services->Prefs().SetInt("QualityLevel", 1);
  m_Services->Prefs().Save();

  StartOn("Adreno (TM) 640", 2560, 1440);  // the same phone file, another GPU: the level stays
  EXPECT_EQ(m_Device->QualityLevel(), 1);
  EXPECT_EQ(m_Services->Prefs().GetInt("QualityLevel", -1), 1);
  EXPECT_EQ(m_Device->RequestedResolution().Width, 1921);
}

TEST_F(QualityManagersTest, AStoredLevelBeyondTheListIsClampedAndWrittenBackAsTaken) {
  StartOn("Mali-G76", 1280, 720);
  m_Services->Prefs().SetInt("QualityLevel", 7);
  m_Services->Prefs().Save();
  StartOn("Mali-G76", 1280, 720);
  EXPECT_EQ(m_Device->QualityLevel(), 2);
  EXPECT_EQ(m_Services->Prefs().GetInt("QualityLevel", -1), 2);
}

}  // namespace
