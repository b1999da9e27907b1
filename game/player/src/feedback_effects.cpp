/*
 * Turns strikes, drilling, fuses, blasts, jetpack flames and roof bumps into particles,
 * short-lived lights, camera motion and a screen flash. The event methods emit their particles at
 * once; those that move the camera or light the screen also set a strength such as m_Kick, m_Shake
 * or m_Flash. LateUpdate fades these strengths each frame and builds the camera turn and flash
 * from what is left. Strengths and traces are set before the Drawing() test, so they work without
 * a renderer, while particles and lights need it. The reduce-motion setting stops the camera
 * motion but leaves particles, lights and flash.
 */
#include "game/player/feedback_effects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain_colour.h"
#include "game/player/look_settings.h"

namespace game {
namespace {

// One blast emits 1 core, 16 fire, 24 spark, 16 smoke and 44 rock particles, 101 in all, so the
// pool has room for about twenty blasts at once.
constexpr std::size_t PoolSize = 2048;
constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};
// How long after the last flame the jetpack counts as off (the flame comes with the physics
// steps, which some frames have none of).
constexpr float FlameGap = 0.1f;
constexpr float SprayInterval = 1.0f / 30.0f;
constexpr glm::vec3 RockFallback{0.45f, 0.36f, 0.28f};
constexpr glm::vec3 BlastLightColour{1.0f, 0.72f, 0.42f};
constexpr glm::vec3 FlameColour{1.0f, 0.62f, 0.25f};

// Squared fall from 1 at the source to 0 at reach: with a reach of 10, a distance of 5 gives 0.5 *
// 0.5 = 0.25.
float Falloff(float distance, float reach) {
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with
  // negative distances.
  if (!(distance >= 0.0f)) distance = 0.0f;
  // Also keeps a reach of zero away from the division below.
  if (distance >= reach) return 0.0f;
  const float f = 1.0f - distance / reach;
  return f * f;
}

}  // namespace

float FeedbackEffects::BlastShakeAt(float distance) { return BlastShakeDegrees * Falloff(distance, BlastShakeReach); }

float FeedbackEffects::BlastFlashAt(float distance) { return Falloff(distance, BlastFlashReach); }

void FeedbackEffects::Awake() { m_Particles = GetGameObject().AddComponent<engine::ParticleField>(PoolSize); }

// Guards each use of m_Particles, which is null until Awake has run. Chips and the event methods
// emit without a null test of their own, so this must be asked first.
bool FeedbackEffects::Drawing() const { return m_Particles && engine::ParticleField::Drawing(); }

// Without a camera the eye counts as being at the world origin.
glm::vec3 FeedbackEffects::EyePosition() const {
  return m_Camera ? m_Camera->GetTransform().Position() : glm::vec3(0.0f);
}

// A random offset within a cube, not a sphere: each axis varies on its own, so Spread(1.0f) can be
// up to about 1.73 long, towards a corner.
glm::vec3 FeedbackEffects::Spread(float amount) {
  return glm::vec3(m_Random.Range(-amount, amount), m_Random.Range(-amount, amount), m_Random.Range(-amount, amount));
}

// Looks the terrain view up on first use and again whenever the reference is empty. Where there is
// no view or no colour at the point, surface and body both get the plain rock colour.
engine::TerrainColours FeedbackEffects::GroundColour(glm::vec3 point, glm::vec3 normal) {
  if (!m_Terrain) m_Terrain = engine::Engine::Get().FindObjectOfType<engine::TerrainView>();
  if (const engine::TerrainView* view = m_Terrain.Get())
    if (std::optional<engine::TerrainColours> colour = engine::TerrainColourAt(*view, point, normal)) return *colour;
  return {RockFallback, RockFallback};
}

