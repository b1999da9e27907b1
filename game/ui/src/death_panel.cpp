/*
 * Runs the death screen: a fade-in, a short delay, then two buttons and a countdown that ends in
 * the menu. SetActive(true, ...) starts a chain of tween and timer, and only the end of that chain
 * enables the buttons and sets m_BeginCountdown, without which Update does nothing. Respawning
 * goes through a rewarded advert, while the other button and a countdown that runs out both hide
 * the panel and load the menu.
 */
#include "game/ui/death_panel.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/ui_animator.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {

void DeathPanel::Awake() { Bind(); }

void DeathPanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_RespawnBtn = b.Widget<engine::ui::Button>("m_RespawnBtn");
  m_NoBtn = b.Widget<engine::ui::Button>("m_NoBtn");
  m_CountdownTxt = b.Widget<engine::ui::Text>("m_CountdownTxt");
  m_CauseDeathTxt = b.Widget<engine::ui::Text>("m_CauseDeathTxt");
  m_Animator = b.Own<UiAnimator>();
}

void DeathPanel::Start() {
  Bind();
  // A respawn point that was already assigned wins; the search by name is only the fallback.
  if (!m_RespawnTrams) {
    if (engine::Scene* scene = engine::Engine::Get().ActiveScene()) m_RespawnTrams = scene->FindObject("RespawnPoint");
  }
  m_RespawnBtn->OnClick.Subscribe([this] {
    // The countdown stops before the advert is requested, otherwise it could reach zero and load
    // the menu while the advert is still on.
    m_BeginCountdown = false;
    RequestRewardedAd(WhileAlive(this, [](DeathPanel& panel) { panel.Respawn(); }), "Advert/For/Respawn");
  });
  m_NoBtn->OnClick.Subscribe([this] {
    m_BeginCountdown = false;
    SetActive(false, false);
    BackToMenu();
  });
}

bool DeathPanel::IsShown() const { return m_CG && m_CG->BlocksRaycasts; }  // from the start of its fade-in

void DeathPanel::SetActive(bool isActive, bool isHPZero) {
  Bind();
  engine::Services& services = engine::Services::Get();
  // Both steps of an earlier opening are stopped before anything else changes. A leftover fade or
  // button timer could otherwise bring back the alpha or restart the countdown on a panel that has
  // just been hidden.
  m_Fade.Kill(false);
  services.Timers().Cancel(m_ButtonTimer);
  m_ButtonTimer = 0;
  if (!isActive) {
    m_CG->SetShown(false);
    m_BeginCountdown = false;
    TracePanel("DeathPanel", false);
    return;
  }
  m_IsHPZero = isHPZero;
  m_Animator->CrossFadeInFixedTime("DeathIdle", 0.0f);
  m_CauseDeathTxt->SetPhrase(isHPZero ? "DeathHP" : "DeathBattery");
  m_RespawnBtn->SetInteractable(false);
  m_NoBtn->SetInteractable(false);
  m_Countdown = CountdownSeconds;
  // Set ahead of the fade, so the panel takes the touches while it is still partly transparent.
  m_CG->BlocksRaycasts = true;
  engine::ui::CanvasGroup* group = m_CG;
  m_Fade = services.Tweens()
               .Float(
                   group, [group] { return group->Alpha; }, [group](float a) { group->Alpha = a; }, 1.0f, FadeInSeconds)
               .OnComplete([this] {
                 m_Animator->CrossFadeInFixedTime("Death", 0.0f);
                 m_ButtonTimer = engine::Services::Get().Timers().Register(
                     ButtonDelaySeconds,
                     [this] {
                       m_ButtonTimer = 0;
                       m_RespawnBtn->SetInteractable(true);
                       m_NoBtn->SetInteractable(true);
                       // The countdown starts together with the buttons, so the fade and the delay
                       // cost the player none of CountdownSeconds.
                       m_BeginCountdown = true;
                     },
                     engine::TimerService::Clock::Game, this);
               });
  TracePanel("DeathPanel", true, {{"isHPZero", isHPZero}});
  ReportPanelOpened();
}

void DeathPanel::Update() {
  if (!m_BeginCountdown) return;
  m_Countdown -= engine::Engine::Get().Time().DeltaTime();
  m_CountdownTxt->SetText(WholeUp(m_Countdown));
  if (m_Countdown <= 0.0f) {
    m_BeginCountdown = false;
    SetActive(false, false);
    BackToMenu();
  }
}

void DeathPanel::Respawn() {
  // Hidden first, so the panel closes even when there is no role to bring back.
  SetActive(false, false);
  RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  if (!role) return;
  if (engine::GameObject* point = m_RespawnTrams.Get()) {
    role->Respawn(point->GetTransform());
  } else {
    engine::Log::Line("DeathPanel: no respawn point; the player comes back where they fell");
    role->Respawn(role->GetTransform());
  }
}

void DeathPanel::BackToMenu() { engine::Engine::Get().LoadSceneAsync("MenuUI"); }

}  // namespace game
