#pragma once
// AutoQualitySettingsManager: on the first run picks the quality level from the device tiers and
// keeps it for good ("QualityLevel" in the preferences); on every start lowers the render
// resolution towards the design size (1280 x 720, or 1920 x 1080 on high-end devices) keeping
// the display's shape, and keeps the screen from sleeping. It survives scene loads; a
// DeviceManager must have woken before it starts.

#include "engine/core/component.h"

namespace game {

class AutoQualitySettingsManager : public engine::Component {
public:
  static inline AutoQualitySettingsManager* Instance = nullptr;
  static constexpr const char* QualityLevelKey = "QualityLevel";

  int scaleWidth = 0;   // chosen render width, 0 = none chosen
  int scaleHeight = 0;  // chosen render height, 0 = none chosen

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Called once from Start with the design size; see DesignContentScale (device_tiers.h).
  void setDesignContentScale(int designWidth, int designHeight);
};

}  // namespace game