// Shared by strikes, drilling and blasts. Emits without testing Drawing(), so the caller must have
// done so.
void FeedbackEffects::Chips(glm::vec3 point, glm::vec3 normal, const engine::TerrainColours& colours, int count,
                            float speed, float floorY) {
  for (int i = 0; i < count; ++i) {
    // Half of them from the surface (grass), half from what lies under it.
    const glm::vec3 colour = i % 2 == 0 ? colours.Surface : colours.Body;
    engine::Particle p;
    // Starts a little out of the surface, with enough scatter that the chips do not all leave from
    // one point.
    p.Position = point + normal * 0.06f + Spread(0.08f);
    // The normal throws chips off the face, the spread fans them out and the upward share makes
    // them arc, even off a wall. The last factor varies the pace from chip to chip.
    p.Velocity = (normal * m_Random.Range(0.5f, 1.0f) + Spread(0.7f) + Up * 0.4f) * speed * m_Random.Range(0.6f, 1.2f);
    p.Life = m_Random.Range(0.6f, 1.1f);
    // Speed also picks the size: a strike at 2.6 keeps 0.03 to 0.065, while a blast at 7.0 passes
    // the limit of 5 and gets 0.075 to about 0.16.
    p.StartSize = m_Random.Range(0.03f, 0.065f) * (speed > 5.0f ? 2.5f : 1.0f);
    p.EndSize = p.StartSize * 0.6f;
    // The brightness factor reaches 1.2, so a light ground colour could go over 1 without the
    // clamp.
    const glm::vec3 c = glm::clamp(colour * m_Random.Range(0.7f, 1.2f), glm::vec3(0.0f), glm::vec3(1.0f));
    p.StartColour = glm::vec4(c, 1.0f);
    p.EndColour = glm::vec4(c * 0.8f, 0.0f);
    p.Gravity = 1.0f;
    p.Drag = 0.4f;
    p.FloorY = floorY;
    p.Spin = m_Random.Range(-12.0f, 12.0f);
    p.Angle = m_Random.Range(0.0f, 3.14159f);
    m_Particles->Emit(p);
  }
}

void FeedbackEffects::Strike(glm::vec3 point, glm::vec3 normal, float floorY) {
  const bool still = LookSettings::ReduceMotion();
  // Set, not added, so rapid strikes restart the kick instead of piling up a larger one.
  if (!still) m_Kick = 1.0f;
  BURRAK_TRACE(
      "effect",
      {{"name", "debris"}, {"x", point.x}, {"y", point.y}, {"z", point.z}, {"kick", still ? 0.0f : KickDegrees}});
  if (!Drawing()) return;
  const engine::TerrainColours colours = GroundColour(point, normal);
  // The floor lies at least 0.05 below the struck point, even in a pit: with floorY 10, a hit at
  // height 9 uses 8.95 and a hit at 12 uses 10.
  Chips(point, normal, colours, 14, 2.6f, std::min(floorY, point.y - 0.05f));
  for (int i = 0; i < 3; ++i) {
    engine::Particle dust;
    dust.Position = point + normal * 0.15f + Spread(0.1f);
    dust.Velocity = normal * m_Random.Range(0.3f, 0.8f) + Spread(0.3f);
    dust.Life = m_Random.Range(0.6f, 0.9f);
    dust.StartSize = 0.2f;
    dust.EndSize = m_Random.Range(0.6f, 0.8f);
    // Dust is paler than the soil it comes from: a channel of 0.5 becomes 0.66, and bright ones
    // stop at 1.
    const glm::vec3 c = glm::min(colours.Body * 1.2f + 0.06f, glm::vec3(1.0f));
    dust.StartColour = glm::vec4(c, 0.45f);
    dust.EndColour = glm::vec4(c, 0.0f);
    // Negative gravity makes the dust drift upwards while the strong drag soon stops its first
    // push.
    dust.Gravity = -0.03f;
    dust.Drag = 2.5f;
    dust.Soft = true;
    m_Particles->Emit(dust);
  }
}

