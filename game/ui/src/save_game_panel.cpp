/*
 * Asks whether to save and reports results in a status line of its own. Yes closes the question
 * and calls SaveGame; the outcome returns through OnSaveFinished, while notices from loading are
 * picked up once in Update. Both go to ShowStatus, which feeds m_StatusQueue. The front of that
 * queue is the phrase on screen: ShowNext displays it, and its timer removes it and calls ShowNext
 * again until the queue is empty.
 */
#include "game/ui/save_game_panel.h"

#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {

void SaveGamePanel::Awake() { Bind(); }

void SaveGamePanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_YesBtn = b.Widget<engine::ui::Button>("m_YesBtn");
  m_NoBtn = b.Widget<engine::ui::Button>("m_NoBtn");
  m_StatusCG = b.Widget<engine::ui::CanvasGroup>("m_StatusObj");
  m_StatusTxt = b.Widget<engine::ui::Text>("m_StatusTxt");
  // The status line shows while the question is hidden.
  m_StatusCG->IgnoreParentGroups = true;
  // The status line must not catch clicks meant for what lies under it.
  m_StatusCG->BlocksRaycasts = false;
  m_StatusCG->Alpha = 0.0f;
}

void SaveGamePanel::Start() {
  Bind();
  m_YesBtn->OnClick.Subscribe([this] {
    // The question is closed before saving starts, so it is out of the way when the outcome is
    // reported.
    SetActive(false);
    if (GameManager::Exists()) GameManager::Inst().SaveGame();
  });
  m_NoBtn->OnClick.Subscribe([this] { SetActive(false); });
  // The subscription belongs to the game manager and may outlast this panel, so the handler holds
  // a Ref and does nothing once the panel is gone.
  engine::Ref<SaveGamePanel> self(this);
  GameManager::Inst().OnSaveFinished.Subscribe([self](const SaveOutcome& outcome) {
    // Passing true drops whatever is queued: a save result replaces older notices at once.
    if (SaveGamePanel* panel = self.Get()) panel->ShowStatus(SaveOutcomePhrase(outcome), true);
  });
}

void SaveGamePanel::Update() {
  // What the continue found, once the game has started.
  if (m_LoadNoticesShown || !GameManager::Exists() || !GameManager::Inst().Started()) return;
  // Set before the loop, so the notices are queued a single time although Update runs every frame.
  m_LoadNoticesShown = true;
  // Three notices show one after another: the first at once, the other two as the timer reaches
  // them.
  for (const std::string& phrase : GameManager::Inst().LoadNotices()) ShowStatus(phrase);
}

void SaveGamePanel::SetActive(bool isActive) {
  Bind();
  ShowPanel(*m_CG, "SaveGamePanel", isActive);
}

bool SaveGamePanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }

void SaveGamePanel::ShowStatus(std::string_view phrase, bool now) {
  Bind();
  if (now) m_StatusQueue.clear();
  m_StatusQueue.emplace_back(phrase);
  // A size of 1 means nothing else is on screen, or that the queue was just cleared, so the phrase
  // starts now. Otherwise a timer is already running and will get to it.
  if (m_StatusQueue.size() == 1) ShowNext();
}

void SaveGamePanel::ShowNext() {
  if (m_StatusQueue.empty()) {
    m_StatusCG->Alpha = 0.0f;
    TracePanel("SaveStatus", false);
    return;
  }
  const std::string phrase = m_StatusQueue.front();
  m_StatusTxt->SetPhrase(phrase);
  m_StatusCG->Alpha = 1.0f;
  TracePanel("SaveStatus", true, {{"phrase", phrase}});
  // After a cleared queue the replaced phrase's timer is still pending; left alone it would remove
  // the new phrase too early.
  engine::Services::Get().Timers().Cancel(m_StatusTimer);
  engine::Ref<SaveGamePanel> self(this);
  m_StatusTimer = engine::Services::Get().Timers().Register(
      StatusSeconds,
      [self] {
        SaveGamePanel* panel = self.Get();
        if (!panel) return;
        // This timer has fired, so its handle is dropped before ShowNext cancels and registers
        // again.
        panel->m_StatusTimer = 0;
        if (!panel->m_StatusQueue.empty()) panel->m_StatusQueue.pop_front();
        panel->ShowNext();
      },
      engine::TimerService::Clock::Game);
}

bool SaveGamePanel::StatusShown() const { return m_StatusCG && m_StatusCG->Alpha > 0.0f; }

// Empty while the status line is hidden.
std::string SaveGamePanel::StatusPhrase() const {
  return StatusShown() && !m_StatusQueue.empty() ? m_StatusQueue.front() : std::string();
}

}  // namespace game
