/*
 * Switches a lamp between preview and placed by setting the flag, materials, light and collider
 * together, so the two states stay opposites.
 */
#include "game/player/lamp_obj.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/audio/audio_manager.h"

namespace game {

void LampObj::SetPreview() {
  IsPlaced = false;
  if (engine::MeshRenderer* r = m_Renderer.Get()) r->SetMaterials(m_PreviewMaterials);
  if (engine::GameObject* light = m_LightObject.Get()) light->SetActive(false);
  // The tool controller moves the preview to where its aim ray hits, and with the collider on that
  // ray could hit the preview itself.
  if (engine::Collider* c = m_Collider.Get()) c->SetEnabled(false);
}

void LampObj::Place() {
  IsPlaced = true;
  if (engine::MeshRenderer* r = m_Renderer.Get()) r->SetMaterials(m_PlacedMaterials);
  if (engine::GameObject* light = m_LightObject.Get()) light->SetActive(true);
  if (engine::Collider* c = m_Collider.Get()) c->SetEnabled(true);
  AudioManager::Inst().PlaySound(SoundType::PlaceLamp, false);
}

}  // namespace game
