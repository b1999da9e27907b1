#pragma once
// FeedbackEffects: what the player sees of their own actions (scene singleton,
// FeedbackEffects::Inst()). The tool controller, the charges and the movement tell it what
// happened; it throws particles (one ParticleField of its own), lights a short flash of light,
// veils the screen for a blast, and moves the picture of the player camera: a kick per strike, a
// shake per blast that falls off with the distance, a bump when the head meets a roof.
//   Strike(point, normal, floorY)   chips of the ground's colour, a puff of dust, the kick
//   DrillBite(point, normal, biting, floorY)   the mark where a held drill bites; spray while it does
//   FuseBurning(position)           sparks off a burning fuse (every frame it burns)
//   Blast(position, radius)         flash, light, fire, smoke, debris, sparks, the shake
//   JetFlame(position, forward)     the flame and its glow under a flying player (every frame)
//   RoofBump()                      the head met a roof
//
// The camera only moves in the picture (Camera::RenderTurn): the aim, the digging and everything
// else the game computes stay where they are. "Reduce motion" (LookSettings::ReduceMotion) keeps
// the picture still: no kick, shake or bump. Effects never draw from the game's random numbers
// (they have a generator of their own) and never change the game; every one leaves a trace line
// ("effect" with its name), so the rules can be checked without a picture. Where nothing draws
// (headless runs), no particle, light or colour is made at all. Main thread only.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/render/terrain_colour.h"
#include "game/core/scene_singleton.h"

namespace engine {
class Camera;
class GameObject;
class Light;
class ParticleField;
class TerrainView;
}  // namespace engine

namespace game {

class FeedbackEffects : public SceneSingleton<FeedbackEffects> {
public:
  // The kick of a strike: the view tips up this far and settles in KickTime.
  static constexpr float KickDegrees = 1.2f;
  static constexpr float KickTime = 0.16f;
  // The bump of the head on a roof: the view jolts down and settles.
  static constexpr float BumpDegrees = 2.5f;
  static constexpr float BumpTime = 0.25f;
  // A blast shakes the view by up to BlastShakeDegrees at the blast itself, less with the square
  // of the distance's share of BlastShakeReach, nothing from there on; it dies away in
  // BlastShakeTime. The screen's flash falls off the same way over BlastFlashReach.
  static constexpr float BlastShakeDegrees = 5.0f;
  static constexpr float BlastShakeReach = 35.0f;
  static constexpr float BlastShakeTime = 0.9f;
  static constexpr float BlastFlashReach = 40.0f;
  static constexpr float BlastFlashTime = 0.35f;
  static constexpr float BlastLightTime = 0.5f;

  // The shake (degrees) a blast gives an eye at distance, with motion allowed.
  static float BlastShakeAt(float distance);
  // The screen flash (0..1) a blast gives an eye at distance.
  static float BlastFlashAt(float distance);

  engine::Camera* m_Camera = nullptr;  // the player camera; set in the scene

  void Strike(glm::vec3 point, glm::vec3 normal, float floorY);
  void DrillBite(glm::vec3 point, glm::vec3 normal, bool biting, float floorY);
  void FuseBurning(glm::vec3 position);
  void Blast(glm::vec3 position, float radius);
  void JetFlame(glm::vec3 position, glm::vec3 forward);
  void RoofBump();

  void Awake() override;
  void LateUpdate() override;

  // For tests: the picture's turn now (pitch, yaw, roll in degrees), the parts of it, the screen
  // flash, the particles alive.
  glm::vec3 CameraTurnDegrees() const { return m_Turn; }
  float KickLeft() const { return m_Kick; }
  float ShakeLeft() const { return m_Shake; }
  float FlashLeft() const { return m_Flash; }
  const engine::ParticleField* Particles() const { return m_Particles; }

private:
  struct BlastLight {
    engine::Ref<engine::GameObject> Object;
    float Age = 0.0f;
    float Intensity = 0.0f;
    float Range = 0.0f;
  };

  bool Drawing() const;
  engine::TerrainColours GroundColour(glm::vec3 point, glm::vec3 normal);
  glm::vec3 EyePosition() const;
  glm::vec3 Spread(float amount);
  void Chips(glm::vec3 point, glm::vec3 normal, const engine::TerrainColours& colours, int count, float speed,
             float floorY);
  void StepLights(float dt);

  engine::ParticleField* m_Particles = nullptr;
  engine::Ref<engine::TerrainView> m_Terrain;
  engine::Random m_Random{0x5eed'effec7ull};  // the effects' own: the game's draws stay as they are
  float m_Kick = 0.0f;                        // 1 at a strike, down to 0
  float m_Bump = 0.0f;
  float m_Shake = 0.0f;  // degrees
  float m_Flash = 0.0f;
  float m_Clock = 0.0f;
  float m_FlameGlow = 0.0f;
  float m_SprayWait = 0.0f;
  bool m_Biting = false;    // the drill bit last frame
  bool m_BiteSeen = false;  // DrillBite was called this frame
  glm::vec3 m_Turn{0.0f};
  std::vector<BlastLight> m_Lights;
  engine::Ref<engine::Light> m_FlameLight;
};

}  // namespace game
