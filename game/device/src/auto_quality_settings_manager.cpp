/*
 * Start copies the tiers, settles the quality level and stores it, then passes the design size to
 * setDesignContentScale, which works out the render resolution and applies it. The device and the
 * services may each be absent: the steps that need them are then skipped.
 */
#include "game/device/auto_quality_settings_manager.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/device.h"
#include "engine/services/services.h"
#include "game/device/device_manager.h"
#include "game/device/device_tiers.h"

namespace game {

void AutoQualitySettingsManager::Awake() {
  Instance = this;
  engine::GameObject& self = GetGameObject();
  // Only a root object can move to the persistent scene; one already there stays.
  if (!self.GetTransform().Parent() && &self.GetScene() != &engine::Engine::Get().PersistentScene())
    engine::Engine::Get().DontDestroyOnLoad(&self);
}

// Only the registered instance clears the pointer, so destroying an earlier one leaves its
// successor in place.
void AutoQualitySettingsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AutoQualitySettingsManager::Start() {
  DeviceTiers tiers;
  if (DeviceManager::Instance) {
    tiers.HighEndModels = DeviceManager::Instance->HighEndModels;
    tiers.MidEndModels = DeviceManager::Instance->MidEndModels;
    tiers.isOldAndCheapDevice = DeviceManager::Instance->isOldAndCheapDevice;
  } else {
    engine::Log::Line("AutoQualitySettingsManager started without a DeviceManager; the tiers count as none");
  }
  engine::Device* device = engine::Device::TryGet();
  engine::Services* services = engine::Services::TryGet();

  std::optional<int> stored;
  // HasKey tells a missing level from a stored 0, which is a real choice.
  if (services && services->Prefs().HasKey(QualityLevelKey)) stored = services->Prefs().GetInt(QualityLevelKey);
  const int wanted = ChooseQualityLevel(stored, tiers);
  int level = wanted;
  if (device) {
    device->SetQualityLevel(wanted);
    level = device->QualityLevel();  // what the engine actually took
  }
  // Storing the level read back replaces a stored value the device did not take as given.
  if (services) services->Prefs().SetInt(QualityLevelKey, level);

  // Without a device the width is 0, the design becomes 0 x 0 and no resolution is chosen.
  const int screenWidth = device ? device->Info().ScreenWidth : 0;
  const DesignResolution design = DesignSize(tiers, screenWidth);
  setDesignContentScale(design.Width, design.Height);
  if (device) device->SetSleepTimeout(engine::SleepTimeout::NeverSleep);
}

// The fields go into the state and come back, so a later call keeps the first choice instead of
// fitting the design again.
void AutoQualitySettingsManager::setDesignContentScale(int designWidth, int designHeight) {
  engine::Device* device = engine::Device::TryGet();
  const int displayWidth = device ? device->Info().DisplayWidth : 0;
  const int displayHeight = device ? device->Info().DisplayHeight : 0;
  ContentScale state{scaleWidth, scaleHeight};
  const bool apply = DesignContentScale(state, designWidth, designHeight, displayWidth, displayHeight);
  scaleWidth = state.ScaleWidth;
  scaleHeight = state.ScaleHeight;
  if (apply && device) device->SetResolution(scaleWidth, scaleHeight, true);
}

}  // namespace game
