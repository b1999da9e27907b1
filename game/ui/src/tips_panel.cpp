/*
 * Shows the player's notices in three ways and traces each as it comes and goes. Pick-ups and new
 * ores use Play, which slides and fades a banner in and sets a timer to take it out again. The
 * ore-destroyed notice is a plain object switched off by its own timer, while the inventory and
 * battery warnings stay until the caller turns them off. Each Banner keeps its tweens and timer,
 * so a new call can stop the old run before starting over.
 */
#include "game/ui/tips_panel.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/services/services.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

// Taken by value, so the common fields can be added to the caller's own ones, such as the ore's
// name.
void Notice(const char* name, bool show, nlohmann::json extra = nlohmann::json::object()) {
  if (!engine::Trace::Enabled()) return;
  extra["name"] = name;
  extra["show"] = show;
  BURRAK_TRACE("notice", std::move(extra));
}

}  // namespace

void TipsPanel::Awake() { Bind(); }

void TipsPanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_FindNewOreCG = b.Widget<engine::ui::CanvasGroup>("m_FindNewOreCG");
  // Group and rect are two components of the same object, hence the repeated name: one is faded,
  // the other moved.
  m_FindNewOreRect = b.Widget<engine::ui::RectTransform>("m_FindNewOreCG");
  m_PickUpOreCG = b.Widget<engine::ui::CanvasGroup>("m_PickUpOreCG");
  m_PickUpOreRect = b.Widget<engine::ui::RectTransform>("m_PickUpOreCG");
  m_OreNameText = b.Widget<engine::ui::Text>("m_OreNameText");
  m_InventoryFull = &b.Object("m_InventoryFull");
  m_BatteryLow = &b.Object("m_BatteryLow");
  m_BatteryCritical = &b.Object("m_BatteryCritical");
  m_OreDestroyed = &b.Object("m_OreDestroyed");
  m_FindNewOre.Group = m_FindNewOreCG;
  m_FindNewOre.Rect = m_FindNewOreRect;
  m_PickUpOre.Group = m_PickUpOreCG;
  m_PickUpOre.Rect = m_PickUpOreRect;
}

// The banner starts at begin and slides to showY, later to hideY. Only y is animated, so x stays
// at begin.x throughout.
void TipsPanel::Play(Banner& banner, const char* name, glm::vec2 begin, float showY, float hideY, float showSeconds) {
  engine::Services& services = engine::Services::Get();
  // All three must stop first: a timer left from the previous run would start fading the banner
  // out in the middle of the new one.
  banner.GroupTween.Kill(false);
  banner.RectTween.Kill(false);
  services.Timers().Cancel(banner.Timer);
  banner.Timer = 0;

  engine::ui::CanvasGroup* group = banner.Group;
  engine::ui::RectTransform* rect = banner.Rect;
  // These capture the component pointers by value because the timer callback uses them again after
  // Play has returned.
  auto alpha = [group] { return group->Alpha; };
  auto setAlpha = [group](float a) { group->Alpha = a; };
  auto y = [rect] { return rect->AnchoredPosition.y; };
  auto setY = [rect](float v) { rect->AnchoredPosition.y = v; };

  // Position jumps back to the start, but alpha is left as it is, so a banner caught at 0.4 does
  // not blink out first.
  rect->AnchoredPosition = begin;
  banner.GroupTween = services.Tweens().Float(group, alpha, setAlpha, 1.0f, FadeInSeconds);
  banner.RectTween = services.Tweens().Float(rect, y, setY, showY, SlideSeconds);
  // Both callers pass a banner that is a member of the panel, so the pointer stays valid after
  // Play returns, for as long as the panel lives.
  Banner* b = &banner;
  // The time counts from this call, so the fade-in and the slide are part of it.
  banner.Timer = services.Timers().Register(
      showSeconds,
      [b, name, alpha, setAlpha, y, setY, hideY, group, rect] {
        engine::Services& s = engine::Services::Get();
        b->Timer = 0;
        // Kept in the same handles, so a call during the fade-out kills it and starts over.
        b->GroupTween = s.Tweens().Float(group, alpha, setAlpha, 0.0f, FadeOutSeconds);
        b->RectTween = s.Tweens().Float(rect, y, setY, hideY, SlideSeconds);
        // Traced as the fade-out begins, not when it ends. A second pick-up before that cancels
        // this timer, so two quick ones trace two shows and one hide.
        Notice(name, false);
      },
      engine::TimerService::Clock::Game, this);
}

void TipsPanel::SetPickUpOre(OreType oreType) {
  Bind();
  m_OreNameText->SetPhrase(std::string("Ore/") + std::string(OreTypeName(oreType)), "+ {}");
  Play(m_PickUpOre, "PickUp", m_PickUpOreBeginPos, m_PickUpOreShowPosY, m_PickUpOreHidePosY, PickUpOreShowSeconds);
  Notice("PickUp", true, {{"ore", OreTypeName(oreType)}});
}

void TipsPanel::SetFindNewOreCG() {
  Bind();
  ++m_NewKindCount;
  Play(m_FindNewOre, "FindNewOre", m_FindNewOreBeginPos, m_FindNewOreShowPosY, m_FindNewOreHidePosY,
       FindNewOreShowSeconds);
  Notice("FindNewOre", true);
}

void TipsPanel::SetOreDestroyed() {
  Bind();
  ++m_OreDestroyedCount;
  m_OreDestroyed->SetActive(true);
  engine::TimerService& timers = engine::Services::Get().Timers();
  // Another destroyed ore restarts the wait, so the notice goes off OreDestroyedSeconds after the
  // last one.
  timers.Cancel(m_OreDestroyedTimer);
  m_OreDestroyedTimer = timers.Register(
      OreDestroyedSeconds,
      [this] {
        m_OreDestroyedTimer = 0;
        m_OreDestroyed->SetActive(false);
        Notice("OreDestroyed", false);
      },
      engine::TimerService::Clock::Game, this);
  Notice("OreDestroyed", true);
}

// The object's own active flag is the stored state. It has to be compared before SetActive changes
// it, so that repeated calls with the same value trace nothing.
void TipsPanel::Steady(engine::GameObject* notice, const char* name, bool show) {
  if (notice->ActiveSelf() != show) Notice(name, show);
  notice->SetActive(show);
}

void TipsPanel::SetInventoryFull(bool isShow) {
  Bind();
  Steady(m_InventoryFull, "InventoryFull", isShow);
}

void TipsPanel::SetBatteryLow(bool isShow) {
  Bind();
  Steady(m_BatteryLow, "BatteryLow", isShow);
}

void TipsPanel::SetBatteryCritical(bool isShow) {
  Bind();
  Steady(m_BatteryCritical, "BatteryCritical", isShow);
}

// These four answer false before Bind has found the objects. They read each object's own flag, so
// an inactive parent does not count.
bool TipsPanel::InventoryFullShown() const { return m_InventoryFull && m_InventoryFull->ActiveSelf(); }
bool TipsPanel::BatteryLowShown() const { return m_BatteryLow && m_BatteryLow->ActiveSelf(); }
bool TipsPanel::BatteryCriticalShown() const { return m_BatteryCritical && m_BatteryCritical->ActiveSelf(); }
bool TipsPanel::OreDestroyedShown() const { return m_OreDestroyed && m_OreDestroyed->ActiveSelf(); }

}  // namespace game
