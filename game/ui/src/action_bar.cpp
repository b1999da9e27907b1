/*
 * Mirrors a few pieces of player state on the HUD: the setters switch the matching object on or
 * off, and the two item counts also go to their texts. Each setter calls Bind first, so it may
 * arrive before Awake has run, while the Shown queries bind nothing and answer false until the
 * widgets are bound. When an input kit is set, the dynamite and lamp setters keep its control
 * visible exactly as long as the button on screen.
 */
#include "game/ui/action_bar.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input_kit.h"
#include "engine/ui/graphic.h"
#include "game/core/game_config.h"
#include "game/ui/widget_binder.h"

namespace game {

void ActionBar::Awake() { Bind(); }

void ActionBar::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_DynamiteBtn = &b.Object("m_DynamiteBtn");
  m_LampBtn = &b.Object("m_LampBtn");
  m_DynamiteCountTxt = b.Widget<engine::ui::Text>("m_DynamiteCountTxt");
  m_LampCountTxt = b.Widget<engine::ui::Text>("m_LampCountTxt");
  m_JetpackObj = &b.Object("m_JetpackObj");
  m_SprintObj = &b.Object("m_SprintObj");
  m_FlyObj = &b.Object("m_FlyObj");
}

void ActionBar::SetDynamiteCount(int count) {
  Bind();
  m_DynamiteCount = count;
  m_DynamiteBtn->SetActive(count > 0);
  if (m_Input) m_Input->SetVisible(GameConfig::InputDynamite, count > 0);
  m_DynamiteCountTxt->SetText(std::to_string(count));
}

void ActionBar::SetLampCount(int count) {
  Bind();
  m_LampCount = count;
  m_LampBtn->SetActive(count > 0);
  if (m_Input) m_Input->SetVisible(GameConfig::InputLamp, count > 0);
  m_LampCountTxt->SetText(std::to_string(count));
}

// Level 1 keeps the object hidden; 2 is the first level that shows it.
void ActionBar::SetJetpackLevel(int level) {
  Bind();
  m_JetpackLevel = level;
  m_JetpackObj->SetActive(level > 1);
}

void ActionBar::SetSprint(bool isSprint) {
  Bind();
  m_SprintObj->SetActive(isSprint);
}

void ActionBar::SetFly(bool isFly) {
  Bind();
  m_FlyObj->SetActive(isFly);
}

bool ActionBar::DynamiteButtonShown() const { return m_DynamiteBtn && m_DynamiteBtn->ActiveSelf(); }
bool ActionBar::LampButtonShown() const { return m_LampBtn && m_LampBtn->ActiveSelf(); }
bool ActionBar::JetpackShown() const { return m_JetpackObj && m_JetpackObj->ActiveSelf(); }
bool ActionBar::SprintShown() const { return m_SprintObj && m_SprintObj->ActiveSelf(); }
bool ActionBar::FlyShown() const { return m_FlyObj && m_FlyObj->ActiveSelf(); }

}  // namespace game
