/*
 * Creates one object in the given scene, adding DeviceManager ahead of the component that reads
 * its tiers, and returns it.
 */
#include "game/device/device_scene.h"

#include "engine/core/game_object.h"
#include "game/device/auto_quality_settings_manager.h"
#include "game/device/device_manager.h"

namespace game {

engine::GameObject* AddDeviceQuality(engine::Scene& scene) {
  engine::GameObject* object = scene.CreateObject("QualitySettings");
  object->AddComponent<DeviceManager>();
  object->AddComponent<AutoQualitySettingsManager>();
  return object;
}

}  // namespace game
