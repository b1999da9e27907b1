/*
 * Shows health, battery and depth, opens the other panels from its buttons, runs two timed digging
 * boosts earned by watching an advert, and points a marker at a target in the world. Update
 * handles the back key, counts both boosts down and then places the marker. A placing goes in a
 * fixed order: measure the canvas into width and height, project onto the screen or its border
 * with them, then pull the marker in from anything it would cover. The guide panel sends its own
 * marker through the same steps, so width, height and pos hold the values of the last marker
 * placed.
 */
#include "game/ui/hud_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input_kit.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/player/player_controls.h"
#include "game/ui/game_ui.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {

// Preference that is 0 or absent until the one free opening of the store has been used.
constexpr const char* FreeStoreKey = "FreeStore";

void ShowObject(engine::Component* widget, bool shown) {
  if (widget) widget->GetGameObject().SetActive(shown);
}

// Reads the widget's own flag, so a hidden parent doesn't change the answer. A missing widget
// counts as not shown.
bool Shown(const engine::Component* widget) { return widget && widget->GetGameObject().ActiveSelf(); }

}  // namespace

void HudPanel::Awake() { Bind(); }

// The setters and boost starters call this too, so other code may use them before this panel's
// Awake has run.
void HudPanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_HPBar = b.Widget<engine::ui::Slider>("m_HPBar");
  m_HPTxt = b.Widget<engine::ui::Text>("m_HPTxt");
  m_BatteryBar = b.Widget<engine::ui::Slider>("m_BatteryBar");
  m_BatteryTxt = b.Widget<engine::ui::Text>("m_BatteryTxt");
  m_DepthTxt = b.Widget<engine::ui::Text>("m_DepthTxt");
  m_InventoryBtn = b.Widget<engine::ui::Button>("m_InventoryBtn");
  m_SettingsBtn = b.Widget<engine::ui::Button>("m_SettingsBtn");
  m_StoreBtn = b.Widget<engine::ui::Button>("m_StoreBtn");
  m_AddMoneyBtn = b.Widget<engine::ui::Button>("m_AddMoneyBtn");
  m_RechargeBtn = b.Widget<engine::ui::Button>("m_RechargeBtn");
  m_FreeIcon = b.Widget<engine::ui::Image>("m_FreeIcon");
  m_ADIcon = b.Widget<engine::ui::Image>("m_ADIcon");
  m_ContinuousDigBtn = b.Widget<engine::ui::Button>("m_ContinuousDigBtn");
  m_ContinuousCountdownBar = b.Widget<engine::ui::Image>("m_ContinuousCountdownBar");
  m_ContinuousCountdownTxt = b.Widget<engine::ui::Text>("m_ContinuousCountdownTxt");
  m_AutoDigBtn = b.Widget<engine::ui::Button>("m_AutoDigBtn");
  m_AutoCountdownBar = b.Widget<engine::ui::Image>("m_AutoCountdownBar");
  m_AutoCountdownTxt = b.Widget<engine::ui::Text>("m_AutoCountdownTxt");
  // Both come from one object, the marker: UpdateMarker fades it through m_CG and PlaceMarker
  // moves it through m_Rect.
  m_CG = b.Widget<engine::ui::CanvasGroup>("m_CG");
  m_Rect = b.Widget<engine::ui::RectTransform>("m_CG");
}

void HudPanel::Start() {
  Bind();
  m_InventoryBtn->OnClick.Subscribe([] { InventoryPanel::Inst().SetActive(true); });
  m_SettingsBtn->OnClick.Subscribe([this] {
    if (m_OpenSettings) m_OpenSettings();
  });
  m_StoreBtn->OnClick.Subscribe([this] { OpenStore(); });
  m_AddMoneyBtn->OnClick.Subscribe([] {
    RequestRewardedAd(
        [] {
          // The reward can arrive after the game scene was left, so the manager and the role are
          // looked up and checked at that time.
          if (!GameManager::Exists() || !GameManager::Inst().Role) return;
          RoleManager& role = *GameManager::Inst().Role;
          role.AddMoney(50);
        },
        "Advert/For/FreeMoney");
  });
  m_RechargeBtn->OnClick.Subscribe([] { RechargePanel::Inst().SetActive(true); });
  m_ContinuousDigBtn->OnClick.Subscribe([this] {
    // The reward may come when this panel no longer exists, so the action gets its panel from
    // WhileAlive instead of using a captured pointer of its own.
    RequestRewardedAd(WhileAlive(this, [](HudPanel& hud) { hud.StartContinuousDig(); }), "Advert/For/ContinuousDig");
  });
  m_AutoDigBtn->OnClick.Subscribe(
      [this] { RequestRewardedAd(WhileAlive(this, [](HudPanel& hud) { hud.StartAutoDig(); }), "Advert/For/AutoDig"); });

  // The free icon and the advert icon exclude each other, and OpenStore swaps them when the free
  // opening is used.
  const bool storeUsed = engine::Services::Get().Prefs().GetInt(FreeStoreKey, 0) != 0;
  ShowObject(m_ADIcon, storeUsed);
  ShowObject(m_FreeIcon, !storeUsed);
  // Hidden at the start; SetDepth brings it up once the player is deep enough.
  ShowObject(m_StoreBtn, false);

  UpdateMarkerArea();
}

