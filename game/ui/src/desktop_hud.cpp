#include "game/ui/desktop_hud.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/player/dig_tool.h"
#include "game/player/player_controls.h"
#include "game/player/tool_controller.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/widget_binder.h"
#include "game/world/interact_station.h"

namespace game {
namespace {

// The HUD's buttons the hotkeys press, by the kit's button names of SetUpPlayerControls.
struct Hotkey {
  const char* Button;
  const char* Widget;
};
// The order is a priority: RunHotkeys stops at the first pressed entry whose widget is active, so
// Bag wins over Store when both go down in the same frame.
constexpr Hotkey Hotkeys[] = {
    {"Bag", "HudPanel/m_InventoryBtn"},       {"Store", "HudPanel/m_StoreBtn"},
    {"MoneyPacks", "HudPanel/m_RechargeBtn"}, {"ContinuousDig", "HudPanel/m_ContinuousDigBtn"},
    {"AutoDig", "HudPanel/m_AutoDigBtn"},     {"FreeMoney", "HudPanel/m_AddMoneyBtn"},
};

// The first matching component decides, and a station with none of the three still gets a general
// phrase.
const char* StationPhrase(const engine::GameObject& station) {
  if (station.GetComponent<SellDesk>()) return "Prompt/Sell";
  if (station.GetComponent<Workbench>()) return "Prompt/Shop";
  if (station.GetComponent<SaveGameObj>()) return "Prompt/Save";
  return "Prompt/Use";
}

void SetAlpha(engine::ui::CanvasGroup* group, float alpha) {
  if (group) group->Alpha = alpha;
}

}  // namespace

void DesktopHud::Awake() { Bind(); }

void DesktopHud::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_Crosshair = b.Widget<engine::ui::CanvasGroup>("m_Crosshair");
  m_Prompt = b.Widget<engine::ui::CanvasGroup>("m_Prompt");
  m_PromptTxt = b.Widget<engine::ui::Text>("m_PromptTxt");
  m_ShootRing = b.Widget<engine::ui::CanvasGroup>("m_ShootRing");
  // m_StrikeRing is bound twice on the same object: the group fades the ring and the image draws
  // how much of it is filled.
  m_StrikeRing = b.Widget<engine::ui::CanvasGroup>("m_StrikeRing");
  m_StrikeRingFill = b.Widget<engine::ui::Image>("m_StrikeRing");
  m_DigHint = b.Widget<engine::ui::CanvasGroup>("m_DigHint");
  m_DigHintTxt = b.Widget<engine::ui::Text>("m_DigHintTxt");
}

