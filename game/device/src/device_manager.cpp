/*
 * Classifies the device once, on waking, and leaves the result in public flags that
 * AutoQualitySettingsManager copies when it starts.
 */
#include "game/device/device_manager.h"

#include "engine/core/log.h"
#include "engine/render/device.h"

namespace game {

void DeviceManager::Awake() {
  Instance = this;
  engine::Device* device = engine::Device::TryGet();
  if (device) device->SetTargetFrameRate(TargetFrameRate);
  // Without a device (the headless runner) the tiers come from a plain desktop description.
  const engine::DeviceInfo info = device ? device->Info() : engine::DeviceInfo{};
  const DeviceTiers tiers = ClassifyDevice(info.DeviceModel, info.GraphicsDeviceName, info.SupportsInstancing,
                                           info.Platform == engine::RuntimePlatform::Android);
  // A flag already true before waking stays true, because classification can add a tier but not
  // remove one.
  HighEndModels = HighEndModels || tiers.HighEndModels;
  MidEndModels = MidEndModels || tiers.MidEndModels;
  isOldAndCheapDevice = isOldAndCheapDevice || tiers.isOldAndCheapDevice;
  engine::Log::Line("Device tiers: high ", HighEndModels, " mid ", MidEndModels, " old ", isOldAndCheapDevice, " (",
                    info.DeviceModel, " / ", info.GraphicsDeviceName, ")");
}

// The test keeps a later instance registered when an earlier one is destroyed.
void DeviceManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace game
