#pragma once
// The quality levels the game chooses between (0 for old and cheap devices, 1 for the others,
// 2 for high-end ones). Each sets what the renderer spends on a frame.

#include <algorithm>

namespace engine {

struct QualitySettings {
  int Level = 1;
  bool Shadows = false;      // the sun casts shadows
  int ShadowMapSize = 0;     // texels per side
  int ShadowFilterTaps = 1;  // 1: one hardware-filtered tap; 4: a 2x2 soft edge
  int MaxLights = 64;        // point lights drawn at once (the nearest win)
  int MaxLightsPerTile = 16;
  float RenderScale = 1.0f;     // of the render resolution
  float ShadowDistance = 0.0f;  // world units around the eye the shadow map covers

  static constexpr int LevelCount = 3;
  static QualitySettings ForLevel(int level);
};

inline QualitySettings QualitySettings::ForLevel(int level) {
  level = std::clamp(level, 0, LevelCount - 1);
  switch (level) {
    case 0:
      return {0, false, 0, 1, 16, 8, 0.75f, 0.0f};
    case 1:
      return {1, true, 1024, 1, 64, 16, 1.0f, 40.0f};
    default:
      return {2, true, 2048, 4, 128, 32, 1.0f, 70.0f};
  }
}

}  // namespace engine
