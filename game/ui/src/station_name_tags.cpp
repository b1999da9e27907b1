#include "game/ui/station_name_tags.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "game/core/game_config.h"
#include "game/core/scene_names.h"
#include "game/player/player_controls.h"
#include "game/player/tool_controller.h"
#include "game/ui/game_ui.h"

namespace game {
namespace {

bool Overlaps(const engine::UiRect& a, const engine::UiRect& b) {
  return a.X < b.Right() && b.X < a.Right() && a.Y < b.Bottom() && b.Y < a.Bottom();
}

// Where the HUD draws this frame, in screen pixels: its buttons, bars, readouts and notices. The
// HUD is see-through, so a plate behind any of it would show through and muddle both. What covers
// a quarter of the screen or more is a backdrop or a frame, not a thing to keep clear of.
std::vector<engine::UiRect> HudAreas(glm::vec2 screen) {
  std::vector<engine::UiRect> areas;
  engine::ui::EventSystem* widgets = engine::ui::EventSystem::Find();
  if (!widgets) return areas;
  widgets->SetScreenSize(screen);
  engine::ui::DrawList list;
  widgets->BuildDrawList(list);
  const float quarter = 0.25f * screen.x * screen.y;
  for (const engine::ui::DrawCommand& c : list.Commands)
    if (c.Colour.a > 0.01f && c.Area.Width * c.Area.Height < quarter)
      areas.push_back({c.Area.X, c.Area.Y, c.Area.Width, c.Area.Height});
  // The touch controls are drawn over the widgets: they are the HUD's buttons on a phone.
  if (const engine::InputKit* kit = PlayerControls::Kit(); kit && kit->TouchControlsShown())
    for (const engine::TouchControl& c : kit->Controls()) {
      if (!c.Visible || c.Type == engine::TouchControl::Kind::LookPad) continue;
      const engine::InputKit::ScreenArea a = kit->AreaOnScreen(c);
      areas.push_back({a.Center.x - a.Size.x * 0.5f, a.Center.y - a.Size.y * 0.5f, a.Size.x, a.Size.y});
    }
  return areas;
}

}  // namespace

void StationNameTags::LateUpdate() {
  m_Plates.clear();
  engine::Renderer* renderer = engine::Renderer::TryGet();
  // Nor behind the settings or an advert, which dim the game behind them.
  const engine::ui::EventSystem* events = engine::ui::EventSystem::Find();
  if (!renderer || AnyGamePanelShown() || (events && events->AnyModalOpen())) return;
  Place(renderer->Ui());
}

void StationNameTags::Place(engine::UiDrawList& ui) {
  m_Plates.clear();
  engine::Scene& scene = GetGameObject().GetScene();
  engine::GameObject* player = scene.FindObject(names::Player);
  const ToolController* tools = player ? player->GetComponent<ToolController>() : nullptr;
  const engine::Camera* camera = tools ? tools->m_Camera.Get() : nullptr;
  if (!camera) return;
  const glm::vec2 screen = ui.ScreenSize();
  const float k = screen.y / 720.0f;
  std::optional<std::vector<engine::UiRect>> hud;  // looked up once a plate is in view
  engine::PhysicsWorld* physics = Occluders ? engine::PhysicsWorld::TryGet() : nullptr;
  const glm::vec3 eye = camera->GetTransform().Position();
  const std::pair<const char*, const char*> stations[] = {{names::SellDesk, "Station/SellDesk"},
                                                          {names::Workbench, "Station/Workbench"},
                                                          {names::SaveStation, "Station/SaveStation"}};
  // The nearest station's plate is placed first: a farther one that would meet it makes way.
  struct InView {
    const char* Name;
    const char* Phrase;
    glm::vec3 At;
    glm::vec3 Viewport;
  };
  std::vector<InView> inView;
  for (const auto& [name, phrase] : stations) {
    const engine::GameObject* station = scene.FindObject(name);
    if (!station || !station->ActiveInHierarchy()) continue;
    const glm::vec3 at = station->GetTransform().Position() + glm::vec3(0.0f, TagHeight, 0.0f);
    const glm::vec3 v = camera->WorldToViewportPoint(at);
    if (v.z <= 0.3f || v.z > TagRange) continue;
    inView.push_back({name, phrase, at, v});
  }
  std::stable_sort(inView.begin(), inView.end(),
                   [](const InView& a, const InView& b) { return a.Viewport.z < b.Viewport.z; });
  const float margin = 8.0f * k;
  for (const InView& s : inView) {
    const glm::vec3 v = s.Viewport;
    engine::TextStyle style;
    style.Size = std::clamp(30.0f * 8.0f / v.z, 14.0f, 30.0f) * k;
    style.Align = engine::TextAlign::Centre;
    style.Style = engine::FontStyle::Bold;
    style.Colour = {1.0f, 0.95f, 0.8f, 1.0f};
    const std::string text = GameConfig::GetLean(s.Phrase);
    const glm::vec2 size = ui.MeasureText(text, style);
    const float padX = style.Size * 0.5f, padY = style.Size * 0.25f;
    engine::UiRect plate{v.x * screen.x - size.x * 0.5f - padX, (1.0f - v.y) * screen.y - size.y * 0.5f - padY,
                         size.x + 2.0f * padX, size.y + 2.0f * padY};
    // One the screen's top or bottom edge would cut (a station right in front of the eye, its
    // prompt showing) is left out: a sliver of a plate reads as a glitch.
    if (plate.Right() < 0.0f || plate.X > screen.x || plate.Y < 0.0f || plate.Bottom() > screen.y) continue;
    // A station at the screen's side edge (the save station from the spawn) keeps its plate whole:
    // the plate slides in rather than being cut off mid-word.
    if (plate.Width + 2.0f * margin <= screen.x) plate.X = std::clamp(plate.X, margin, screen.x - margin - plate.Width);
    if (physics && physics->Raycast(eye, s.At - eye, glm::length(s.At - eye), Occluders)) continue;
    if (!hud) hud = KeepClearOfHud ? HudAreas(screen) : std::vector<engine::UiRect>();
    auto blocked = [&](const engine::UiRect& r) {
      if (r.X < 0.0f || r.Right() > screen.x || r.Y < 0.0f || r.Bottom() > screen.y) return true;
      const engine::UiRect spaced{r.X - margin * 0.5f, r.Y - margin * 0.5f, r.Width + margin, r.Height + margin};
      return std::any_of(hud->begin(), hud->end(), [&r](const engine::UiRect& c) { return Overlaps(r, c); }) ||
             std::any_of(m_Plates.begin(), m_Plates.end(),
                         [&spaced](const Plate& p) { return Overlaps(spaced, p.Area); });
    };
    if (blocked(plate)) {
      // The HUD's buttons stand along the screen's sides: the plate slides towards the middle, by
      // up to its own width so it still stands over its station, to clear them and the nearer
      // stations' plates; failing that it stacks over the nearer plate it meets; else it is left out.
      const float towards = plate.X + plate.Width * 0.5f < screen.x * 0.5f ? 1.0f : -1.0f;
      std::vector<engine::UiRect> tries;
      for (float shift = margin; shift <= plate.Width; shift += margin)
        tries.push_back({plate.X + towards * shift, plate.Y, plate.Width, plate.Height});
      for (const Plate& p : m_Plates)
        if (Overlaps(plate, p.Area))
          tries.push_back({plate.X, p.Area.Y - margin - plate.Height, plate.Width, plate.Height});
      const auto free = std::find_if(tries.begin(), tries.end(), [&](const engine::UiRect& r) { return !blocked(r); });
      if (free == tries.end()) continue;
      plate = *free;
    }
    m_Plates.push_back({s.Name, plate});
    ui.RoundedRect(plate, padY * 1.5f, {0.07f, 0.08f, 0.1f, 0.85f});
    ui.Text(plate, text, style);
  }
}

}  // namespace game
