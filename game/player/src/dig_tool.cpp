/*
 * Paces the digging tool's strikes, moves its model, sends dig requests to the terrain and plays
 * its sounds. CanBurrak is the gate: a drill passes on each call and just spins, while another
 * tool passes once, then waits for a timer. Dig does not look at that gate, so the pace holds only
 * when CanBurrak is asked first. Start frees the brush from the model, which is why Discard
 * destroys two objects.
 */
#include "game/player/dig_tool.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/services/services.h"
#include "engine/terrain/custom_brush.h"
#include "game/audio/game_sounds.h"

namespace game {

void DigTool::Start() {
  m_IsReady = true;
  if (engine::terrain::CustomBrush* brush = m_CustomBrush.Get()) {
    // The brush shape stays where it is in the world instead of following the swinging model.
    engine::Transform& t = brush->GetTransform();
    t.SetParent(nullptr, true);
    t.SetLocalEulerAngles(glm::vec3(0.0f));
    // Comes last, so the voxels are worked out with the brush's final parent and rotation.
    brush->PrecomputeVoxels();
  }
}

// Not a plain query: a true answer turns the drill or uses up the strike, so ask only when about
// to dig.
bool DigTool::CanBurrak() {
  engine::Engine& engine = engine::Engine::Get();
  if (m_IsDrill) {
    if (engine::Transform* model = m_Model.Get()) {
      // Scaled by frame time: 720 degrees per second over a 0.02 s frame turns the drill 14.4
      // degrees.
      const float degrees = m_SpinSpeed * engine.Time().DeltaTime();
      model->SetLocalRotation(model->LocalRotation() *
                              engine::DetMath::AngleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    }
    return true;
  }
  if (!m_IsReady) return false;
  StartDigSound();
  engine::Services& services = engine::Services::Get();
  // The two halves of the swing take m_DigInterval together; the timer adds StrikeSlack to that.
  services.Timers().Register(
      m_DigInterval + StrikeSlack, [this] { m_IsReady = true; }, engine::TimerService::Clock::Game, this);
  if (engine::Transform* model = m_Model.Get()) {
    const float half = m_DigInterval * 0.5f;
    const float restZ = m_RestZ;
    // The tool may be discarded in mid-swing, so the callback holds a reference it can test and
    // copies of the numbers, not this.
    engine::Ref<engine::Transform> modelRef(model);
    services.Tweens().MoveLocalZ(*model, m_StrikeZ, half).OnComplete([modelRef, restZ, half] {
      if (engine::Transform* m = modelRef.Get()) engine::Services::Get().Tweens().MoveLocalZ(*m, restZ, half);
    });
  }
  m_IsReady = false;
  return true;
}

// Without a terrain nothing is requested and callback is dropped uncalled.
void DigTool::Dig(engine::terrain::TerrainMaster* runtime, glm::vec3 hitPoint, std::function<void()> callback) {
  if (!runtime) return;
  engine::terrain::ModifyRequest request;
  request.Position = hitPoint;
  request.Brush = m_BrushType;
  request.Action = engine::terrain::ActionType::Dig;
  request.TextureIndex = 1;
  request.Opacity = 1.0f;
  request.Size = m_Config.BrushSize;
  request.StalagmiteUpsideDown = false;
  request.OpacityIsTarget = false;
  request.Custom = m_CustomBrush.Get();
  request.Callback = std::move(callback);
  runtime->ModifyBuffered(std::move(request));
}

void DigTool::PlayCrunch(StrikeGround ground) {
  engine::AudioSource* source = m_AudioSource.Get();
  const auto material =
      static_cast<std::size_t>(std::clamp(static_cast<int>(ground.Material), 0, StrikeMaterialCount - 1));
  const std::vector<engine::AudioClipRef>& clips = m_CrunchClips[material];
  if (!source || !source->IsActiveAndEnabled() || clips.empty()) return;
  // Counts only strikes that sound, so clips take turns without gaps: with three clips, strikes 0,
  // 1, 2, 3 play clips 0, 1, 2, 0.
  const std::uint32_t strike = m_Strikes++;
  source->PlayOneShot(clips[strike % clips.size()], 1.0f, GameSounds::CrunchPitch(ground.Depth, strike));
}

void DigTool::StartDigSound() {
  // A hidden tool (another item in hand, auto-dig running) stays silent.
  engine::AudioSource* source = m_AudioSource.Get();
  if (source && source->IsActiveAndEnabled() && !source->IsPlaying()) source->Play();
}

void DigTool::StopDigSound() {
  if (engine::AudioSource* source = m_AudioSource.Get()) source->Stop();
}

bool DigTool::IsDigSoundPlaying() const {
  const engine::AudioSource* source = m_AudioSource.Get();
  return source && source->IsPlaying();
}

void DigTool::Discard() {
  engine::Engine& engine = engine::Engine::Get();
  // Start took the brush out of the tool's hierarchy, so destroying the tool alone would leave it
  // in the world.
  if (engine::terrain::CustomBrush* brush = m_CustomBrush.Get()) engine.Destroy(&brush->GetGameObject());
  engine.Destroy(&GetGameObject());
}

}  // namespace game
