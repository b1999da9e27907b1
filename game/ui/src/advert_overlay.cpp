/*
 * Puts a simulated advert in front of the game and passes the player's answer to the host
 * simulator. Update polls the simulator each frame: while an advert waits for an answer the game's
 * time scale is 0 and the countdown is drawn, and once none waits the panel is hidden and the
 * earlier time scale returns. The buttons only call Choose; hiding is left to the Update that
 * finds AskingSimulator returning null.
 */
#include "game/ui/advert_overlay.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/services/host_activity.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/host/host_simulator.h"
#include "game/ui/game_ui.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {

void AdvertOverlay::Awake() { Bind(); }

void AdvertOverlay::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_PurposeTxt = b.Widget<engine::ui::Text>("m_PurposeTxt");
  m_CountdownTxt = b.Widget<engine::ui::Text>("m_CountdownTxt");
  m_CountdownBar = b.Widget<engine::ui::Image>("m_CountdownBar");
  m_CloseBtn = b.Widget<engine::ui::Button>("m_CloseBtn");
  m_CollectBtn = b.Widget<engine::ui::Button>("m_CollectBtn");
}

void AdvertOverlay::Start() {
  Bind();
  m_CloseBtn->OnClick.Subscribe([] {
    if (HostSimulator* sim = AskingSimulator()) sim->Choose("close");
  });
  m_CollectBtn->OnClick.Subscribe([] {
    HostSimulator* sim = AskingSimulator();
    // The sim from AskingSimulator is known to hold an advert, so only its readiness is tested
    // here.
    if (sim && sim->Advert()->Collectable()) sim->Choose("watch");
  });
}

// Null unless the current host is a simulator that is set to ask and has an advert pending.
// Callers rely on this and dereference Advert() without a test.
HostSimulator* AdvertOverlay::AskingSimulator() {
  auto* sim = dynamic_cast<HostSimulator*>(engine::HostActivity::Current());
  return sim && sim->Answer() == AdsAnswer::Ask && sim->Advert() ? sim : nullptr;
}

bool AdvertOverlay::IsShown() const { return m_Shown; }

void AdvertOverlay::Update() {
  HostSimulator* sim = AskingSimulator();
  engine::FrameTime& time = engine::Engine::Get().Time();
  if (!sim) {
    if (m_Shown) {
      m_Shown = false;
      ShowPanel(*m_CG, "AdvertOverlay", false);
      time.SetTimeScale(m_TimeScaleBefore);
    }
    return;
  }
  const SimulatedAdvert& advert = *sim->Advert();
  const bool rewarded = advert.Type == SimulatedAdvert::Kind::Rewarded;
  // A different Number while the panel is up means one advert followed another directly. The panel
  // is filled in again, but the time scale is not saved again: it is the overlay's own 0 by then,
  // and restoring that would leave the game frozen.
  if (!m_Shown || advert.Number != m_AdvertNumber) {
    if (!m_Shown) {
      m_TimeScaleBefore = time.TimeScale();
      time.SetTimeScale(0.0f);
    }
    m_Shown = true;
    m_AdvertNumber = advert.Number;
    m_WasCollectable = false;
    if (!advert.Purpose.empty())
      m_PurposeTxt->SetPhrase(advert.Purpose);
    else
      m_PurposeTxt->SetPhrase(rewarded ? "Advert/Rewarded" : "Advert/Interstitial");
    m_CollectBtn->GetGameObject().SetActive(rewarded);
    m_CollectBtn->SetInteractable(false);
    // Whatever was selected behind the advert stays there; the pad starts afresh on the advert.
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::Find()) events->SetSelected(nullptr);
    m_CG->SetShown(true);
    TracePanel("AdvertOverlay", true, {{"purpose", advert.Purpose}});
  }
  const bool collectable = advert.Collectable();
  if (collectable) {
    m_CountdownTxt->SetPhrase("Advert/Ready");
  } else {
    m_CountdownTxt->SetText(Seconds(advert.SecondsLeft));
  }
  // The bar shows the elapsed share: 5 seconds with 2 left gives 1 - 2/5 = 0.6. A length of zero
  // counts as full, which avoids the division.
  m_CountdownBar->SetFillAmount(advert.Seconds > 0.0f ? 1.0f - advert.SecondsLeft / advert.Seconds : 1.0f);
  // Acts only in the frame the advert becomes collectable, so the selection is not pulled back to
  // the button on every later frame.
  if (collectable && !m_WasCollectable) {
    m_CollectBtn->SetInteractable(true);
    // Enter and a pad's A now collect.
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::Find()) events->SetSelected(m_CollectBtn);
  }
  m_WasCollectable = collectable;
}

void AdvertOverlay::OnDestroy() {
  // Destroyed while showing, the overlay gets no further Update to restore the time scale.
  if (m_Shown) engine::Engine::Get().Time().SetTimeScale(m_TimeScaleBefore);
}

void EnsureAdvertOverlay() {
  engine::Engine& engine = engine::Engine::Get();
  if (engine.PersistentScene().FindObjectOfType<AdvertOverlay>()) return;
  if (!BuildUiLayout(engine.PersistentScene(), "advert.json"))
    engine::Log::Line("The advert overlay's layout could not be used; adverts can only be answered by --ads");
}

}  // namespace game