// Meant to be called each frame the drill is aimed at ground in reach. A frame without a call ends
// the bite in LateUpdate.
void FeedbackEffects::DrillBite(glm::vec3 point, glm::vec3 normal, bool biting, float floorY) {
  // Traced only when a bite begins, not on each frame of it.
  if (biting && !m_Biting) BURRAK_TRACE("effect", {{"name", "drill"}, {"x", point.x}, {"y", point.y}, {"z", point.z}});
  m_Biting = biting;
  m_BiteSeen = true;
  if (!Drawing()) return;
  // The mark: a small warm dot where the bit meets the ground, every frame the drill is aimed
  // at ground in reach; brighter while it bites.
  // The bit runs ahead of the drawn face (the picture of the ground follows the carving a frame
  // or so later): the mark and the spray stand a little out of it, or the face would hide them.
  const glm::vec3 face = point + normal * 0.25f;
  engine::Particle mark;
  mark.Position = face;
  // Lives about one frame, so the mark follows the aim and vanishes when the calls stop.
  mark.Life = 0.02f;
  mark.StartSize = mark.EndSize = biting ? m_Random.Range(0.26f, 0.34f) : 0.2f;
  mark.StartColour = mark.EndColour =
      biting ? glm::vec4(1.0f, 0.65f, 0.25f, 0.95f) : glm::vec4(1.0f, 0.8f, 0.45f, 0.55f);
  mark.Glow = 1.0f;
  mark.Additive = true;
  mark.Soft = true;
  m_Particles->Emit(mark);
  if (!biting) return;
  // Limits the spray to about 30 bursts a second at high frame rates. At 0.01 s per frame the wait
  // of 0.033 runs out on the fourth frame; with frames longer than the interval there is one burst
  // per frame.
  m_SprayWait -= engine::Engine::Get().Time().DeltaTime();
  if (m_SprayWait > 0.0f) return;
  m_SprayWait = SprayInterval;
  // The colour is read at the real contact point, though the chips start from the face moved out
  // of it.
  Chips(face, normal, GroundColour(point, normal), 2, 2.2f, std::min(floorY, point.y - 0.05f));
  engine::Particle spark;
  spark.Position = face;
  spark.Velocity = (normal + Spread(0.9f)) * m_Random.Range(2.0f, 4.0f);
  spark.Life = m_Random.Range(0.1f, 0.2f);
  spark.StartSize = 0.04f;
  spark.EndSize = 0.01f;
  spark.StartColour = {1.0f, 0.85f, 0.45f, 1.0f};
  spark.EndColour = {1.0f, 0.4f, 0.1f, 0.0f};
  spark.Gravity = 0.6f;
  spark.Glow = 1.0f;
  spark.Additive = true;
  m_Particles->Emit(spark);
}

// Keeps no state between calls: the fuse burns as long as this is called each frame, and the
// number of sparks follows the frame rate.
void FeedbackEffects::FuseBurning(glm::vec3 position) {
  if (!Drawing()) return;
  for (int i = 0; i < 2; ++i) {
    engine::Particle spark;
    spark.Position = position + Spread(0.02f);
    spark.Velocity = (Up * m_Random.Range(0.8f, 1.6f) + Spread(1.0f)) * m_Random.Range(0.8f, 1.4f);
    spark.Life = m_Random.Range(0.15f, 0.35f);
    spark.StartSize = m_Random.Range(0.025f, 0.04f);
    spark.EndSize = 0.01f;
    spark.StartColour = {1.0f, 0.7f, 0.25f, 1.0f};
    spark.EndColour = {1.0f, 0.3f, 0.05f, 0.0f};
    spark.Gravity = 0.5f;
    spark.Glow = 1.0f;
    spark.Additive = true;
    m_Particles->Emit(spark);
  }
  engine::Particle glow;
  glow.Position = position;
  // As short as the drill's mark: each call's glow replaces the last, and its random size makes it
  // flicker.
  glow.Life = 0.02f;
  glow.StartSize = glow.EndSize = m_Random.Range(0.12f, 0.2f);
  glow.StartColour = glow.EndColour = {1.0f, 0.7f, 0.3f, 0.8f};
  glow.Glow = 1.0f;
  glow.Additive = true;
  glow.Soft = true;
  m_Particles->Emit(glow);
  // Smoke comes on about a quarter of the calls: at 60 frames per second some 15 puffs a second,
  // each living 0.9 s, so 13 or 14 hang in the air.
  if (m_Random.Value() < 0.25f) {
    engine::Particle smoke;
    smoke.Position = position + Up * 0.05f;
    smoke.Velocity = Up * 0.4f + Spread(0.1f);
    smoke.Life = 0.9f;
    smoke.StartSize = 0.06f;
    smoke.EndSize = 0.3f;
    smoke.StartColour = {0.55f, 0.55f, 0.55f, 0.35f};
    smoke.EndColour = {0.5f, 0.5f, 0.5f, 0.0f};
    smoke.Soft = true;
    m_Particles->Emit(smoke);
  }
}