engine::GameObject* DesktopHud::FindFromCanvas(const std::string& path) const {
  // The first name is a panel on the same canvas, each later one a widget under it.
  engine::GameObject* at =
      GetGameObject().GetTransform().Parent() ? &GetGameObject().GetTransform().Parent()->Owner() : &GetGameObject();
  // For "HudPanel/m_StoreBtn" the first pass finds HudPanel below the parent and the second finds
  // m_StoreBtn anywhere below HudPanel. A name that is not found makes at null, which ends the
  // loop and is the result.
  std::size_t begin = 0;
  while (at && begin <= path.size()) {
    const std::size_t end = path.find('/', begin);
    const std::string name = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    at = engine::ui::FindDescendant(*at, name);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return at;
}

void DesktopHud::Start() {
  Bind();
  for (const Hint& hint : m_Hints) {
    engine::GameObject* target = FindFromCanvas(hint.Target);
    // A hint whose target is not in the layout, or a template that cannot build, is passed over
    // without a log line.
    if (!target || !m_HintTemplate.Build) continue;
    engine::GameObject* label = engine::Engine::Get().Instantiate(m_HintTemplate, &target->GetTransform());
    label->SetName("KeyHint");
    // The text may be a child called "Text" or sit on the label itself. It may also be absent, so
    // UpdateHints tests it before use.
    engine::GameObject* textObject = engine::ui::FindDescendant(*label, "Text");
    engine::ui::Text* text = textObject ? textObject->GetComponent<engine::ui::Text>() : nullptr;
    if (!text) text = label->GetComponent<engine::ui::Text>();
    // The entry keeps a pointer into m_Hints, so that vector must not grow or be replaced after
    // Start.
    m_Placed.push_back({label, text, &hint});
  }
  if (engine::GameObject* target = FindFromCanvas(m_ArrowTarget); target && m_ArrowTemplate.Build) {
    engine::GameObject* arrow = engine::Engine::Get().Instantiate(m_ArrowTemplate, &target->GetTransform());
    arrow->SetName("TipsArrowHint");
    // Hidden until UpdateArrow finds the role's own tips arrow active.
    arrow->SetActive(false);
    m_Arrow = arrow;
    if (engine::GameObject* glyph = engine::ui::FindDescendant(*arrow, "Arrow"))
      m_ArrowGlyph = glyph->GetComponent<engine::ui::Text>();
  }
}

const std::string& DesktopHud::PromptText() const { return m_PromptTxt->Value(); }

void DesktopHud::Update() {
  const engine::ui::EventSystem* events = engine::ui::EventSystem::Find();
  // Sampled before the hotkeys run, so a panel opened by a hotkey affects the crosshair and the
  // prompt only from the next frame.
  const bool modal = events && events->AnyModalOpen();
  const engine::InputKit* kit = PlayerControls::Kit();
  const bool pad = kit && kit->LastSource() == engine::InputKit::Source::Pad;
  const bool touch = kit && kit->TouchControlsShown();
  RunHotkeys(modal);
  UpdateCrosshair(modal);
  UpdatePrompt(modal, pad, touch);
  UpdateHints(pad, touch);
  UpdateShootRing();
  UpdateStrikeFeedback(modal, pad, touch);
  UpdateArrow();
}

void DesktopHud::RunHotkeys(bool modal) {
  engine::InputKit* kit = PlayerControls::Kit();
  if (!kit) return;
  // The bag's key closes the bag again.
  if (kit->GetButtonDown("Bag") && InventoryPanel::Exists() && InventoryPanel::Inst().IsShown()) {
    InventoryPanel::Inst().SetActive(false);
    // Without this return the same press would go on to the table below and could open the bag
    // again. The check stands before the modal test so that an open bag cannot block its own key.
    return;
  }
  if (modal) return;  // a panel in front of the game has the keys to itself
  for (const Hotkey& hotkey : Hotkeys) {
    if (!kit->GetButtonDown(hotkey.Button)) continue;
    engine::GameObject* object = FindFromCanvas(hotkey.Widget);
    if (!object || !object->ActiveInHierarchy()) continue;  // the store where it is not offered
    if (auto* button = object->GetComponent<engine::ui::Button>()) button->Press();
    return;  // one panel at a time
  }
}

void DesktopHud::UpdateCrosshair(bool modal) {
  const RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  const ToolController* tools = role ? role->GetGameObject().GetComponent<ToolController>() : nullptr;
  // The aim ray reaches as far as the tool does, so ground it hit is ground the tool can dig.
  m_CrosshairBright = tools && tools->LastAim().Hit && tools->LastAim().Ground;
  // Three levels: invisible behind a modal panel, full over ground in reach, dimmed otherwise.
  // Having no tool controller counts as no ground.
  SetAlpha(m_Crosshair, modal ? 0.0f : (m_CrosshairBright ? 1.0f : DimmedCrosshairAlpha));
}

void DesktopHud::UpdatePrompt(bool modal, bool pad, bool touch) {
  const RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  const ToolController* tools = role ? role->GetGameObject().GetComponent<ToolController>() : nullptr;
  engine::InputKit* kit = PlayerControls::Kit();
  const engine::TouchControl* interact = kit ? kit->FindControl(GameConfig::InputInteract) : nullptr;
  const engine::GameObject* station = tools ? tools->LastAim().Object.Get() : nullptr;
  // Offered exactly when the tool controller offers its Interact button.
  const bool shown = !modal && interact && interact->Visible && station;
  if (shown) {
    const std::string phrase = GameConfig::GetLean(StationPhrase(*station));
    // The key or pad button goes in front of the phrase, followed by two spaces; with touch
    // controls shown the phrase stands alone.
    const std::string text = touch ? phrase : std::string(pad ? InteractPadButton : InteractKey) + "  " + phrase;
    // Compared with the text on screen, so a change of station or device shows at once while an
    // unchanged prompt is not set again every frame.
    if (text != m_PromptTxt->Value()) m_PromptTxt->SetText(text);
  }
  if (shown != m_PromptShown) {
    m_PromptShown = shown;
    SetAlpha(m_Prompt, shown ? 1.0f : 0.0f);
  }
}

void DesktopHud::UpdateHints(bool pad, bool touch) {
  // 0 is the keyboard, 1 the pad and 2 touch; touch wins when both flags are set. Labels are
  // rewritten only when this number changes.
  const int mode = touch ? 2 : pad ? 1 : 0;
  if (mode == m_HintsMode) return;
  m_HintsMode = mode;
  for (PlacedHint& placed : m_Placed) {
    engine::GameObject* object = placed.Object.Get();
    if (!object) continue;
    const std::string& label = pad ? placed.Source->Pad : placed.Source->Key;
    // A hint without a label for the current device is hidden: one with a key but an empty pad
    // name disappears when the pad takes over and returns with the keyboard.
    object->SetActive(mode != 2 && !label.empty());
    if (placed.Label) placed.Label->SetText(label);
  }
}

void DesktopHud::UpdateShootRing() {
  const RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  const ToolController* tools = role ? role->GetGameObject().GetComponent<ToolController>() : nullptr;
  const engine::GameObject* marker = tools ? tools->m_ShootPressMarker.Get() : nullptr;
  // The tool controller shows its marker in the frame "Shoot" goes down: the ring starts then.
  const bool active = marker && marker->ActiveSelf();
  // Only the marker's change from inactive to active starts the ring, so a marker that stays up
  // does not restart it. A negative m_ShootRingTime means no ring is running.
  if (active && !m_MarkerWasActive) m_ShootRingTime = 0.0f;
  m_MarkerWasActive = active;
  if (!m_ShootRing) return;
  if (m_ShootRingTime < 0.0f) {
    m_ShootRing->Alpha = 0.0f;
    return;
  }
  // t is taken before the time advances, so the first frame draws the ring at its very start.
  // Unscaled time lets it finish even when the game's time scale is 0.
  const float t = m_ShootRingTime / ShootRingSeconds;
  m_ShootRingTime += engine::Engine::Get().Time().UnscaledDeltaTime();
  if (t >= 1.0f) {
    m_ShootRingTime = -1.0f;
    m_ShootRing->Alpha = 0.0f;
    return;
  }
  m_ShootRing->Alpha = 1.0f - t;
  // The ring grows as it fades: at t = 0 the scale is 0.6 with alpha 1, at t = 0.5 it is 1.0 with
  // alpha 0.5, and it nears 1.4 as the alpha nears 0.
  m_ShootRing->GetTransform().SetLocalScale(glm::vec3(0.6f + 0.8f * t));
}

void DesktopHud::UpdateStrikeFeedback(bool modal, bool pad, bool touch) {
  const RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  const ToolController* tools = role ? role->GetGameObject().GetComponent<ToolController>() : nullptr;
  const DigTool* dig = tools ? tools->CurrentDigTool() : nullptr;
  const bool tapTool = dig && !dig->IsDrill();
  const float dt = engine::Engine::Get().Time().DeltaTime();  // the strike timer runs on game time

  // The cooldown ring: a strike began when the tool stopped being ready, and it can strike again
  // once it is ready (the same timer the tool itself waits on, so the ring never runs ahead).
  const bool ready = !tapTool || dig->IsReady();
  if (!ready && m_ToolWasReady) m_StrikeTime = 0.0f;
  m_ToolWasReady = ready;
  if (ready) {
    m_StrikeCooldown = -1.0f;
  } else {
    m_StrikeTime += dt;
    const float recovery = dig->m_DigInterval + DigTool::StrikeSlack;
    m_StrikeCooldown = recovery > 0.0f ? std::min(m_StrikeTime / recovery, 1.0f) : 1.0f;
  }
  if (m_StrikeRingFill && m_StrikeCooldown >= 0.0f) m_StrikeRingFill->SetFillAmount(m_StrikeCooldown);
  SetAlpha(m_StrikeRing, modal || m_StrikeCooldown < 0.0f ? 0.0f : 1.0f);

  // The line over the crosshair, while the digging tool is held down and nothing comes of it.
  const engine::InputKit* kit = PlayerControls::Kit();
  const bool held = !modal && tapTool && tools->CurrentTool() == ToolType::BurrakTool && role && !role->IsDeath() &&
                    kit && kit->GetButton(GameConfig::InputShoot);
  const char* phrase = nullptr;
  if (held && ready) {
    const ToolController::AimResult& aim = tools->LastAim();
    if (aim.Hit && aim.Ground) {
      // Ground in reach and the tool ready, yet no strike: holding strikes again only in the
      // non-stop dig mode.
      const bool nonStop = tools->m_Hud && tools->m_Hud->IsContinuousDig();
      if (!nonStop) phrase = touch ? "Hint/StrikeAgainTouch" : pad ? "Hint/StrikeAgainPad" : "Hint/StrikeAgain";
    } else if (!aim.Hit) {
      // Nothing in reach: is there ground just past it?
      engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
      const engine::Ray ray = tools->AimRay();
      const std::optional<engine::RaycastHit> far =
          physics ? physics->Raycast(ray.Origin, ray.Direction, dig->Reach() + StepCloserRange, tools->m_AimMask)
                  : std::nullopt;
      if (far && far->Collider->CompareTag(GameConfig::TagGround)) phrase = "Hint/OutOfReach";
    }
  }
  m_IdleHold = phrase ? m_IdleHold + dt : 0.0f;
  std::string wanted = phrase && m_IdleHold >= IdleHoldSeconds ? phrase : "";
  // A strike on bedrock spends its charge and shows its chips, yet nothing gives: say why at once.
  if (!modal && tapTool && tools->StruckBedrockWithin(BedrockHintSeconds)) wanted = "Hint/Bedrock";
  if (wanted != m_DigHintPhrase) {
    m_DigHintPhrase = wanted;
    if (!wanted.empty() && m_DigHintTxt) m_DigHintTxt->SetPhrase(wanted);
    SetAlpha(m_DigHint, wanted.empty() ? 0.0f : 1.0f);
  }
}

void DesktopHud::UpdateArrow() {
  engine::GameObject* arrow = m_Arrow.Get();
  if (!arrow) return;
  const RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  const engine::GameObject* tipsArrow = role ? role->m_TipsArrow.Get() : nullptr;
  const bool shown = tipsArrow && tipsArrow->ActiveSelf();
  if (shown != m_ArrowShown) {
    m_ArrowShown = shown;
    arrow->SetActive(shown);
  }
  if (!shown || !m_ArrowGlyph) return;
  // The arrow nudges up towards the button twice a second.
  auto* rect = m_ArrowGlyph->GetGameObject().GetComponent<engine::ui::RectTransform>();
  const auto turns = static_cast<float>(std::fmod(engine::Engine::Get().Time().UnscaledTime(), 1.0));
  if (rect) rect->AnchoredPosition.y = 12.0f * std::abs(engine::DetMath::Sin(turns * 6.2831853f)) - 12.0f;
}

}  // namespace game
