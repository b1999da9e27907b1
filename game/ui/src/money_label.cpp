#include "game/ui/money_label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/ui_format.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

constexpr glm::vec4 GainColour{0.45f, 0.95f, 0.45f, 1.0f};
constexpr glm::vec4 SpendColour{1.0f, 0.45f, 0.4f, 1.0f};

// Fast at first, gentle at the end.
float EaseOut(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

}  // namespace

float MoneyLabel::CountTime(int change) {
  const float size = static_cast<float>(std::abs(change));
  return std::clamp(0.35f + 0.15f * engine::DetMath::Log10(std::max(size, 1.0f)), 0.35f, 0.9f);
}

void MoneyLabel::Awake() {
  m_Text = GetGameObject().GetComponent<engine::ui::Text>();
  if (!m_Text) m_Text = GetGameObject().AddComponent<engine::ui::Text>();
  m_TraceName = WidgetBinder::PathBelowCanvas(GetGameObject());
  m_Text->TraceName = m_TraceName;
  m_BaseColour = m_Text->Colour;
  m_BaseScale = GetTransform().LocalScale();
  // The drifting change: the label's own twin, hidden between moments.
  engine::GameObject* change = GetGameObject().GetScene().CreateObject("Change", &GetTransform());
  m_ChangeRect = change->AddComponent<engine::ui::RectTransform>();
  m_ChangeRect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  m_ChangeRect->SizeDelta = glm::vec2(0.0f);
  m_Change = change->AddComponent<engine::ui::Text>();
  m_Change->FontSize = m_Text->FontSize * 0.8f;
  // In the label's own box, on the side its amount leaves free: nothing else is covered.
  m_Change->Align =
      m_Text->Align == engine::ui::TextAlign::Left ? engine::ui::TextAlign::Right : engine::ui::TextAlign::Left;
  m_Change->VerticalAlign = m_Text->VerticalAlign;
  m_Change->Bold = true;
  change->SetActive(false);
}

void MoneyLabel::OnEnable() {
  // Once: the labels live as long as the game scene, and a second subscription would only
  // repeat the first.
  if (m_Subscribed || !GameManager::Exists() || !GameManager::Inst().Role) return;
  m_Subscribed = true;
  engine::Ref<MoneyLabel> self(this);
  GameManager::Inst().Role->OnMoneyChanged.Subscribe([self](int money) {
    if (MoneyLabel* label = self.Get()) label->SetMoney(money);
  });
}

void MoneyLabel::Show(int money, bool final) {
  m_Shown = money;
  // The numbers on the way are for the eye; the trace hears the amount the count ends on.
  if (!final) m_Text->TraceName.clear();
  m_Text->SetText(Money(money));
  m_Text->TraceName = m_TraceName;
}

void MoneyLabel::SetMoney(int money) {
  const bool seen = IsActiveAndEnabled() && engine::ui::CanvasGroup::EffectiveAlpha(GetGameObject()) > 0.0f;
  if (!m_HasMoney || !seen || money == m_Target) {
    m_HasMoney = true;
    m_Counting = false;
    m_Target = money;
    Show(money, true);
    return;
  }
  const int change = money - m_Target;
  m_From = m_Shown;
  m_Target = money;
  m_CountElapsed = 0.0f;
  m_CountTime = CountTime(money - m_From);
  m_Counting = true;
  // The moment: the swell, the flush and the change rising (money in) or sinking (money out).
  m_MomentElapsed = 0.0f;
  m_MomentColour = change > 0 ? GainColour : SpendColour;
  m_DriftSign = change > 0 ? 1.0f : -1.0f;
  m_Change->SetText((change > 0 ? "+" : "-") + Money(std::abs(change)));
  m_Change->GetGameObject().SetActive(true);
  BURRAK_TRACE(
      "effect",
      {{"name", change > 0 ? "money-in" : "money-out"}, {"label", m_TraceName}, {"from", m_From}, {"to", money}});
}

void MoneyLabel::Update() {
  if (!m_Counting && m_MomentElapsed >= MomentTime) return;
  const float dt = engine::Engine::Get().Time().UnscaledDeltaTime();
  if (m_Counting) {
    m_CountElapsed += dt;
    if (m_CountElapsed >= m_CountTime) {
      m_Counting = false;
      Show(m_Target, true);
    } else {
      const float t = EaseOut(m_CountElapsed / m_CountTime);
      const int shown = m_From + static_cast<int>(std::lround(static_cast<float>(m_Target - m_From) * t));
      // The amount itself is left for the end, when the trace hears it.
      if (shown != m_Shown && shown != m_Target) Show(shown, false);
    }
  }
  if (m_MomentElapsed < MomentTime) {
    m_MomentElapsed = std::min(MomentTime, m_MomentElapsed + dt);
    const float p = m_MomentElapsed / MomentTime;
    // The swell rises and falls in the first third; the flush fades over the whole moment.
    const float swell = p < 1.0f / 3.0f ? engine::DetMath::Sin(p * 3.0f * 3.14159265f) : 0.0f;
    GetTransform().SetLocalScale(m_BaseScale * (1.0f + SwellScale * swell));
    m_Text->Colour = glm::mix(m_MomentColour, m_BaseColour, EaseOut(p));
    m_ChangeRect->AnchoredPosition = {0.0f, m_DriftSign * DriftDistance * EaseOut(p)};
    m_Change->Colour = glm::vec4(glm::vec3(m_MomentColour), 1.0f - p * p);
    if (m_MomentElapsed >= MomentTime) {
      GetTransform().SetLocalScale(m_BaseScale);
      m_Text->Colour = m_BaseColour;
      m_Change->GetGameObject().SetActive(false);
    }
  }
}

}  // namespace game