void FeedbackEffects::Blast(glm::vec3 position, float radius) {
  const float distance = glm::length(EyePosition() - position);
  const bool still = LookSettings::ReduceMotion();
  // Reduced motion takes away the shake only; the flash on the next line stays.
  const float shake = still ? 0.0f : BlastShakeAt(distance);
  const float flash = BlastFlashAt(distance);
  // Taking the larger value means a distant blast cannot weaken the shake or flash of a near one
  // still running, and two together do not add up.
  m_Shake = std::max(m_Shake, shake);
  m_Flash = std::max(m_Flash, flash);
  BURRAK_TRACE("effect", {{"name", "blast"},
                          {"distance", distance},
                          {"shake", shake},
                          {"flash", flash},
                          {"light", BlastLightTime},
                          {"smoke", true},
                          {"debris", true}});
  if (!Drawing()) return;

  // The shock of light: a point light that flares and dies.
  engine::GameObject* lightObject = engine::Engine::Get().CreateObject("BlastLight");
  lightObject->GetTransform().SetPosition(position + Up * 0.5f);
  auto* light = lightObject->AddComponent<engine::Light>();
  light->Colour = BlastLightColour;
  // Keeps the starting intensity and range, from which StepLights works out each frame's values.
  // The range follows the blast: a radius of 3 lights up to 15.
  BlastLight entry{lightObject, 0.0f, 9.0f, radius * 5.0f};
  light->Intensity = entry.Intensity;
  light->Range = entry.Range;
  m_Lights.push_back(entry);

  // The flash itself, a ball of fire, sparks.
  engine::Particle core;
  core.Position = position;
  core.Life = 0.3f;
  // The fireball triples in size as it fades: with a radius of 2 it grows from 1.6 to 4.8 in 0.3
  // s.
  core.StartSize = radius * 0.8f;
  core.EndSize = radius * 2.4f;
  core.StartColour = {1.0f, 0.95f, 0.8f, 1.0f};
  core.EndColour = {1.0f, 0.6f, 0.2f, 0.0f};
  core.Glow = 1.0f;
  core.Additive = true;
  core.Soft = true;
  m_Particles->Emit(core);
  for (int i = 0; i < 16; ++i) {
    engine::Particle fire;
    fire.Position = position + Spread(0.4f);
    fire.Velocity = (Spread(1.0f) + Up * 0.6f) * m_Random.Range(3.0f, 7.0f);
    fire.Life = m_Random.Range(0.4f, 0.7f);
    fire.StartSize = m_Random.Range(0.7f, 1.2f);
    fire.EndSize = m_Random.Range(1.4f, 2.2f);
    fire.StartColour = {1.0f, 0.7f, 0.25f, 1.0f};
    fire.EndColour = {0.8f, 0.25f, 0.05f, 0.0f};
    // Strong drag stops the fire soon after it bursts out, and the slight negative gravity then
    // lifts it.
    fire.Drag = 3.0f;
    fire.Gravity = -0.2f;
    fire.Glow = 1.0f;
    fire.Additive = true;
    fire.Soft = true;
    m_Particles->Emit(fire);
  }
  for (int i = 0; i < 24; ++i) {
    engine::Particle spark;
    spark.Position = position + Spread(0.2f);
    // Faster than the fire's 3 to 7 and with less drag, so the sparks shoot out ahead of the
    // flames.
    spark.Velocity = (Spread(1.0f) + Up * 0.5f) * m_Random.Range(7.0f, 15.0f);
    spark.Life = m_Random.Range(0.35f, 0.8f);
    spark.StartSize = 0.07f;
    spark.EndSize = 0.02f;
    spark.StartColour = {1.0f, 0.9f, 0.55f, 1.0f};
    spark.EndColour = {1.0f, 0.4f, 0.1f, 0.0f};
    spark.Gravity = 0.7f;
    spark.Drag = 0.8f;
    spark.Glow = 1.0f;
    spark.Additive = true;
    m_Particles->Emit(spark);
  }
  // Smoke that lingers and rises.
  for (int i = 0; i < 16; ++i) {
    engine::Particle smoke;
    smoke.Position = position + Spread(radius * 0.3f);
    smoke.Velocity = Spread(2.5f) + Up * m_Random.Range(0.8f, 2.0f);
    // Outlasts the fire, which is gone after 0.7 s at most, so the smoke is what remains to be
    // seen.
    smoke.Life = m_Random.Range(2.0f, 3.4f);
    smoke.StartSize = m_Random.Range(0.9f, 1.4f);
    smoke.EndSize = m_Random.Range(2.6f, 3.8f);
    const float grey = m_Random.Range(0.22f, 0.34f);
    smoke.StartColour = {grey, grey * 0.96f, grey * 0.92f, 0.7f};
    smoke.EndColour = {grey, grey, grey, 0.0f};
    smoke.Drag = 1.2f;
    smoke.Gravity = -0.06f;
    smoke.Soft = true;
    m_Particles->Emit(smoke);
  }
  // Rock flung out of the crater, in the ground's colour.
  const engine::TerrainColours ground = GroundColour(position - Up * 0.3f, Up);
  // The speed of 7.0 also selects the large chip size in Chips. The floor is set near the bottom
  // of the blast sphere, 0.9 of its radius below the centre.
  Chips(position, Up, ground, 44, 7.0f, position.y - radius * 0.9f);
}

