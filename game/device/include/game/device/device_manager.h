#pragma once
// DeviceManager: sorts the device into tiers from its model and GPU names when it wakes, and
// sets the target frame rate to 60. AutoQualitySettingsManager reads the tiers when it starts.

#include "engine/core/component.h"
#include "game/device/device_tiers.h"

namespace game {

class DeviceManager : public engine::Component {
public:
  static inline DeviceManager* Instance = nullptr;

  bool isOldAndCheapDevice = false;
  bool HighEndModels = false;
  bool MidEndModels = false;

  static constexpr int TargetFrameRate = 60;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