void HudPanel::UpdateMarkerArea() {
  // The canvas less a margin of half of 105 units on each side. The canvas follows the screen,
  // so this is taken again each frame: after a resize or a rotation the border is the new one.
  const auto* rect = GetGameObject().GetComponent<engine::ui::RectTransform>();
  const engine::ui::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
  // Without a canvas a size of 1920 by 1080 is assumed, so the placing still has an area to work
  // with.
  const glm::vec2 size = canvas ? canvas->Size() : glm::vec2(1920.0f, 1080.0f);
  // These are full extents about the middle. On a canvas of 1920 by 1080 they are 1815 and 975,
  // which puts the border at 907.5 to the side and 487.5 up or down.
  width = size.x - MarkerMargin;
  height = size.y - MarkerMargin;
}

void HudPanel::OpenStore() {
  engine::Preferences& prefs = engine::Services::Get().Prefs();
  // The first opening is free and sets the preference, so each one after it goes through an
  // advert.
  if (prefs.GetInt(FreeStoreKey, 0) == 0) {
    prefs.SetInt(FreeStoreKey, 1);
    WorkbenchPanel::Inst().SetActive(true, true);
    ShowObject(m_FreeIcon, false);
    ShowObject(m_ADIcon, true);
    return;
  }
  // Only while the game scene still has its workbench page (not if the player left meanwhile).
  RequestRewardedAd(
      [] {
        if (WorkbenchPanel::Exists()) WorkbenchPanel::Inst().SetActive(true, true);
      },
      "Advert/For/Store");
}

void HudPanel::SetHP(float value) {
  Bind();
  m_HPBar->SetValue(value);
  // A fall can take more than is left: the text stops at 0 %.
  m_HPTxt->SetText(Percent(std::max(0.0f, value)));
}

void HudPanel::SetBattery(float value) {
  Bind();
  m_BatteryBar->SetValue(value);
  m_BatteryTxt->SetText(Percent(std::max(0.0f, value)));
}

// Depths below ground are negative. The button comes up on the step across the limit and not on
// each call below it: from -3 to -5 shows it, from -5 to -7 changes nothing, and back at -4 it is
// hidden. That is why the last depth is kept.
void HudPanel::SetDepth(int depth) {
  Bind();
  m_DepthTxt->SetText(std::to_string(depth) + "m");
  if (depth < -4) {
    if (m_LastHeight >= -4) ShowObject(m_StoreBtn, true);
  } else if (Shown(m_StoreBtn)) {
    ShowObject(m_StoreBtn, false);
  }
  m_LastHeight = depth;
}

// Does not bind by itself, so the widgets must have been bound before the call.
void HudPanel::SetDigButtonsInteractable(bool interactable) {
  m_ContinuousDigBtn->SetInteractable(interactable);
  m_AutoDigBtn->SetInteractable(interactable);
}

void HudPanel::StartContinuousDig() {
  Bind();
  m_IsContinuousDig = true;
  // Either boost locks both buttons; UpdateTimer unlocks them when the time is up.
  SetDigButtonsInteractable(false);
  m_ContinuousTime = MaxContinuousTime;
  m_ContinuousCountdownBar->SetFillAmount(1.0f);
  m_ContinuousCountdownTxt->SetText(Seconds(m_ContinuousTime));
  ShowObject(m_ContinuousCountdownBar, true);
  ShowObject(m_ContinuousCountdownTxt, true);
}

void HudPanel::StartAutoDig() {
  Bind();
  m_IsAutoDig = true;
  SetDigButtonsInteractable(false);
  m_AutoTime = MaxAutoTime;
  m_AutoCountdownBar->SetFillAmount(1.0f);
  m_AutoCountdownTxt->SetText(Seconds(m_AutoTime));
  ShowObject(m_AutoCountdownBar, true);
  ShowObject(m_AutoCountdownTxt, true);
}

// Shared by both boosts: the flag and the time are references to the caller's members and are
// changed here. With 30 of 60 seconds left the bar is half full.
void HudPanel::UpdateTimer(bool& running, float& time, float maxTime, engine::ui::Image* bar, engine::ui::Text* text) {
  if (!running) return;
  time -= engine::Engine::Get().Time().DeltaTime();
  bar->SetFillAmount(time / maxTime);
  text->SetText(Seconds(time));
  // The last step can take the time a little below zero, so the test is not for exactly zero. Bar
  // and text are hidden in the same call.
  if (time <= 0.0f) {
    running = false;
    ShowObject(bar, false);
    ShowObject(text, false);
    SetDigButtonsInteractable(true);
  }
}