void FeedbackEffects::JetFlame(glm::vec3 position, glm::vec3 forward) {
  // A glow that has run out means the jetpack was off, so the trace marks each start of the flame
  // and not each call. The next line renews the glow, which StepLights counts down.
  if (m_FlameGlow <= 0.0f) BURRAK_TRACE("effect", {{"name", "flame"}});
  m_FlameGlow = FlameGap;
  if (!Drawing()) return;
  // Flattened so that looking up or down does not tilt the nozzles away from the hips.
  forward.y = 0.0f;
  // Looking straight up or down leaves almost no horizontal part, and normalising that would give
  // NaN; the Z axis stands in for it.
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
  // Forward is level and of unit length here, so the cross product with Up cannot be zero.
  const glm::vec3 right = glm::normalize(glm::cross(Up, forward));
  // Two nozzles either side of the hips, a little behind: a look down shows the flame.
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec3 nozzle = position + right * (0.32f * side) - forward * 0.12f - Up * 0.35f;
    for (int i = 0; i < 2; ++i) {
      engine::Particle flame;
      flame.Position = nozzle + Spread(0.03f);
      flame.Velocity = -Up * m_Random.Range(3.0f, 4.5f) + Spread(0.4f);
      flame.Life = m_Random.Range(0.12f, 0.22f);
      // A hot core at the nozzle, reddening and thinning as it falls away.
      flame.StartSize = m_Random.Range(0.12f, 0.17f);
      flame.EndSize = 0.04f;
      flame.StartColour = {1.0f, 0.62f, 0.22f, 0.85f};
      flame.EndColour = {0.85f, 0.2f, 0.04f, 0.0f};
      flame.Glow = 1.0f;
      flame.Additive = true;
      flame.Soft = true;
      m_Particles->Emit(flame);
    }
  }
  // One light serves all flights: it is made on the first drawn flame, and StepLights darkens it
  // between flights instead of destroying it.
  if (!m_FlameLight) {
    engine::GameObject* o = engine::Engine::Get().CreateObject("JetpackGlow");
    auto* light = o->AddComponent<engine::Light>();
    light->Colour = FlameColour;
    light->Range = 6.0f;
    light->Intensity = 0.0f;
    m_FlameLight = light;
  }
  if (engine::Light* light = m_FlameLight.Get()) {
    light->GetTransform().SetPosition(position - Up * 0.8f);
    // A new random strength on each call makes the glow flicker.
    light->Intensity = m_Random.Range(1.3f, 1.8f);
  }
}

void FeedbackEffects::RoofBump() {
  const bool still = LookSettings::ReduceMotion();
  if (!still) m_Bump = 1.0f;
  BURRAK_TRACE("effect", {{"name", "bump"}, {"kick", still ? 0.0f : BumpDegrees}});
  // The grit falls from just above the eye, so it needs the camera as well as the particles.
  if (!Drawing() || !m_Camera) return;
  // A little grit shaken off the roof.
  const glm::vec3 top = EyePosition() + Up * 0.3f;
  for (int i = 0; i < 6; ++i) {
    engine::Particle grit;
    grit.Position = top + Spread(0.35f);
    grit.Velocity = Spread(0.4f);
    grit.Life = 0.6f;
    grit.StartSize = grit.EndSize = 0.03f;
    grit.StartColour = {0.45f, 0.38f, 0.3f, 1.0f};
    grit.EndColour = {0.45f, 0.38f, 0.3f, 0.0f};
    grit.Gravity = 1.0f;
    m_Particles->Emit(grit);
  }
}

