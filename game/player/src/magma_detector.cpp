#include "game/player/magma_detector.h"

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "game/core/game_config.h"
#include "game/core/role_manager.h"
#include "game/player/hurt_flash.h"

namespace game {

void MagmaDetector::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(GameConfig::TagMagma)) return;
  if (!m_MagmaColliders.emplace(&other, engine::Ref<engine::Collider>(&other)).second) return;
  m_InMagma = true;
  BURRAK_TRACE("magma", {{"enter", true}, {"volumes", m_MagmaColliders.size()}});
  // One flash per entry into magma, not per volume.
  if (m_MagmaColliders.size() == 1) HurtFlash::Inst().Flash();
}

void MagmaDetector::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(GameConfig::TagMagma)) return;
  if (m_MagmaColliders.erase(&other) == 0) return;
  BURRAK_TRACE("magma", {{"enter", false}, {"volumes", m_MagmaColliders.size()}});
  if (m_MagmaColliders.empty()) m_InMagma = false;
}

void MagmaDetector::Update() {
  // One hit point per second, however many volumes overlap, whatever else happens to the player.
  if (m_InMagma && m_Role) m_Role->TakeDamage(engine::Engine::Get().Time().DeltaTime());
}

}  // namespace game
