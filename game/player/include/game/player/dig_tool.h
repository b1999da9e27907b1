#pragma once
// DigTool: the component on the digging-tool model the player holds. It decides when a dig may
// happen (a tap tool's strike cadence, a drill's spin), animates the model, plays the digging
// sound, and turns a world point into one terrain request with the brush of its level.
//   CanBurrak()        a dig may happen now; starts a strike (tap tool) or spins (drill)
//   Dig(runtime, p)    one dig request at world point p
//   Start/StopDigSound, Discard
// The tool controller makes one per level change from the level's ToolLevelConfig and calls it
// for every dig. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/terrain/terrain_api.h"
#include "game/core/strike_ground.h"
#include "game/core/tool_level_config.h"

namespace engine {
class AudioSource;
class Transform;
namespace terrain {
class CustomBrush;
}
}  // namespace engine

namespace game {

class DigTool : public engine::Component {
public:
  // A strike may start again this long after the previous one, on top of m_DigInterval.
  static constexpr float StrikeSlack = 0.05f;

  // Set on the model template.
  engine::Ref<engine::terrain::CustomBrush> m_CustomBrush;  // passed with every request
  ToolLevelConfig m_Config;                                 // this tool's level
  engine::terrain::BrushType m_BrushType = engine::terrain::BrushType::Sphere;
  bool m_IsDrill = false;
  engine::Ref<engine::Transform> m_Model;  // the part that strikes or spins
  float m_RestZ = 0.21f;                   // local Z at rest
  float m_StrikeZ = -0.1f;                 // local Z at the height of a strike
  float m_SpinSpeed = 180.0f;              // drill, degrees per second
  float m_DigInterval = 0.3f;              // tap tool, seconds
  engine::Ref<engine::AudioSource> m_AudioSource;
  // The crunches of a tap tool's strikes, by StrikeMaterial (empty: strikes are the tool's sound only).
  std::array<std::vector<engine::AudioClipRef>, StrikeMaterialCount> m_CrunchClips;

  int Level() const { return m_Config.Level; }
  float BatteryCost() const { return m_Config.BatteryCost; }
  float Reach() const { return m_Config.Reach; }
  float BoreDepth() const { return m_Config.BoreDepth; }
  glm::vec3 BrushSize() const { return m_Config.BrushSize; }
  bool IsReady() const { return m_IsReady; }
  bool IsDrill() const { return m_IsDrill; }

  // Called by the tool controller right before each dig or dig burst, only when a dig would
  // follow. Drill: spins the model by this frame's share and answers true. Tap tool: false while
  // a strike is under way; otherwise starts one (sound, the two tweens, the ready timer) and
  // answers true.
  bool CanBurrak();
  // Queues one dig request at hitPoint (world units) with this level's brush. A request the kit
  // refuses (queue full) is lost without notice.
  void Dig(engine::terrain::TerrainMaster* runtime, glm::vec3 hitPoint, std::function<void()> callback = {});
  // What the ground gives back to a strike: a crunch of its material, lower the deeper it is,
  // over the tool's own sound. Called by the tool controller for each strike (a drill has none).
  void PlayCrunch(StrikeGround ground);
  void StartDigSound();
  void StopDigSound();
  bool IsDigSoundPlaying() const;
  // Destroys the custom brush object and this tool's object (a level change).
  void Discard();

  void Start() override;

private:
  bool m_IsReady = true;
  std::uint32_t m_Strikes = 0;  // counted for the crunches' variation
};

}  // namespace game