void FeedbackEffects::StepLights(float dt) {
  engine::Engine& engine = engine::Engine::Get();
  for (BlastLight& l : m_Lights) {
    l.Age += dt;
    engine::GameObject* o = l.Object.Get();
    // The object may have been destroyed elsewhere; its entry is dropped after the loop.
    if (!o) continue;
    const float t = std::clamp(l.Age / BlastLightTime, 0.0f, 1.0f);
    if (auto* light = o->GetComponent<engine::Light>()) {
      // A flare, then a fall as fast as the fire dies.
      light->Intensity = l.Intensity * (1.0f - t) * (1.0f - t);
      // The light draws in as it dims: halfway through its time the intensity is a quarter of the
      // start, 2.25 of 9, and the range is 0.8 of it.
      light->Range = l.Range * (0.6f + 0.4f * (1.0f - t));
    }
    if (t >= 1.0f) engine.Destroy(o);
  }
  // Entries are erased after the loop, since removing them inside it would upset the iteration.
  // The age test matches the t >= 1 that destroyed the object.
  std::erase_if(m_Lights, [](const BlastLight& l) { return l.Age >= BlastLightTime || !l.Object; });
  if (m_FlameGlow > 0.0f) {
    // Each flame sets the glow back to FlameGap, so the light goes dark only after that long
    // without one.
    m_FlameGlow -= dt;
    if (m_FlameGlow <= 0.0f)
      if (engine::Light* light = m_FlameLight.Get()) light->Intensity = 0.0f;
  }
}

// The order matters: strengths fade first, reduced motion then clears them, and only after that
// are the turn and the flash made from them.
void FeedbackEffects::LateUpdate() {
  const float dt = engine::Engine::Get().Time().DeltaTime();
  m_Clock += dt;
  // No DrillBite since the last LateUpdate means the bite is over, so the next one is traced as a
  // new start. The flag is cleared afterwards for the coming frame.
  if (!m_BiteSeen) m_Biting = false;
  m_BiteSeen = false;
  // Kick and bump fall in a straight line to 0 over their times. The shake below shrinks by a
  // factor instead, to about 2 percent after BlastShakeTime, and is cut to 0 once it is down to
  // 0.01.
  m_Kick = std::max(0.0f, m_Kick - dt / KickTime);
  m_Bump = std::max(0.0f, m_Bump - dt / BumpTime);
  // The shake dies away over its time, fastest at first.
  m_Shake = m_Shake > 0.01f ? m_Shake * engine::DetMath::Exp(-dt * 4.0f / BlastShakeTime) : 0.0f;
  m_Flash = std::max(0.0f, m_Flash - dt / BlastFlashTime);
  StepLights(dt);

  const bool still = LookSettings::ReduceMotion();
  if (still) {
    // Clears the strengths themselves, so turning the setting on in mid-shake stops the motion at
    // once and nothing resumes when it is turned off.
    m_Kick = m_Bump = m_Shake = 0.0f;
  }
  // Pitch up for a kick, down for a bump; the shake: three sines of unrelated rates.
  const float kick = KickDegrees * m_Kick * m_Kick;
  // Squaring gives a sharp start and a soft end: at half strength, a quarter of the angle is left.
  const float bump = BumpDegrees * m_Bump * m_Bump;
  const float t = m_Clock;
  // The weights add up to 1 for pitch and yaw and 0.5 for roll, so no axis turns by more than
  // m_Shake degrees. The offsets inside the sines keep the axes from moving in step.
  const glm::vec3 shake =
      m_Shake * glm::vec3(engine::DetMath::Sin(t * 37.0f) * 0.8f + engine::DetMath::Sin(t * 61.0f) * 0.2f,
                          engine::DetMath::Sin(t * 43.0f + 1.3f) * 0.7f + engine::DetMath::Sin(t * 71.0f) * 0.3f,
                          engine::DetMath::Sin(t * 29.0f + 2.1f) * 0.5f);
  // Built anew each frame and not added to the last one, so the view returns exactly to rest when
  // the strengths reach 0.
  m_Turn = glm::vec3(-kick + bump, 0.0f, 0.0f) + shake;
  if (m_Camera) {
    // Pitch about the camera's right axis (x), yaw about up (y), roll about forward (z).
    const glm::vec3 r = glm::radians(m_Turn);
    // The rightmost rotation applies first: pitch, then yaw, then roll. It is written on calm
    // frames too, which is what clears the last turn.
    m_Camera->RenderTurn = engine::DetMath::AngleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f)) *
                           engine::DetMath::AngleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f)) *
                           engine::DetMath::AngleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
  }

  if (m_Flash > 0.0f)
    if (engine::Renderer* renderer = engine::Renderer::TryGet()) {
      const glm::vec2 screen = renderer->Ui().ScreenSize();
      // The opacity peaks at 0.7, so the picture is never fully covered, and it falls with the
      // square: a flash of 0.5 draws at 0.175.
      renderer->Ui().Rect({0.0f, 0.0f, screen.x, screen.y}, {1.0f, 0.93f, 0.8f, 0.7f * m_Flash * m_Flash});
    }
}

}  // namespace game
