#include "game/ui/station_name_tags.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/core/game_config.h"
#include "game/player/tool_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/ui/death_panel.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {

bool PanelInFront() {
  return (SellPanel::Exists() && SellPanel::Inst().IsShown()) ||
         (WorkbenchPanel::Exists() && WorkbenchPanel::Inst().IsShown()) ||
         (SaveGamePanel::Exists() && SaveGamePanel::Inst().IsShown()) ||
         (DeathPanel::Exists() && DeathPanel::Inst().IsShown()) ||
         (InventoryPanel::Exists() && InventoryPanel::Inst().IsShown()) ||
         (RechargePanel::Exists() && RechargePanel::Inst().IsShown());
}

}  // namespace

void StationNameTags::LateUpdate() {
  engine::Renderer* renderer = engine::Renderer::TryGet();
  if (!renderer || PanelInFront()) return;
  engine::Scene& scene = GetGameObject().GetScene();
  engine::GameObject* player = scene.FindObject(names::Player);
  const ToolController* tools = player ? player->GetComponent<ToolController>() : nullptr;
  const engine::Camera* camera = tools ? tools->m_Camera.Get() : nullptr;
  if (!camera) return;
  engine::UiDrawList& ui = renderer->Ui();
  const glm::vec2 screen = ui.ScreenSize();
  const float k = screen.y / 720.0f;
  const std::pair<const char*, const char*> stations[] = {{names::SellDesk, "Station/SellDesk"},
                                                          {names::Workbench, "Station/Workbench"},
                                                          {names::SaveStation, "Station/SaveStation"}};
  for (const auto& [name, phrase] : stations) {
    const engine::GameObject* station = scene.FindObject(name);
    if (!station || !station->ActiveInHierarchy()) continue;
    const glm::vec3 at = station->GetTransform().Position() + glm::vec3(0.0f, TagHeight, 0.0f);
    const glm::vec3 v = camera->WorldToViewportPoint(at);
    if (v.z <= 0.3f || v.z > TagRange) continue;
    engine::TextStyle style;
    style.Size = std::clamp(30.0f * 8.0f / v.z, 14.0f, 30.0f) * k;
    style.Align = engine::TextAlign::Centre;
    style.Style = engine::FontStyle::Bold;
    style.Colour = {1.0f, 0.95f, 0.8f, 1.0f};
    const std::string text = GameConfig::GetLean(phrase);
    const glm::vec2 size = ui.MeasureText(text, style);
    const float padX = style.Size * 0.5f, padY = style.Size * 0.25f;
    const engine::UiRect plate{v.x * screen.x - size.x * 0.5f - padX, (1.0f - v.y) * screen.y - size.y * 0.5f - padY,
                               size.x + 2.0f * padX, size.y + 2.0f * padY};
    if (plate.Right() < 0.0f || plate.X > screen.x || plate.Bottom() < 0.0f || plate.Y > screen.y) continue;
    ui.RoundedRect(plate, padY * 1.5f, {0.07f, 0.08f, 0.1f, 0.85f});
    ui.Text(plate, text, style);
  }
}

}  // namespace game
