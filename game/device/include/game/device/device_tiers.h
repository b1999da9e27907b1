#pragma once
// The device tiers and the pure rules behind DeviceManager and AutoQualitySettingsManager, kept
// apart from the components so they can be checked against real device and GPU names.
//   ClassifyDevice           the three tier flags from the model name, GPU name, instancing, platform
//   ChooseQualityLevel       the stored level, else the tier's level
//   DesignSize               the design resolution for a screen width
//   DesignContentScale       the render resolution chosen from the design size and the display

#include <optional>
#include <string_view>

namespace game {

struct DeviceTiers {
  bool HighEndModels = false;
  bool MidEndModels = false;
  bool isOldAndCheapDevice = false;
};

DeviceTiers ClassifyDevice(std::string_view deviceModel, std::string_view gpuName, bool supportsInstancing,
                           bool isAndroid);

// 2 for high-end (it wins over old-and-cheap), 0 for old-and-cheap, 1 otherwise; a stored level
// is used as it is.
int ChooseQualityLevel(std::optional<int> storedLevel, const DeviceTiers& tiers);

struct DesignResolution {
  int Width = 0;
  int Height = 0;
};
// Both bounds compare against the screen width, the height's too.
DesignResolution DesignSize(const DeviceTiers& tiers, int screenWidth);

// The state of AutoQualitySettingsManager's choice (0 = none chosen) and what one call of
// setDesignContentScale does to it. Returns true when the render resolution is to be set (to
// ScaleWidth x ScaleHeight, full screen).
struct ContentScale {
  int ScaleWidth = 0;
  int ScaleHeight = 0;
};
bool DesignContentScale(ContentScale& state, int designWidth, int designHeight, int displayWidth, int displayHeight);

}  // namespace game