void HudPanel::Update() {
  // The back key (Escape, a pad's Start) with no panel open brings up the settings, which pause the game.
  if (const engine::ui::EventSystem* events = engine::ui::EventSystem::Find();
      events && events->CancelPressedThisFrame() && !events->AnyModalOpen() && m_OpenSettings)
    m_OpenSettings();
  UpdateTimer(m_IsContinuousDig, m_ContinuousTime, MaxContinuousTime, m_ContinuousCountdownBar,
              m_ContinuousCountdownTxt);
  UpdateTimer(m_IsAutoDig, m_AutoTime, MaxAutoTime, m_AutoCountdownBar, m_AutoCountdownTxt);
  UpdateMarker();
}

void HudPanel::UpdateMarker() {
  engine::GameObject* target = m_TargetTrans.Get();
  const RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  // Nor over a panel in front of the game.
  const engine::ui::EventSystem* events = engine::ui::EventSystem::Find();
  const bool covered = AnyGamePanelShown() || (events && events->AnyModalOpen());
  // The camera function is tested here because it is called just below. The marker is hidden by
  // its alpha, so its object stays active and can come back on any later frame.
  if (!target || !target->ActiveInHierarchy() || !role || !role->ShowIcon || !m_Cam || covered) {
    m_CG->Alpha = 0.0f;
    return;
  }
  m_CG->Alpha = 1.0f;
  UpdateMarkerArea();
  PlaceMarker(m_Cam(target->GetTransform().Position()));
}

glm::vec2 HudPanel::MarkerPosition() const { return m_Rect ? m_Rect->AnchoredPosition : glm::vec2(0.0f); }

// Works on the position the marker has just been given. It moves the marker only if a clear place
// is found; otherwise the marker stays where it was, even over a button.
void HudPanel::KeepMarkerClear(engine::ui::RectTransform& rect) {
  if (!m_MarkerKeepsClear) return;
  const auto* own = GetGameObject().GetComponent<engine::ui::RectTransform>();
  const engine::ui::Canvas* canvas = own ? own->RootCanvas() : nullptr;
  if (!canvas) return;
  // What it must not cover, in canvas units: the HUD's buttons that show, and the touch controls.
  std::vector<engine::ui::Rect> keepOff;
  std::vector<engine::ui::Selectable*> selectables;
  // The search starts at the root canvas, so buttons outside this panel count as well. Those that
  // are inactive or faded out are dropped below, as they hide nothing from the player.
  canvas->GetGameObject().GetComponentsInChildren<engine::ui::Selectable>(selectables, true);
  for (const engine::ui::Selectable* s : selectables) {
    const engine::GameObject& object = s->GetGameObject();
    const auto* area = object.GetComponent<engine::ui::RectTransform>();
    if (!area || !object.ActiveInHierarchy() || engine::ui::CanvasGroup::EffectiveAlpha(object) <= 0.0f) continue;
    keepOff.push_back(area->CanvasRect());
  }
  if (const engine::InputKit* kit = PlayerControls::Kit(); kit && kit->TouchControlsShown()) {
    const glm::vec2 screen = kit->ScreenSize();
    const float scale = canvas->ScaleFactor(screen);
    for (const engine::TouchControl& c : kit->Controls()) {
      // The marker may lie over a look pad. A scale of zero or less is skipped because the sizes
      // are divided by it.
      if (!c.Visible || c.Type == engine::TouchControl::Kind::LookPad || scale <= 0.0f) continue;
      const engine::InputKit::ScreenArea a = kit->AreaOnScreen(c);
      // Screen pixels (y down) to canvas units (y up).
      const glm::vec2 min((a.Center.x - a.Size.x * 0.5f) / scale, (screen.y - a.Center.y - a.Size.y * 0.5f) / scale);
      keepOff.push_back({min, a.Size / scale});
    }
  }
  // The marker's own extent (its ring and its name under it) about its anchored position.
  const glm::vec2 at = rect.AnchoredPosition;
  engine::ui::Rect extent = rect.CanvasRect();
  std::vector<engine::ui::RectTransform*> parts;
  rect.GetGameObject().GetComponentsInChildren<engine::ui::RectTransform>(parts, true);
  for (const engine::ui::RectTransform* part : parts) {
    const engine::ui::Rect r = part->CanvasRect();
    const glm::vec2 lo = glm::min(extent.Min, r.Min), hi = glm::max(extent.Max(), r.Max());
    // A rectangle is stored as its minimum and its size, so the far corner is turned back into a
    // size.
    extent = {lo, hi - lo};
  }
  // Nor stick out of the screen (its name under it at the bottom edge).
  const glm::vec2 size = canvas->Size();  // canvas rectangles run from 0 to its size
  auto covers = [&](glm::vec2 position) {
    // Tries a place by shifting the measured extent. The rectangle itself is not touched until a
    // place is accepted, so nothing has to be measured again.
    const glm::vec2 shift = position - at;
    const glm::vec2 lo = extent.Min + shift, hi = extent.Max() + shift;
    if (lo.x < 0.0f || lo.y < 0.0f || hi.x > size.x || hi.y > size.y) return true;
    return std::any_of(keepOff.begin(), keepOff.end(), [&](const engine::ui::Rect& r) {
      // The comparisons are strict, so a marker that just touches a button's edge is still clear
      // of it.
      return lo.x < r.Max().x && r.Min.x < hi.x && lo.y < r.Max().y && r.Min.y < hi.y;
    });
  };
  if (!covers(at)) return;
  // In towards the middle, along the line it points along, until it is clear.
  const float length = glm::length(at);
  constexpr float Step = 8.0f;
  for (float d = Step; d < length; d += Step) {
    // Anchored positions count from the middle of the canvas, so scaling one down moves it
    // straight inwards. From (300, 400), at length 500, the first try is 492/500 of it: (295.2,
    // 393.6). The loop stops short of the middle itself.
    const glm::vec2 p = at * ((length - d) / length);
    if (!covers(p)) {
      rect.AnchoredPosition = p;
      return;
    }
  }
}

