#pragma once
// The object that carries the device components: DeviceManager and AutoQualitySettingsManager,
// on one object, so the first has woken before the second starts. The desktop game makes it in
// the persistent scene at start-up, before any scene loads.

#include "engine/core/scene.h"

namespace game {

engine::GameObject* AddDeviceQuality(engine::Scene& scene);

}  // namespace game