void HudPanel::PlaceMarker(glm::vec3 viewport) {
  Bind();
  PlaceMarkerAt(*m_Rect, viewport);
}

// Entry for any marker, also one that belongs to another panel. The area must be measured first,
// since the border is worked out from width and height, and the clearing comes last because it
// starts from the border position.
void HudPanel::PlaceMarkerAt(engine::ui::RectTransform& rect, glm::vec3 viewport) {
  UpdateMarkerArea();
  PlaceMarkerOnBorder(rect, viewport);
  KeepMarkerClear(rect);
}

// Takes a viewport point with 0 to 1 across the screen and z above 0 in front of the camera. A
// point in view gets its own place, any other slides to the border along the line from the middle.
void HudPanel::PlaceMarkerOnBorder(engine::ui::RectTransform& rect, glm::vec3 viewport) {
  pos.z = viewport.z;
  // Behind the camera the projection is mirrored, so both offsets change sign. A target at x 0.8
  // with z -2 gives -0.3, and the marker goes to the left edge.
  const float s = viewport.z > 0.0f ? 1.0f : -1.0f;
  const float x = (viewport.x - 0.5f) * s;
  const float y = (viewport.y - 0.5f) * s;
  pos.x = x;
  pos.y = y;
  const float length = std::sqrt(x * x + y * y);
  const glm::vec2 d = length > 0.00001f ? glm::vec2(x, y) / length : glm::vec2(0.0f);
  const bool inX = x >= -0.5f && x <= 0.5f;
  const bool inY = y >= -0.5f && y <= 0.5f;
  if (inX && inY && viewport.z > 0.0f) {
    // Scaled by the reduced area and not the whole canvas, so a target leaving the view at x 0.5
    // is already on the border and the marker doesn't jump.
    rect.AnchoredPosition = {x * width, y * height};
    return;
  }
  if (d == glm::vec2(0.0f)) {
    // Straight behind the camera: no direction to slide along, so the bottom edge's middle.
    rect.AnchoredPosition = {0.0f, -0.5f * height};
    return;
  }
  // If only one axis is out of view, its edge is used. If both are, or neither is because the
  // target is behind, the larger offset decides.
  const bool sideEdge = (!inX && inY) ? true : (inX && !inY) ? false : std::abs(x) > std::abs(y);
  if (sideEdge) {
    const float X = x > 0.0f ? 0.5f * width : -0.5f * width;
    // The offset along the edge keeps the slope of the line. For x 0.9 and y 0.2 the ratio is
    // about 0.22, which puts the marker on the right edge at 0.11 of the height above the middle.
    // The divisor is the larger of the two offsets, so it is not zero and the result stays within
    // the edge.
    const float Y = std::abs(d.y / d.x) * height / 2.0f;
    rect.AnchoredPosition = {X, y > 0.0f ? Y : -Y};
  } else {
    const float Y = y > 0.0f ? 0.5f * height : -0.5f * height;
    // The same with the axes exchanged. Here y is at least as large as x, so it can be the
    // divisor.
    const float X = std::abs(d.x / d.y) * width / 2.0f;
    rect.AnchoredPosition = {x > 0.0f ? X : -X, Y};
  }
}

}  // namespace game
